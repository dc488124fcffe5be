/*
 * Counts beats at a tempo and describes the count as a play-head record. Callers leave tempo,
 * position and loop requests in atomics; updatePlayHead latches them, advances the position by the
 * block length while running, wraps it into the loop and rewrites the record. With 0 samples it
 * does the same without advancing, which is how requests are applied between blocks. Until an
 * update has run, the getters for tempo, loop and position keep their former values.
 */
#include "SimpleClockGenerator.h"

#include "Source/Audio/Common/UnitOfTime.h"
#include "Source/Common/Tools/CheckMessage.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace vqxfrm
{

namespace
{
// A sample count of the record from a position in samples (truncated), held
// inside the 64-bit range; NaN gives 0.
std::int64_t toSampleCount (double samples) noexcept
{
    constexpr double lowest = double (std::numeric_limits<std::int64_t>::min());
    // As a double this limit rounds up to 2^63, one past the range, so a value equal to it must be
    // clamped too: casting an out-of-range double is undefined.
    constexpr double highest = double (std::numeric_limits<std::int64_t>::max());

    if (std::isnan (samples))
        return 0;
    if (samples <= lowest)
        return std::numeric_limits<std::int64_t>::min();
    if (samples >= highest)
        return std::numeric_limits<std::int64_t>::max();
    return std::int64_t (samples);
}
} // namespace

SimpleClockGenerator::SimpleClockGenerator (const FlexibleClockGenerator* ownerIn) : owner (ownerIn)
{
    record.bpm = kDefaultBpm;
    record.timeSigNumerator = 4;
    record.timeSigDenominator = 4;
    record.frameRate = {};
    record.masterRunning = true;
    record.bpmFloat = float (kDefaultBpm);
    record.source = owner;
}

SimpleClockGenerator::~SimpleClockGenerator() = default;

bool SimpleClockGenerator::setBpm (double newBpm)
{
    // The negated test also refuses NaN, for which >= is false.
    if (! (newBpm >= 0.0))
    {
        VQX_CHECK_FAILED ("setBpm");
        return false;
    }

    requestedBpm.store (newBpm, std::memory_order_relaxed);
    bpmPending.store (true, std::memory_order_release);
    return true;
}

void SimpleClockGenerator::setLoopLength (double beats)
{
    // A loop that is not a positive, finite span could never be wrapped
    // into: refused.
    if (! (beats > 0.0 && std::isfinite (beats)))
    {
        VQX_CHECK_FAILED ("setLoopLength");
        return;
    }

    // This single value needs no pending flag: latchRequests copies it at each update.
    requestedLoopLength.store (beats, std::memory_order_relaxed);
}

void SimpleClockGenerator::enableLoopAt (double startBeat)
{
    // The start is stored before the flag that publishes it. latchRequests reads it only when the
    // flag differs from the present loop state, so a repeated call with the loop already on does
    // not move the loop.
    requestedLoopStart.store (startBeat, std::memory_order_relaxed);
    requestedLoopEnabled.store (true, std::memory_order_release);
}

void SimpleClockGenerator::disableLoop()
{
    requestedLoopEnabled.store (false, std::memory_order_release);
}

void SimpleClockGenerator::requestPosition (double beats) noexcept
{
    requestedPosition.store (beats, std::memory_order_relaxed);
    positionPending.store (true, std::memory_order_release);
}

PlayHeadInfo* SimpleClockGenerator::updatePlayHead (int numSamples)
{
    if (sampleRate == 0.0)
        return &record;

    latchRequests();
    sampleRate = UnitOfTime::getDefaultSampleRate();

    const double samplesPerBeat = sampleRate * 60.0 * inverseBpm;
    if (running.load (std::memory_order_relaxed))
        advance (samplesPerBeat, numSamples);

    fillRecord (samplesPerBeat);
    publishedPosition.store (position, std::memory_order_relaxed);
    return &record;
}

void SimpleClockGenerator::latchRequests() noexcept
{
    loopLength.store (requestedLoopLength.load (std::memory_order_relaxed), std::memory_order_relaxed);

    // Position is latched before the loop, so a loop that starts from the current position begins
    // at one requested for the same update.
    if (positionPending.exchange (false, std::memory_order_acquire))
        position = requestedPosition.load (std::memory_order_relaxed);

    if (bpmPending.exchange (false, std::memory_order_acquire))
    {
        const double latched = requestedBpm.load (std::memory_order_relaxed);
        bpm.store (latched, std::memory_order_relaxed);
        // An inverse of 0 stands for a tempo of 0: samples per beat become 0, and advance then
        // takes a step of 0 instead of dividing by it.
        inverseBpm = latched == 0.0 ? 0.0 : 1.0 / latched;
    }

    const bool wantLoop = requestedLoopEnabled.load (std::memory_order_acquire);
    if (wantLoop != loopEnabled.load (std::memory_order_relaxed))
    {
        const double start = requestedLoopStart.load (std::memory_order_relaxed);
        loopStart = start == kLoopFromCurrentPosition ? position : start;
        loopEnabled.store (wantLoop, std::memory_order_relaxed);
    }
}

void SimpleClockGenerator::advance (double samplesPerBeat, int numSamples) noexcept
{
    // At 44100 Hz and 120 BPM a beat has 22050 samples, so a block of 512 moves the position by
    // about 0.0232 beats.
    const double step = samplesPerBeat == 0.0 ? 0.0 : numSamples / samplesPerBeat;

    if (! (DBL_MAX - position > step))
    {
        // The count would overflow (or the position is not a number).
        running.store (false, std::memory_order_relaxed);
        position = DBL_MAX;
        return;
    }

    position += step;

    // Wrap into the loop (loopStart, loopStart + span]: the position lands
    // where repeated subtraction of the span would put it, in one step, so
    // that neither a huge position nor a tiny span can hold the block.
    const double span = loopLength.load (std::memory_order_relaxed) * timeSignatureValue;
    if (loopEnabled.load (std::memory_order_relaxed) && span > 0.0 && std::isfinite (span)
        && position > loopStart + span)
    {
        // With a loop from 4 and a span of 4, position 8.1 leaves 0.1 and lands on 4.1; position
        // 12 leaves 0 and lands on the loop end, 8.
        const double excess = std::fmod (position - loopStart, span);
        position = loopStart + (excess > 0.0 ? excess : span);
    }
}

void SimpleClockGenerator::fillRecord (double samplesPerBeat) noexcept
{
    const bool loopOn = loopEnabled.load (std::memory_order_relaxed);
    const double loopBeats = loopOn ? loopLength.load (std::memory_order_relaxed) * timeSignatureValue : DBL_MAX;
    // The sample count is derived from the beats at the present tempo, not accumulated, so a tempo
    // change rescales it. At 22050 samples per beat, 2.5 beats give 55125 samples, or 1.25 s at
    // 44100 Hz.
    const double samples = std::trunc (position * samplesPerBeat);
    const bool playing = running.load (std::memory_order_relaxed);
    const double tempo = bpm.load (std::memory_order_relaxed);

    record.bpm = tempo;
    record.timeSigNumerator = 4;
    record.timeSigDenominator = 4;
    record.timeInSamples = toSampleCount (samples);
    record.timeInSeconds = samples / sampleRate;
    record.editOriginTime = 0.0;
    record.ppqPosition = position;
    record.ppqPositionOfLastBarStart = 0.0;
    record.isPlaying = playing;
    record.isRecording = false;
    record.ppqLoopStart = loopStart;
    record.ppqLoopEnd = loopStart + loopBeats;
    record.isLooping = loopOn;
    record.source = owner;
    record.masterRunning = playing;
    record.running = playing;
    // Subtracts the beat fraction from 5: position 2.25 gives 4.75.
    record.phaseComplement = 5.0 - position + std::trunc (position);
    record.bpmFloat = float (tempo);
}

} // namespace vqxfrm
