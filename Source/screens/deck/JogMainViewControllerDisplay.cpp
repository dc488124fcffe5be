// The deck screen's live display on the views other screens build: the
// centre panel's play and cue buttons, the BPM edit panel's BPM, speed and
// TAP, the count labels of the jog wheels and the horizontal waveforms with
// their point-sync flash, the ring marker and zoom waveform of a scratched
// deck, the touch areas a performance panel covers, the loop state of the
// zoom views, the analysed key; the on-air list of a recording; the launch
// counter.

#include "JogMainViewController.h"

#include "BpmEditView.h"
#include "DeckButton_Common.h"
#include "DeckStateFormat.h"
#include "HorizontalWaveView.h"
#include "JogbCommonView.h"
#include "TempoEditView.h"
#include "VerticalWaveView.h"
#include "JogHeaderView.h"
#include "JogaView.h"
#include "PerformanceHeaderView.h"
#include "layouts/JogbView.h"
#include "layouts/JogcView.h"

#include "Source/DJSystemFunction/UI/DJSystemFunction.h"
#include "Source/DJSystemFunction/UI/djplay_UiEffecter.h"
#include "Source/DJSystemFunction/UI/djplay_UiManager.h"
#include "Source/Platform/Foundation/UserDefaults.h"
#include "Source/Platform/UI/Label.h"
#include "Source/mixer/DjMixerUnit.h"
#include "Source/screens/shell/Palette.h"
#include "Source/screens/shell/SizeCompatibility.h"
#include "Source/settings/PreferenceManager.h"
#include "Source/waveform/render/ImageMask.h"

namespace deck
{

namespace
{
// Period of the repeating timer that polls the mixer for the on-air list. A deck that becomes
// audible and silent again between two polls gets no entry.
constexpr double kOnAirInterval = 0.5;

// Returns a borrowed pointer, null while the panel is not built. Index 0 picks the first panel and
// any other index the second.
BpmEditView* bpmPanel (const JogMainViewController& screen, int d)
{
    return (d == 0 ? screen.BpmEditView1_ : screen.BpmEditView2_).get();
}

// The deck's BPM (or play-speed) labels: the BPM edit panel's, the tempo
// panel's and the strip's, those that exist.
std::vector<ui::Label*> readOutLabels (const JogMainViewController& screen, int d, bool bpm)
{
    // The lambda takes its view as auto because three different view classes are passed in and
    // share only the member names. A missing view or label is skipped, so callers can use every
    // pointer in the result without a check.
    std::vector<ui::Label*> labels;
    const auto add = [&labels, bpm] (auto* view) {
        if (view != nullptr && (bpm ? view->BpmLabel_ : view->PlaySpeedLabel_) != nullptr)
            labels.push_back ((bpm ? view->BpmLabel_ : view->PlaySpeedLabel_).get());
    };
    add (bpmPanel (screen, d));
    // tempoPanel() counts decks from 1, while d counts from 0.
    add (screen.tempoPanel (d + 1));
    add ((d == 0 ? screen.JogbCommonView1_ : screen.JogbCommonView2_).get());
    return labels;
}
} // namespace

//==============================================================================
// Buttons, BPM and speed.

void JogMainViewController::showPlayState (int d, int state)
{
    // State 4 shows as playing here and also lights the cue button in showCueState(), so both
    // buttons are lit in that state.
    const bool playing = state == 2 || state == 4;
    if (auto* panel = centrePanel())
        if (auto& play = d == 0 ? panel->PlayBtn1_ : panel->PlayBtn2_)
            play->setImage (ui::Image::named (playing ? "btn_play_2slc.png" : "btn_play_1nrm.png"));
    auto* bpm = bpmPanel (*this, d);
    if (bpm == nullptr || bpm->Tap_ == nullptr || DeckBtnCommon == nullptr)
        return;
    // TAP follows the stored enable flags, not the state argument, so the flags must be up to date
    // before this call.
    if (pick (d, TapEnabled1_, TapEnabled2_))
        DeckBtnCommon->btnEnable (*bpm->Tap_);
    else
        DeckBtnCommon->btnDisable (*bpm->Tap_);
}

// Sets the picture of the deck's cue button from the play state and from whether a cue exists.
// Does nothing while the centre panel or its button is missing.
void JogMainViewController::showCueState (int d, int state, bool hasCue)
{
    auto* panel = centrePanel();
    if (panel == nullptr)
        return;
    auto& cue = d == 0 ? panel->CueBtn1_ : panel->CueBtn2_;
    if (cue == nullptr)
        return;
    // States 3 and 4 light the button whatever hasCue says; states 1 and 2 light it only with a
    // cue. In any other state it stays dark, so state 0 with hasCue true gives the normal picture.
    const bool lit = state == 3 || state == 4 || ((state == 1 || state == 2) && hasCue);
    cue->setImage (ui::Image::named (lit ? "btn_cue_2slc.png" : "btn_cue_1nrm.png"));
}

// Copies the stored BPM text to each BPM label that exists. BpmText1_ or BpmText2_ must be set
// first, as nothing is computed here.
void JogMainViewController::showBpmOnPanels (int d)
{
    const auto& text = pick (d, BpmText1_, BpmText2_);
    for (auto* label : readOutLabels (*this, d, true))
    {
        label->setText (text);
        // An empty text takes the attributed version away as well, so that the previous BPM's
        // styling does not stay on the label.
        if (text.isNotEmpty())
        {
            // Centred as the label's plain text is.
            auto attributed = bpmAttributedText (text, geometry_.mainScreenWidth);
            attributed.setJustification (juce::Justification::centred);
            label->setAttributedText (attributed);
        }
        else
            label->clearAttributedText();
    }
}

void JogMainViewController::showPlaySpeedOnPanels (int d)
{
    for (auto* label : readOutLabels (*this, d, false))
        label->setText (pick (d, PlaySpeedText1_, PlaySpeedText2_));
}

//==============================================================================
// Count labels.

void JogMainViewController::showCountOnPanels (int d)
{
    // Labels of all three layouts are written, not just those of the layout on screen, so a switch
    // of layout finds the current count. Entries may be null here; the loop below filters them.
    const auto i = (std::size_t) (d == 0 ? 0 : 1);
    std::vector<ui::Label*> labels;
    if (auto* wheels = jogWheels())
        labels.push_back (wheels->CountLabel_[i].get());
    if (auto* waves = zoomWaves.HorizontalWaveView_.get())
        labels.push_back (waves->CountLabel_[i].get());
    if (auto* waves = zoomWaves.VerticalWaveView_.get())
        labels.push_back (waves->CountLabel_[i].get());
    for (auto* label : labels)
        if (label != nullptr)
        {
            label->setText (pick (d, CountText1_, CountText2_));
            label->setTextColour (pick (d, CountColour1_, CountColour2_));
        }
}

// Flashes both decks' count labels once in the layout given by mode: 0 for the jog wheels, 1 for
// the horizontal waveforms, 2 for the vertical ones. With another mode, or a layout not built, the
// label pointers stay null and only isPointSyncAnimation changes. The shared pointers are copied
// into both blocks, which keeps the labels alive until the animation has finished.
void JogMainViewController::countdownAnimation (int mode)
{
    // The labels of the layout shown and their layout rectangles.
    std::array<std::shared_ptr<ui::Label>, 2> labels;
    std::array<ui::Rect, 2> rects {};
    if (mode == 0)
    {
        if (auto* wheels = jogWheels())
            labels = wheels->CountLabel_, rects = wheels->CountLabelRect_;
    }
    else if (mode == 1)
    {
        if (auto* waves = zoomWaves.HorizontalWaveView_.get())
            labels = waves->CountLabel_, rects = waves->CountLabelRect_;
    }
    else if (mode == 2)
    {
        if (auto* waves = zoomWaves.VerticalWaveView_.get())
            labels = waves->CountLabel_, rects = waves->CountLabelRect_;
    }
    // Raised before the animation starts and lowered in its completion block, so it spans the
    // whole flash.
    isPointSyncAnimation = true;
    // The resting background is denser over the jog wheels, 0.6, than over the waveforms, 0.2. It
    // must be chosen here because the completion block does not know the mode.
    const float restAlpha = mode == 0 ? 0.6f : 0.2f;
    const auto font = shell::SizeCompatibility::FontSize ("HelveticaNeue-Medium", 12.0f).value_or (juce::Font (12.0f));
    ui::View::animate (
        1.0, 0.0, ui::View::Curve::easeOut,
        [labels, rects, font] {
            for (std::size_t i = 0; i < 2; ++i)
                if (labels[i] != nullptr)
                {
                    const auto r = rects[i];
                    // The growth is 0.01 percent, so a label 100 wide becomes 100.01: what the eye
                    // sees is the change to the grey background.
                    const auto grown = r.withSizeKeepingCentre (r.getWidth() * 1.0001, r.getHeight() * 1.0001);
                    labels[i]->setFrame (grown);
                    labels[i]->setBackgroundColour (juce::Colour (150, 150, 150).withAlpha (0.2f));
                    labels[i]->setFont (font);
                }
        },
        [this, labels, rects, restAlpha, font] (bool) {
            // The block ignores its argument, so the layout rectangles, the resting colour and the
            // flag are restored whether or not the animation ran to its end.
            for (std::size_t i = 0; i < 2; ++i)
                if (labels[i] != nullptr)
                {
                    labels[i]->setFrame (rects[i]);
                    labels[i]->setBackgroundColour (juce::Colour (15, 15, 15).withAlpha (restAlpha));
                    labels[i]->setFont (font);
                }
            isPointSyncAnimation = false;
        });
}

//==============================================================================
// Scratching, touch areas, loops.

bool JogMainViewController::startPointSync()
{
    // A result of 0 from pointSync() is the success case. Any other result returns false before a
    // button is lit.
    if (DJSystemFunction_ == nullptr || DJSystemFunction_->pointSync (isMaster, PreferenceManager::sharedManager().pointSync()) != 0)
        return false;
    // Lighting the button is optional: with the views not built the function still returns true,
    // since the sync itself has been done.
    if (JogaView_ != nullptr && JogaView_->PointSyncBtn_ != nullptr)
    {
        JogaView_->PointSyncBtn_->setBackgroundImage (ui::Image::named ("btn_general_2slc"));
        if (JogaView_->PointSyncLabel_ != nullptr)
            JogaView_->PointSyncLabel_->setTextColour (shell::Palette::accent);
    }
    if (auto* effecter = DJSystemFunction_->getUiManager().getEffecter())
        effecter->lightPhraseSync();
    return true;
}

// Calls showJogZoomWave() directly instead of updateJogZoomWaveView(), so commandDelegate is not
// told about the change.
void JogMainViewController::showScratchState (int d, bool scratching)
{
    showJogZoomWave (d, scratching);
    if (auto* wheels = jogWheels())
        wheels->setRingMarker (d, scratching);
}

// Turns touches on the wheels or waveform lanes off while the deck's performance panel covers
// them, and on again afterwards. Only the deck's first header is consulted; without one, the touch
// areas keep their setting.
void JogMainViewController::gatePanelTouches (int d)
{
    const auto& headers = pick (d, PerformanceViewArray1_, PerformanceViewArray2_);
    if (headers.empty() || headers.front() == nullptr)
        return;
    const auto& header = *headers.front();
    const bool shown = pick (d, PerformanceViewDisp1_, PerformanceViewDisp2_);
    auto* waves = zoomWaves.HorizontalWaveView_.get();
    const bool compact = TikoConnect_ && (ConnectDeviceType_ == 1 || ConnectDeviceType_ == 2);
    if (compact)
    {
        // The compact panel lies over both jogs and both compact lanes.
        const bool otherShown = pick (d, PerformanceViewDisp2_, PerformanceViewDisp1_);
        // The two decks share the covered area here. If deck 1's panel closes while deck 2's is
        // still open, enabling touches would open areas that deck 2's panel still covers, so
        // nothing is changed.
        if (! shown && otherShown)
            return;
        if (auto* wheels = jogWheels())
            for (auto& surface : wheels->JogView_)
                if (surface != nullptr)
                    surface->userInteractionEnabled = ! shown;
        if (waves != nullptr && waves->TikoZoomTwinView_ != nullptr)
            for (int lane = 0; lane < 2; ++lane)
                waves->TikoZoomTwinView_->touchView (lane).userInteractionEnabled = ! shown;
        return;
    }
    // The panels that cover the deck's lane: deck 1's 0, 4, 5, 6; deck 2's
    // 0, 4, 6.
    const int chosen = header.SelectPerformance_;
    // Panel 5 counts for deck 1 only: with it chosen and the list closed, deck 1's lane is
    // switched off while deck 2's stays on.
    const bool covering = chosen == 0 || chosen == 4 || chosen == 6 || (d == 0 && chosen == 5);
    bool off = shown && ! header.PullDwonListOpen_ && covering;
    // In display mode 0 an open list blocks the lane whichever panel is chosen. In the other modes
    // an open list leaves the lane touchable, even with a covering panel.
    if (DisplayMode_ == 0 && shown && header.PullDwonListOpen_)
        off = true;
    if (waves != nullptr && waves->ZoomTwinView_ != nullptr)
        waves->ZoomTwinView_->touchView (d == 0 ? 0 : 1).userInteractionEnabled = ! off;
}

void JogMainViewController::showLoopOnZoomViews (int d, bool active)
{
    // zoomViews() leaves out views that are not built, and includes hidden ones, so each layout
    // has the right loop state when it appears.
    for (auto* view : zoomViews())
        view->decks[(std::size_t) (d == 0 ? 0 : 1)].LoopActive = active;
}

void JogMainViewController::restartTitleScrolls()
{
    if (! informationBarBuilt())
        return;
    for (int d = 0; d < 2; ++d)
    {
        // Held by reference, so the value passed on below is the one current after the running
        // scroll has been stopped. Zero or less means there is no scroll to resume.
        auto& elapsed = pick (d, lblScrollTime1_, lblScrollTime2_);
        if (elapsed <= 0.0)
            continue;
        auto& label = *JogaView_->MusicLabel_[(std::size_t) d];
        auto& scroll = *JogaView_->MusicScrollLabel_[(std::size_t) d];
        // A scroll still running is stopped first: the time it ran counts.
        label.removeAllAnimations();
        scroll.removeAllAnimations();
        const auto frame = label.getFrame();
        // The scrolling label takes the title label's place and height but the full width of its
        // own text, so a long title is not cut to the visible frame.
        scroll.setFrame ({ frame.getX(), frame.getY(), scroll.intrinsicSize().width, frame.getHeight() });
        waveform::ImageMask::textRollGradation (label, scroll, elapsed, elapsed);
    }
}

//==============================================================================
// The analysed key.

void JogMainViewController::showKey (int d, const juce::String& key)
{
    if (JogaView_ == nullptr || JogaView_->KeyLabel_[0] == nullptr)
        return;
    // KeyLabel() takes the deck number from 1, unlike the KeyLabel_ array tested above.
    auto& label = JogaView_->KeyLabel (d + 1);
    label.setText (key);
    waveform::ImageMask::textGradation (&label);
}

//==============================================================================
// The on-air list of a recording.

void JogMainViewController::startOnAirList()
{
    onAirArray.clear();
    // No deck has index -1, so the first deck heard is listed even if its title is empty and
    // equals the cleared last title.
    onAirLastDeck = -1;
    onAirLastTrack = {};
    onAir = 0;
    // Ends the timer of an earlier start, so that two starts in a row do not poll twice.
    if (onAirTimer_ != nullptr)
        onAirTimer_->invalidate();
    onAirTimer_ = ui::Timer::scheduled (kOnAirInterval, true, [this] (ui::Timer&) { onAirTimer(); });
}

// Stops the polling but leaves onAirArray filled, so the list can still be read; the next start
// clears it.
void JogMainViewController::stopOnAirList()
{
    if (onAirTimer_ != nullptr)
        onAirTimer_->invalidate();
    onAirTimer_.reset();
}

// Adds an entry when a deck goes from unheard to heard. Bit d of onAir remembers that deck d is
// already on air, so a deck heard over many polls is listed once.
void JogMainViewController::onAirTimer()
{
    auto* unit = mixer();
    if (unit == nullptr)
        return;
    const bool heard[2] = { unit->isChannelAudible (0), unit->isChannelAudible (1) };
    for (int d = 0; d < 2; ++d)
    {
        // Deck 0 has bit 1 and deck 1 has bit 2, so onAir is 3 while both are heard.
        const std::uint16_t bit = (std::uint16_t) (1u << d);
        if ((onAir & bit) != 0)
        {
            // A deck keeps its mark only while it is heard.
            if (! heard[d])
                onAir = (std::uint16_t) (onAir & ~bit);
            continue;
        }
        if (! heard[d])
            continue;
        onAir = (std::uint16_t) (onAir | bit);
        const auto& song = pick (d, SongInfo1_, SongInfo2_);
        const juce::String title = song != nullptr ? song->title : juce::String();
        // Only the latest entry is compared. A track on deck 0 that fades out and returns is not
        // repeated, but if deck 1 added an entry in between, it is listed again. The raw title is
        // compared, before the substitute text is put in.
        if (title == onAirLastTrack && onAirLastDeck == d)
            continue; // the same track back on air on the same deck
        onAirLastTrack = title;
        onAirLastDeck = d;
        const juce::String artist = song != nullptr ? song->artist : juce::String();
        juce::String time;
        if (JogHeaderView_ != nullptr && JogHeaderView_->RecTimeLabel_ != nullptr)
            time = JogHeaderView_->RecTimeLabel_->getText();
        // Missing details get a substitute text, so an entry has no empty field for a missing
        // title, artist or time. The time is converted only when the label had text.
        onAirArray.push_back ({ title.isEmpty() ? "Track Unknown" : title, artist.isEmpty() ? "Artist Unknown" : artist,
                                time.isEmpty() ? "No Time" : DeckStateFormat::recordingTimeAsHms (time) });
    }
}

//==============================================================================
// The launch counter.

void JogMainViewController::raiseQuestionnaireCounter()
{
    auto& defaults = platform::UserDefaults::standard();
    const auto stored = defaults.stringForKey (kQuestionnaireCounterKey);
    // The counter is stored as text. A missing value counts as 0, so the first call writes "1",
    // and a stored "4" becomes "5".
    const juce::int64 count = stored.isEmpty() ? 0 : stored.getLargeIntValue();
    defaults.setObject (juce::String (count + 1), kQuestionnaireCounterKey);
}

} // namespace deck
