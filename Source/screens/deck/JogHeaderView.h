#pragma once

#include "Source/Platform/UI/Button.h"
#include "Source/Platform/UI/Label.h"
#include "Source/Platform/UI/ShapeViews.h"

#include <memory>

namespace deck
{

class JogMainViewController;
class PopupDisplaySelectBtn;

// The thin bar along the top of the deck screen: two invisible load areas,
// the display-mode button with its pull-down, automix, record (with the
// recording time over the logo), the hint button, settings, the
// controller icon and the battery place. Laid out on a 667 × 30 design
// base; every action fires on touch-down.
//
// Threads: the main thread only.
class JogHeaderView : public ui::View
{
public:
    explicit JogHeaderView (JogMainViewController& screen);
    ~JogHeaderView() override;

    // Builds the pull-down (into the screen's root view, above its backdrop)
    // and every control, lays them out and observes the hint overlay.
    void createView();
    void resizeObject (bool, bool);

    // Shows the pull-down and the backdrop behind it.
    void btnDisplaySelectDidPush();
    void btnPopHintDidPush();
    void notificationDidEnterPopHint();
    void notificationDidExitPopHint();

    JogMainViewController& screen() { return jmvc; }

    std::shared_ptr<PopupDisplaySelectBtn> PopupDisplaySelectBtn_;
    std::shared_ptr<ui::Button> DisplaySelectBtn_, loadBtn1_, loadBtn2_, AutoMixBtn_, RecBtn_, PopHintBtn_, SettingBtn_;
    std::shared_ptr<ui::ImageView> DisplaySelectIcon_, Maker_, deviceIcon_;
    std::shared_ptr<ui::Label> RecTimeLabel_;
    std::shared_ptr<ui::View> BatteryView_;

    juce::String typeName() const override { return "JogHeaderView"; }

    // A deck button with the frame and the image for the normal state (no
    // dimmer look when disabled), added to `parent`.
    static std::shared_ptr<ui::Button> createBtn (ui::View& parent, ui::Rect rect, const juce::String& image);

private:

    JogMainViewController& jmvc;
    bool created = false;
};

} // namespace deck
