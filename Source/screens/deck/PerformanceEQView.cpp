/*
 * Runs a deck's five mixer sliders and keeps slider position, level bar and engine value in step.
 * A user's move enters through a slider's valueChanged action, goes to the engine facade and ends
 * in a redrawn bar, except that the trim is stored and posted instead of redrawn here. Reports
 * from elsewhere take the opposite path through updateSlider, which moves slider and bar without
 * calling the action. The columns array is the shared state, filled by createView. Layout and
 * reports return early while it is empty, but the resets and setChFader_MAX dereference it, so
 * createView has to come first.
 */
#include "PerformanceEQView.h"

#include "DeckPanelControls.h"
#include "JogMainViewController.h"
#include "PerformanceLevelBar.h"

#include "Source/DJSystemFunction/UI/DJSystemFunction.h"
#include "Source/Platform/Foundation/UserDefaults.h"
#include "Source/Platform/UI/GestureRecognizer.h"
#include "Source/screens/shell/Palette.h"
#include "Source/screens/shell/SizeCompatibility.h"
#include "Source/screens/shell/Texts.h"
#include "Source/waveform/render/ImageMask.h"

namespace deck
{

namespace
{
const juce::Colour kEqCaptionGrey { 200, 200, 200 };

// Design rectangles of one column in the two layouts (240 and 482 wide).
struct EqColumnLayout
{
    // Entry 0 is for the 240 wide layout, entry 1 for the 482 wide one: the mid slider sits at x
    // 110 or 224.
    float sliderX[2], barX[2], labelX[2], lineX[2]; // lineX < 0: no line
};
// Indexed with ColumnIndex, so the rows have to keep the enum's order: fader 0, low 1, mid 2, high
// 3, trim 4.
constexpr EqColumnLayout kEqColumns[5] = {
    { { 24.5f, 82.5f }, { 33.0f, 91.0f }, { 9.5f, 67.5f }, { -1.0f, -1.0f } },       // channel fader
    { { 75.0f, 159.0f }, { 83.5f, 167.5f }, { 60.5f, 144.0f }, { 72.0f, 156.0f } },  // low
    { { 110.0f, 224.0f }, { 118.5f, 232.5f }, { 95.0f, 209.0f }, { 107.0f, 221.0f } }, // mid
    { { 145.0f, 289.0f }, { 153.5f, 297.5f }, { 130.0f, 274.0f }, { 142.0f, 286.0f } }, // high
    { { 195.5f, 365.5f }, { 203.0f, 374.0f }, { 179.0f, 350.0f }, { -1.0f, -1.0f } }, // trim
};

juce::Font eqPanelFont (const char* name, float size)
{
    return shell::SizeCompatibility::FontSize (name, size).value_or (juce::Font (size));
}

const char* eqTrimKey (int deckIndex) { return deckIndex == 1 ? "DECK2_TRIMKNOB" : "DECK1_TRIMKNOB"; }
} // namespace

PerformanceEQView::PerformanceEQView (JogMainViewController& screen) : jmvc (screen) {}

PerformanceEQView::~PerformanceEQView()
{
    // The observer's block captures this, so it must be withdrawn before the object goes.
    platform::NotificationCenter::defaultCenter().removeObserver (this);
}

void PerformanceEQView::buildColumn (ColumnIndex index, const juce::String& caption, const juce::String& identifier, double value,
                                     bool doubleTap, void (PerformanceEQView::*action) (ui::Slider&))
{
    auto& column = columns[(size_t) index];
    // Just the first entry is tested, so a row needs the same sign in both layouts. Fader and trim
    // have -1 and get no line.
    if (kEqColumns[index].lineX[0] >= 0.0f)
    {
        column.centreLine = std::make_shared<ui::View>();
        column.centreLine->setBackgroundColour (kEqCaptionGrey);
        column.centreLine->userInteractionEnabled = false;
        addSubview (column.centreLine);
    }
    column.label = std::make_shared<ui::Label>();
    column.label->setText (caption);
    column.label->setTextColour (kEqCaptionGrey);
    column.label->setJustification (juce::Justification::centred);
    column.label->setNumberOfLines (caption.containsChar ('\n') ? 2 : 1);
    column.label->userInteractionEnabled = false;
    addSubview (column.label);
    column.base = PerformanceLevelBar::makeBase (*this);
    column.fill = PerformanceLevelBar::makeFill (*this);
    column.slider = PerformanceLevelBar::makeSlider (identifier, value);
    // deckIndex later reads this tag to find the engine's deck, so deckCode_ must be set before a
    // column is built.
    column.slider->tag = deckCode_;
    column.slider->addTarget (ui::Control::valueChanged, [this, action] (ui::Control& c, ui::Control::Event) {
        (this->*action) (static_cast<ui::Slider&> (c));
    });
    // The fader is built without this: 0 is the middle of its range, and a double tap would pull
    // it halfway down.
    if (doubleTap)
    {
        // Back to 0, as if the user had moved the slider there.
        auto tap = std::make_shared<ui::TapGestureRecognizer> ([this, action, index] (ui::GestureRecognizer&) {
            // Looked up by index so that the block holds no shared pointer to the slider it is
            // attached to, which could keep both alive.
            auto& slider = *columns[(size_t) index].slider;
            slider.setValue (0.0);
            (this->*action) (slider);
        });
        tap->numberOfTapsRequired = 2;
        column.slider->addGestureRecognizer (tap);
    }
    addSubview (column.slider);
}

void PerformanceEQView::createView (int deckCode)
{
    // Codes 0 and 1 become deck 1, 2 and 3 deck 2. With code 3, Deck_ is 2 and deckIndex 1.
    Deck_ = deckCode < 2 ? 1 : 2;
    const int deckIndex = Deck_ - 1;
    // The sliders carry the deck code.
    deckCode_ = deckCode;
    const float storedTrim = platform::UserDefaults::standard().floatForKey (eqTrimKey (deckIndex));
    buildColumn (trim, shell::Texts::get ("EQPnlTrim"), "TrimSlider", storedTrim, true, &PerformanceEQView::sliderTrimKnobOperation);
    // The slider was given its value before its action was attached, so the engine has to be told
    // separately.
    if (auto* facade = jmvc.getDJSystemFunction_())
        facade->setTrim (deckIndex, storedTrim);
    buildColumn (fader, "CH\nFADER", "ChFader", 1.0, false, &PerformanceEQView::sliderChFaderOperation);
    buildColumn (low, shell::Texts::get ("EQPnlLOW"), "IsolatorL", 0.0, true, &PerformanceEQView::sliderIsolatorLowOperation);
    buildColumn (mid, shell::Texts::get ("EQPnlMID"), "IsolatorM", 0.0, true, &PerformanceEQView::sliderIsolatorMidOperation);
    buildColumn (high, shell::Texts::get ("EQPnlHIGH"), "IsolatorH", 0.0, true, &PerformanceEQView::sliderIsolatorHighOperation);
    TrimKnobSlider_ = columns[trim].slider;
    TrimKnobView_ = columns[trim].base;
    TrimKnobChangeView_ = columns[trim].fill;
    ChFader_ = columns[fader].slider;
    IsolatorLow_ = columns[low].slider;
    IsolatorMid_ = columns[mid].slider;
    IsolatorHigh_ = columns[high].slider;

    DeckLbl_ = std::make_shared<ui::Label>();
    DeckLbl_->setText (juce::String (Deck_));
    DeckLbl_->setFont (eqPanelFont ("HelveticaNeue-Bold", 17.0f));
    DeckLbl_->setJustification (juce::Justification::centred);
    DeckLbl_->setTextColour (Deck_ == 1 ? shell::Palette::deck1 : shell::Palette::deck2);
    DeckLbl_->userInteractionEnabled = false;
    addSubview (DeckLbl_);

    const auto close = DeckPanelControls::makePanelClose (jmvc, *this, Deck_, "HotCueClose");
    MixerCloseBtn_ = close.button;
    MixerCloseLabel_ = close.label;
    MixerCloseView_ = close.icon;

    platform::NotificationCenter::defaultCenter().addObserver (this, "EqUpdateSlider", nullptr,
                                                               [this] (const platform::Notification& n) { updateSlider (n); });
    // Has to be last: it places the deck label and the close controls as well as the columns.
    resizeObject (true);
}

void PerformanceEQView::resizeObject (bool styleBases)
{
    const bool wide = jmvc.DisplayMode_ == 1;
    const int w = wide ? 1 : 0;
    const ui::Size base { wide ? 482.0 : 240.0, 213.0 };
    const auto rect = [&base] (float x, float y, float width, float height) {
        return shell::SizeCompatibility::RectMake_XY (x, y, width, height, base, true, true);
    };
    // The bar stops 10 units short of the slider at both ends. Wide, the slider runs from 42 to
    // 200 and the bar from 52 to 190.
    const float sliderY = wide ? 42.0f : 65.0f, sliderH = wide ? 158.0f : 135.0f;
    const float barY = wide ? 52.0f : 75.0f, barH = wide ? 138.0f : 115.0f;
    const float labelY = wide ? 29.5f : 52.5f, faderLabelY = wide ? 14.5f : 37.5f;
    const float lineY = wide ? 120.5f : 131.0f;
    const auto caption = eqPanelFont ("HelveticaNeue-Medium", 10.0f);
    // A radius of 2 at a screen height of 375, scaled in proportion: a height of 750 gives 4.
    const double radius = jmvc.geometry().mainScreenHeight * 2.0 / 375.0;
    for (size_t i = 0; i < columns.size(); ++i)
    {
        auto& column = columns[i];
        // An empty first slot means createView has not run; going on would also dereference the
        // deck label below.
        if (column.slider == nullptr)
            return;
        const auto& layout = kEqColumns[i];
        PerformanceLevelBar::placeTurned (*column.slider, rect (layout.sliderX[w], sliderY, 20.0f, sliderH));
        column.base->setFrame (rect (layout.barX[w], barY, 3.0f, barH));
        column.fill->cornerRadius = radius;
        // The fader's caption has two lines, so it starts 15 units higher and is 26 tall. Wide, it
        // ends at 14.5 + 26 = 40.5, one unit below the others' 29.5 + 10 = 39.5.
        if (i == fader)
            column.label->setFrame (rect (layout.labelX[w], faderLabelY, 50.0f, 26.0f));
        else
            column.label->setFrame (rect (layout.labelX[w], labelY, 50.0f, 10.0f));
        column.label->setFont (caption);
        if (column.centreLine != nullptr)
            column.centreLine->setFrame (rect (layout.lineX[w], lineY, 26.0f, 1.0f));
        if (styleBases)
            waveform::ImageMask::sliderBaseColor (*column.base, jmvc.geometry().screenSize.height);
    }
    DeckLbl_->setFrame (wide ? rect (0.0f, 15.0f, 37.5f, 22.0f) : rect (1.5f, 2.5f, 46.0f, 46.0f));
    DeckLbl_->setFont (eqPanelFont ("HelveticaNeue-Bold", 17.0f));
    DeckPanelControls::placePanelClose ({ MixerCloseBtn_, MixerCloseLabel_, MixerCloseView_ }, rect (wide ? 410.5f : 168.5f, 9.5f, 62.0f, 32.0f),
                                        caption);
    // Comes after the frames are set, because a fill is worked out against its base.
    for (const auto& column : columns)
        redraw (column);
}

void PerformanceEQView::sliderColorMeter (ui::Slider*, const ui::View& base, ui::View& fill, float value)
{
    PerformanceLevelBar::sliderColorMeter (base, fill, value);
}

void PerformanceEQView::redraw (const Column& column)
{
    sliderColorMeter (column.slider.get(), *column.base, *column.fill, (float) column.slider->getValue());
}

//==============================================================================
// The user's moves.

void PerformanceEQView::sliderTrimKnobOperation (ui::Slider& slider)
{
    const int index = deckIndex (slider);
    const auto value = (float) slider.getValue();
    // Without an engine the value is still stored and posted, and the next createView reads it
    // back.
    if (auto* facade = jmvc.getDJSystemFunction_())
        facade->setTrim (index, value);
    platform::UserDefaults::standard().setFloat (value, eqTrimKey (index));
    // The deck screen redraws the bar and mirrors the trim.
    juce::NamedValueSet info;
    info.set ("value", value);
    info.set ("deck", Deck_);
    platform::NotificationCenter::defaultCenter().post ("TrimVolumeSlider", this, info);
}

void PerformanceEQView::sliderChFaderOperation (ui::Slider& slider) { sliderMoved (slider, fader, &djplay::DJSystemFunction::setChannelFader); }
void PerformanceEQView::sliderIsolatorLowOperation (ui::Slider& slider) { sliderMoved (slider, low, &djplay::DJSystemFunction::setIsolatorLow); }
void PerformanceEQView::sliderIsolatorMidOperation (ui::Slider& slider) { sliderMoved (slider, mid, &djplay::DJSystemFunction::setIsolatorMid); }
void PerformanceEQView::sliderIsolatorHighOperation (ui::Slider& slider) { sliderMoved (slider, high, &djplay::DJSystemFunction::setIsolatorHigh); }

void PerformanceEQView::sliderMoved (ui::Slider& slider, ColumnIndex index, void (djplay::DJSystemFunction::*send) (int, float))
{
    // The value comes from the slider passed in but the bar is redrawn from the column, so index
    // must name that slider's own column.
    if (auto* facade = jmvc.getDJSystemFunction_())
        (facade->*send) (deckIndex (slider), (float) slider.getValue());
    redraw (columns[(size_t) index]);
}

//==============================================================================
// Moves made elsewhere, and the tutorial's resets.

void PerformanceEQView::updateSlider (const platform::Notification& notification)
{
    // A report without "sliderID" reads as 0 and is dropped by the range check below.
    const int id = (int) notification.userInfo["sliderID"];
    // A value outside the sliders' range is taken as the nearest end.
    const auto value = PerformanceLevelBar::reportedValue (notification.userInfo["value"]);
    if (id < 3 || id > 12 || columns[trim].slider == nullptr)
        return;
    // Odd ids are deck 1's, even ids deck 2's.
    if ((id % 2 == 1) != (Deck_ == 1))
        return;
    // Two ids in a row share a control. Ids 3 and 4 give 0, the trim; id 9 gives (9 - 3) / 2 = 3,
    // the mid band; id 12 gives 4, the low band.
    const ColumnIndex byId[] = { trim, fader, high, mid, low };
    const auto index = byId[(id - 3) / 2];
    auto& column = columns[(size_t) index];
    column.slider->setValue (value);
    redraw (column);
    // Stored so that the next createView restores this trim and not an earlier one.
    if (index == trim)
        platform::UserDefaults::standard().setFloat (value, eqTrimKey (Deck_ - 1));
}

void PerformanceEQView::setChFader_MAX()
{
    auto& slider = *columns[fader].slider;
    slider.setValue (slider.maximumValue);
    redraw (columns[fader]);
    if (auto* facade = jmvc.getDJSystemFunction_())
        for (int index : { 0, 1 })
            facade->setChannelFader (index, (float) slider.getValue());
}

void PerformanceEQView::resetEQParameter()
{
    for (auto index : { low, mid, high })
    {
        columns[(size_t) index].slider->setValue (0.0);
        redraw (columns[(size_t) index]);
    }
    if (auto* facade = jmvc.getDJSystemFunction_())
    {
        // Taken from Deck_, not from a slider's tag: resetEQParameterAll changes Deck_ to reach
        // the other deck through this method.
        const int index = Deck_ == 1 ? 0 : 1;
        facade->setIsolatorLow (index, 0.0f);
        facade->setIsolatorMid (index, 0.0f);
        facade->setIsolatorHigh (index, 0.0f);
    }
}

void PerformanceEQView::resetEQParameterAll()
{
    // Deck_ serves as the argument of resetEQParameter here, so it must be put back: updateSlider
    // and the trim's post use it to tell the decks apart. The panel's own sliders are set to 0
    // twice, which changes nothing the second time.
    const int kept = Deck_;
    for (int deck : { 1, 2 })
    {
        Deck_ = deck;
        resetEQParameter();
    }
    Deck_ = kept;
}

} // namespace deck
