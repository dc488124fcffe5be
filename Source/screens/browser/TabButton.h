#pragma once

#include "TabConfig.h"

#include "Source/Platform/UI/Button.h"
#include "Source/Platform/UI/Label.h"

namespace browser
{

class TabButton;

struct TabButtonDelegate
{
    virtual ~TabButtonDelegate() = default;
    virtual void didOnButton (TabButton& button) = 0;
};

// One tab of the browser's tab bar: an icon with a caption under it, known
// by its tab index (0 "TRACKS" ... 9 "REC LIST"; any other index has empty
// names and no icons).
//
// Threads: the main thread.
class TabButton : public ui::View
{
public:
    TabButton (int type, const TabConfig& config);
    ~TabButton() override;

    const int tabButtonType;
    TabConfig tabConfig;
    TabButtonDelegate* buttonDelegate = nullptr;
    std::shared_ptr<ui::Button> button;
    std::shared_ptr<ui::Label> nameLabel;

    bool selected() const { return button->isSelected(); }
    void setSelected (bool isSelected);
    bool enabled() const { return button->isEnabled(); }
    void setEnabled (bool isEnabled) { button->setEnabled (isEnabled); }
    // Passed on to the inner button only while it is not selected: choosing
    // the tab already selected does nothing.
    void sendActionsForControlEvents (ui::Control::Event events);

    static juce::String tabNormalImageName (int index);
    static juce::String tabSelectedImageName (int index);
    static juce::String tabName (int index);
    static juce::String tabRestorationIdentifier (int index);
    // The per-tab settings key: the caption.
    static juce::String createKey (int index) { return tabName (index); }

    void layoutSubviews() override;
    juce::String typeName() const override { return "TabButton"; }

private:
    void createAndAddButton();
    void createAndAddNameLabel();
};

} // namespace browser
