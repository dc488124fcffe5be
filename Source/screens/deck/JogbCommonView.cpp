/*
 * Builds the button strip at the edge of a deck and places it in one of three arrangements: no
 * controller, a compact controller or another controller. Making buttons and labels and scaling
 * frames is left to DeckPanelControls, and presses are passed on to objects the deck screen owns.
 * createView has to come first and ends with the unconnected layout; resizeObject then follows the
 * connection, reading the device type from the screen. It only moves things: the controller button
 * and the effect controls start hidden, and no code here shows them.
 */
#include "JogbCommonView.h"

#include "DeckButton_Common.h"
#include "DeckButton_PerfAndCtrl.h"
#include "DeckButton_Various.h"
#include "DeckCfxFunction.h"
#include "DeckPanelControls.h"
#include "JogMainViewController.h"

#include "Source/Platform/Foundation/LocalizedString.h"
#include "Source/Platform/Foundation/UserDefaults.h"
#include "Source/screens/shell/Palette.h"

namespace deck
{

namespace
{
// The two heights are design bases, not points. A taller base lets the compact arrangement spread
// its buttons over the same strip.
constexpr double kStripWidth = 50.0, kStripStandardHeight = 218.0, kStripCompactHeight = 288.0;
const juce::Colour kStripSpeedGrey { 200, 200, 200 };

// `base` is the size the numbers refer to: the strip for its direct children, the parent's own
// design size for nested views, such as 40 × 32 inside the tempo button.
ui::Rect onStrip (double x, double y, double w, double h, ui::Size base, bool self = true, bool parent = true)
{
    return DeckPanelControls::onBase (x, y, w, h, base, self, parent);
}
} // namespace

std::shared_ptr<ui::Button> JogbCommonView::createBtn (ui::View& parent, ui::Rect rect, const juce::String& image)
{
    return DeckPanelControls::createBtn (parent, rect, image);
}

std::shared_ptr<ui::Button> JogbCommonView::makeButton (int tag, const juce::String& image, const juce::String& identifier, bool round,
                                                        std::function<void (ui::Control&)> action)
{
    using Press = DeckPanelControls::Press;
    return DeckPanelControls::makeButton (jmvc, *this, tag, image, identifier, round ? Press::round : Press::square, std::move (action));
}

std::shared_ptr<ui::Label> JogbCommonView::makeLabel (ui::View& parent, const juce::String& text, juce::Colour colour)
{
    return DeckPanelControls::makeLabel (parent, text, colour);
}

// Call it once per strip, as each call makes and adds a new set. An `n` of 1 selects deck 1's
// icons and stored effect; any other value selects deck 2's.
void JogbCommonView::createView (int n)
{
    // sharedAction gets two member pointers, one for the screen's object and one for the method to
    // run on it. The other buttons below are wired the same way.
    TempoDisplayBtn_ = makeButton (n, "btn_general_1nrm", "TempoBpm", false,
                                   DeckPanelControls::sharedAction (jmvc, &JogMainViewController::DeckBtnVarious,
                                                                    &DeckButton_Various::btnTempoBpmDisplayDidPush));
    TempoDisplayBtn_->cornerRadius = 3.0;
    BpmLabel_ = makeLabel (*TempoDisplayBtn_, {}, shell::Palette::white);
    PlaySpeedLabel_ = makeLabel (*TempoDisplayBtn_, {}, kStripSpeedGrey);

    using PerfAndCtrl = DeckButton_PerfAndCtrl;
    PerformanceBtn_ = makeButton (n == 1 ? 1 : 3, "btn_round38_1nrm.png", "PerformP", true,
                                  DeckPanelControls::sharedAction (jmvc, &JogMainViewController::DeckBtnPerfAndCtrl, &PerfAndCtrl::performanceButtonAction));
    PerformanceView_ = std::make_shared<ui::ImageView>();
    PerformanceView_->image = ui::Image::named (n == 1 ? "icon_performance1_1nrm.png" : "icon_performance2_1nrm.png");
    // The icon covers the whole button, so it must not take the touches meant for it.
    PerformanceView_->userInteractionEnabled = false;
    PerformanceBtn_->addSubview (PerformanceView_);
    ControllerBtn_ = makeButton (n, "btn_round38_1nrm.png", "ControllerBtnL", true,
                                 DeckPanelControls::sharedAction (jmvc, &JogMainViewController::DeckBtnPerfAndCtrl, &PerfAndCtrl::btnControllerDidPush));
    ControllerView_ = std::make_shared<ui::ImageView>();
    ControllerView_->image = ui::Image::named (n == 1 ? "icon_tiko1_1nrm.png" : "icon_tiko2_1nrm.png");
    ControllerView_->userInteractionEnabled = false;
    ControllerBtn_->addSubview (ControllerView_);
    // Gets a frame only in the compact arrangement, so it should not be shown before that layout
    // has run.
    ControllerBtn_->setHidden (true);

    SlipBtn_ = makeButton (n, "btn_round38_1nrm.png", "SlipBtnL", true,
                           DeckPanelControls::sharedAction (jmvc, &JogMainViewController::DeckBtnVarious, &DeckButton_Various::btnSlipDidPush));
    SlipLabel_ = makeLabel (*SlipBtn_, platform::LocalizedString::get ("BasicSlip"), shell::Palette::grey112);
    SlipLabel_->setFont (DeckPanelControls::font ("HelveticaNeue-Medium", 10.0f));

    // Holds only the caption. It is separate from the button because the caption sits above it, 3
    // units clear in both connected arrangements.
    CfxSettingView_ = std::make_shared<ui::ImageView>();
    CfxSettingView_->userInteractionEnabled = false;
    addSubview (CfxSettingView_);
    CfxSettingBtnLabel_ = makeLabel (*CfxSettingView_, platform::LocalizedString::get ("TikoCFX"), shell::Palette::grey112);
    CfxSettingBtn_ = makeButton (n, "btn_cfx_1nrm", "CfxSelect", false,
                                 DeckPanelControls::sharedAction (jmvc, &JogMainViewController::DeckCfxFunction_,
                                                                  &DeckCfxFunction::btnChangeCfxDidPush));
    // The effect number stored for this deck, turned into the name shown on the button.
    const auto stored = platform::UserDefaults::standard().integerForKey (n == 1 ? "DECK1_XY_CFX" : "DECK2_XY_CFX");
    CfxSettingLabel_ = makeLabel (*CfxSettingBtn_, DeckCfxFunction::localizedName ((int) stored), shell::Palette::grey112);
    // Placed once, on the button's 32 × 32 base; resizeObject does not touch it again.
    auto arrow = std::make_shared<ui::ImageView> (onStrip (10, 18.5, 12, 12, { 32, 32 }));
    arrow->image = ui::Image::named ("icon_selectarrow_down12_bk");
    arrow->userInteractionEnabled = false;
    CfxSettingBtn_->addSubview (arrow);
    CfxSettingView_->setHidden (true);
    CfxSettingBtn_->setHidden (true);

    resizeObject (false, true);
}

// The device type counts only while connected, so a type left over from an earlier connection
// still gives 218.
double JogbCommonView::baseHeight (bool connected) const
{
    const bool compact = jmvc.ConnectDeviceType_ == 1 || jmvc.ConnectDeviceType_ == 2;
    return connected && compact ? kStripCompactHeight : kStripStandardHeight;
}

void JogbCommonView::resizeObject (bool connected, bool)
{
    // The tempo button is the first element createView makes, so an empty pointer means there is
    // nothing to lay out yet.
    if (TempoDisplayBtn_ == nullptr)
        return;
    const bool compact = connected && (jmvc.ConnectDeviceType_ == 1 || jmvc.ConnectDeviceType_ == 2);
    // Must use the same connection state as `compact`, because the y positions below are chosen
    // for the matching height.
    const ui::Size base { kStripWidth, baseHeight (connected) };
    TempoDisplayBtn_->setFrame (onStrip (5, 10, 40, 32, base));
    BpmLabel_->setFrame (onStrip (0, 4, 40, 14, { 40, 32 }));
    PlaySpeedLabel_->setFrame (onStrip (0, 18, 40, 10, { 40, 32 }));
    PlaySpeedLabel_->setFont (DeckPanelControls::font ("HelveticaNeue-Medium", 10.0f));
    // The casts give the list one element type, as two of these are image views and one is a
    // label. Each fills its 38 × 38 button.
    for (ui::View* icon : { (ui::View*) PerformanceView_.get(), (ui::View*) ControllerView_.get(), (ui::View*) SlipLabel_.get() })
        icon->setFrame (onStrip (0, 0, 38, 38, { 38, 38 }, false, false));

    // Centres a round button across the strip: 6 + 38 + 6 = 50.
    const auto round = [&] (ui::Button& b, double y) { b.setFrame (onStrip (6, y, 38, 38, base, false, true)); };
    if (! connected)
    {
        round (*PerformanceBtn_, 82);
        round (*SlipBtn_, 160);
        // The controller button and the effect controls keep their previous frames here; they have
        // no place in this arrangement.
        return;
    }
    CfxSettingBtnLabel_->setFrame (onStrip (0, 0, 38, 16, { 38, 16 }));
    CfxSettingBtnLabel_->setFont (DeckPanelControls::font ("HelveticaNeue-Medium", 8.0f));
    CfxSettingLabel_->setFrame (onStrip (0, 3, 32, 16, { 32, 32 }));
    CfxSettingLabel_->setFont (DeckPanelControls::font ("HelveticaNeue-Medium", 8.0f));
    if (compact)
    {
        // The three buttons are 77 units apart. The effect controls, at 219 to 270, share space
        // with the slip button at 235 to 273, so the two are not meant to be visible together
        // here.
        round (*PerformanceBtn_, 81);
        round (*ControllerBtn_, 158);
        round (*SlipBtn_, 235);
        CfxSettingView_->setFrame (onStrip (6, 219, 38, 16, base));
        CfxSettingBtn_->setFrame (onStrip (9, 238, 32, 32, base));
    }
    else
    {
        // Performance and slip move up, ending at 148, which leaves room for the effect caption at
        // 171 and its button at 190.
        round (*PerformanceBtn_, 57);
        round (*SlipBtn_, 110);
        CfxSettingView_->setFrame (onStrip (6, 171, 38, 16, base));
        CfxSettingBtn_->setFrame (onStrip (9, 190, 32, 32, base));
    }
}

} // namespace deck
