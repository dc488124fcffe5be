#include "JogbCommonView.h"

#include "DeckButton_Common.h"
#include "DeckButton_Various.h"
#include "DeckCfxFunction.h"
#include "JogMainViewController.h"

#include "Source/Platform/Foundation/LocalizedString.h"
#include "Source/Platform/Foundation/UserDefaults.h"
#include "Source/screens/shell/Palette.h"
#include "Source/screens/shell/SizeCompatibility.h"

namespace deck
{

namespace
{
constexpr double kStripWidth = 50.0, kStripStandardHeight = 218.0, kStripCompactHeight = 288.0;
const juce::Colour kStripSpeedGrey { 200, 200, 200 };

ui::Rect onStrip (double x, double y, double w, double h, ui::Size base, bool self = true, bool parent = true)
{
    return shell::SizeCompatibility::RectMake_XY ((float) x, (float) y, (float) w, (float) h, base, self, parent);
}

juce::Font stripFont (const char* name, float size)
{
    return shell::SizeCompatibility::FontSize (name, size).value_or (juce::Font (size));
}
} // namespace

std::shared_ptr<ui::Button> JogbCommonView::createBtn (ui::View& parent, ui::Rect rect, const juce::String& image)
{
    auto button = std::make_shared<ui::Button> (rect);
    if (image.isNotEmpty())
        button->setBackgroundImage (ui::Image::named (image));
    parent.addSubview (button);
    return button;
}

std::shared_ptr<ui::Button> JogbCommonView::makeButton (int tag, const juce::String& image, const juce::String& identifier, bool round,
                                                        std::function<void (ui::Control&)> action)
{
    auto button = createBtn (*this, {}, image);
    button->tag = tag;
    button->identifier = identifier;
    button->addTarget (ui::Control::touchDown, [this, action, round] (ui::Control& b, ui::Control::Event) {
        if (auto& common = jmvc.DeckBtnCommon)
        {
            if (round)
                common->btnCircleTouchDwon (b);
            else
                common->btnTouchDwon (b);
        }
        if (action)
            action (b);
    });
    button->addTarget (ui::Control::touchUpInside | ui::Control::touchUpOutside | ui::Control::touchCancel,
                       [this] (ui::Control& b, ui::Control::Event) {
                           if (jmvc.DeckBtnCommon != nullptr)
                               jmvc.DeckBtnCommon->btnTouchUp (b);
                       });
    return button;
}

std::shared_ptr<ui::Label> JogbCommonView::makeLabel (ui::View& parent, const juce::String& text, juce::Colour colour)
{
    auto label = std::make_shared<ui::Label>();
    label->setText (text);
    label->setTextColour (colour);
    label->setJustification (juce::Justification::centred);
    label->userInteractionEnabled = false;
    parent.addSubview (label);
    return label;
}

void JogbCommonView::createView (int n)
{
    TempoDisplayBtn_ = makeButton (n, "btn_general_1nrm", "TempoBpm", false, [this] (ui::Control& b) {
        if (jmvc.DeckBtnVarious != nullptr)
            jmvc.DeckBtnVarious->btnTempoBpmDisplayDidPush (b);
    });
    TempoDisplayBtn_->cornerRadius = 3.0;
    BpmLabel_ = makeLabel (*TempoDisplayBtn_, {}, shell::Palette::white);
    PlaySpeedLabel_ = makeLabel (*TempoDisplayBtn_, {}, kStripSpeedGrey);

    // The performance and controller panels come with their own screens;
    // until then their buttons only light when pressed.
    PerformanceBtn_ = makeButton (n == 1 ? 1 : 3, "btn_round38_1nrm.png", "PerformP", true, {});
    PerformanceView_ = std::make_shared<ui::ImageView>();
    PerformanceView_->image = ui::Image::named (n == 1 ? "icon_performance1_1nrm.png" : "icon_performance2_1nrm.png");
    PerformanceView_->userInteractionEnabled = false;
    PerformanceBtn_->addSubview (PerformanceView_);
    ControllerBtn_ = makeButton (n, "btn_round38_1nrm.png", "ControllerBtnL", true, {});
    ControllerView_ = std::make_shared<ui::ImageView>();
    ControllerView_->image = ui::Image::named (n == 1 ? "icon_tiko1_1nrm.png" : "icon_tiko2_1nrm.png");
    ControllerView_->userInteractionEnabled = false;
    ControllerBtn_->addSubview (ControllerView_);
    ControllerBtn_->setHidden (true);

    SlipBtn_ = makeButton (n, "btn_round38_1nrm.png", "SlipBtnL", true, [this] (ui::Control& b) {
        if (jmvc.DeckBtnVarious != nullptr)
            jmvc.DeckBtnVarious->btnSlipDidPush (b);
    });
    SlipLabel_ = makeLabel (*SlipBtn_, platform::LocalizedString::get ("BasicSlip"), shell::Palette::grey112);
    SlipLabel_->setFont (stripFont ("HelveticaNeue-Medium", 10.0f));

    CfxSettingView_ = std::make_shared<ui::ImageView>();
    CfxSettingView_->userInteractionEnabled = false;
    addSubview (CfxSettingView_);
    CfxSettingBtnLabel_ = makeLabel (*CfxSettingView_, platform::LocalizedString::get ("TikoCFX"), shell::Palette::grey112);
    CfxSettingBtn_ = makeButton (n, "btn_cfx_1nrm", "CfxSelect", false, [this] (ui::Control& b) {
        if (jmvc.DeckCfxFunction_ != nullptr)
            jmvc.DeckCfxFunction_->btnChangeCfxDidPush (b);
    });
    const auto stored = platform::UserDefaults::standard().integerForKey (n == 1 ? "DECK1_XY_CFX" : "DECK2_XY_CFX");
    CfxSettingLabel_ = makeLabel (*CfxSettingBtn_, DeckCfxFunction::localizedName ((int) stored), shell::Palette::grey112);
    auto arrow = std::make_shared<ui::ImageView> (onStrip (10, 18.5, 12, 12, { 32, 32 }));
    arrow->image = ui::Image::named ("icon_selectarrow_down12_bk");
    arrow->userInteractionEnabled = false;
    CfxSettingBtn_->addSubview (arrow);
    CfxSettingView_->setHidden (true);
    CfxSettingBtn_->setHidden (true);

    resizeObject (false, true);
}

double JogbCommonView::baseHeight (bool connected) const
{
    const bool compact = jmvc.ConnectDeviceType_ == 1 || jmvc.ConnectDeviceType_ == 2;
    return connected && compact ? kStripCompactHeight : kStripStandardHeight;
}

void JogbCommonView::resizeObject (bool connected, bool)
{
    if (TempoDisplayBtn_ == nullptr)
        return;
    const bool compact = connected && (jmvc.ConnectDeviceType_ == 1 || jmvc.ConnectDeviceType_ == 2);
    const ui::Size base { kStripWidth, baseHeight (connected) };
    TempoDisplayBtn_->setFrame (onStrip (5, 10, 40, 32, base));
    BpmLabel_->setFrame (onStrip (0, 4, 40, 14, { 40, 32 }));
    PlaySpeedLabel_->setFrame (onStrip (0, 18, 40, 10, { 40, 32 }));
    PlaySpeedLabel_->setFont (stripFont ("HelveticaNeue-Medium", 10.0f));
    for (ui::View* icon : { (ui::View*) PerformanceView_.get(), (ui::View*) ControllerView_.get(), (ui::View*) SlipLabel_.get() })
        icon->setFrame (onStrip (0, 0, 38, 38, { 38, 38 }, false, false));

    const auto round = [&] (ui::Button& b, double y) { b.setFrame (onStrip (6, y, 38, 38, base, false, true)); };
    if (! connected)
    {
        round (*PerformanceBtn_, 82);
        round (*SlipBtn_, 160);
        return;
    }
    CfxSettingBtnLabel_->setFrame (onStrip (0, 0, 38, 16, { 38, 16 }));
    CfxSettingBtnLabel_->setFont (stripFont ("HelveticaNeue-Medium", 8.0f));
    CfxSettingLabel_->setFrame (onStrip (0, 3, 32, 16, { 32, 32 }));
    CfxSettingLabel_->setFont (stripFont ("HelveticaNeue-Medium", 8.0f));
    if (compact)
    {
        round (*PerformanceBtn_, 81);
        round (*ControllerBtn_, 158);
        round (*SlipBtn_, 235);
        CfxSettingView_->setFrame (onStrip (6, 219, 38, 16, base));
        CfxSettingBtn_->setFrame (onStrip (9, 238, 32, 32, base));
    }
    else
    {
        round (*PerformanceBtn_, 57);
        round (*SlipBtn_, 110);
        CfxSettingView_->setFrame (onStrip (6, 171, 38, 16, base));
        CfxSettingBtn_->setFrame (onStrip (9, 190, 32, 32, base));
    }
}

} // namespace deck
