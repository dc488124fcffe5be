/*
 * Times a track's launches and slot switches to the sync master's beats and keeps the playing clip
 * at the master's tempo and phase. A request arms a trigger while the master advances and
 * otherwise acts at once. Each block doSync offers the armed triggers to SlavePlayerFunctions,
 * which works on the track through this object's ISyncSlavePlayer methods, and then handles tempo
 * and, last, phase. The master's record is checked for life each time it is fetched.
 */
#include "ClipSynchronizer.h"

#include "ClipTrackPlayerUnit.h"

#include "Source/Audio/Common/UnitOfTime.h"
#include "Source/Common/Tools/CheckMessage.h"

#include <cmath>

namespace vqxfrm
{

ClipSynchronizer::ClipSynchronizer (ClipTrackPlayerUnit& owner)
    : track (owner), functions (new SlavePlayerFunctions (true))
{
    launchTrigger.reset();
    switchTrigger.reset();
}

ClipSynchronizer::~ClipSynchronizer() = default;

const PlayHeadInfo* ClipSynchronizer::getLiveMasterPlayHead (const char* method) const
{
    // Having no master is a normal state and goes unreported; only a record that has died is a
    // failed check.
    if (masterPlayHead == nullptr)
        return nullptr;
    if (! ExistenceConfirmable::confirm (masterPlayHead))
    {
        VQX_CHECK_FAILED (method);
        return nullptr;
    }
    return masterPlayHead;
}

void ClipSynchronizer::disarmTriggers()
{
    // A trigger is armed while requestedAt is zero or more, so -1 disarms it. The launch gain goes
    // back to 1 and the slot to -1, so that nothing of the dropped request remains to be read.
    if (launchTrigger.isArmed())
    {
        launchTrigger.requestedAt = -1.0;
        launchTrigger.gain = 1.0f;
    }
    if (switchTrigger.isArmed())
    {
        switchTrigger.requestedAt = -1.0;
        switchTrigger.slot = -1;
    }
}

//==============================================================================
void ClipSynchronizer::switchSlotWithQuantize (int slot, float gain)
{
    // The sync flag is not asked here: a switch waits for an advancing master even with sync off,
    // while launchWithQuantize waits only with sync on.
    const PlayHeadInfo* master = getLiveMasterPlayHead ("switchSlotWithQuantize");
    if (isAdvancing (master))
    {
        // The first request wins. While a switch to slot 2 is waiting, a request for slot 3 is
        // dropped.
        if (! switchTrigger.isArmed())
        {
            switchTrigger.requestedAt = master->ppqPosition;
            switchTrigger.startPosition = -1;
            switchTrigger.client = nullptr;
            switchTrigger.slot = slot;
            switchTrigger.gain = gain;
        }
        return;
    }

    track.doSwitchSlot (slot, 0, false, gain);
    switchTrigger.reset();
}

void ClipSynchronizer::launchWithQuantize (float gain)
{
    const PlayHeadInfo* master = getLiveMasterPlayHead ("launchWithQuantize");
    if (isAdvancing (master) && isSyncEnabled())
    {
        // An armed trigger keeps the first request (and its gain).
        if (! launchTrigger.isArmed())
        {
            launchTrigger.requestedAt = master->ppqPosition;
            launchTrigger.startPosition = -1;
            launchTrigger.client = nullptr;
            launchTrigger.gain = gain;
        }
        return;
    }

    // Nothing to wait for, so the clip starts now, and a launch still waiting is disarmed to keep
    // it from starting the clip a second time.
    track.doLaunchClip (0, 0, gain);
    launchTrigger.requestedAt = -1.0;
    launchTrigger.gain = 1.0f;
}

void ClipSynchronizer::launchWithoutQuantize (int delay, float gain)
{
    // Cleared first, so that a launch without a master or with sync off does not inherit the
    // offset of an earlier one. With a master, the clip's distance from the beat is measured
    // before the launch, and correctPhase then holds the clip at that distance instead of pulling
    // it onto the beat.
    phaseOffset = 0.0;
    const PlayHeadInfo* master = getLiveMasterPlayHead ("launchWithoutQuantize");
    if (isAdvancing (master) && isSyncEnabled())
        if (auto* state = getPlayerState(); ExistenceConfirmable::confirm (state))
            phaseOffset = functions->getPhaseDiffInBeats (*master, *state, getSamplesToFadeOut (true), delay);

    track.doLaunchClip (delay, 0, gain);
}

//==============================================================================
void ClipSynchronizer::doSync (int numSamples)
{
    if (! ExistenceConfirmable::confirm (functions.get()))
    {
        VQX_CHECK_FAILED ("doSync");
        return;
    }

    const PlayHeadInfo* master = getLiveMasterPlayHead ("doSync");
    const bool advancing = isAdvancing (master);
    const ClipQuantizePolicy policy = track.getQuantizePolicy();
    const double quantum = policy.getQuantizeBeats();

    if (switchTrigger.isArmed())
    {
        if (advancing)
        {
            // The trigger is reset only after the call, because triggerWithAdjust reads its slot
            // and gain while the call runs. When the quantise point is not in this block, it stays
            // armed for the next.
            if (functions->triggerAtQuantizedPos (this, master, &switchTrigger, numSamples, policy.tolerance, quantum))
                switchTrigger.reset();
        }
        else
        {
            // The master stopped or went away while the switch was waiting, so it happens now
            // instead of never. Slot and gain are copied out first, since reset sets the slot to
            // -1.
            const int slot = switchTrigger.slot;
            const float gain = switchTrigger.gain;
            switchTrigger.reset();
            track.doSwitchSlot (slot, 0, false, gain);
        }
    }

    if (launchTrigger.isArmed())
    {
        // Unlike the switch, a waiting launch is also let go at once when sync is turned off.
        if (isSyncEnabled() && advancing)
        {
            if (functions->triggerAtQuantizedPos (this, master, &launchTrigger, numSamples, policy.tolerance, quantum))
                launchTrigger.reset();
        }
        else
        {
            // Copied before reset, which would put the gain back to 1.
            const float gain = launchTrigger.gain;
            launchTrigger.reset();
            track.doLaunchClip (0, 0, gain);
        }
    }

    if (! isSyncEnabled() || master == nullptr)
        return;

    const ClipSlotManagerPtr slots = track.getClipPlayer().getSlotManager();
    // Without a slot manager in the player there is no active clip, and followsMaster is asked
    // with null.
    const ClipInfoPtr active = slots.get() != nullptr ? slots->getClipInfo (-1) : ClipInfoPtr();
    const bool follows = track.followsMaster (active.get());

    if (follows)
        functions->syncOutputBpmWithMaster (this, master);

    // The tempo is followed above even while the master stands still; phase is corrected only when
    // it runs and the policy quantizes.
    if (! policy.quantizes() || ! follows || ! master->masterRunning)
        return;
    // An active clip also proves that slots is not null, which the next line relies on.
    if (active.get() == nullptr || active->asAudioClipInfo() == nullptr)
        return;
    auto* multiSlot = slots->getMultiSlotSource();
    // While an outgoing slot is still fading, the position is left alone, so a switch in progress
    // is not disturbed by a jump.
    if (multiSlot == nullptr || multiSlot->getOutgoingSlot() >= 0)
        return;
    if (! track.getClipPlayer().getState().isOutputingAudio())
        return;

    correctPhase (*master);
}

// Has to mirror the conditions of doSync: work added there needs a test here, or it is missed in
// blocks taken as idle.
bool ClipSynchronizer::isIdle()
{
    if (switchTrigger.isArmed() || launchTrigger.isArmed())
        return false;
    const PlayHeadInfo* master = getLiveMasterPlayHead ("doSync");
    if (! isSyncEnabled() || master == nullptr)
        return true;
    // The track's own table: the player reads the same one once its first
    // block has taken the table over.
    const ClipInfoPtr active = track.getSlotManager().getClipInfo (-1);
    return ! track.followsMaster (active.get());
}

void ClipSynchronizer::correctPhase (const PlayHeadInfo& master)
{
    AudioPlayerState& state = track.getClipPlayer().getState();
    const FormattedBeatGridPtr grid = state.getFormattedBeatGrid();
    // A single beat gives no beat length, so there is no phase to compare.
    if (grid.get() == nullptr || grid->size() < 2)
        return;

    const int position = state.playingPos.load (std::memory_order_relaxed);
    if (grid->getBeatAtSample (position, 0.0) == nullptr)
        return;

    const double clipBeats = grid->positionMsToPpq (UnitOfTime::samplesToMs (position), -1);
    // An offset of 0.25 with the clip at beat 4.0 and the master at 4.25 gives an error of 0: the
    // clip is where its launch put it.
    const double error = SlavePlayerFunctions::reducePhase (phaseOffset + clipBeats - master.ppqPosition);

    // At 120 BPM a beat lasts 500 ms, so the tolerance of 0.01 beats is 5 ms. A block within it
    // also forgets an earlier miss, so only misses in direct succession count.
    if (std::fabs (error) <= kPhaseTolerance)
    {
        mismatchCount = 0;
        return;
    }

    // One block off may be the jitter of a block edge; two in a row is drift.
    if (mismatchCount++ > 0)
    {
        // Starts the count again, so after a correction it takes two more bad blocks before the
        // position is moved once more.
        mismatchCount = 0;
        functions->syncPlayingPosWithMaster (this, &master, 1.0);
    }
}

//==============================================================================
void ClipSynchronizer::triggerWithAdjust (IControlClient*, int wait, int adjust)
{
    // The call does not say which trigger has fired, so the armed one is looked up, the launch
    // first. This is why a trigger must still be armed while triggerAtQuantizedPos runs.
    if (launchTrigger.isArmed())
    {
        track.doLaunchClip (wait, adjust, launchTrigger.gain);
        return;
    }
    if (switchTrigger.isArmed())
        track.doSwitchSlot (switchTrigger.slot, adjust, false, switchTrigger.gain);
}

void ClipSynchronizer::movePlayingPos (IControlClient* client, int position, bool play)
{
    track.movePlayingPos (client, position, play);
}

void ClipSynchronizer::setOutputBpm (bool, double bpm)
{
    // The tempo goes to the track alike whether or not it is a section tempo.
    track.setOutputBpm (bpm);
}

int ClipSynchronizer::getSamplesToFadeOut (bool outputSamples)
{
    return track.getSamplesToFadeOut (outputSamples);
}

double ClipSynchronizer::getOutputSampleRate()
{
    return double (track.getClipPlayer().getOutputSampleRate());
}

AudioPlayerState* ClipSynchronizer::getPlayerState()
{
    return &track.getClipPlayer().getState();
}

} // namespace vqxfrm
