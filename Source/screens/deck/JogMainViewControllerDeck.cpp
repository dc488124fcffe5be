// The deck screen's live state: the state poll (0.1 s), the level meters
// (0.05 s) and the jog rotation (60 Hz), the button, tempo and BPM display,
// the loop, phrase and point-sync display, the analysis results and the
// engine events.

#include "JogMainViewController.h"
#include "JogWbView.h"
#include "DeckDJSystemNotifyChangeConnectedDevice.h"
#include "PerformanceLoopView.h"

#include "DeckDJSystemNotifyMidi.h"
#include "DeckDJSystemNotifyRec.h"
#include "DeckDJSystemNotifyUpdateGUI.h"
#include "TempoEditView.h"
#include "DeckDJSystemUpdateCUE.h"
#include "DeckDJSystemUpdateGUI.h"
#include "DeckDJSystemUpdateWave.h"

#include "DeckStateFormat.h"
#include "JogHeaderView.h"
#include "JogaView.h"
#include "layouts/JogbView.h"

#include "Source/DJ/DjPlayer/IDjPlayerState.h"
#include "Source/DJSystemFunction/UI/DJSystemFunction.h"
#include "Source/DJSystemFunction/UI/djplay_UiEffecter.h"
#include "Source/DJSystemFunction/UI/djplay_UiManager.h"
#include "Source/DJSystemFunction/UI/djplay_UiPlayer.h"
#include "Source/Platform/Foundation/LocalizedString.h"
#include "Source/Platform/Foundation/NotificationCenter.h"
#include "Source/Platform/Foundation/UserDefaults.h"
#include "Source/Platform/UI/Clock.h"
#include "Source/Platform/UI/Label.h"
#include "Source/mixer/DjMixerUnit.h"
#include "Source/screens/shell/Palette.h"
#include "Source/settings/PreferenceManager.h"
#include "Source/waveform/views/WaveLoudView.h"

#include <atomic>

namespace deck
{

namespace
{
// Stands in for the tempo range of a deck that has no player, so the range display and the
// point-sync arithmetic still get a usable number instead of needing a separate case.
constexpr int kNoPlayerRange = 10;
constexpr std::int64_t kEndWarningMs = 30000;
} // namespace

//==============================================================================
// State poll.

void JogMainViewController::confirmTimer()
{
    ++stateConfirmTicks;
    // 1. The on-air deck moves only when the other deck alone is audible.
    if (auto* unit = mixer())
        isMaster = DeckStateFormat::nextOnAirDeck (isMaster, unit->isChannelAudible (0), unit->isChannelAudible (1), transitionMasterDeck_);

    // The compact controller's loop displays.
    if (ConnectDeviceType_ == 1 || ConnectDeviceType_ == 2)
        for (int d : { 1, 2 })
            if (auto* pads = dynamic_cast<JogWbView*> ((d == 1 ? JogWbView1_ : JogWbView2_).get()))
                pads->confirmView (d);

    // 2. Phrase markers.
    for (int d = 0; d < 2; ++d)
        if (! pick (d, PhraseArray1, PhraseArray2).empty())
            updateLoudWavePhrase (d);

    // 3. The point-sync watch: both points still ahead, reached together.
    if (isPointSync_)
    {
        // The watch lives on while the point-sync setting is on, or, with the setting off, while
        // both decks have phrases to show. Losing both conditions cancels it at the next poll,
        // before any times are compared.
        bool keep = PreferenceManager::sharedManager().pointSync() != 0 || (isDisplayPhrase1_ && isDisplayPhrase2_);
        if (keep)
        {
            // Works from the live position and tempo slider at each poll, so a tempo change after
            // the sync was armed counts at once. An empty result means the deck cannot reach its
            // point at its present speed.
            const auto remainingOf = [this] (int deckIndex, std::int64_t target) {
                auto* state = deckState (deckIndex);
                auto* p = player (deckIndex);
                const double position = state != nullptr ? state->getElapsedTimeMs (false) : 0.0;
                return DeckStateFormat::pointSyncRemainingMs ((double) target, position, tempoSliderValue (deckIndex),
                                                              p != nullptr ? p->getTempoRange() : kNoPlayerRange);
            };
            // The two remaining times may differ by at most 10 ms. With 1200 ms left on one deck
            // and 1209 on the other the watch goes on; 1200 against 1211 cancels it. A negative
            // value means the point has been passed, which cancels too.
            const auto master = remainingOf (PointMtDeck_, PointMtTime_);
            const auto slave = remainingOf (PointSlDeck_, PointSlTime_);
            // A deck at -100 % never reaches its point: that cancels too.
            keep = master.has_value() && slave.has_value() && *master >= 0.0 && *slave >= 0.0 && std::abs (*master - *slave) <= 10.0;
        }
        if (! keep)
            cancelPointSync();
    }

    // 4, 5. Each deck.
    confirmDeck (0);
    confirmDeck (1);
    // The automix: a crossfade at the mix point, the run's end with its last
    // track, a waiting run's start.
    automixConfirm();
}

// Brings one deck's display in line with its engine state. The helpers called here mostly compare
// with a stored previous value and return early, which is what makes calling them ten times a
// second cheap. The deck may have no player: the mode is then 0 and the buttons, times and BPM are
// still refreshed, while the waveform part is skipped.
void JogMainViewController::confirmDeck (int d)
{
    auto* p = player (d);
    auto* state = p != nullptr ? p->getState() : nullptr;
    const std::uint32_t mode = state != nullptr ? state->getPlayMode() : 0;
    // The play and cue buttons both work from this reduced state, not from the raw mode bits, so
    // it is computed once and handed to both.
    const int buttons = DeckStateFormat::buttonState (mode);

    // a. Buttons.
    playBtnState (buttons, d);
    cueBtnState (buttons, d);
    slipBtnState (state != nullptr && state->isSlipMode(), d);
    tempoRangeBtnState (p != nullptr ? p->getTempoRange() : kNoPlayerRange, d);
    masterTempoBtnState (state != nullptr && state->doesMasterTempoEnabled(), d);

    // b. The touch areas a shown performance panel covers; the loop pads
    // follow the deck while its panel area shows (not the compact layout).
    gatePanelTouches (d);
    // Deck numbering differs between calls: loopPanel, TimeLabel and tempoPanel take 1 or 2, while
    // the loop panel's confirmView, pick and deckState take 0 or 1. Check which one a call expects
    // before changing d here.
    if (pick (d, PerformanceViewDisp1_, PerformanceViewDisp2_) && ! TikoConnect_)
        if (auto* loop = loopPanel (d + 1))
            loop->confirmView (d);

    // c. Time.
    const std::int64_t t = pick (d, PrevPlayTime1_, PrevPlayTime2_);
    // Position and total are the values jogRotationTimer stored in its last frame. Using them, not
    // a fresh read, keeps the time label, the browser's remaining time and the needle on the same
    // position.
    const std::int64_t total = pick (d, TotalPlayTime1_, TotalPlayTime2_);
    if (JogaView_ != nullptr && JogaView_->TimeLabel_[0] != nullptr)
        JogaView_->TimeLabel (d + 1).setText (DeckStateFormat::timeText (t, total, JogaView_->PlayTimeRemain (d + 1)));
    // The browser gets the time left, not the time played: a track of 300000 ms at 120000 ms sends
    // 180000. The hook is optional and is called only when it has been set.
    if (BrowseMain_ != nullptr && browserHooks.setRemainTime)
        browserHooks.setRemainTime (*BrowseMain_, total - t, d + 1);

    // d. BPM.
    bpmConfirm (d);

    // g. Loop display off while the deck does not loop.
    if (state == nullptr || ! state->isLooping())
        loopStateSetting (d, 0, false);

    // Everything below draws on the overview waveform and needs a loaded track with a length. A
    // deck without one leaves here, after its buttons, times and BPM have been brought up to date.
    if (state == nullptr || ! DeckStateFormat::isLoaded (mode))
        return;
    auto& overview = pick (d, LoudView1_, LoudView2_);
    if (overview == nullptr || overview->PlayNeedleBackView_ == nullptr)
        return;

    // h. Needles.
    const std::int64_t length = std::max<std::int64_t> (0, state->getAudioSourceLengthMs());
    // This is 0 when the background position equals the play position, because jogRotationTimer
    // clears it in that case. The line after next turns that 0 into -1, which hides the second
    // needle.
    const std::int64_t back = pick (d, BackPlayTime1_, BackPlayTime2_);
    const int x = loudWavePositionPercent (t, length);
    const int xb = back < 1 ? -1 : loudWavePositionPercent (back, length);
    auto& prevBack = pick (d, PrevBackPos1_, PrevBackPos2_);
    // The needle views are touched only when the whole-number x changes. On a long track many
    // polls fall on the same x, and those cost no layout or paint.
    if (xb != prevBack)
    {
        const bool shown = xb >= 0 && xb <= overview->width();
        overview->BackgroundPlayNeedleBackView_->setHidden (! shown);
        if (shown)
            overview->BackgroundPlayNeedleBackView_->setX (xb - 2);
        prevBack = xb;
    }
    auto& prev = pick (d, PrevPos1_, PrevPos2_);
    if (x != prev)
    {
        auto shade = overview->LoudEndView_->getFrame();
        // The shade keeps its left edge and grows with the position, ending just before the
        // needle's centre. For x = 100 it is 99 wide and the needle's left edge sits at 98; for x
        // = 0 the width stays 0 and does not become -1.
        overview->LoudEndView_->setFrame (shade.withWidth (x <= 0 ? x : x - 1));
        overview->PlayNeedleBackView_->setX (x - 2);
        prev = x;
    }

    // i. Needle colour.
    juce::Colour needle = shell::Palette::stateRed;
    // The order decides the colour: slip mode wins over the slicer, and the slicer over the play
    // mode. In the four listed modes the needle is white unless the deck is being searched or
    // scratched; every other mode keeps the red set above. The scratch flag read here was stored
    // before this poll, since step k refreshes it further down.
    if (state->isSlipMode())
        needle = shell::Palette::stateYellow;
    else if (pick (d, SlicerOn1_, SlicerOn2_))
        needle = shell::Palette::stateYellowHalf;
    else if (mode == 272 || mode == 4112 || mode == 4368 || mode == 65808)
        needle = pick (d, NeedleSearching1_, NeedleSearching2_) || pick (d, JogTouchScrachSpining1_, JogTouchScrachSpining2_)
                     ? shell::Palette::stateRed
                     : shell::Palette::white;
    if (overview->PlayNeedleView_ != nullptr)
        overview->PlayNeedleView_->setBackgroundColour (needle);

    // j. The end of the track blinks within 30 s of it, never at it.
    const std::int64_t remaining = length - t;
    // A reference, not a copy: the running blink chain holds a pointer to this same flag and stops
    // when it reads false.
    auto& blinking = pick (d, isEndViewAnimation1_, isEndViewAnimation2_);
    auto shade = overview->LoudEndView_;
    // The flag is cleared before the animations are removed, so a completion that runs during the
    // removal finds it false and does not start another step. The alpha is set last so that it has
    // the final word over whatever the animation left.
    const auto stopBlink = [&blinking, shade] {
        blinking = false;
        shade->removeAllAnimations();
        shade->setAlpha (0.6);
    };
    // With a length of 200000 ms, a position of 169999 leaves 30001 and does not blink, 170000
    // leaves exactly 30000 and does, and 200000 leaves 0 and stops it. Seeking back out of the
    // last 30 s stops it the same way.
    if (remaining > kEndWarningMs || remaining <= 0 || state->isOnTrackEnd (false))
        stopBlink();
    else if (! blinking)
    {
        // Must be set before startEndBlink: its first step returns at once when the flag is false,
        // and no blink would start. It also keeps later polls from starting a second chain over
        // the first.
        blinking = true;
        startEndBlink (d);
    }

    // k. A change of scratching or jog search: the deck's zoom waveform and
    // ring marker follow.
    auto& scratching = pick (d, JogTouchScrachSpining1_, JogTouchScrachSpining2_);
    // Refreshed from the engine and then compared with the last poll, so showScratchState runs on
    // the change only. Both previous values are stored after the comparison; storing them earlier
    // would hide the change.
    scratching = state->isScratching();
    auto& prevScratching = pick (d, PrevJogTouchScrachSpining1_, PrevJogTouchScrachSpining2_);
    auto& prevSearching = pick (d, PrevJogSearchSpining1_, PrevJogSearchSpining2_);
    const bool searching = pick (d, isJogSearching1_, isJogSearching2_);
    if (scratching != prevScratching || searching != prevSearching)
        showScratchState (d, scratching);
    prevScratching = scratching;
    prevSearching = searching;
}

// Runs an endless fade as a function that calls itself again from its own animation's completion.
// The caller sets the deck's blink flag first; clearing that flag, losing the view or replacing
// the stored step ends the chain.
void JogMainViewController::startEndBlink (int d)
{
    auto overview = pick (d, LoudView1_, LoudView2_);
    if (overview == nullptr)
        return;
    auto shade = overview->LoudEndView_;
    // Down to 0 and back (0.45 s each way) while the flag stays set; the
    // flag cleared ends it at alpha 0.6.
    auto* flag = &pick (d, isEndViewAnimation1_, isEndViewAnimation2_);
    // The step refers to the view weakly, so a stored step does not keep a discarded waveform
    // alive. Each animation block holds it strongly, but only for as long as that block exists.
    std::weak_ptr<ui::View> weak = shade;
    auto step = std::make_shared<std::function<void (double)>>();
    // The function captures itself weakly. A strong capture would make it own itself and never be
    // freed; the one lasting owner is endBlinkSteps.
    const std::weak_ptr<std::function<void (double)>> weakStep = step;
    *step = [weak, weakStep, flag] (double target) {
        auto view = weak.lock();
        if (view == nullptr || ! *flag)
            return;
        ui::View::animate (0.45, 0.0, ui::View::Curve::easeInOut, [view, target] { view->setAlpha (target); },
                           [weakStep, flag, weak, target] (bool finished) {
                               // An animation that was cut short puts the alpha back to 0.6
                               // itself. One that finished after the flag was cleared changes
                               // nothing, since the code that cleared the flag has already set the
                               // alpha.
                               if (! finished || ! *flag)
                               {
                                   if (auto v = weak.lock(); v != nullptr && ! finished)
                                       v->setAlpha (0.6);
                                   return;
                               }
                               // The next target is the opposite end: after fading to 0.0 it goes
                               // to 0.6, and after 0.6 back to 0.0. The 0.3 is just a midpoint
                               // that avoids comparing doubles for equality.
                               if (auto next = weakStep.lock())
                                   (*next) (target > 0.3 ? 0.0 : 0.6);
                           });
    };
    // Keeps the function alive after this method returns; without it the weak pointer could not be
    // locked and the blink would stop after one fade. Storing a new step also drops the deck's
    // earlier one.
    endBlinkSteps[(size_t) d] = step;
    (*step) (0.0);
}

//==============================================================================
// Meters and jog.

void JogMainViewController::levelMeterTimer()
{
    ++levelMeterTicks;
    if (JogaView_ == nullptr)
        return;
    // The meters count decks from 1, unlike the 0-based index used by pick.
    JogaView_->updatePeaklevel (1);
    JogaView_->updatePeaklevel (2);
}

void JogMainViewController::startJogRotationTimer()
{
    // A second call while the timer exists does nothing, so the rings never get two timers and
    // never turn at double rate.
    if (JogRotationTimer_ == nullptr)
        // In each display frame: the rings turn once a frame, and the step
        // wakes the main thread in the frame's own tick, not a second time
        // between frames.
        JogRotationTimer_ = ui::Timer::eachFrame ([this] (ui::Timer&) { jogRotationTimer(); });
}

// Runs once per display frame and feeds the rest of the screen: the times stored in step 1 are
// what the rings, the beat pulse and the count labels below read, and what confirmDeck reads in
// its slower poll. Step 1 therefore has to stay first.
void JogMainViewController::jogRotationTimer()
{
    // 1. Positions and lengths.
    for (int d = 0; d < 2; ++d)
    {
        auto* state = deckState (d);
        // A deck with no state gets 0 for all three times, so nothing from an earlier track stays
        // in the fields.
        pick (d, PrevPlayTime1_, PrevPlayTime2_) = state != nullptr ? state->getElapsedTimeMs (false) : 0;
        pick (d, BackPlayTime1_, BackPlayTime2_) = state != nullptr ? state->getBackGroundPosMs() : 0;
        pick (d, TotalPlayTime1_, TotalPlayTime2_) = state != nullptr ? state->getAudioSourceLengthMs() : 0;
    }

    // 2. Rings and the beat pulse, in the jog layout.
    if (DisplayMode_ == 0)
        for (int d = 0; d < 2; ++d)
        {
            // The angle is worked out from the track position, not added up frame by frame, so a
            // dropped frame or a seek cannot make the ring drift from the music.
            pick (d, jogAngle1_, jogAngle2_) = DeckStateFormat::jogAngle (pick (d, PrevPlayTime1_, PrevPlayTime2_));
            if (auto* wheels = jogWheels())
                wheels->showRotation (d, pick (d, jogAngle1_, jogAngle2_));
            // While the user scratches or drags the needle the position jumps across beats in both
            // directions, so the beat pulse is held back.
            if (! pick (d, JogTouchScrachSpining1_, JogTouchScrachSpining2_) && ! pick (d, NeedleSearching1_, NeedleSearching2_))
                pulseJog (d);
        }

    // 3. No separate background needle where the background play is the play.
    for (int d = 0; d < 2; ++d)
        if (pick (d, BackPlayTime1_, BackPlayTime2_) == pick (d, PrevPlayTime1_, PrevPlayTime2_))
            pick (d, BackPlayTime1_, BackPlayTime2_) = 0;

    // 4. Slider history.
    SliderValue12_ = SliderValue11_;
    SliderValue22_ = SliderValue21_;
    // Read only after the older values have been shifted along. Each deck then has this frame's
    // slider value in the first field and the previous frame's in the second; reading first would
    // make both the same.
    SliderValue11_ = tempoSliderValue (0);
    SliderValue21_ = tempoSliderValue (1);

    // 5, 6. Count labels and their colours.
    // Each setting is read once a tick for both decks: a read looks at the
    // settings file for a newer copy, a file system call each.
    auto& settings = PreferenceManager::sharedManager();
    const int pointSync = settings.pointSync();
    const int countUnit = settings.countUnit();
    for (int d = 0; d < 2; ++d)
    {
        // Stays -1 when no count is asked for, and countText is given that to format.
        int count = -1;
        // A count is needed when point sync is switched on, or when this deck has phrases.
        // Otherwise the stored answer is marked invalid, so the first frame that needs one again
        // asks afresh.
        if (DJSystemFunction_ != nullptr && (pointSync != 0 || pick (d, isDisplayPhrase1_, isDisplayPhrase2_)))
        {
            // A deck that stands still keeps its count: no record is read
            // each frame while nothing moves.
            constexpr double kCountRefresh = 0.5;
            // The last answer together with everything it depended on. The list's address is kept
            // for comparison only and is never read through.
            auto& asked = countAsked[(size_t) d];
            const auto& list = beats[(size_t) d];
            const double now = ui::Clock::shared().now();
            const std::int64_t position = pick (d, PrevPlayTime1_, PrevPlayTime2_);
            // Asks again when the position, the beat list or the setting has changed, when the
            // answer is half a second old, or when the clock has gone backwards. A playing deck
            // thus asks in each frame its position moves, and a standing one about twice a second
            // instead of 60 times.
            if (! asked.valid || asked.position != position || asked.beatList != (const void*) list.data() || asked.beatCount != list.size()
                || asked.pointSync != pointSync || now - asked.at >= kCountRefresh || now < asked.at)
                asked = { true, position, list.data(), list.size(), pointSync, now, DJSystemFunction_->jogRotationTimer (d, pointSync) };
            count = asked.count;
        }
        else
            countAsked[(size_t) d].valid = false;
        pick (d, CountText1_, CountText2_) = DeckStateFormat::countText (count, countUnit);
        // isMaster is 0 for no on-air deck and otherwise 1 or 2, hence d + 1. While the point-sync
        // animation runs both counts are lit, provided some deck is on air.
        const bool lit = isMaster == d + 1 || (isMaster != 0 && isPointSyncAnimation);
        pick (d, CountColour1_, CountColour2_) = lit ? shell::Palette::white : shell::Palette::grey89;
        showCountOnPanels (d);
    }
}

// Pulses the jog ring once for each beat the play position passes. It looks for a beat close to
// the position jogRotationTimer has just stored and remembers it, so the next frames inside the
// same beat do not pulse again.
void JogMainViewController::pulseJog (int d)
{
    // The beat list may be replaced by the beat-grid callback between ticks.
    std::atomic_thread_fence (std::memory_order_seq_cst);
    const auto& list = beats[(size_t) d];
    std::atomic_thread_fence (std::memory_order_seq_cst);
    const std::int64_t t = pick (d, PrevPlayTime1_, PrevPlayTime2_);
    const auto start = DeckStateFormat::beatWalkStart ((std::int64_t) list.size(), t, pick (d, TotalPlayTime1_, TotalPlayTime2_));
    if (! start.has_value())
        return;
    auto& previous = pick (d, PrevBeatTm1_, PrevBeatTm2_);
    for (std::size_t i = (std::size_t) *start; i < list.size(); ++i)
    {
        // One entry packs two things: the upper 32 bits are the beat's time in milliseconds and
        // the lower 16 tell whether it pulses. For example 0x000003E800000001 is a beat at 1000 ms
        // that does.
        const auto entry = list[i];
        const std::int64_t b = (std::int64_t) (entry >> 32);
        // The window is 20 ms to either side, ends excluded: a beat at 1000 matches positions 981
        // to 1019. At 60 frames a second and normal speed a frame comes about every 17 ms, so a
        // beat is not stepped over, and comparing with the previous beat keeps the second frame
        // from pulsing again.
        if (b != previous && b - 20 < t && t < b + 20)
        {
            previous = b;
            // A beat whose lower 16 bits are 0 is still remembered as the previous one, but moves
            // no ring and adds no pulse.
            if ((entry & 0xffffu) != 0)
            {
                ++pick (d, jogPulses1_, jogPulses2_);
                if (auto* wheels = jogWheels())
                    wheels->pulse (d, isJogAnimation_ ? 0.95 : 1.0, isJogAnimation_ ? 0.98 : 1.0);
            }
            return;
        }
        // Ends the walk once the beats are no longer well behind the position. At 1000 ms a beat
        // at 900 is passed over, while one at 1500 ends the search. This relies on the list being
        // in time order.
        if (t < b + 40)
            return;
    }
}

//==============================================================================
// Buttons, tempo and BPM.

float JogMainViewController::tempoSliderValue (int deckIndex) const
{
    // The tempo panel's slider shows the UI player's position.
    auto* p = player (deckIndex);
    return p != nullptr ? p->getTempoSliderValue() : 0.0f;
}

void JogMainViewController::playBtnState (int state, int d)
{
    nowPlayingFollowsRemoteDeck();
    // States 2 and 4 count as playing. States 1 and 3 are the stopped ones that redraw the
    // overview's position view further down.
    const bool playing = state == 2 || state == 4;
    // However the play came (the screen, a controller, a command), a playing
    // deck's button stops the flashing its load started.
    if (playing)
        flashPlayButton (d + 1, false);
    // What stands above this check runs at every poll, even with an unchanged state; what follows
    // runs only when the state changes. New work belongs on the side that matches how often it is
    // needed.
    auto& previous = pick (d, PrevPlayState1_, PrevPlayState2_);
    if (state == previous)
        return;
    pick (d, TapEnabled1_, TapEnabled2_) = playing && ! beats[(size_t) d].empty();
    if (! playing && (state == 1 || state == 3))
        if (auto& overview = pick (d, LoudView1_, LoudView2_); overview != nullptr && overview->posView != nullptr)
            overview->posView->setNeedsDisplay();
    showPlayState (d, state);
    previous = state;
}

// The redraw is triggered by a cue point appearing or disappearing. The button state is handed on
// at that moment and does not trigger one by itself.
void JogMainViewController::cueBtnState (int state, int d)
{
    bool hasCue = false;
    if (auto* s = deckState (d))
    {
        vqxfrm::BasicCueInfo cue;
        hasCue = s->getCurrentCueInfo (cue);
    }
    auto& previous = pick (d, PrevCueState1_, PrevCueState2_);
    if ((std::int64_t) hasCue == previous)
        return;
    showCueState (d, state, hasCue);
    previous = hasCue;
}

void JogMainViewController::slipBtnState (bool on, int d)
{
    pick (d, PrevSlipState1_, PrevSlipState2_) = on;
    auto* s = deckState (d);
    // Background play counts only while slip is on, so switching slip off clears this at once,
    // whatever the engine still reports.
    pick (d, SlipBackGroundPlaying1_, SlipBackGroundPlaying2_) = on && s != nullptr && s->isBackGroundRunning();
}

void JogMainViewController::tempoRangeBtnState (int range, int d)
{
    auto& previous = pick (d, PrevTempoRange1_, PrevTempoRange2_);
    if (range != previous)
    {
        const auto key = DeckStateFormat::tempoRangeKey (range);
        // A range with no text key gives an empty label and the default, fully transparent colour.
        // Text and colour are kept in fields as well, because the tempo panel may not exist when
        // the range changes.
        pick (d, TempoRangeText1_, TempoRangeText2_) = key.isEmpty() ? juce::String() : platform::LocalizedString::get (key);
        pick (d, TempoRangeColour1_, TempoRangeColour2_) = DeckStateFormat::tempoRangeColour (range).value_or (juce::Colour());
        previous = range;
        if (auto* panel = tempoPanel (d + 1); panel != nullptr && panel->TempoRangeLabel_ != nullptr)
        {
            panel->TempoRangeLabel_->setText (pick (d, TempoRangeText1_, TempoRangeText2_));
            panel->TempoRangeLabel_->setTextColour (pick (d, TempoRangeColour1_, TempoRangeColour2_));
        }
    }
    // Outside the change check on purpose: the slider moves the speed without changing the range,
    // so this text has to be rebuilt on every call.
    pick (d, PlaySpeedText1_, PlaySpeedText2_) = DeckStateFormat::speedText (tempoSliderValue (d), range);
    showPlaySpeedOnPanels (d);
}

void JogMainViewController::masterTempoBtnState (bool on, int d)
{
    auto& previous = pick (d, PrevMasterTempoState1_, PrevMasterTempoState2_);
    if (on == previous)
        return;
    // Written only when the state changes, not at each poll. The key is the name the saved setting
    // is stored under, so its spelling has to stay as it is or stored values are no longer found.
    platform::UserDefaults::standard().setInteger (on ? 1 : 0, d == 0 ? "DECK1_MASETR_TEMPO" : "DECK2_MASETR_TEMPO");
    previous = on;
    if (auto* panel = tempoPanel (d + 1); panel != nullptr && panel->MTBtnView_ != nullptr)
        panel->MTBtnView_->image = ui::Image::named (on ? "icon_mastertempo_2slc" : "icon_mastertempo_1nrm");
}

// Sets the last character smaller than the rest, with sizes scaled from a screen 667 wide. There
// \"128.0\" becomes \"128.\" at 15 and \"0\" at 10; on a screen 1334 wide the sizes are 30 and 20.
juce::AttributedString JogMainViewController::bpmAttributedText (const juce::String& text, double screenWidth)
{
    juce::AttributedString attributed;
    if (text.isEmpty())
        return attributed;
    const auto font = [] (double size) {
        // The size of 1 is a placeholder, both for the named font and for the default used when it
        // cannot be had; withHeight then sets the real one.
        return shell::SizeCompatibility::FontSize ("HelveticaNeue-Bold", 1.0f).value_or (juce::Font (1.0f)).withHeight ((float) size);
    };
    attributed.append (text.dropLastCharacters (1), font (screenWidth * 15.0 / 667.0), shell::Palette::white);
    attributed.append (text.getLastCharacters (1), font (screenWidth * 10.0 / 667.0), shell::Palette::white);
    return attributed;
}

void JogMainViewController::showBpm (int d, float bpm)
{
    char text[32];
    std::snprintf (text, sizeof (text), "%.1f", (double) bpm);
    pick (d, BpmText1_, BpmText2_) = text;
    showBpmOnPanels (d);
}

void JogMainViewController::bpmConfirm (int d)
{
    auto* s = deckState (d);
    const float b = (s != nullptr ? s->getOutputBpm (false) : 0.0f) * 100.0f;
    auto& previous = pick (d, PrevBpm1_, PrevBpm2_);
    if (b == previous)
        return;
    showBpm (d, b / 100.0f);
    previous = b;
}

// Takes the deck as 1 or 2, not as an index; any value other than 1 is treated as deck 2 for the
// label.
void JogMainViewController::colorSetting (int deckNumber)
{
    // The deck colour goes to the information bar's deck number and the
    // deck's performance panels; the other panels come with their own
    // screens.
    if (JogaView_ != nullptr && JogaView_->DeckNumberLabel_[0] != nullptr)
        JogaView_->DeckNumberLabel_[deckNumber == 1 ? 0 : 1]->setTextColour (deckNumber == 1 ? coverArtColor1_ : coverArtColor2_);
    colorPerformancePanels (deckNumber);
}

//==============================================================================
// Loop, phrase and point sync.

int JogMainViewController::loudWavePositionPercent (std::int64_t timeMs, std::int64_t totalMs) const
{
    // Whatever the name says, the result is not a percentage but an x position scaled to the
    // screen's width. Callers compare it with the overview's width and place views at it.
    return DeckStateFormat::overviewX (timeMs, totalMs, geometry_.screenSize.width);
}

// Draws a deck's loop from the in and out times already stored in the fields, so a caller with new
// times must store them first, as updateLoopPoint does. confirmDeck also calls it with state 0 at
// every poll while the deck does not loop. The last argument has no effect.
void JogMainViewController::loopStateSetting (int d, int loopState, bool)
{
    d = d == 0 ? 0 : 1;
    pick (d, LoopActive1_, LoopActive2_) = loopState != 0;
    showLoopOnZoomViews (d, loopState != 0);
    auto* s = deckState (d);
    // With no state or a negative length this becomes 0, so the position and button rules below
    // work with a length that is never negative.
    const std::int64_t length = s != nullptr ? std::max<std::int32_t> (0, s->getAudioSourceLengthMs()) : 0;
    const std::int64_t in = pick (d, LoopInTime1_, LoopInTime2_), out = pick (d, LoopOutTime1_, LoopOutTime2_);
    const int x1 = loudWavePositionPercent (in, length), x2 = loudWavePositionPercent (out, length);

    // Three cases follow: no active loop disables both buttons, an active loop with no out time
    // yet enables both, and a complete loop is judged by its length and end.
    auto& halve = pick (d, LoopHalveEnabled1_, LoopHalveEnabled2_);
    auto& twice = pick (d, LoopDoubleEnabled1_, LoopDoubleEnabled2_);
    if (loopState == 0)
        halve = twice = false;
    else if (out < 1)
        halve = twice = true;
    else
    {
        // A loop can be halved only while it is longer than 13 ms: one of 14 ms still can, one of
        // 13 ms cannot. Doubling is offered as long as the out point lies before the end of the
        // track.
        halve = out - in > 13;
        twice = out < length;
    }
    if (auto* loop = loopPanel (d + 1))
    {
        loop->halveBtnEnabel (halve);
        loop->doubleBtnEnabel (twice);
    }

    auto& overview = pick (d, LoudView1_, LoudView2_);
    if (overview == nullptr || overview->LoopView_ == nullptr)
        return;
    auto& loop = *overview->LoopView_;
    // The band needs both ends inside the overview and at least one pixel between them. A loop so
    // short that in and out fall on the same x is hidden, as is one with no out time.
    if (x1 <= overview->width() && x2 <= overview->width() && x1 < x2)
    {
        // An active loop is orange. An inactive one whose times are still stored stays visible as
        // a faint white band.
        loop.setBackgroundColour (loopState == 0 ? juce::Colours::white.withAlpha (0.2f) : juce::Colour (255, 163, 0).withAlpha (0.3f));
        loop.setFrame (loop.getFrame().withX (x1).withWidth (x2 - x1));
        loop.setHidden (false);
    }
    else
        loop.setHidden (true);
}

// Points the overview's phrase marker at the next phrase to come. Called from confirmTimer for
// each deck that has phrases, it recomputes the choice every time, so seeking in either direction
// needs no special handling.
void JogMainViewController::updateLoudWavePhrase (int d)
{
    const auto& list = d == 0 ? PhraseArray1 : PhraseArray2;
    auto* s = deckState (d);
    const std::int64_t position = d < 0 ? -1 : (s != nullptr ? s->getElapsedTimeMs (false) : 0);
    if (list.empty())
        return;
    // Phrases start at a beat number counted from 1, so beat 1 is entry 0 of the beat list. A
    // number outside the list, or a list that is still empty, gives 0, which is never ahead of a
    // position of 0 or more.
    const auto timeOfBeat = [this, d] (int beat) -> std::int64_t {
        const auto& entries = beats[d == 0 ? 0 : 1];
        return beat >= 1 && beat <= (int) entries.size() ? (std::int64_t) (entries[(size_t) beat - 1] >> 32) : 0;
    };
    // The last phrase is the fallback when none lies ahead. With starts at 0, 30000 and 60000 ms,
    // position 40000 picks the one at 60000, and so does position 70000. The search takes the
    // first match, so the list must be in order of start.
    const Phrase* next = &list.back();
    for (const auto& phrase : list)
        if (position < timeOfBeat (phrase.startPos))
        {
            next = &phrase;
            break;
        }
    auto& overview = d == 0 ? LoudView1_ : LoudView2_;
    if (overview == nullptr || overview->WaveLoudPhraseMarker_ == nullptr)
        return;
    // Asked for once a frame: the marker is drawn again only when its colour
    // changes (its place and visibility ask for their own paints).
    auto& marker = *overview->WaveLoudPhraseMarker_;
    // A phrase without a known colour leaves the marker's present colour in place.
    if (const auto colour = DeckStateFormat::phraseColour (next->genre, next->phraseID); colour && marker.phraseColor != *colour)
    {
        marker.phraseColor = *colour;
        marker.setNeedsDisplay();
    }
    DeckDJSystemUpdateCUE::updatePhrasePoint (*this, d, (int) timeOfBeat (next->startPos));
}

// Relabels the point-sync button after its setting has changed. A sync shown as on under the old
// kind is also shown as off again, on the screen and through the effecter.
void JogMainViewController::pointSyncChange()
{
    if (JogaView_ == nullptr || JogaView_->PointSyncLabel_ == nullptr)
        return;
    // Only the value 1 means hot cue sync; any other value, 0 included, shows the phrase label.
    const bool hotCue = PreferenceManager::sharedManager().pointSync() == 1;
    JogaView_->PointSyncLabel_->setText (hotCue ? "HOT CUE\nSYNC" : "PHRASE\nSYNC");
    JogaView_->PointSyncBtn_->identifier = hotCue ? "HotCueSync" : "PhraseSync";
    // The label's colour serves as the on state: accent means on. Changing the colour used for a
    // lit label elsewhere would break this test.
    if (JogaView_->PointSyncLabel_->getTextColour() == shell::Palette::accent)
    {
        JogaView_->PointSyncBtn_->setBackgroundImage (ui::Image::named ("btn_general_1nrm"));
        JogaView_->PointSyncLabel_->setTextColour (shell::Palette::grey112);
        if (DJSystemFunction_ != nullptr)
            if (auto* effecter = DJSystemFunction_->getUiManager().getEffecter())
                effecter->dimPhraseSync();
    }
}

// Ends the watch that confirmTimer runs and returns the button to its unlit look. The flag is
// cleared even when the information bar does not exist, so the watch cannot go on without it.
void JogMainViewController::cancelPointSync()
{
    isPointSync_ = false;
    if (JogaView_ != nullptr && JogaView_->PointSyncBtn_ != nullptr)
    {
        JogaView_->PointSyncBtn_->setBackgroundImage (ui::Image::named ("btn_general_1nrm"));
        JogaView_->PointSyncLabel_->setTextColour (shell::Palette::grey112);
    }
}

//==============================================================================
// Analysis results.

bool JogMainViewController::respondsTo (Operation operation) const
{
    return operation == Operation::updateWholewaveData || operation == Operation::updateAnalyzeDataValues;
}

// An analysis can finish after its deck has moved on to another track, so a result is taken only
// when the deck is loaded and its record names the same track. Without this check a late result
// would be drawn over the wrong one.
bool JogMainViewController::resultBelongsTo (const AudioID& id, int d) const
{
    auto* p = player (d);
    if (p == nullptr || ! DeckStateFormat::isLoaded (playMode (d)) || p->getTrackRecord() == nullptr)
        return false;
    return p->getTrackRecord()->id.sameTrack (id);
}

void JogMainViewController::updateWholewaveData (const AudioID* id, const std::int32_t* allMax, const std::int32_t* allMin,
                                                 const std::int32_t* colorMax, const std::int32_t* low, const std::int32_t* mid,
                                                 const std::int32_t* high, std::int32_t, std::int32_t totalCount)
{
    if (id == nullptr)
        return;
    // No early exit after a match: with the same track on both decks, one result has to reach both
    // overviews.
    for (int d = 0; d < 2; ++d)
        if (resultBelongsTo (*id, d))
            if (auto& overview = pick (d, LoudView1_, LoudView2_))
                overview->onLoud (0, totalCount, allMax, allMin, colorMax, low, mid, high, nullptr, 0, false, 0, 0);
}

void JogMainViewController::updateAnalyzeData (const AudioID* id, std::int32_t bpm, const juce::String& key, float, float)
{
    if (id == nullptr)
        return;
    for (int d = 0; d < 2; ++d)
        if (resultBelongsTo (*id, d))
        {
            showKey (d, key);
            showBpm (d, (float) bpm / 100.0f);
            // The value arrives in hundredths, so 12800 is shown as 128.0 and stored unchanged in
            // the unit bpmConfirm compares with. The next poll then redraws only if the deck's
            // output BPM differs from the analysed one.
            pick (d, PrevBpm1_, PrevBpm2_) = (float) bpm;
        }
}

//==============================================================================
// Engine events: the screen's own part, then on to the command screen.

#define DJ_PASS_ON(call)              \
    if (commandDelegate != nullptr)   \
        commandDelegate->call;

void JogMainViewController::updateLoopPoint (int deck, int in, int out, int total, bool active, int numerator, int denominator)
{
    if (deck == 0 || deck == 1)
    {
        // The times are stored before loopStateSetting is called, because it reads them from these
        // fields; the other way round it would draw the previous loop. Any other deck number skips
        // this part but is still passed on.
        pick (deck, LoopInTime1_, LoopInTime2_) = in;
        pick (deck, LoopOutTime1_, LoopOutTime2_) = out;
        // The loop panel's pads; the marks are the updater's.
        loopStateSetting (deck, active ? 1 : 0, true);
    }
    DeckDJSystemUpdateCUE::updateLoopPoint (*this, deck, in, out, total, active, numerator, denominator);
    DJ_PASS_ON (updateLoopPoint (deck, in, out, total, active, numerator, denominator))
}

// Builds a deck's phrase list from a series of events, one phrase in each. The event with clear
// set empties the list and begins it again; those that follow add to it.
void JogMainViewController::updatePhrase (int deck, bool clear, int count, int genre, int phraseId, int startPos, int songEndPos)
{
    // A count of 0 or more marks the deck as showing phrases, even if no phrase follows. That
    // switches on its count label and is one half of what keeps a point sync alive when the
    // setting is off.
    if (count >= 0)
        (deck == 0 ? isDisplayPhrase1_ : isDisplayPhrase2_) = true;
    auto& list = deck == 0 ? PhraseArray1 : PhraseArray2;
    // The fields are filled by position, in a different order from the parameters: the start comes
    // first here, before genre and phrase.
    const Phrase phrase { startPos, genre, phraseId, songEndPos };
    if (clear)
    {
        list.clear();
        // A clear with a count of 0 leaves the list empty, and the next check then drops any
        // phrase that arrives without a new start.
        if (count > 0)
            list.push_back (phrase);
    }
    // A later phrase is judged against the last one kept, not the last one received, so phrases
    // that were dropped do not influence the next decision.
    if (! list.empty() && ! clear)
        if (DeckStateFormat::keepsPhrase (genre, phraseId, list.back().genre, list.back().phraseID))
            list.push_back (phrase);
    DJ_PASS_ON (updatePhrase (deck, clear, count, genre, phraseId, startPos, songEndPos))
}

// Stores the two points and arms the watch that confirmTimer then checks every 0.1 s. The 10 ms
// match is not tested here, only that both points can be reached and still lie ahead.
void JogMainViewController::updatePointSync (int masterDeck, int masterPointMs, int slaveDeck, int slavePointMs)
{
    PointMtDeck_ = masterDeck;
    PointMtTime_ = masterPointMs;
    PointSlDeck_ = slaveDeck;
    PointSlTime_ = slavePointMs;
    const auto remainingOf = [this] (int deckIndex, std::int64_t target) {
        auto* state = deckState (deckIndex);
        auto* p = player (deckIndex);
        return DeckStateFormat::pointSyncRemainingMs ((double) target, state != nullptr ? state->getElapsedTimeMs (false) : 0.0,
                                                      tempoSliderValue (deckIndex), p != nullptr ? p->getTempoRange() : kNoPlayerRange);
    };
    const auto master = remainingOf (masterDeck, masterPointMs), slave = remainingOf (slaveDeck, slavePointMs);
    if (master.has_value() && slave.has_value() && *master >= 0.0 && *slave >= 0.0)
    {
        // Set only on success; a request with a passed point leaves an earlier watch flag as it
        // was, though the stored points are already the new ones.
        isPointSync_ = true;
        // A countdown already running is left alone, so a repeated event does not start it over.
        if (! isPointSyncAnimation)
            countdownAnimation ((int) DisplayMode_);
    }
    // Posted whether or not the watch was armed: an open tutorial is told of the event itself, not
    // of its success.
    if (tutorialView_ != nullptr)
        platform::NotificationCenter::defaultCenter().post ("NotificationPhraseSync");
    DJ_PASS_ON (updatePointSync (masterDeck, masterPointMs, slaveDeck, slavePointMs))
}

void JogMainViewController::notifyChangeRecordingState (bool recording, const juce::String& filePath, int result)
{
    // Only a start of recording resets this, and it does so before the recording helper runs.
    if (recording)
        onAir = 0;
    DeckDJSystemNotifyRec::changeRecordingState (*this, recording, filePath, result);
    DJ_PASS_ON (notifyChangeRecordingState (recording, filePath, result))
}

void JogMainViewController::notifyFWUpdateStatus (int status)
{
    // The three firmware events differ in notification name and value type, but each carries its
    // value under the key \"info\". Observers look it up by that key, so it has to match on both
    // sides.
    juce::NamedValueSet info;
    info.set ("info", status);
    platform::NotificationCenter::defaultCenter().post ("DeviceNotificationFWUpdateStatus", nullptr, info);
    DJ_PASS_ON (notifyFWUpdateStatus (status))
}

void JogMainViewController::notifyFWUpdateProgress (float progress)
{
    juce::NamedValueSet info;
    info.set ("info", progress);
    platform::NotificationCenter::defaultCenter().post ("DeviceNotificationFWUpdateProgress", nullptr, info);
    DJ_PASS_ON (notifyFWUpdateProgress (progress))
}

void JogMainViewController::notifyFWVersion (int version)
{
    juce::NamedValueSet info;
    info.set ("info", version);
    platform::NotificationCenter::defaultCenter().post ("DeviceNotificationFWVersion", nullptr, info);
    DJ_PASS_ON (notifyFWVersion (version))
}

// The screen's controls follow what moved them elsewhere; each event then
// goes on to the command screen when one runs.
void JogMainViewController::updateSliderPos (int slider, float pos)
{
    // The tutorial hears a channel fader, an isolator band or a colour-effect
    // knob before the panels that follow it are told, a tempo slider or the
    // crossfader once the screen has moved it; the trims and the headphone
    // mix are not its.
    using Gui = DeckDJSystemUpdateGUI;
    const bool tutorialFirst = (slider >= Gui::kFirstChannelFader && slider <= Gui::kLastMixerSlider) || slider == Gui::kColourFxDeck1
                            || slider == Gui::kColourFxDeck2;
    const bool tutorialAfter = slider == Gui::kTempoDeck1 || slider == Gui::kTempoDeck2 || slider == Gui::kCrossFader;
    if (tutorialFirst && tutorialHelper_ != nullptr)
        tutorialHelper_->setCtrlValUpd (slider, pos);
    Gui::updateSliderPos (*this, slider, pos);
    if (tutorialAfter && tutorialHelper_ != nullptr)
        tutorialHelper_->setCtrlValUpd (slider, pos);
    DJ_PASS_ON (updateSliderPos (slider, pos))
}
void JogMainViewController::updateDeckButtonState (int deck, int buttonId, int state)
{
    DeckDJSystemUpdateGUI::updateDeckButtonState (*this, deck, buttonId, state);
    DJ_PASS_ON (updateDeckButtonState (deck, buttonId, state))
}
void JogMainViewController::updateDeckButtonPressed (int deck, int buttonId, bool pressed)
{
    DeckDJSystemUpdateGUI::updateDeckButtonPressed (*this, deck, buttonId, pressed);
    DJ_PASS_ON (updateDeckButtonPressed (deck, buttonId, pressed))
}
// The pads' panels that act on this come with their own screens; an open
// tutorial hears of it.
void JogMainViewController::updatePadButtonPressed (int deck, int padEventId)
{
    // Both the tutorial view and its helper are checked, since the helper alone does not mean that
    // a tutorial is open.
    if (tutorialView_ != nullptr && tutorialHelper_ != nullptr)
        tutorialHelper_->padPressed (deck, padEventId);
    DJ_PASS_ON (updatePadButtonPressed (deck, padEventId))
}
void JogMainViewController::notifyUpdatePadFx (int deck)
{
    DeckDJSystemNotifyUpdateGUI::updatePadFx (zoomWaves, deck);
    DJ_PASS_ON (notifyUpdatePadFx (deck))
}
void JogMainViewController::notifySyncWaveRange (int deck)
{
    DeckDJSystemNotifyUpdateGUI::syncWaveRange (zoomWaves, deck);
    DJ_PASS_ON (notifySyncWaveRange (deck))
}
void JogMainViewController::notifyUpdateRecordingTime (int seconds)
{
    DeckDJSystemNotifyRec::updateRecordingTime (*this, seconds);
    DJ_PASS_ON (notifyUpdateRecordingTime (seconds))
}
void JogMainViewController::updateCurrentCuePoint (int deck, int in, int out, int total)
{
    DeckDJSystemUpdateCUE::updateCurrentCuePoint (*this, deck, in, out, total);
    DJ_PASS_ON (updateCurrentCuePoint (deck, in, out, total))
}
void JogMainViewController::updateHotCue (int deck, int hotCue, int in, int out, int colour)
{
    DeckDJSystemUpdateCUE::updateHotCue (*this, deck, hotCue, in, out, colour);
    DJ_PASS_ON (updateHotCue (deck, hotCue, in, out, colour))
}
void JogMainViewController::notifyEndAutoCrossFaderControl()
{
    // The automix deals with the finished fade first, so the command screen hears of it after this
    // screen's own step has run.
    automixCrossFadeEnded();
    DJ_PASS_ON (notifyEndAutoCrossFaderControl())
}
void JogMainViewController::notifyChangeConnectedDevice (const juce::String& name, bool connected)
{
    DeckDJSystemNotifyChangeConnectedDevice::changeConnectedDevice (*this, name, connected);
    DJ_PASS_ON (notifyChangeConnectedDevice (name, connected))
}
void JogMainViewController::notifyMidiNote (int elementCode, bool on, int player)
{
    DeckDJSystemNotifyMidi::notifyMidiNote (*this, elementCode, on, player);
    DJ_PASS_ON (notifyMidiNote (elementCode, on, player))
}
void JogMainViewController::onZoom (int count, int shift0, const int* const* arrays0, int shift1, const int* const* arrays1)
{
    // The screen's zoom waveforms take just the two decks' arrays; the count and the shifts are
    // only passed on to the command screen.
    DeckDJSystemUpdateWave::onZoom (zoomWaves, arrays0, arrays1);
    DJ_PASS_ON (onZoom (count, shift0, arrays0, shift1, arrays1))
}
void JogMainViewController::onZoom (int deck, int shift, const int* const* arrays, int count)
{
    // The form for a single deck. Its parameters come in another order than in the two-deck form,
    // with the count last, so take care when changing one to match the other.
    DeckDJSystemUpdateWave::onZoom (zoomWaves, deck, arrays);
    DJ_PASS_ON (onZoom (deck, shift, arrays, count))
}
// Nothing on this screen acts on the positions; the event is only passed on when a command screen
// is set.
void JogMainViewController::onZoomPos (int deck, const int* positions, int count) { DJ_PASS_ON (onZoomPos (deck, positions, count)) }

#undef DJ_PASS_ON

} // namespace deck
