/*
 * Runs an automatic crossfade as a small state machine. start computes the length and step size
 * and enters advance, which acts on the current state, picks the next wait and arms a one-shot
 * timer whose callback enters advance again. The states go from starting the deck through stepping
 * the fader to a last report and the end notice. Elapsed time is the sum of the waits asked for,
 * not a clock reading.
 */
#include "djplay_UiAutoMixingManager.h"

#include "DJSystemFunctionCallBack.h"
#include "djplay_CrossFaderComp.h"
#include "djplay_UiManager.h"
#include "djplay_UiMixer.h"
#include "djplay_UiPlayer.h"

#include "Source/DJ/DjPlayer/IDjPlayerState.h"

#include <algorithm>

namespace djplay
{

namespace
{
constexpr std::uint32_t kLoaded = 0x10, kPlaying = 0x100, kHeldHotCue = 0x10000;

vqxfrm::IDjPlayerState* stateOf (UiManager& owner, int deck)
{
    auto* player = owner.getPlayer (deck);
    return player != nullptr ? player->getState() : nullptr;
}
} // namespace

UiAutoMixingManager::UiAutoMixingManager (UiManager& ownerIn) : owner (ownerIn) {}

UiAutoMixingManager::~UiAutoMixingManager()
{
    stop();
}

bool UiAutoMixingManager::start (int d, int beats)
{
    if ((d != 0 && d != 1) || isRunning())
        return false;
    auto* incoming = stateOf (owner, d);
    if (incoming == nullptr || (incoming->getPlayMode() & kLoaded) == 0)
        return false;
    direction = d;
    otherDeck = 1 - d;
    auto* outgoing = stateOf (owner, otherDeck);
    double bpm = outgoing != nullptr ? (double) outgoing->getPlainBpm (false) : 0.0;
    // A missing outgoing deck or a tempo below 1 counts as 120, which also keeps the division
    // below from zero. 16 beats at 120 then last 8000 ms.
    if (bpm < 1.0)
        bpm = 120.0;
    remaining = (int) ((double) beats * 60000.0 / bpm);
    position = currentPosition();
    // A transition of no length finishes at once at the target: one step
    // covering the whole way.
    const int steps = std::max (1, (remaining + kStepMs - 1) / kStepMs);
    // 8000 ms make 267 steps, so a fader starting at 0 moves about 0.0037 per step towards deck 1.
    step = (target() - position) / steps;
    limit = remaining + kStartGraceMs;
    wait = 0;
    waited = 0;
    state = kStartDeck;
    // The first state runs inside start, so all fields above must be set before this call.
    advance();
    return true;
}

void UiAutoMixingManager::stop()
{
    stopTimer (kStepTimer);
    state = kDone;
}

void UiAutoMixingManager::timerCallback (int timerId)
{
    if (timerId != kStepTimer)
        return;
    // A MultiTimer repeats until stopped; stopping here leaves nothing pending when advance
    // returns without arming it again.
    stopTimer (kStepTimer);
    advance();
}

void UiAutoMixingManager::advance()
{
    for (;;)
    {
        if (state >= kDone)
            return;
        // Adds the wait that has just passed; states that continue the loop set it to 0 first, so
        // it is not counted twice.
        waited += wait;
        // With the deck never playing, 8000 ms give a limit of 13000, and the end comes without
        // the fader having been moved.
        if (waited > limit || state == kFinish)
        {
            finish();
            return;
        }
        switch (state)
        {
            case kStartDeck:
                if (incomingPlays())
                {
                    state = kFirstStep;
                    wait = 0;
                    continue;
                }
                // Without a player nothing is started, and polling goes on until the limit.
                if (auto* player = owner.getPlayer (direction))
                    player->eventPlay();
                state = kWaitForPlay;
                wait = kPollMs;
                break;
            case kWaitForPlay:
                if (incomingPlays())
                {
                    state = kFirstStep;
                    wait = 0;
                    continue;
                }
                wait = kPollMs;
                break;
            case kFirstStep:
                wait = remaining >= 1 && remaining <= kStepMs ? remaining : kStepMs;
                // The clamp keeps the step in range when the fader was moved close to the target
                // from the screen.
                position = std::clamp (step + currentPosition(), -1.0, 1.0);
                moveTo (position);
                state = kStepping;
                break;
            default: // stepping
                report (position);
                // wait still holds the delay before this pass, so it is subtracted before a new
                // one is chosen.
                remaining -= wait;
                // Exact comparison works because the clamp returns exactly -1 or 1 once a step
                // reaches the end.
                if (position == target())
                {
                    state = kFinish;
                    wait = kStepMs;
                }
                else if (remaining <= 0)
                {
                    // Time is up but rounding or a fader movement left it short, so it jumps the
                    // rest of the way.
                    position = target();
                    moveTo (position);
                    state = kFinish;
                    wait = kStepMs;
                }
                else
                {
                    wait = remaining < kStepMs ? remaining : kStepMs;
                    position = std::clamp (step + currentPosition(), -1.0, 1.0);
                    moveTo (position);
                }
                break;
        }
        startTimer (kStepTimer, std::max (1, wait));
        return;
    }
}

void UiAutoMixingManager::finish()
{
    // The last report is sent while isRunning is still true. The state becomes kDone before the
    // end notice, so its receiver can start another transition.
    state = kFinish;
    report (position);
    state = kDone;
    if (auto* callback = owner.getCallBack())
        callback->notifyEndAutoCrossFaderControl();
}

bool UiAutoMixingManager::incomingPlays() const
{
    auto* state = stateOf (owner, direction);
    // A held hot cue is masked out; apart from that bit, the mode must be exactly loaded and
    // playing.
    return state != nullptr && (state->getPlayMode() & ~kHeldHotCue) == (kLoaded | kPlaying);
}

double UiAutoMixingManager::currentPosition() const
{
    auto* mixer = owner.getMixer();
    auto* fader = mixer != nullptr ? mixer->getCrossFader() : nullptr;
    return fader != nullptr ? fader->getSlider().getValue() : 0.0;
}

void UiAutoMixingManager::moveTo (double x)
{
    auto* mixer = owner.getMixer();
    if (auto* fader = mixer != nullptr ? mixer->getCrossFader() : nullptr)
        fader->setValue (x, true);
}

void UiAutoMixingManager::report (double x)
{
    if (auto* callback = owner.getCallBack())
        callback->updateSliderPos (CrossFaderComp::kSliderId, (float) x);
}

} // namespace djplay
