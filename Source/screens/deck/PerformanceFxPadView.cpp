/*
 * Shows a deck's eight effect pads, assigns effects to them and passes touches to the effecter.
 * Assignments arrive from the store through updatePadFx or from a notification through
 * updatePerformanceFxBtn, and both end in FxBtnSet, which turns the texts into numbers. The pad
 * labels double as the record of what is assigned: touches, usage events and saving read them
 * back. A touch switches the pad in the engine, while its colour changes when fxPadUpdate hears of
 * it. createView has to run first, since updatePadFx and the pad handlers use the controls
 * unchecked.
 */
#include "PerformanceFxPadView.h"

#include "DeckButton_PerfAndCtrl.h"
#include "DeckPanelControls.h"
#include "JogFennickcView.h"
#include "JogMainViewController.h"
#include "PerformanceFxXyView.h"
#include "PerformanceTikoView.h"
#include "PerformancePopupFxTableViewController.h"

#include "Source/DJSystemFunction/UI/DJSystemFunction.h"
#include "Source/DJSystemFunction/UI/djplay_PadFxComp.h"
#include "Source/DJSystemFunction/UI/djplay_UiEffecter.h"
#include "Source/DJSystemFunction/UI/djplay_UiManager.h"
#include "Source/Platform/Foundation/LocalizedString.h"
#include "Source/Platform/Foundation/UserDefaults.h"
#include "Source/Platform/UI/NavigationController.h"

namespace deck
{

namespace
{
// Titles and values are compared as shown text, not as keys, so changing a translation also
// changes which stored pads are recognised.
juce::String padText (const char* key)
{
    return platform::LocalizedString::get (key);
}

// The beat keys in the order they are compared; the number passed is the
// index ("32/1", the literal, is 11).
const char* const kPadBeatKeys[] = { "Beat1Slash32", "Beat1Slash16", "Beat1Slash8", "Beat1Slash4", "Beat1Slash2", "Beat3Slash4",
                                  "Beat1Slash1",  "Beat2Slash1",  "Beat4Slash1", "Beat8Slash1", "Beat16Slash1" };

djplay::UiEffecter* padEffecter (JogMainViewController& screen)
{
    auto* facade = screen.getDJSystemFunction_();
    return facade != nullptr ? facade->getUiManager().getEffecter() : nullptr;
}

} // namespace

PerformanceFxPadView::~PerformanceFxPadView()
{
    platform::NotificationCenter::defaultCenter().removeObserver (this);
}

//==============================================================================
// The catalogue.

std::optional<PerformanceFxPadView::PadEffect> PerformanceFxPadView::effectOf (const juce::String& title)
{
    struct Row
    {
        const char* key;
        // Matched as it stands, without translation. "V.BRAKE" and "R.ECHO" are what shownTitle
        // puts on a pad, and the pad's text is what gets saved, so a reload depends on these
        // entries.
        const char* literal;
        // FxBtnSet multiplies the parameter by sign. Pitch up and down share number 9, so a value
        // of "4" is sent as 4 for one and -4 for the other.
        int number, sign;
    };
    // The order of comparison: the first match wins.
    static const Row rows[] = {
        { "FXSlipLoop", nullptr, 0, 1 },     { "FXFilterLFO", nullptr, 1, 1 },  { "FXFlanger", nullptr, 2, 1 },
        { "FXEcho", nullptr, 3, 1 },         { "FXReverb", nullptr, 4, 1 },     { "FXSpiral", nullptr, 5, 1 },
        { "FXPhaser", nullptr, 6, 1 },       { "FXRoll", nullptr, 7, 1 },       { "FXTrans", nullptr, 8, 1 },
        { "FXPitch", nullptr, 9, 1 },        { "FXPitchDown", "PITCH DWN", 9, -1 }, { "FXNoise", nullptr, 10, 1 },
        { "FXCrush", nullptr, 11, 1 },       { "FXHPF", nullptr, 12, 1 },       { "FXLPF", nullptr, 13, 1 },
        { "RFXVinylBrake", "V.BRAKE", 15, 1 }, { "RFXBackSpin", nullptr, 16, 1 }, { "RFXEcho", "R.ECHO", 17, 1 },
        { nullptr, "SWEEP", 14, 1 },
    };
    if (title.isEmpty())
        return std::nullopt;
    // The key is tested for null before padText because the "SWEEP" row has a literal alone.
    for (const auto& row : rows)
        if ((row.key != nullptr && title == padText (row.key)) || (row.literal != nullptr && title == row.literal))
            return PadEffect { row.number, row.sign };
    return std::nullopt;
}

// Tries the beat texts, then "32/1", then a leading number; text with none of these gives 0. The
// text of "Beat1Slash4" gives 3, and "60 %" gives 60.
int PerformanceFxPadView::parameterOf (const juce::String& value)
{
    // Has to precede the number reading, which would take a text such as "1/4" for 1.
    for (int i = 0; i < (int) std::size (kPadBeatKeys); ++i)
        if (value == padText (kPadBeatKeys[i]))
            return i;
    if (value == "32/1")
        return 11;
    // Leading digits after optional blanks and a sign.
    auto text = value.trimStart();
    int sign = 1;
    if (text.startsWithChar ('-') || text.startsWithChar ('+'))
    {
        sign = text.startsWithChar ('-') ? -1 : 1;
        text = text.substring (1);
    }
    const auto digits = text.initialSectionContainingOnly ("0123456789");
    // The cut is at nine digits because 999999999 still fits an int, while ten digits may not.
    // "-12 st" gives -12.
    return digits.isEmpty() ? 0 : sign * digits.substring (0, 9).getIntValue();
}

juce::String PerformanceFxPadView::usageEventOf (const juce::String& title)
{
    struct Row
    {
        const char* key;
        const char* literal;
        const char* event;
    };
    static const Row rows[] = {
        { "FXSlipLoop", nullptr, "SLIPLOOP" },    { "FXEcho", nullptr, "ECHO" },          { "FXSpiral", nullptr, "SPIRAL" },
        { "FXReverb", nullptr, "REVERB" },        { "FXTrans", nullptr, "TRANS" },        { "FXFilterLFO", nullptr, "FILTERLFO" },
        { "FXFlanger", nullptr, "FLANGER" },      { "FXPhaser", nullptr, "PHASER" },      { "FXRoll", nullptr, "ROLL" },
        { "FXCrush", nullptr, "CRUSH" },          { "FXNoise", nullptr, "NOISE" },        { "FXPitch", nullptr, "PITCH UP" },
        { "FXPitchDown", "PITCH DWN", "PITCH DOWN" }, { "FXHPF", nullptr, "HPF" },        { "FXLPF", nullptr, "LPF" },
        { "RFXVinylBrake", "V.BRAKE", "VINYL BRAKE" }, { "RFXEcho", "R.ECHO", "RELEASE ECHO" }, { "RFXBackSpin", nullptr, "BACK SPIN" },
    };
    // All rows here have a key, so padText is called without the null test effectOf needs. A title
    // that matches no row gives an empty event, and gaSend then reports nothing.
    if (title.isNotEmpty())
        for (const auto& row : rows)
            if (title == padText (row.key) || (row.literal != nullptr && title == row.literal))
                return row.event;
    return {};
}

juce::String PerformanceFxPadView::usageLabelOf (const juce::String& value)
{
    // Runs parallel to kPadBeatKeys: a key added or moved there needs the same change here, or the
    // labels shift.
    const char* const beats[] = { "1/32 beat", "1/16 beat", "1/8 beat", "1/4 beat", "1/2 beat", "3/4 beat",
                                  "1/1 beat",  "2/1 beat",  "4/1 beat", "8/1 beat", "16/1 beat" };
    for (int i = 0; i < (int) std::size (kPadBeatKeys); ++i)
        if (value == padText (kPadBeatKeys[i]))
            return beats[i];
    if (value == "32/1")
        return "32/1 beat";
    // Builds the keys "Percent20" to "Percent100" in steps of 10. The temporary string outlives
    // the padText call, so the raw pointer stays valid for it.
    for (int percent = 20; percent <= 100; percent += 10)
        if (value == padText (("Percent" + juce::String (percent)).toRawUTF8()))
            return juce::String (percent) + " %";
    return {};
}

juce::String PerformanceFxPadView::shownTitle (const juce::String& title)
{
    if (title == padText ("RFXVinylBrake"))
        return "V.BRAKE";
    if (title == padText ("RFXEcho"))
        return "R.ECHO";
    return title;
}

//==============================================================================
// Building and layout.

void PerformanceFxPadView::createView (int headerIndex)
{
    Deck_ = headerIndex < 2 ? 1 : 2;
    FxChange_ = false;
    auto& centre = platform::NotificationCenter::defaultCenter();
    using Controls = DeckPanelControls;
    const auto centredLabel = [] (ui::View& parent, juce::Colour colour) { return Controls::makeLabel (parent, {}, colour); };

    // Until the first load from the store.
    const char* const titles[kPads] = { "FXSlipLoop", "FXSlipLoop", "FXSlipLoop", "FXFilterLFO", "FXReverb", nullptr, "FXSlipLoop", "FXSlipLoop" };
    const char* const values[kPads] = { "Beat1Slash4", "Beat1Slash2", "Beat1Slash1", "Beat4Slash1", "Percent60", "Beat3Slash4", "Beat1Slash1", "Beat2Slash1" };
    for (int i = 0; i < kPads; ++i)
    {
        const auto k = (size_t) i;
        auto tile = std::make_shared<ui::View>();
        tile->setBackgroundColour (offColor);
        tile->cornerRadius = 3.0;
        tile->clipsToBounds = true;
        tile->identifier = "PadFx_" + juce::String (i + 1);
        addSubview (tile);
        FxView_[k] = tile;

        auto button = std::make_shared<ui::Button>();
        // Tags count pads from 1, while the arrays and the effecter count from 0, hence the - 1 in
        // the handlers.
        button->tag = i + 1;
        button->addTarget (ui::Control::touchDown, [this] (ui::Control& c, ui::Control::Event) { btnFxDidPush (c); });
        // A touch can end in three ways and all must switch the pad off; without the outside and
        // cancel events it would stay on after the finger slid away.
        button->addTarget (ui::Control::touchUpInside | ui::Control::touchUpOutside | ui::Control::touchCancel,
                           [this] (ui::Control& c, ui::Control::Event) { btnFxDidUp (c); });
        tile->addSubview (button);
        FxBtn_[k] = button;

        FxLabel_[k] = centredLabel (*button, juce::Colours::black);
        FxLabel_[k]->setNumberOfLines (2);
        FxLabel_[k]->setText (titles[i] != nullptr ? padText (titles[i]) : juce::String ("V.BRAKE"));
        FxParametersLabel_[k] = centredLabel (*button, juce::Colours::black);
        FxParametersLabel_[k]->setText (padText (values[i]));

        auto change = Controls::makeButton (jmvc, *button, i + 1, {}, {}, Controls::Press::square,
                                            [this] (ui::Control& c) { btnChangeFxDidPush (c); });
        change->setAlpha (0.0);
        auto arrow = std::make_shared<ui::ImageView>();
        arrow->image = ui::Image::named ("icon_selectarrow_down10_bk");
        arrow->userInteractionEnabled = false;
        change->addSubview (arrow);
        FxChangeBtn_[k] = change;
        FxChangeArrow_[k] = arrow;
    }

    DeckLbl_ = centredLabel (*this, Deck_ == 1 ? juce::Colour (255, 57, 136) : juce::Colour (27, 196, 252));
    DeckLbl_->setText (juce::String (Deck_));

    FxCloseBtn_ = Controls::makeButton (jmvc, *this, Deck_, "btn_general_pfm_1nrm", "PadFxClose", Controls::Press::square, [this] (ui::Control&) {
        if (jmvc.DeckBtnPerfAndCtrl != nullptr)
            jmvc.DeckBtnPerfAndCtrl->performanceHidden (Deck_ == 1 ? 1 : 3);
    });
    FxCloseLabel_ = centredLabel (*FxCloseBtn_, juce::Colour (112, 112, 112));
    FxCloseLabel_->setText ("CLOSE");
    FxCloseView_ = std::make_shared<ui::ImageView>();
    FxCloseView_->image = ui::Image::named ("icon_close");
    FxCloseView_->userInteractionEnabled = false;
    FxCloseBtn_->addSubview (FxCloseView_);

    // Picture and button are separate views: EditView_ carries the image that changes with edit
    // mode, and the button, made without an image, is added later to lie above it and take the
    // touches.
    EditView_ = std::make_shared<ui::ImageView>();
    EditView_->userInteractionEnabled = false;
    addSubview (EditView_);
    EditBtn_ = Controls::makeButton (jmvc, *this, 0, {}, "PadFxEdit", Controls::Press::square, [this] (ui::Control&) { btnEditDidPush(); });
    EditLabel_ = centredLabel (*EditBtn_, juce::Colour (112, 112, 112));
    EditLabel_->setText (padText ("PadFXPnlEdit"));

    // The two names count decks differently: deck 1 listens to "FxPadUpdate0" and
    // "updatePerformanceFxBtn1", deck 2 to "FxPadUpdate1" and "updatePerformanceFxBtn2".
    const auto suffix = juce::String (Deck_ - 1);
    centre.addObserver (this, "FxPadUpdate" + suffix, nullptr, [this] (const platform::Notification& n) { fxPadUpdate (n); });
    centre.addObserver (this, "updatePerformanceFxBtn" + juce::String (Deck_), nullptr,
                        [this] (const platform::Notification& n) { updatePerformanceFxBtn (n); });
    resizeObject (true);
}

void PerformanceFxPadView::resizeObject (bool reset)
{
    // The edit button is made after the pads and the close controls, so its presence shows that
    // those exist too.
    if (EditBtn_ == nullptr)
        return;
    const bool wide = jmvc.DisplayMode_ == 1;
    const ui::Size base { wide ? 482.0 : 240.0, 213.0 };
    const auto rect = [] (float x, float y, float w, float h, ui::Size in, bool self = true) { return DeckPanelControls::onBase (x, y, w, h, in, self); };
    DeckLbl_->setFrame (wide ? rect (0.0f, 15.0f, 37.5f, 22.0f, base) : rect (1.5f, 2.5f, 46.0f, 46.0f, base));
    DeckLbl_->setFont (DeckPanelControls::font ("HelveticaNeue-Bold", 17.0f));
    // Narrow pads repeat every 56 units, 53 for the pad and 3 for the gap; wide ones every 92,
    // from 87 and 5. The last wide pad ends at 313.5 + 87 = 400.5, short of the close button at
    // 410.5.
    const float xs[2][4] = { { 9.5f, 65.5f, 121.5f, 177.5f }, { 37.5f, 129.5f, 221.5f, 313.5f } };
    const float padW = wide ? 87.0f : 53.0f, padH = wide ? 94.0f : 55.0f;
    const ui::Size pad { padW, padH };
    for (int i = 0; i < kPads; ++i)
    {
        const auto k = (size_t) i;
        const float y = i < 4 ? (wide ? 9.5f : 49.5f) : (wide ? 110.5f : 108.5f);
        FxView_[k]->setFrame (rect (xs[wide ? 1 : 0][i % 4], y, padW, padH, base));
        FxBtn_[k]->setFrame (rect (0.0f, 0.0f, padW, padH, base));
        // In the narrow layout the change strip starts at 40 and the value text would end at 33.5
        // + 12 = 45.5; raised by 5 it ends at 40.5. Wide, the text ends at 65, above a strip that
        // starts at 73.5.
        const bool raised = FxChange_ && ! wide;
        FxLabel_[k]->setFrame (rect (0.0f, wide ? 21.0f : (raised ? 1.5f : 6.5f), padW, 30.0f, pad));
        FxParametersLabel_[k]->setFrame (rect (0.0f, wide ? 53.0f : (raised ? 28.5f : 33.5f), padW, 12.0f, pad));
        FxLabel_[k]->setFont (DeckPanelControls::font ("HelveticaNeue-Medium", 10.0f));
        FxParametersLabel_[k]->setFont (DeckPanelControls::font ("HelveticaNeue-Medium", 10.0f));
        // Wide, the button spans 73.5 to 105.5 in a pad 94 tall, so the tile's clipping leaves
        // 20.5 units in view. The arrow, 2.5 to 12.5 within the button, stays inside that part.
        FxChangeBtn_[k]->setFrame (wide ? rect (0.0f, 73.5f, 87.0f, 32.0f, base) : rect (0.0f, 40.0f, 53.0f, 15.0f, base));
        FxChangeArrow_[k]->setFrame (wide ? rect (37.5f, 2.5f, 10.0f, 10.0f, { 87.0, 32.0 }, false)
                                          : rect (21.5f, 2.5f, 10.0f, 10.0f, { 53.0, 15.0 }, false));
    }
    const ui::Size button { 62.0, 32.0 };
    FxCloseBtn_->setFrame (rect (wide ? 410.5f : 168.5f, 9.5f, 62.0f, 32.0f, base));
    FxCloseLabel_->setFrame (rect (0.0f, 0.0f, 42.0f, 32.0f, button));
    FxCloseLabel_->setFont (DeckPanelControls::font ("HelveticaNeue-Medium", 10.0f));
    FxCloseView_->setFrame (rect (43.5f, 9.0f, 14.0f, 14.0f, button, false));
    EditView_->setFrame (rect (wide ? 410.5f : 168.5f, 171.5f, 62.0f, 32.0f, base));
    EditBtn_->setFrame (EditView_->getFrame());
    EditLabel_->setFrame (rect (0.0f, 0.0f, 62.0f, 32.0f, button));
    EditLabel_->setFont (DeckPanelControls::font ("HelveticaNeue-Medium", 10.0f));
    // Restores the off look of the edit button but leaves FxChange_ alone; btnEditDidPush passes
    // false to keep the look it has just set.
    if (reset)
    {
        EditView_->image = ui::Image::named ("btn_general_pfm_1nrm");
        EditView_->setNeedsDisplay();
        EditLabel_->setTextColour (juce::Colour (112, 112, 112));
    }
}

//==============================================================================
// Assignments.

void PerformanceFxPadView::updatePadFx()
{
    // Without a stored dictionary the lookups below give empty strings, and the pads come out
    // empty.
    const auto stored = platform::UserDefaults::standard().objectForKey (storeKey (Deck_));
    for (int pad = 1; pad <= kPads; ++pad)
    {
        const auto k = (size_t) (pad - 1);
        auto title = stored[juce::Identifier (titleKey (pad))].toString();
        const auto value = stored[juce::Identifier (valueKey (pad))].toString();
        if (title == "PITCH DWN")
            title = padText ("FXPitchDown");
        if (FxLabel_[k]->getText() == title && FxParametersLabel_[k]->getText() == value)
            continue;
        // A title outside the catalogue shows an empty pad (nothing is
        // assigned to it).
        const bool known = effectOf (title).has_value();
        FxLabel_[k]->setText (known ? title : juce::String());
        FxParametersLabel_[k]->setText (known ? value : juce::String());
        // For an unknown title this returns without sending; the emptied label is then what makes
        // btnFxDidPush ignore the pad.
        FxBtnSet (pad - 1, title, value);
    }
    // btnEditDidPush is a toggle, so the test is needed: called with edit mode off, it would turn
    // it on.
    if (FxChange_)
        btnEditDidPush();
}

// Returns true once the title is known, with or without an effecter, so the caller can still show
// and store the choice. On deck 2, echo with the text of "Beat1Slash2" at index 2 sends (1, 2, 3,
// 4).
bool PerformanceFxPadView::FxBtnSet (int index, const juce::String& title, const juce::String& value)
{
    if (index < 0 || index >= kPads)
        return false;
    const auto effect = effectOf (title);
    if (! effect)
        return false;
    if (auto* effecter = padEffecter (jmvc))
        effecter->setFxButton (Deck_ - 1, index, effect->number, parameterOf (value) * effect->sign);
    return true;
}

void PerformanceFxPadView::updatePerformanceFxBtn (const platform::Notification& notification)
{
    const int pad = (int) notification.userInfo["btn"];
    // A pad outside 1..8 names none: nothing changes, nothing is stored.
    if (pad < 1 || pad > kPads)
        return;
    const auto title = notification.userInfo["title"].toString();
    const auto value = notification.userInfo["value"].toString();
    // Comes before the labels and the store are touched, so an unknown title leaves the pad as it
    // was.
    if (! FxBtnSet (pad - 1, title, value))
        return;
    const auto k = (size_t) (pad - 1);
    FxLabel_[k]->setText (shownTitle (title));
    FxParametersLabel_[k]->setText (value);

    auto& dictionary = Deck_ == 1 ? jmvc.FxPadDict1_ : jmvc.FxPadDict2_;
    auto* object = dictionary.getDynamicObject();
    // The dictionary may not hold an object yet; the pointer is taken again from the new one,
    // which the screen's member keeps alive.
    if (object == nullptr)
    {
        dictionary = juce::var (new juce::DynamicObject());
        object = dictionary.getDynamicObject();
    }
    // All pads are written, not just the changed one, so that a freshly made dictionary is
    // complete.
    for (int i = 1; i <= kPads; ++i)
    {
        object->setProperty (juce::Identifier (titleKey (i)), FxLabel_[(size_t) (i - 1)]->getText());
        object->setProperty (juce::Identifier (valueKey (i)), FxParametersLabel_[(size_t) (i - 1)]->getText());
    }
    // A clone is stored because copies of a var share their object: later changes to the screen's
    // dictionary could otherwise reach the stored one too.
    platform::UserDefaults::standard().setObject (dictionary.clone(), storeKey (Deck_));
}

//==============================================================================
// Pads.

void PerformanceFxPadView::setPadOnOff (int pad, bool on)
{
    if (auto* effecter = padEffecter (jmvc))
        if (auto* pads = effecter->getPadComp (Deck_ - 1))
            pads->setPadFxOnOff ((unsigned) pad, on);
}

void PerformanceFxPadView::btnFxDidPush (ui::View& sender)
{
    // An empty pad (its stored title names no effect) carries nothing.
    if (sender.tag < 1 || sender.tag > kPads || FxLabel_[(size_t) (sender.tag - 1)]->getText().isEmpty())
        return;
    // Keeps to one overlay, as btnFxDidUp removes a single one. kPressedTag must differ from the
    // pad number, which the change button inside this pad carries as its tag.
    if (sender.viewWithTag (kPressedTag) == nullptr)
    {
        auto overlay = std::make_shared<ui::View> (sender.getBounds());
        overlay->tag = kPressedTag;
        overlay->setBackgroundColour (juce::Colours::white.withAlpha (0.15f));
        overlay->cornerRadius = 5.0;
        overlay->clipsToBounds = true;
        // Lets touches through to the button, whose release events switch the pad off.
        overlay->userInteractionEnabled = false;
        sender.addSubview (overlay);
    }
    setPadOnOff (sender.tag - 1, true);
    JogFennickcView::panelActed (jmvc, Deck_, 5);
    if (jmvc.tutorialView_ != nullptr)
        platform::NotificationCenter::defaultCenter().post ("NotificationPadFXOn_1", nullptr, {});
}

void PerformanceFxPadView::btnFxDidUp (ui::View& sender)
{
    if (auto* overlay = sender.viewWithTag (kPressedTag))
        overlay->removeFromSuperview();
    // Sent without looking at the label, so a pad emptied while held is still switched off.
    setPadOnOff (sender.tag - 1, false);
}

void PerformanceFxPadView::fxPadUpdate (const platform::Notification& notification)
{
    bool anyOn = false;
    for (int i = 0; i < kPads; ++i)
    {
        // Keys run from "ON_OFF_0" to "ON_OFF_7"; a missing one reads as false and the pad takes
        // offColor.
        const bool on = (bool) notification.userInfo["ON_OFF_" + juce::String (i)];
        lit[(size_t) i] = on;
        FxView_[(size_t) i]->setBackgroundColour (on ? onColor : offColor);
        if (on)
            gaSend (FxLabel_[(size_t) i]->getText(), FxParametersLabel_[(size_t) i]->getText());
        anyOn = anyOn || on;
    }
    // One lit pad is enough to release what the deck's other two panels hold; an update with all
    // pads off leaves them alone.
    if (anyOn)
        xyRelease();
}

void PerformanceFxPadView::gaSend (const juce::String& title, const juce::String& value)
{
    const auto event = usageEventOf (title);
    const auto label = usageLabelOf (value);
    if (event.isNotEmpty() && label.isNotEmpty())
        jmvc.saveUsageEvent ("PAD FX", event, label, 0);
}

void PerformanceFxPadView::xyRelease()
{
    if (auto* xy = jmvc.xyPanel (Deck_))
        xy->holdRelease();
    if (auto* tiko = jmvc.tikoPanel (Deck_))
        tiko->holdRelease();
}

//==============================================================================
// Edit mode and the chooser.

void PerformanceFxPadView::btnEditDidPush()
{
    FxChange_ = ! FxChange_;
    for (auto& change : FxChangeBtn_)
    {
        change->setAlpha (FxChange_ ? 1.0 : 0.0);
        change->userInteractionEnabled = FxChange_;
    }
    EditView_->image = ui::Image::named (FxChange_ ? "btn_general_pfm_2slc" : "btn_general_pfm_1nrm");
    EditView_->setNeedsDisplay();
    EditLabel_->setText (padText (FxChange_ ? "LoopPnlExit" : "PadFXPnlEdit"));
    EditLabel_->setTextColour (FxChange_ ? juce::Colour (103, 92, 255) : juce::Colour (112, 112, 112));
    // Needed because the narrow layout moves the pad labels with edit mode; true here would undo
    // the image and colour set above.
    resizeObject (false);
    JogFennickcView::panelActed (jmvc, Deck_, 5);
}

void PerformanceFxPadView::btnChangeFxDidPush (ui::View& sender)
{
    // The tag is the pad number from 1, the numbering updatePerformanceFxBtn expects in "btn".
    PerformancePopupFxTableViewController::present (jmvc, sender.tag, Deck_, padText ("PerformPnlPadFX"));
}

} // namespace deck
