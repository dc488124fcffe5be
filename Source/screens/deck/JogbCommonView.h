#pragma once

#include "Source/Platform/UI/Button.h"
#include "Source/Platform/UI/Label.h"
#include "Source/Platform/UI/ShapeViews.h"

#include <memory>

namespace deck
{

class JogMainViewController;

// The narrow strip at the outer edge of each deck, over every layout: from
// top to bottom the tempo read-out (BPM over play speed; it opens the
// deck's tempo or BPM edit panel), the performance-panel button, the
// compact-controller button (only while a compact-family controller is
// connected), the slip button and the colour-effect caption and button
// (only while another controller is connected). The strip owns no
// behaviour: its buttons go to the deck screen's shared objects and its
// labels are written by the screen.
//
// Buttons carry the deck number as tag, except the performance button:
// 1 for deck 1, 3 for deck 2.
//
// Threads: the main thread only.
class JogbCommonView : public ui::View
{
public:
    explicit JogbCommonView (JogMainViewController& screen) : jmvc (screen) {}

    void createView (int deckNumber);
    // Connected: a controller is connected (the layout then depends on the
    // deck screen's connected device type).
    void resizeObject (bool connected, bool load);
    std::shared_ptr<ui::Button> createBtn (ui::View& parent, ui::Rect rect, const juce::String& image);
    // The strip's base height for a connection state: 288 with a
    // compact-family controller, else 218.
    double baseHeight (bool connected) const;

    std::shared_ptr<ui::Button> TempoDisplayBtn_, PerformanceBtn_, ControllerBtn_, SlipBtn_, CfxSettingBtn_;
    std::shared_ptr<ui::Label> BpmLabel_, PlaySpeedLabel_, SlipLabel_, CfxSettingBtnLabel_, CfxSettingLabel_;
    std::shared_ptr<ui::ImageView> PerformanceView_, ControllerView_, CfxSettingView_;

    juce::String typeName() const override { return "JogbCommonView"; }

private:
    std::shared_ptr<ui::Button> makeButton (int tag, const juce::String& image, const juce::String& identifier, bool round,
                                            std::function<void (ui::Control&)> action);
    std::shared_ptr<ui::Label> makeLabel (ui::View& parent, const juce::String& text, juce::Colour colour);

    JogMainViewController& jmvc;
};

} // namespace deck
