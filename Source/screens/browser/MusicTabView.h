#pragma once

#include "TabButton.h"

#include <vector>

namespace browser
{

class MusicTabView;

struct MusicTabViewDelegate
{
    virtual ~MusicTabViewDelegate() = default;
    virtual void didChangeTab (MusicTabView& tabView) = 0;
};

// The tab bar along the browser's bottom: the library button on the left,
// then the ten tab buttons, of which the current library mode (0 My Music,
// 1 Beatport, 2 SoundCloud, 3 Files) shows some. It remembers the last tab
// and mode (TabState) and refuses a streaming library until its service is
// logged in. x positions and widths are design points of a 667-point width.
//
// Threads: the main thread.
class MusicTabView : public ui::View, private TabButtonDelegate
{
public:
    static constexpr double kBarHeight = 49.0;

    MusicTabView();
    ~MusicTabView() override;

    std::shared_ptr<ui::Button> modeChangeButton;
    std::shared_ptr<ui::View> separator;
    int tabModeType = 0;
    TabConfig tabConfig { 0 };
    std::vector<std::shared_ptr<TabButton>> tabButtons;
    MusicTabViewDelegate* tabviewDelegate = nullptr;

    // Applies a library mode; false when a streaming one was refused (the
    // mode then stays as it was).
    bool setTabMode (int mode);
    // Selects the remembered library and tab.
    void restore();
    void setMyMusic() { applyAndShowTracks (0); }
    void setFile() { applyAndShowTracks (3); }
    void setTutorialMode() { applyAndShowTracks (3); }
    // The selected tab's type; 0 when none is selected.
    int currentTab() const;
    static bool isValid (int index) { return index < 10; }
    // The tab types mode `mode` shows.
    static bool isShown (int mode, int type);

    void layoutSubviews() override;
    juce::String typeName() const override { return "MusicTabView"; }

    void didOnButton (TabButton& button) override;

private:
    void applyAndShowTracks (int mode);
    void layoutForMode();
    double designX (double v) const;
    double designWidth (double v) const;
};

} // namespace browser
