/*
 * Carries out a deck's beat-grid edits: tapping a tempo, doubling or halving the grid, and
 * resetting it. An accepted edit ends in updateBpmAndSongStruct, which remembers the track's id
 * and path, hands them to the system facade, sets the reset controls and leads to a new analysis,
 * either at once or after a delay. Tap series, remembered track and timer are kept per deck, so
 * the decks do not disturb each other. Senders are told apart by their tag, 1 or 2, while the
 * arrays and most inner calls use the index 0 or 1.
 */
#include "DeckButton_BPM.h"

#include "BpmEditView.h"
#include "CautionAlert.h"
#include "DeckButton_Common.h"
#include "HorizontalWaveView.h"
#include "JogMainViewController.h"
#include "VerticalWaveView.h"

#include "Source/ComLib/DB/mediator/DatabaseIF.h"
#include "Source/DJ/DjPlayer/IDjPlayerState.h"
#include "Source/DJSystemFunction/UI/DJSystemFunction.h"
#include "Source/DJSystemFunction/UI/djplay_UiPlayer.h"
#include "Source/Platform/UI/Clock.h"
#include "Source/Platform/UI/View.h"

#include <algorithm>

namespace deck
{

namespace
{
// Tap intervals (ms) a series takes, and how far (per mille of the series'
// mean) a later tap may stray from it.
constexpr double kShortestTapMs = 120.0, kLongestTapMs = 1500.0;
// The mean is in seconds, so multiplying it by a per-mille figure gives milliseconds directly: a
// mean of 0.5 s accepts taps from 420 to 580 ms.
constexpr double kRhythmLow = 840.0, kRhythmHigh = 1160.0;
// Grid BPM × 100 that X2 and /2 accept.
constexpr int kDoubleLowest = 2000, kDoubleHighest = 24950, kHalveLowest = 8000;

// Any tag other than 1 maps to the second deck, so callers that must refuse other tags check the
// tag themselves.
int bpmDeckIndexOf (const ui::View& sender) { return sender.tag == 1 ? 0 : 1; }

// A template because the horizontal and the vertical wave view are separate types that share these
// member names.
template <typename Panel>
void setResetControlsAlpha (Panel* panel, size_t d, double alpha)
{
    if (panel == nullptr)
        return;
    for (ui::View* v : { (ui::View*) panel->GridResetView_[d].get(), (ui::View*) panel->GridResetBtn_[d].get() })
        if (v != nullptr)
            v->setAlpha (alpha);
}
} // namespace

// Both requests are replaceable functions, and the defaults look the database up at each call,
// doing nothing while there is none.
DeckButton_BPM::DeckButton_BPM (JogMainViewController& screen) : jmvc (screen)
{
    requestAnalyze = [] (const AudioID& id, const juce::String& path) {
        if (auto* library = db::DatabaseIF::getInstance())
            library->requestAnalyze (id, path, false, true);
    };
    cancelAnalyze = [] (const AudioID& id) {
        if (auto* library = db::DatabaseIF::getInstance())
            library->cancelAnalyze (id);
    };
}

// Shows the caution itself when it returns true, so the caller only has to stop.
bool DeckButton_BPM::isDemoTrackCaution (int deckNumber)
{
    if ((deckNumber != 1 && deckNumber != 2) || ! jmvc.zoomWaves.isDemoTrack (deckNumber - 1))
        return false;
    CautionAlert::show (kCautionDemoTrack);
    return true;
}

// Expects tapCount to include the current tap already. At a count of 2 there is no mean yet, so
// only the absolute limits apply.
bool DeckButton_BPM::isValidInterval (double seconds, int deckNumber) const
{
    const auto& series = taps[deckNumber == 1 ? 0 : 1];
    const double ms = seconds * 1000.0;
    if (series.tapCount <= 2)
        return ms > kShortestTapMs && ms <= kLongestTapMs;
    // The clamp affects the comparison alone: with a mean of 1.4 s the window is 1176 to 1624 ms,
    // and a tap after 1900 ms passes as 1500. The caller averages the real interval, gets 1.65 s,
    // and its own limit check then restarts the series.
    const double clamped = std::clamp (ms, kShortestTapMs, kLongestTapMs);
    const double mean = series.finalBpmInterval;
    return kRhythmLow * mean <= clamped && clamped <= kRhythmHigh * mean;
}

// The count goes to 1 and not 0, because the tap that broke the rhythm is itself the first of the
// next series; its time in bpmTapDate stays.
void DeckButton_BPM::restartSeries (TapSeries& series)
{
    series.tapCount = 1;
    series.finalBpm = 0.0;
    series.finalBpmInterval = 0.0;
}

void DeckButton_BPM::btnBeatTapDidPush (const ui::View& sender)
{
    // A tap on the panel's TAP button counts from its touch's own time.
    const auto* button = dynamic_cast<const BpmEditView::TapButton*> (&sender);
    // Taken before the demo-track check, so a refused tap uses up its time as well.
    const double touched = button != nullptr ? button->takeTouchDownTime() : -1.0;
    if (isDemoTrackCaution (sender.tag))
        return;
    const int d = bpmDeckIndexOf (sender);
    auto& series = taps[(size_t) d];
    const double now = touched >= 0.0 ? touched : ui::Clock::shared().now();
    // The first tap of all counts as coming after a positive interval.
    const double interval = series.hasTap ? now - series.bpmTapDate : 1.0;
    series.hasTap = true;
    series.bpmTapDate = now;
    // Two touches with the same or a backward time give no usable tempo, and this keeps a zero or
    // negative interval out of the mean.
    if (interval <= 0.0)
    {
        restartSeries (series);
        return;
    }
    if (++series.tapCount == 1)
    {
        series.finalBpm = series.finalBpmInterval = 0.0;
        return;
    }
    if (! isValidInterval (interval, d + 1))
    {
        restartSeries (series);
        return;
    }
    const auto n = (double) series.tapCount;
    // n taps make n - 1 intervals, of which the old mean covers n - 2. Taps at 0, 0.50 and 1.02 s
    // give 0.50, then (0.50 × 1 + 0.52) / 2 = 0.51 s, about 117.6 BPM.
    const double mean = series.tapCount == 2 ? interval : (series.finalBpmInterval * (n - 2.0) + interval) / (n - 1.0);
    series.finalBpmInterval = mean;
    // These limits keep the result from 40 BPM (1.5 s) up to just under 500 (0.12 s).
    if (mean * 1000.0 > kShortestTapMs && mean * 1000.0 <= kLongestTapMs)
        series.finalBpm = 60.0 / mean;
    else
        restartSeries (series);
    // After a restart this applies 0 BPM, which the deck refuses.
    auto* facade = jmvc.getDJSystemFunction_();
    if (facade != nullptr && facade->beatTap (d, (float) series.finalBpm) == 0)
        updateBpmAndSongStruct (d, kTap, true, false);
}

void DeckButton_BPM::changeBpm (const ui::View& sender, Type type)
{
    if (isDemoTrackCaution (sender.tag))
        return;
    const int d = bpmDeckIndexOf (sender);
    // updateAudioID still names the track of this deck's previous edit here;
    // updateBpmAndSongStruct replaces it further on.
    if (cancelAnalyze)
        cancelAnalyze (updateAudioID[(size_t) d]);
    // The tag is tested again because the index alone would send an unknown tag to the second
    // deck.
    auto* player = (sender.tag == 1 || sender.tag == 2) ? jmvc.player (d) : nullptr;
    // A deck without a track has no grid to rebuild and no track to analyse.
    if (player == nullptr || player->getTrackRecord() == nullptr)
        return;
    if (type != kReset)
    {
        // The whole grid is checked before anything is edited, so one beat out of range refuses
        // the edit and leaves the grid as it was.
        for (const auto& beat : player->getBeatPositions())
        {
            const int bpm = beat.bpmX100;
            // Doubling turns 20 to 249.50 BPM into 40 to 499, and halving starts at 80, so neither
            // goes below 40.
            const bool inRange = type == kDouble ? bpm >= kDoubleLowest && bpm <= kDoubleHighest : bpm >= kHalveLowest;
            if (! inRange)
            {
                CautionAlert::show (kCautionRange);
                return;
            }
        }
    }
    using Edit = djplay::UiPlayer::GridEdit;
    const int result = player->editGrid (type == kDouble ? Edit::doubleBpm : type == kHalve ? Edit::halveBpm : Edit::reset);
    // A reset is a single step, so it asks for the analysis at once; X2 and /2 may be pressed
    // several times and go through the delay.
    if (type == kReset)
    {
        // Without an analysed grid there is nothing to go back to.
        if (result == 0)
            updateBpmAndSongStruct (d, kReset, false, false);
        return;
    }
    if (result == 0)
        updateBpmAndSongStruct (d, type, true, false);
}

void DeckButton_BPM::showGridResetControls (int d, bool shown)
{
    const double alpha = shown ? 1.0 : 0.0;
    setResetControlsAlpha (jmvc.zoomWaves.HorizontalWaveView_.get(), (size_t) d, alpha);
    setResetControlsAlpha (jmvc.zoomWaves.VerticalWaveView_.get(), (size_t) d, alpha);
}

// `isTimer` delays the analysis and offers the reset, otherwise the analysis is requested at once
// and the reset is withdrawn. `isGrid` picks which reset that is: the wave views' controls or the
// panel's BPM RESET button.
void DeckButton_BPM::updateBpmAndSongStruct (int d, unsigned type, bool isTimer, bool isGrid)
{
    if (d != 0 && d != 1)
        return;
    const auto i = (size_t) d;
    (d == 0 ? jmvc.isDisplayPhrase1_ : jmvc.isDisplayPhrase2_) = false;
    auto* player = jmvc.player (d);
    const auto* record = player != nullptr ? player->getTrackRecord() : nullptr;
    // Without a track both values become empty, and updateBpm later stops at the empty path.
    updateAudioID[i] = record != nullptr ? record->id : AudioID {};
    updateAudioPath[i] = record != nullptr ? record->location : juce::String();
    // A further edit within the delay cancels the running timer, so a quick run of taps or presses
    // ends in one analysis request, counted from the last edit.
    if (auto& timer = updateBpmTimer_[i])
    {
        timer->invalidate();
        timer.reset();
    }
    // The edited grid is the track's from now on: the re-analysis and a
    // later load find it, not the grid the track came with.
    if (auto* facade = jmvc.getDJSystemFunction_())
        facade->updateBpmAndSongStruct (d, updateAudioID[i], updateAudioPath[i]);
    auto& bpmPanel = d == 0 ? jmvc.BpmEditView1_ : jmvc.BpmEditView2_;
    if (isTimer)
    {
        if (isGrid)
            showGridResetControls (d, true);
        else
        {
            // A tap hides the wave views' reset controls; X2 and /2 leave them as they are.
            if (type == kTap)
                showGridResetControls (d, false);
            if (bpmPanel != nullptr && bpmPanel->Reset_ != nullptr && jmvc.DeckBtnCommon != nullptr)
                jmvc.DeckBtnCommon->btnEnable (*bpmPanel->Reset_);
        }
        updateBpmTimer_[i] = ui::Timer::scheduled (kReanalysisDelaySeconds, false, [this, d] (ui::Timer&) { updateBpmTimerCall (d); });
        return;
    }
    if (isGrid)
        showGridResetControls (d, false);
    else if (bpmPanel != nullptr && bpmPanel->Reset_ != nullptr && jmvc.DeckBtnCommon != nullptr)
        jmvc.DeckBtnCommon->btnDisable (*bpmPanel->Reset_);
    updateBpm (d);
}

void DeckButton_BPM::updateBpmTimerCall (int d)
{
    if (d != 0 && d != 1)
        return;
    // Emptying the entry marks that no analysis is waiting, so the next edit finds no timer to
    // cancel.
    if (auto& timer = updateBpmTimer_[(size_t) d])
    {
        timer->invalidate();
        timer.reset();
    }
    updateBpm (d);
}

// Works from the id and path stored at the edit, not from the deck's current track, so loading
// another track during the delay does not redirect the request.
void DeckButton_BPM::updateBpm (int d)
{
    if (d < 0 || d > 1)
        return;
    const auto i = (size_t) d;
    // No track was edited on this deck (or it had no file): nothing to queue.
    if (updateAudioPath[i].isEmpty())
        return;
    if (requestAnalyze)
        requestAnalyze (updateAudioID[i], updateAudioPath[i]);
}

} // namespace deck
