#include "SlavePlayerFunctions.h"

#include "Source/Audio/AudioSource/AudioSourceInfo/IFormattedBeatGrid.h"
#include "Source/Audio/Common/UnitOfTime.h"
#include "Source/Audio/Player/AudioPlayer/Unit/AudioPlayerState.h"
#include "Source/Common/Tools/CheckMessage.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>

namespace vqxfrm
{

namespace
{
// Two positions closer than this (2^-23 beats) are the same point.
constexpr double kSamePoint = 1.1920928955078125e-7;

// Corrections of fewer samples than this are left alone.
constexpr int kLargestIgnoredError = 9;

double beatsPerMs (double bpm) noexcept
{
    return bpm * (1.0 / 60000.0);
}

// Samples that `beats` last at `bpm` (floored, held in the 32-bit range; 0
// for a tempo that cannot divide).
int samplesForBeats (double beats, double bpm) noexcept
{
    const double perMs = beatsPerMs (bpm);
    if (! (perMs > 0.0) || ! std::isfinite (perMs))
        return 0;
    return UnitOfTime::floorToSample (beats * UnitOfTime::getSamplesPerMs() / perMs);
}

// Beats the master covers in `samples`, as the engine rounds sample times.
double beatsInSamples (double bpm, int samples) noexcept
{
    return beatsPerMs (bpm) * std::ceil (UnitOfTime::getMsPerSample() * samples);
}

// The slave's grid when it has beats.
FormattedBeatGridPtr gridWithBeats (AudioPlayerState& state)
{
    FormattedBeatGridPtr grid = state.getFormattedBeatGrid();
    if (grid.get() != nullptr && ! grid->hasBeats())
        grid.reset();
    return grid;
}

// The beat phase of a sample of the slave's track: the position inside its
// grid's beat, from the sample's exact time. (The grid's own sample lookup
// rounds the time up to a whole millisecond, which would leave a synced
// slave up to a millisecond behind the master.)
double phaseAtSample (const IFormattedBeatGrid& grid, int sample) noexcept
{
    return grid.positionMsToPpq (UnitOfTime::samplesToMs (sample), -1);
}

bool isLive (const PlayHeadInfo* master) noexcept
{
    return ExistenceConfirmable::confirm (master);
}

// The slave's state, or null with a failed check of `method` when the slave
// or its state is not alive.
AudioPlayerState* liveState (ISyncSlavePlayer* slave, const char* method)
{
    AudioPlayerState* const state = ExistenceConfirmable::confirm (slave) ? slave->getPlayerState() : nullptr;
    if (! ExistenceConfirmable::confirm (state))
    {
        CheckMessage::report (__FILE__, method);
        return nullptr;
    }
    return state;
}
} // namespace

SlavePlayerFunctions& SlavePlayerFunctions::getDefault()
{
    // The holder's count keeps the instance until exit, whoever else counts it.
    static const RefCountedObjExPtr<SlavePlayerFunctions> instance (new SlavePlayerFunctions (true));
    return *instance;
}

double SlavePlayerFunctions::reducePhase (double beats) noexcept
{
    const double whole = std::trunc (std::fabs (beats) + 0.5);
    const double reduced = beats < 0.0 ? beats + whole : beats - whole;
    return reduced == -0.5 ? 0.5 : reduced;
}

//==============================================================================
double SlavePlayerFunctions::getPhaseDiffInBeats (const PlayHeadInfo& master, AudioPlayerState& state,
                                                  int aheadPlaying, int ahead)
{
    const FormattedBeatGridPtr grid = gridWithBeats (state);
    if (grid.get() == nullptr || grid->getBeatAtSample (state.playingPos.load(), 0.5) == nullptr)
        return 0.0;

    // Where the track's sample 0 lies inside a beat of its grid.
    const double origin = phaseAtSample (*grid, 0);

    double target = master.ppqPosition + beatsInSamples (master.bpm, ahead);
    if (state.isOutputingAudio())
    {
        const double playing = beatsInSamples (master.bpm, aheadPlaying);
        target += state.isReverse() ? -playing : playing;
    }

    return reducePhase (target - origin);
}

int SlavePlayerFunctions::getPhaseAdjustSamples (const PlayHeadInfo& master, AudioPlayerState& state, int position,
                                                 double offset, double ratio)
{
    const FormattedBeatGridPtr grid = gridWithBeats (state);
    if (grid.get() == nullptr)
        return 0;

    const int beatIndex = grid->getBeatIndexAtSample (position, 1.0);
    if (beatIndex < 0)
        return 0;

    const double slavePhase = phaseAtSample (*grid, position) + offset;
    const double difference = ratio >= 1.0 ? master.ppqPosition * ratio - slavePhase
                                           : master.ppqPosition - slavePhase / ratio;
    const double error = reducePhase (difference);

    return samplesForBeats (error * std::min (ratio, 1.0), grid->getSectionBpm (beatIndex, 4));
}

//==============================================================================
double SlavePlayerFunctions::getDiffPpqWithMaster (ISyncSlavePlayer* slave, const PlayHeadInfo* master)
{
    if (! isLive (master))
    {
        VQX_CHECK_FAILED ("getDiffPpqWithMaster");
        return 0.0;
    }

    AudioPlayerState* const state = liveState (slave, "getDiffPpqWithMaster");
    if (state == nullptr)
        return 0.0;

    const FormattedBeatGridPtr grid = gridWithBeats (*state);
    const int position = state->playingPos.load();
    if (grid.get() == nullptr || grid->getBeatAtSample (position, 0.5) == nullptr)
        return 0.0;

    return reducePhase (master->ppqPosition - phaseAtSample (*grid, position));
}

bool SlavePlayerFunctions::triggerAtQuantizedPos (ISyncSlavePlayer* slave, const PlayHeadInfo* master,
                                                  SyncPlayStartTrigger* trigger, int blockFrames, int toleranceMs,
                                                  double quantiseBeats)
{
    if (! (quantiseBeats > DBL_EPSILON) || ! ExistenceConfirmable::confirm (trigger)
        || ! ExistenceConfirmable::confirm (slave))
    {
        // Unusable: reported as done so that the caller clears it.
        VQX_CHECK_FAILED ("triggerAtQuantizedPos");
        return true;
    }

    if (! (trigger->requestedAt >= 0.0))
        return false;

    if (! isLive (master) || ! master->running || ! (master->ppqPosition >= trigger->requestedAt))
    {
        // No running master, or it went back before the request: at once.
        slave->triggerWithAdjust (trigger->client, 0, 0);
        return true;
    }

    const double perMs = beatsPerMs (master->bpm);
    const double tolerance = perMs * toleranceMs;
    const double lateAllowance = tolerance < 0.0 ? 0.0 : std::min (quantiseBeats / 2.0, tolerance);

    // The next quantise point, or the present one when the master stands on it.
    double point = std::trunc (master->ppqPosition / quantiseBeats) * quantiseBeats;
    if (std::fabs (master->ppqPosition - point) >= kSamePoint)
        point += quantiseBeats;

    double beatsAhead = point - master->ppqPosition;
    if (beatsAhead > quantiseBeats - lateAllowance)
    {
        // The previous point passed less than the tolerance ago: start late.
        point -= quantiseBeats;
        beatsAhead -= quantiseBeats;
    }

    const int wait = samplesForBeats (beatsAhead, master->bpm);
    if (wait >= blockFrames)
        return false;

    if (wait >= 0)
        slave->triggerWithAdjust (trigger->client, wait, 0);
    else
        slave->triggerWithAdjust (trigger->client, 0, -wait);

    slave->phaseOffset = reducePhase (point);
    return true;
}

bool SlavePlayerFunctions::triggerWithBeatSync (ISyncSlavePlayer* slave, const PlayHeadInfo* master,
                                                SyncPlayStartTrigger* trigger, int blockFrames)
{
    AudioPlayerState* const state = liveState (slave, "triggerWithBeatSync");
    if (state == nullptr || ! ExistenceConfirmable::confirm (trigger))
        return false;

    if (trigger->delay != 0 || trigger->delay2 != 0)
    {
        if (state->playing.load())
            VQX_CHECK_FAILED ("triggerWithBeatSync");
        return triggerWithPhaseAdjust (slave, master, trigger);
    }

    if (! isLive (master))
    {
        slave->triggerWithAdjust (trigger->client, 0, 0);
        return true;
    }

    const int position = state->playingPos.load();
    const int start = trigger->startPosition >= 0 ? trigger->startPosition : position;

    int adjust = 0;
    if (state->playing.load())
    {
        const double phase = getPhaseDiffInBeats (*master, *state, slave->getSamplesToFadeOut (true), 0);
        if (std::fabs (phase) >= kSamePoint)
        {
            const FormattedBeatGridPtr grid = gridWithBeats (*state);
            const FormattedBeat* beat = grid.get() != nullptr ? grid->getBeatAtSample (position, 0.5) : nullptr;
            adjust = beat != nullptr ? samplesForBeats (phase, beat->bpm) : 0;
        }
    }
    else
    {
        adjust = getPhaseAdjustSamples (*master, *state, start, 0.0, 1.0);
    }

    if (adjust < 1)
    {
        // Behind the master's phase: wait, within this block.
        if (-std::int64_t (adjust) >= blockFrames)
            return false;
        slave->triggerWithAdjust (trigger->client, -adjust, 0);
        return true;
    }

    // Ahead: start that much further into the material, unless that lies
    // beyond the track (compared as the engine's unsigned positions).
    const auto target = std::uint32_t (std::int64_t (start) + adjust);
    const auto length = std::uint32_t (state->getTotalLengthInSample());
    slave->triggerWithAdjust (trigger->client, 0, target >= length ? 0 : adjust);
    return true;
}

bool SlavePlayerFunctions::triggerWithPhaseAdjust (ISyncSlavePlayer* slave, const PlayHeadInfo* master,
                                                   SyncPlayStartTrigger* trigger)
{
    AudioPlayerState* const state = liveState (slave, "triggerWithPhaseAdjust");
    if (state == nullptr || ! ExistenceConfirmable::confirm (trigger))
        return false;

    if (! isLive (master))
    {
        slave->triggerWithAdjust (trigger->client, 0, 0);
        return true;
    }

    // The beats the master covers during the delay, taken off the phase.
    const double delayBeats = -beatsInSamples (master->bpm, trigger->delay);
    const int position = state->playingPos.load();
    const int adjust = getPhaseAdjustSamples (*master, *state, position, delayBeats, 1.0);
    const std::int64_t target = std::int64_t (position) + adjust;

    if (target < 0 && ! allowNegativePositions)
        return false;

    slave->triggerWithAdjust (trigger->client, 0, target < state->getTotalLengthInSample() ? adjust : 0);
    return true;
}

void SlavePlayerFunctions::syncPlayingPosWithMaster (ISyncSlavePlayer* slave, const PlayHeadInfo* master,
                                                     double beatRatio)
{
    AudioPlayerState* const state = liveState (slave, "syncPlayingPosWithMaster");
    if (state == nullptr || ! isLive (master))
        return;

    const int position = state->playingPos.load();
    const int adjust = getPhaseAdjustSamples (*master, *state, position, slave->phaseOffset, beatRatio);
    if (std::abs (adjust) <= kLargestIgnoredError)
        return;

    std::int64_t target = std::int64_t (position) + adjust;

    // A correction that crosses the loop's end continues from its other side.
    StereoAudioSourcePtr<> source;
    source.takeFrom (state->source);
    if (source.get() != nullptr)
    {
        if (const WarpPoint* const warp = source->getWarpPoint(); warp != nullptr && warp->hasExit())
        {
            const bool reverse = state->isReverse();
            const int distance = source->getDistanceToEntrance (position, reverse);
            if (reverse && adjust < -std::int64_t (distance))
                target = std::int64_t (warp->entrance.sample) - 1 + adjust + distance;
            else if (! reverse && adjust > distance)
                target = std::int64_t (warp->exit.sample) + adjust - distance;
        }
    }

    if (target < state->getTotalLengthInSample() && (allowNegativePositions || target >= 0))
        slave->movePlayingPos (nullptr, int (target), state->playing.load());
}

void SlavePlayerFunctions::syncOutputBpmWithMaster (ISyncSlavePlayer* slave, const PlayHeadInfo* master)
{
    if (isLive (master) && ExistenceConfirmable::confirm (slave))
        slave->setOutputBpm (true, master->bpm);
}

void SlavePlayerFunctions::syncOutputBpmWithMasterBeat (ISyncSlavePlayer* slave, const PlayHeadInfo* master)
{
    if (isLive (master) && ExistenceConfirmable::confirm (slave))
        slave->setOutputBpm (false, double (master->bpmFloat));
}

void SlavePlayerFunctions::syncOutputBpmWithLoop (ISyncSlavePlayer* slave, const PlayHeadInfo* master)
{
    if (! isLive (master))
        return;

    AudioPlayerState* const state = liveState (slave, "syncOutputBpmWithLoop");
    if (state == nullptr)
        return;

    if (std::fabs (master->bpm) < DBL_EPSILON)
    {
        slave->setOutputBpm (true, 0.0);
        return;
    }

    const FormattedBeatGridPtr grid = gridWithBeats (*state);
    if (grid.get() == nullptr)
        return;

    StereoAudioSourcePtr<> source;
    source.takeFrom (state->source);
    const WarpPoint* const warp = source.get() != nullptr ? source->getWarpPoint() : nullptr;
    if (warp == nullptr || ! warp->hasExit() || warp->oneShot)
    {
        syncOutputBpmWithMaster (slave, master);
        return;
    }

    // The loop's own tempo over the beats it spans.
    const int length = std::abs (warp->exit.sample - warp->entrance.sample);
    const int first = grid->getBeatIndexAtSample (warp->exit.sample, 0.5);
    const int last = grid->getBeatIndexAtSample (warp->entrance.sample, 0.5);
    const double loopBpm = grid->getSectionBpm (first, last - first > 1 ? last - first : 1);

    // Whole beats it holds, ties to even.
    const double beats = std::nearbyint (beatsInSamples (loopBpm, length));
    if (beats == 0.0)
    {
        syncOutputBpmWithMaster (slave, master);
        return;
    }

    slave->setOutputBpm (true, loopBpm * length * master->bpm / (beats * 60.0 * slave->getOutputSampleRate()));
}

} // namespace vqxfrm
