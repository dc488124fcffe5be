/*
 * Shows one deck's compact strip of loop captions and pad-effect buttons on two overlaid pages,
 * with shift fading one out and the other in. createView has to run first; until then updates,
 * resizing and shift do nothing. Pressing a pad opens the effect table, and a choice comes back as
 * an "updateFxBtn" notification that sets the effecter and the pad's labels. Those labels are then
 * the source from which storePads fills both the user defaults and the controller's dictionary, so
 * they must be current before it runs.
 */
#include "JogWbView.h"

#include "DeckButton_Common.h"
#include "DeckPanelControls.h"
#include "JogMainViewController.h"
#include "PerformanceFxPadView.h"
#include "PerformanceFxXyView.h"
#include "PerformancePopupFxTableViewController.h"
#include "PerformanceTikoView.h"

#include "Source/DJ/DjPlayer/IDjPlayerState.h"
#include "Source/DJSystemFunction/UI/DJSystemFunction.h"
#include "Source/DJSystemFunction/UI/djplay_UiEffecter.h"
#include "Source/DJSystemFunction/UI/djplay_UiManager.h"
#include "Source/DJSystemFunction/UI/djplay_UiPlayer.h"
#include "Source/Platform/Foundation/LocalizedString.h"
#include "Source/Platform/Foundation/UserDefaults.h"

namespace deck
{

namespace
{
namespace compactFx
{
const juce::Colour kLoopColour { 198, 92, 50 };
const juce::Colour kCaption { 112, 112, 112 };
const juce::Colour kTitle { 89, 89, 89 };
const juce::Colour kActiveName { 62, 147, 241 };
const juce::Colour kActiveValue { 11, 86, 169 };
// The strip's coordinates are written on this 559 by 89 base and converted by onBase; labels
// inside a pad use the pad's own 95 by 60 base instead.
const ui::Size kBase { 559.0, 89.0 };
const char* const kPadImages[] = { "btn_tiko_general_l_1nrm.png", "btn_tiko_general_c_1nrm.png", "btn_tiko_general_r_1nrm.png" };

ui::Rect place (double x, double y, double w, double h, ui::Size base = kBase)
{
    return DeckPanelControls::onBase (x, y, w, h, base);
}

juce::String text (const char* key)
{
    return platform::LocalizedString::get (key);
}
} // namespace compactFx
} // namespace

JogWbView::~JogWbView()
{
    // The observers' callbacks capture this, so they have to be removed before the view goes.
    platform::NotificationCenter::defaultCenter().removeObserver (this);
}

void JogWbView::createView (int deckNumber)
{
    // A second call would register the observers again and stack a second set of views.
    if (NormalView_ != nullptr)
        return;
    Deck_ = deckNumber == 1 ? 1 : 2;
    auto& centre = platform::NotificationCenter::defaultCenter();
    centre.addObserver (this, "updateFxBtn", nullptr, [this] (const platform::Notification& n) { updateFxBtn (n); });
    // The notification's name ends in the zero-based deck index: deck 2 listens for
    // "FxPadUpdate1".
    centre.addObserver (this, "FxPadUpdate" + juce::String (Deck_ - 1), nullptr, [this] (const platform::Notification& n) { fxPadUpdate (n); });

    for (auto* page : { &NormalView_, &ShiftView_ })
    {
        *page = std::make_shared<ui::View>();
        (*page)->setAlpha (page == &NormalView_ ? 1.0 : 0.0);
        addSubview (*page);
    }
    // The auto loop's header, title, button image and label share one container, so
    // btnShiftDidPush can move them between the pages in one step.
    AutoLoopView_ = std::make_shared<ui::View>();
    NormalView_->addSubview (AutoLoopView_);
    const auto image = [] (ui::View& parent, const char* name) { return DeckPanelControls::makeImage (parent, name); };
    AutoLoop_ = image (*AutoLoopView_, "img_tiko_header_loop.png");
    AutoTitleLabel_ = DeckPanelControls::makeLabel (*AutoLoopView_, compactFx::text ("TikoAutoLoop"), compactFx::kTitle);
    AutoLoopBase_ = image (*AutoLoopView_, "btn_tiko_autoloop_1nrm.png");
    AutoLoopLabel_ = DeckPanelControls::makeLabel (*AutoLoopView_, compactFx::text ("Beat4"), compactFx::kCaption);
    ManualLoop_ = image (*ShiftView_, "img_tiko_header_loop.png");
    ManualTitleLabel_ = DeckPanelControls::makeLabel (*ShiftView_, compactFx::text ("TikoManualLoop"), compactFx::kTitle);
    ManualLoopBase_ = image (*ShiftView_, "btn_tiko_manualloop_1nrm.png");
    LoopInLabel_ = DeckPanelControls::makeLabel (*ShiftView_, compactFx::text ("LoopPnlIn"), compactFx::kCaption);
    LoopOutLabel_ = DeckPanelControls::makeLabel (*ShiftView_, compactFx::text ("LoopPnlOut"), compactFx::kCaption);
    ReLoopLabel_ = DeckPanelControls::makeLabel (*ShiftView_, compactFx::text ("LoopPnlReloop"), compactFx::kCaption);
    PadFx_ = image (*NormalView_, "img_tiko_header_padfx.png");
    PadFxLabel_ = DeckPanelControls::makeLabel (*NormalView_, compactFx::text ("TikoPadFX"), compactFx::kTitle);
    ShiftPadFx_ = image (*ShiftView_, "img_tiko_header_padfx.png");
    ShiftPadFxLabel_ = DeckPanelControls::makeLabel (*ShiftView_, compactFx::text ("TikoPadFX"), compactFx::kTitle);
    const double xs[] = { 263.0, 361.0, 459.0 };
    // Pads 0 to 2 go on the normal page and later ones on the shift page, in the same three
    // columns. For pad 4 on deck 1 that means the shift page, the column at 361, the square press
    // shape, tag 5 and the name "TikoPadFx1_5".
    for (int pad = 0; pad < kPads; ++pad)
    {
        auto& page = pad < 3 ? *NormalView_ : *ShiftView_;
        image (page, compactFx::kPadImages[pad % 3])->setFrame (compactFx::place (xs[pad % 3], 24, 95, 60));
        auto button = DeckPanelControls::makeButton (jmvc, page, pad + 1, {}, "TikoPadFx" + juce::String (Deck_) + "_" + juce::String (pad + 1),
                                                     pad % 3 == 1 ? DeckPanelControls::Press::square : DeckPanelControls::Press::round,
                                                     [this] (ui::Control& c) { btnChangeFxDidPush (c); });
        FXBtn_[(size_t) pad] = button;
        FXLabel_[(size_t) pad] = DeckPanelControls::makeLabel (*button, {}, compactFx::kCaption);
        FXValueLabel_[(size_t) pad] = DeckPanelControls::makeLabel (*button, {}, compactFx::kTitle);
        image (page, "icon_selectarrow_down12_bk")->setFrame (compactFx::place (xs[pad % 3] + 41.5, 68, 12, 12));
    }
    borderWidth = 2.0;
    // Has to come last, because resizeObject uses the labels and buttons without testing them for
    // null.
    resizeObject();
}

void JogWbView::resizeObject()
{
    // This one test stands for all the child views, since createView makes them together.
    if (NormalView_ == nullptr)
        return;
    using compactFx::place;
    for (auto* v : { NormalView_.get(), ShiftView_.get(), AutoLoopView_.get() })
        v->setFrame (place (0, 0, 559, 89));
    for (auto* v : { (ui::View*) AutoLoop_.get(), (ui::View*) AutoTitleLabel_.get(), (ui::View*) ManualLoop_.get(), (ui::View*) ManualTitleLabel_.get() })
        v->setFrame (place (5, 5, 255, 16));
    for (auto* v : { (ui::View*) AutoLoopBase_.get(), (ui::View*) AutoLoopLabel_.get(), (ui::View*) ManualLoopBase_.get() })
        v->setFrame (place (5, 24, 255, 60));
    LoopInLabel_->setFrame (place (10, 24, 74, 60));
    LoopOutLabel_->setFrame (place (95, 24, 75, 60));
    ReLoopLabel_->setFrame (place (181, 24, 74, 60));
    for (auto* v : { (ui::View*) PadFx_.get(), (ui::View*) PadFxLabel_.get(), (ui::View*) ShiftPadFx_.get(), (ui::View*) ShiftPadFxLabel_.get() })
        v->setFrame (place (263, 5, 291, 16));
    // Columns are 95 wide with gaps of 3: 263 + 95 = 358, then 361, and 361 + 95 = 456, then 459.
    // The last ends at 554, the same right edge as the heading above, 263 + 291.
    const double xs[] = { 263.0, 361.0, 459.0 };
    for (int pad = 0; pad < kPads; ++pad)
    {
        const auto k = (size_t) pad;
        FXBtn_[k]->setFrame (place (xs[pad % 3], 24, 95, 60));
        FXLabel_[k]->setFrame (place (0, 8, 95, 14, { 95.0, 60.0 }));
        FXValueLabel_[k]->setFrame (place (0, 24, 95, 14, { 95.0, 60.0 }));
        FXLabel_[k]->setFont (DeckPanelControls::font ("HelveticaNeue-Medium", 14.0f));
        FXValueLabel_[k]->setFont (DeckPanelControls::font ("HelveticaNeue-Medium", 14.0f));
    }
    for (auto* label : { AutoTitleLabel_.get(), ManualTitleLabel_.get(), PadFxLabel_.get(), ShiftPadFxLabel_.get() })
        label->setFont (DeckPanelControls::font ("HelveticaNeue-Medium", 12.0f));
    for (auto* label : { AutoLoopLabel_.get(), LoopInLabel_.get(), LoopOutLabel_.get(), ReLoopLabel_.get() })
        label->setFont (DeckPanelControls::font ("HelveticaNeue-Medium", 14.0f));
}

// Swaps the pages by alpha alone, so both stay in place with their contents. A shift on the other
// deck is ignored.
void JogWbView::btnShiftDidPush (bool on, int deckNumber)
{
    if (deckNumber != Deck_ || NormalView_ == nullptr)
        return;
    NormalView_->setAlpha (on ? 0.0 : 1.0);
    ShiftView_->setAlpha (on ? 1.0 : 0.0);
    if (jmvc.ConnectDeviceType_ != 2)
        return;
    // That controller keeps the auto loop in view over the manual loop.
    AutoLoopView_->removeFromSuperview();
    // Adding puts the auto loop on top of the shift page's views. On the way back index 0 puts it
    // at the bottom of the normal page, where createView first placed it.
    if (on)
        ShiftView_->addSubview (AutoLoopView_);
    else
        NormalView_->insertSubview (AutoLoopView_, 0);
}

// Whole lengths drop the denominator: 4 and 1 give "4", while 1 and 2 give "1/2".
juce::String JogWbView::loopLengthText (int numerator, int denominator)
{
    return denominator == 1 ? juce::String (numerator) : juce::String (numerator) + "/" + juce::String (denominator);
}

void JogWbView::confirmView (int deckNumber)
{
    if (NormalView_ == nullptr)
        return;
    const int d = deckNumber == 1 ? 1 : 2;
    auto* player = jmvc.player (d - 1);
    auto* state = player != nullptr ? player->getState() : nullptr;
    const bool looping = state != nullptr && state->isLooping();
    const int n = d == 1 ? jmvc.LoopNumerator1_ : jmvc.LoopNumerator2_;
    const int m = d == 1 ? jmvc.LoopDenominator1_ : jmvc.LoopDenominator2_;
    juce::String length = "-";
    // A running loop shows its own fraction, but only when both parts are set. Otherwise the
    // player's stored auto-loop length is shown, and "-" when there is no player.
    if (looping && n != 0 && m != 0)
        length = loopLengthText (n, m);
    else if (player != nullptr)
    {
        const auto stored = player->getStoredAutoLoopLength();
        // A stored denominator of 0 is read as 1, so 4 and 0 show as "4" and not "4/0".
        length = loopLengthText (stored.numerator, stored.denominator == 0 ? 1 : stored.denominator);
    }
    AutoLoopLabel_->setText (length);
    // Uses the same condition as the text above, so the loop colour marks a running loop's own
    // length and a stored length stays grey.
    AutoLoopLabel_->setTextColour (looping && n != 0 && m != 0 ? compactFx::kLoopColour : compactFx::kCaption);
    for (auto* label : { LoopInLabel_.get(), LoopOutLabel_.get() })
        label->setTextColour (looping ? compactFx::kLoopColour : compactFx::kCaption);
    const auto in = d == 1 ? jmvc.LoopInTime1_ : jmvc.LoopInTime2_;
    const auto out = d == 1 ? jmvc.LoopOutTime1_ : jmvc.LoopOutTime2_;
    ReLoopLabel_->setText (compactFx::text (looping ? "LoopPnlExit" : "LoopPnlReloop"));
    // Lit while looping, and also when the in point lies before the out point, which means there
    // is a loop to go back to. Equal points leave it grey.
    ReLoopLabel_->setTextColour (looping || in < out ? compactFx::kLoopColour : compactFx::kCaption);
}

void JogWbView::updateFxPad()
{
    if (NormalView_ == nullptr)
        return;
    const auto stored = platform::UserDefaults::standard().objectForKey (PerformanceFxPadView::storeKey (Deck_));
    for (int pad = 1; pad <= kPads; ++pad)
    {
        auto title = stored[juce::Identifier (PerformanceFxPadView::titleKey (pad))].toString();
        if (title == "PITCH DWN")
            title = compactFx::text ("FXPitchDown");
        FXLabel_[(size_t) (pad - 1)]->setText (title);
        FXValueLabel_[(size_t) (pad - 1)]->setText (stored[juce::Identifier (PerformanceFxPadView::valueKey (pad))].toString());
    }
    // Brings the controller's dictionary into line with the labels just filled.
    storePads();
}

void JogWbView::storePads()
{
    auto& dictionary = Deck_ == 1 ? jmvc.FxPadDict1_ : jmvc.FxPadDict2_;
    // Pairs 7 and 8 (other panels') stay as they are.
    auto record = platform::UserDefaults::standard().objectForKey (PerformanceFxPadView::storeKey (Deck_)).clone();
    // With nothing stored yet, the record starts from a copy of the controller's dictionary, or
    // from an empty object if that holds none. After this, getDynamicObject below is not null.
    if (record.getDynamicObject() == nullptr)
        record = dictionary.isObject() ? dictionary.clone() : juce::var (new juce::DynamicObject());
    auto* object = record.getDynamicObject();
    for (int pad = 1; pad <= kPads; ++pad)
        for (const auto& [key, label] : { std::pair { PerformanceFxPadView::titleKey (pad), FXLabel_[(size_t) (pad - 1)].get() },
                                          std::pair { PerformanceFxPadView::valueKey (pad), FXValueLabel_[(size_t) (pad - 1)].get() } })
        {
            // An empty label removes its key, so an unset pad leaves no empty string behind.
            if (label->getText().isEmpty())
                object->removeProperty (juce::Identifier (key));
            else
                object->setProperty (juce::Identifier (key), label->getText());
        }
    // A juce::var shares its object when copied, so the dictionary gets a clone of its own; later
    // changes to it cannot reach the record passed to the defaults.
    dictionary = record.clone();
    platform::UserDefaults::standard().setObject (record, PerformanceFxPadView::storeKey (Deck_));
}

void JogWbView::btnChangeFxDidPush (ui::View& pad)
{
    // Tags 3 and 4 answer with "updateFxBtn" for deck 1 and 2.
    PerformancePopupFxTableViewController::present (jmvc, pad.tag, Deck_ + 2, compactFx::text ("PerformPnlPadFX"));
}

void JogWbView::updateFxBtn (const platform::Notification& notification)
{
    if (NormalView_ == nullptr)
        return;
    // Only this deck's notifications change a pad, but the saving and the refresh of the large pad
    // panel below run for either deck's.
    if ((int) notification.userInfo["deck"] == Deck_)
    {
        const int pad = (int) notification.userInfo["btn"];
        const auto title = notification.userInfo["title"].toString();
        const auto value = notification.userInfo["value"].toString();
        // The pad number counts from 1 and the effecter's index from 0, so pad 5 becomes index 4.
        // The effecter gets the title as sent, while the label shows the form from shownTitle.
        FxBtnSet (pad - 1, title, value);
        if (pad >= 1 && pad <= kPads)
        {
            FXLabel_[(size_t) (pad - 1)]->setText (PerformanceFxPadView::shownTitle (title));
            FXValueLabel_[(size_t) (pad - 1)]->setText (value);
        }
    }
    storePads();
    if (auto* pads = jmvc.fxPadPanel (Deck_))
        pads->updatePadFx();
}

void JogWbView::FxBtnSet (int index, const juce::String& title, const juce::String& value)
{
    if (index < 0 || index >= kPads)
        return;
    // A title that effectOf does not know falls back to a default PadEffect, which is still sent,
    // so the pad does not keep its former effect.
    const auto effect = PerformanceFxPadView::effectOf (title).value_or (PerformanceFxPadView::PadEffect {});
    auto* facade = jmvc.getDJSystemFunction_();
    // The sign turns the parameter's direction: a parameter of 3 with sign -1 is sent as -3.
    // Without a facade or an effecter nothing is sent.
    if (auto* effecter = facade != nullptr ? facade->getUiManager().getEffecter() : nullptr)
        effecter->setFxButton (Deck_ - 1, index, effect.number, PerformanceFxPadView::parameterOf (value) * effect.sign);
}

void JogWbView::fxPadUpdate (const platform::Notification& notification)
{
    if (NormalView_ == nullptr)
        return;
    for (int pad = 0; pad < kPads; ++pad)
    {
        // These keys count pads from 0, unlike the labels' stored keys, which count from 1.
        const bool on = (bool) notification.userInfo["ON_OFF_" + juce::String (pad)];
        FXLabel_[(size_t) pad]->setTextColour (on ? compactFx::kActiveName : compactFx::kCaption);
        FXValueLabel_[(size_t) pad]->setTextColour (on ? compactFx::kActiveValue : compactFx::kTitle);
        // A pad effect that is on ends any XY hold on this deck, so the two do not run together.
        if (on)
            xyRelease();
    }
}

// Releases the hold on the XY panel and on the compact panel, whichever of them exist.
void JogWbView::xyRelease()
{
    if (auto* xy = jmvc.xyPanel (Deck_))
        xy->holdRelease();
    if (auto* tiko = jmvc.tikoPanel (Deck_))
        tiko->holdRelease();
}

} // namespace deck
