/*
 * Builds the controls of the deck screen's top bar and connects them to the screen. createView()
 * makes each control with an empty frame, resizeObject() then gives them their places on the
 * design base, and presses are passed to the screen, its JogaView_ or its DeckBtnVarious. The
 * pull-down is the exception in the view tree: it belongs to this object but lies in the screen's
 * root view, so the root and its backdrop have to exist before createView() runs. The hint
 * button's picture follows two notifications, not the press itself.
 */
#include "JogHeaderView.h"

#include "DeckButton_Various.h"
#include "JogMainViewController.h"
#include "JogaView.h"
#include "PopupDisplaySelectBtn.h"

#include "Source/Platform/Foundation/NotificationCenter.h"
#include "Source/screens/shell/BatteryView.h"
#include "Source/screens/shell/Palette.h"
#include "Source/screens/shell/SizeCompatibility.h"

namespace deck
{

namespace
{
const char* const kPopHintEnter = "PopHintNotificationDidEnter";
const char* const kPopHintExit = "PopHintNotificationDidExit";

// Scales a rectangle given on the 667 × 30 base to the real screen. The two load areas pass true
// for `self`, the other controls leave it false.
ui::Rect onHeader (double x, double y, double w, double h, bool self = false)
{
    return shell::SizeCompatibility::RectMake_XY ((float) x, (float) y, (float) w, (float) h, { 667.0, 30.0 }, self, true);
}
} // namespace

JogHeaderView::JogHeaderView (JogMainViewController& screen) : jmvc (screen) {}

JogHeaderView::~JogHeaderView()
{
    // The observer blocks capture `this`, so they must be gone before the object is.
    platform::NotificationCenter::defaultCenter().removeObserver (this);
}

// The parent keeps the button through its subview list, and the returned pointer is a second
// owner. An empty image name leaves the button without a picture, which is how the load areas stay
// invisible.
std::shared_ptr<ui::Button> JogHeaderView::createBtn (ui::View& parent, ui::Rect rect, const juce::String& image)
{
    auto button = std::make_shared<ui::Button> (rect);
    if (image.isNotEmpty())
        button->setImage (ui::Image::named (image));
    button->dimsWhenDisabled = false;
    parent.addSubview (button);
    return button;
}

void JogHeaderView::createView()
{
    // A second call would add every control and both observers again.
    if (created)
        return;
    created = true;

    PopupDisplaySelectBtn_ = std::make_shared<PopupDisplaySelectBtn> (*this);
    PopupDisplaySelectBtn_->creatView();
    PopupDisplaySelectBtn_->setHidden (true);
    if (auto* root = jmvc.getView(); root != nullptr && jmvc.DisplaySelectPullDownBackView_ != nullptr)
    {
        const auto& siblings = root->subviews();
        const auto at = std::find (siblings.begin(), siblings.end(), jmvc.DisplaySelectPullDownBackView_);
        // The slot right after the backdrop keeps the pull-down above it, so a touch on the
        // pull-down is not taken by the backdrop. With the backdrop at index 9 the pull-down goes
        // in at 10.
        root->insertSubview (PopupDisplaySelectBtn_, (int) (at - siblings.begin()) + 1);
    }

    for (int deckNumber : { 1, 2 })
    {
        auto button = createBtn (*this, {}, {});
        button->tag = deckNumber;
        // JogaView_ is looked up at the press, so it need not be complete while the header is
        // being built.
        button->addTarget (ui::Control::touchDown, [this, deckNumber] (ui::Control&, ui::Control::Event) {
            if (jmvc.JogaView_ != nullptr)
                jmvc.JogaView_->btnCoverArtDidPush (deckNumber);
        });
        (deckNumber == 1 ? loadBtn1_ : loadBtn2_) = button;
    }

    DisplaySelectBtn_ = createBtn (*this, {}, {});
    DisplaySelectBtn_->identifier = "ChgDisplay";
    DisplaySelectBtn_->addTarget (ui::Control::touchDown, [this] (ui::Control&, ui::Control::Event) { btnDisplaySelectDidPush(); });
    DisplaySelectIcon_ = std::make_shared<ui::ImageView>();
    DisplaySelectIcon_->image = ui::Image::named ("btn_mode_jog_2slc");
    // The icon covers its button. With interaction off, the touch reaches the button beneath.
    DisplaySelectIcon_->userInteractionEnabled = false;
    DisplaySelectBtn_->addSubview (DisplaySelectIcon_);

    AutoMixBtn_ = createBtn (*this, {}, "btn_automix_1nrm");
    AutoMixBtn_->setImage (ui::Image::named ("btn_automix_2slc"), ui::Control::selected);
    AutoMixBtn_->identifier = "AutoMix";
    AutoMixBtn_->addTarget (ui::Control::touchDown, [this] (ui::Control&, ui::Control::Event) { jmvc.btnAutoMixDidPush(); });

    RecBtn_ = createBtn (*this, {}, "btn_rec_1nrm");
    RecBtn_->identifier = "Rec";
    RecBtn_->addTarget (ui::Control::touchDown, [this] (ui::Control&, ui::Control::Event) {
        if (jmvc.DeckBtnVarious != nullptr)
            jmvc.DeckBtnVarious->btnRecDidPush();
    });

    Maker_ = std::make_shared<ui::ImageView>();
    Maker_->image = ui::Image::named ("img_logo_qamo_header");
    Maker_->mode = ui::ImageView::Mode::aspectFit;
    Maker_->userInteractionEnabled = false;
    addSubview (Maker_);
    RecTimeLabel_ = std::make_shared<ui::Label>();
    RecTimeLabel_->setText ("00:00");
    RecTimeLabel_->setTextColour (shell::Palette::white);
    RecTimeLabel_->setJustification (juce::Justification::centred);
    // FontSize() can come back empty, in which case JUCE's default font at 14 points is used.
    RecTimeLabel_->setFont (shell::SizeCompatibility::FontSize ("HelveticaNeue-Medium", 14.0f).value_or (juce::Font (14.0f)));
    // The label gets the same frame as the logo in resizeObject(), so it starts hidden.
    RecTimeLabel_->setHidden (true);
    RecTimeLabel_->userInteractionEnabled = false;
    addSubview (RecTimeLabel_);

    PopHintBtn_ = createBtn (*this, {}, "btn_pophint_1nrm");
    PopHintBtn_->addTarget (ui::Control::touchDown, [this] (ui::Control&, ui::Control::Event) { btnPopHintDidPush(); });
    SettingBtn_ = createBtn (*this, {}, "btn_settings_1nrm.png");
    SettingBtn_->identifier = "Setting";
    SettingBtn_->addTarget (ui::Control::touchDown, [this] (ui::Control&, ui::Control::Event) {
        if (jmvc.DeckBtnVarious != nullptr)
            jmvc.DeckBtnVarious->btnSettingDidPush();
    });

    deviceIcon_ = std::make_shared<ui::ImageView>();
    deviceIcon_->image = ui::Image::named ("btn_controller_2slc");
    deviceIcon_->setHidden (true);
    addSubview (deviceIcon_);
    BatteryView_ = std::make_shared<shell::BatteryView>();
    addSubview (BatteryView_);

    // Has to follow the creation of every control, because resizeObject() uses their pointers
    // without checking them.
    resizeObject (false, true);
    // Registered last, since the handlers use PopHintBtn_ without a null check.
    auto& centre = platform::NotificationCenter::defaultCenter();
    centre.addObserver (this, kPopHintEnter, nullptr, [this] (const platform::Notification&) { notificationDidEnterPopHint(); });
    centre.addObserver (this, kPopHintExit, nullptr, [this] (const platform::Notification&) { notificationDidExitPopHint(); });
}

// Both arguments are ignored. A call before createView() does nothing, as no control exists yet.
void JogHeaderView::resizeObject (bool, bool)
{
    if (! created)
        return;
    loadBtn1_->setFrame (onHeader (45.0, 0.0, 127.5, 30.0, true));
    loadBtn2_->setFrame (onHeader (494.5, 0.0, 127.5, 30.0, true));
    DisplaySelectBtn_->setFrame (onHeader (180.0, 0.0, 30.0, 30.0));
    // The icon is a child of the button, so it is placed in the button's own 30 × 30 space and not
    // in the bar's.
    DisplaySelectIcon_->setFrame (shell::SizeCompatibility::RectMake_XY (0.0f, 0.0f, 30.0f, 30.0f, { 30.0, 30.0 }, false, false));
    AutoMixBtn_->setFrame (onHeader (221.0, 0.0, 30.0, 30.0));
    RecBtn_->setFrame (onHeader (262.0, 0.0, 30.0, 30.0));
    Maker_->setFrame (onHeader (303.0, 3.0, 61.0, 24.0));
    RecTimeLabel_->setFrame (onHeader (303.0, 3.0, 61.0, 24.0));
    PopHintBtn_->setFrame (onHeader (375.0, 0.0, 30.0, 30.0));
    SettingBtn_->setFrame (onHeader (416.0, 0.0, 30.0, 30.0));
    deviceIcon_->setFrame (onHeader (586.0, 0.0, 30.0, 30.0));
    BatteryView_->setFrame (onHeader (627.0, 0.0, 30.0, 30.0));
    // As a child of the root view, the pull-down is placed on the whole screen's 667 × 375 base.
    PopupDisplaySelectBtn_->setFrame (shell::SizeCompatibility::RectMake_SafeArea (114.0f, 22.0f, 162.0f, 61.0f, { 667.0, 375.0 }));
}

void JogHeaderView::btnDisplaySelectDidPush()
{
    if (jmvc.DisplaySelectPullDownBackView_ != nullptr)
        jmvc.DisplaySelectPullDownBackView_->setHidden (false);
    // The screen closes the pull-down by fading it to alpha 0, so full opacity is set again before
    // it is shown.
    PopupDisplaySelectBtn_->setAlpha (1.0);
    PopupDisplaySelectBtn_->setHidden (false);
}

void JogHeaderView::btnPopHintDidPush()
{
    // The picture is left alone here. It changes when the enter or exit notification arrives, so
    // it also follows a hint overlay opened or closed by other means.
    jmvc.modePopHint();
}

void JogHeaderView::notificationDidEnterPopHint()
{
    PopHintBtn_->setImage (ui::Image::named ("btn_pophint_2slc"));
}

void JogHeaderView::notificationDidExitPopHint()
{
    PopHintBtn_->setImage (ui::Image::named ("btn_pophint_1nrm"));
}

} // namespace deck
