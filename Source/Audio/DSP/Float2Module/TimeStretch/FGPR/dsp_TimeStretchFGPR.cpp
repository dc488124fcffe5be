/*
 * Time-stretches on a worker thread while the audio thread keeps playing, with a cross-fade engine
 * for the lead-in and to cover a late worker. operate computes the block's source positions, takes
 * frames through a small state machine (leadIn, switchOver, workerOutput, recoveryFade) and sends
 * requests; the worker answers them in handleRequest and runPass, which fill outputRing with
 * frames labelled by source position. A restart raises generation, so older requests and output no
 * longer count, and both sides derive the same marker, the source position where worker output
 * takes over. The threads meet in atomics, the ring and recycled messages.
 */
#include "dsp_TimeStretchFGPR.h"

#include "Source/Common/Tools/CheckMessage.h"
#include "Source/Common/Tools/SystemThreadIdentifier.h"
#include "Source/Common/Tools/ThreadPriority.h"
#include "Source/Platform/Foundation/RealtimeScheduling.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace dsp
{
namespace
{
constexpr double kEpsilon = 1.1920928955078125e-7;
constexpr int kPreRollOutputCap = 8192; // output frames the worker may drop after a restart
constexpr int kStopKind = 3;
constexpr int kRequestKind = 0;
constexpr int kMaxPassesPerRequest = 64;
constexpr int kInputFrames = 8 * 2 * FGPRImpl::kFrameSize;

float clampRatio (float r) noexcept
{
    if (r <= TimeStretchFGPR::kMinimumRatio)
        return TimeStretchFGPR::kMinimumRatio;
    return std::min (r, TimeStretchFGPR::kMaximumRatio);
}
} // namespace

//==============================================================================
TimeStretchFGPR::OutputRing::OutputRing (int ringSize)
    : frames ((std::size_t) ringSize), positions ((std::size_t) ringSize), size (ringSize)
{
}

int TimeStretchFGPR::OutputRing::available() const noexcept
{
    // A negative difference means the writer has wrapped: size 8, write 2 and read 6 leave 2 - 6 +
    // 8 = 4 frames.
    const int a = writeIndex.load (std::memory_order_acquire) - readIndex.load (std::memory_order_acquire);
    return a < 0 ? a + size : a;
}

// One slot stays empty, since equal indices mean an empty ring, not a full one.
int TimeStretchFGPR::OutputRing::space() const noexcept { return size - 1 - available(); }

void TimeStretchFGPR::OutputRing::write (const vqxfrm::Float2* in, const double* pos, int count, float scale) noexcept
{
    // The caller must keep count within space. The index is published last, with release, so the
    // reader finds the frames and positions behind it complete.
    int w = writeIndex.load (std::memory_order_relaxed);
    for (int i = 0; i < count; ++i)
    {
        frames[(std::size_t) w] = in[i] * scale;
        positions[(std::size_t) w] = pos[i];
        w = w + 1 == size ? 0 : w + 1;
    }
    writeIndex.store (w, std::memory_order_release);
}

int TimeStretchFGPR::OutputRing::read (vqxfrm::Float2* out, double* pos, int count) noexcept
{
    const int n = std::min (count, available());
    int r = readIndex.load (std::memory_order_relaxed);
    for (int i = 0; i < n; ++i)
    {
        out[i] = frames[(std::size_t) r];
        pos[i] = positions[(std::size_t) r];
        r = r + 1 == size ? 0 : r + 1;
    }
    readIndex.store (r, std::memory_order_release);
    return n;
}

void TimeStretchFGPR::OutputRing::clear() noexcept
{
    // Storing both indices is only allowed while the audio thread takes nothing: resetCore runs
    // after generation was raised and before the worker's generation matches it again.
    writeIndex.store (0, std::memory_order_release);
    readIndex.store (0, std::memory_order_release);
}

//==============================================================================
TimeStretchFGPR::TimeStretchFGPR() : TimeStretchFGPR (std::make_unique<SimpleCrossFade>(), HighBandSplicer::Variant::A)
{
    // A derived class that uses the other constructor has to start the worker itself, once its own
    // members exist, since the worker calls virtual methods.
    startWorker();
}

TimeStretchFGPR::TimeStretchFGPR (std::unique_ptr<SimpleCrossFade> internalEngine, HighBandSplicer::Variant variant)
    : juce::Thread ("FGPR:"), internalStretcher (std::move (internalEngine)), outputRing (kOutputRingFrames),
      splicer (variant)
{
    // Has to precede reset, where the cycle length goes into the splice lengths.
    internal().setBasePeriod (kLeadIn);
    vocoder.setMaximumRatio (4.0f);
    vocoder.init (64);

    inputBuffer.resize ((std::size_t) kInputFrames);
    lowBuffer.resize ((std::size_t) HSLQ_Ds::kMaxOutput);
    vocoderOutput.resize ((std::size_t) (FGPRImpl::kSynthesisHop * FGPRImpl::kMaxFramesPerCall * 8));
    staging.resize ((std::size_t) HighBandSplicer::kLowRingSize);
    stagingPositions.resize ((std::size_t) HighBandSplicer::kLowRingSize);
    fadeBuffer.resize ((std::size_t) kOutputRingFrames);
    fadePositions.resize ((std::size_t) kOutputRingFrames);

    // The messages are allocated up front and circulate through freeRing, so sending a request
    // allocates no message on the audio thread.
    for (int i = 0; i < kMessageCount; ++i)
    {
        messages[(std::size_t) i] = new common::CommonMessage();
        freeRing[(std::size_t) i] = messages[(std::size_t) i];
    }
    freeWrite.store (kMessageCount);

    prepare (1024);
    reset (0);
    resetCore (0.0, false);
}

TimeStretchFGPR::~TimeStretchFGPR()
{
    stopWorker();

    // Requests still pooled or queued belong to the queue, which deletes them;
    // the ones handed back are ours.
    flushPool();
    int r = freeRead.load();
    const int w = freeWrite.load();
    while (r != w)
    {
        delete freeRing[(std::size_t) r];
        r = (r + 1) % (kMessageCount + 1);
    }
}

void TimeStretchFGPR::startWorker()
{
    if (! startedWorker)
    {
        startedWorker = true;
        startThread (vqxfrm::threadPriorityFromLevel (6));
    }
}

void TimeStretchFGPR::stopWorker()
{
    if (! startedWorker)
        return;
    startedWorker = false;
    // The exit flag alone would not wake a worker blocked in pop, so a stop message follows;
    // recycle deletes it because it is not one of messages.
    signalThreadShouldExit();
    push (new common::CommonMessage (kStopKind));
    if (! waitForThreadToExit (1000))
        stopThread (1000);
}

//==============================================================================
void TimeStretchFGPR::setAudioSource (vqxfrm::IStereoAudioSource* newSource)
{
    // Only noted here; operate takes it over at the start of its next block, with a restart.
    requestedSource = newSource;
}

void TimeStretchFGPR::allocate (int maxBlock)
{
    maxBlockSize = std::clamp (maxBlock, 1, kMaxBlockSize);
    // Sized for kMaxBlockSize whatever the caller asked for, because operate checks blocks against
    // that limit.
    positionTable.assign ((std::size_t) kMaxBlockSize, 0);
    readPositions.assign ((std::size_t) kMaxBlockSize, 0.0);
    internal().prepare (maxBlockSize);
}

void TimeStretchFGPR::giveInternalSpeed (double speed) noexcept { internal().setSpeed (true, std::clamp (speed, -8.0, 8.0)); }

void TimeStretchFGPR::giveSplicerSpeed (float absoluteSpeed) noexcept
{
    // Faster than 1.2, the plain stretcher's splices use shorter patterns and
    // searches; the pitch-shifting stretcher keeps its own lengths.
    if (splicer.getVariant() != HighBandSplicer::Variant::A)
        return;
    // The line meets the constant at 1.2, where it gives 1.0, and falls to 0.5 at speed 2.
    const float g = absoluteSpeed > 1.2f ? 1.7500001f - 0.62500006f * absoluteSpeed : 1.0f;
    splicer.setSpeedFactors (g, g);
}

void TimeStretchFGPR::setSpeed (bool immediate, double speed)
{
    if (useExternalSpeed && externalSpeed != nullptr)
        speed = externalSpeed[0];

    const double magnitude = std::abs (speed);
    const double sign = speed < 0.0 ? -1.0 : 1.0;
    if (magnitude < kMinimumRatio + kEpsilon)
        speed = sign * kMinimumRatio;
    else if (magnitude > kMaximumRatio + kEpsilon)
        speed = sign * kMaximumRatio;

    const float previous = signedSpeed;
    signedSpeed = (float) speed;
    if (immediate)
        currentSpeed = speed;
    if (std::abs (speed) >= kEpsilon)
        requestedBackward = speed < 0.0;

    requestedAbsoluteSpeed = (float) std::abs (speed);
    // A change of direction is left to operate, which restarts for it. During a lead-in the ratio
    // is frozen so that it keeps matching the marker; produceLeadIn hands the new one over.
    if ((double) previous * speed >= 0.0 && ! ratioFrozen.load (std::memory_order_relaxed))
    {
        // Compared with the ratio handed over before, so this has to come before the store. Small
        // steps only change the ratio; larger ones also make operate restart.
        if (std::abs (requestedAbsoluteSpeed - handOffRatio.load (std::memory_order_relaxed)) >= kRestretchStep)
            restretchPending = true;
        handOffRatio.store (requestedAbsoluteSpeed, std::memory_order_relaxed);
        giveSplicerSpeed (requestedAbsoluteSpeed);
        if (std::abs (speed) > kEpsilon)
            giveInternalSpeed (speed);
    }
}

void TimeStretchFGPR::reset (int position)
{
    expectedCallerPosition = position;
    resetSequence (position);
}

double TimeStretchFGPR::toSource (double virtualPosition) const noexcept
{
    // The worker's positions rise in both directions; backwards they are mirrored about the
    // restart point: with mirror 1000, virtual 1100 is source frame 900.
    return currentBackward ? 2.0 * mirror - virtualPosition : virtualPosition;
}

void TimeStretchFGPR::resetSequence (int position) noexcept
{
    currentSourcePosition = position;
    requestStartPosition = position;
    restartPosition = position;
    mirror = position;
    // From here on the worker drops requests of the old generation and updateReady rejects its
    // output.
    generation.fetch_add (1, std::memory_order_release);
    ready = readyLatched = false;
    outputState = leadIn;
    credit = 0;
    // Number 1 tells the worker to reset its core, and credit 0 makes operate send that request at
    // the end of its block.
    sequence = 1;
    handOffRatio.store (requestedAbsoluteSpeed, std::memory_order_relaxed);
    // Where the source will be after kLeadIn frames at this speed. The worker works out the same
    // value from handOffRatio, and updateReady compares the two.
    expectedMarker = (double) position + (double) kLeadIn * (double) requestedAbsoluteSpeed;

    giveInternalSpeed (signedSpeed);
    internal().reset (position);
    leadInRemaining = kLeadIn;
    fadeRemaining = 0;
    switchDone = 0;
    afterRecovery = false;
    restretchPending = false;
    // The ratio must not move until the lead-in is over, or the worker's marker could miss
    // expectedMarker.
    if (std::abs (signedSpeed) > kEpsilon)
        ratioFrozen.store (true, std::memory_order_relaxed);
}

void TimeStretchFGPR::adoptRequestedSource() noexcept
{
    auto* wanted = requestedSource.get();
    if (wanted == source.get())
        return;
    source = wanted;
    internal().setAudioSource (wanted);
    resetSequence ((int) currentSourcePosition);
}

int TimeStretchFGPR::computeSourcePositions (int position, int count, int tableOffset, int& warpIndex) noexcept
{
    warpIndex = -1;
    auto* src = source.get();
    const double* speeds = (useExternalSpeed && externalSpeed != nullptr) ? externalSpeed : speedBuffer.get();
    bool backwards = currentBackward;
    int p = position;
    for (int i = 0; i < count; ++i)
    {
        const double s = speeds[tableOffset + i];
        if (std::abs (s) >= kEpsilon)
            backwards = s < 0.0;
        phase = alignPhaseAtUnitSpeed (s, phase + std::abs (s));
        // A phase of 2.5 moves p by two frames and leaves 0.5 for the next output frame.
        while (phase >= 1.0)
        {
            phase -= 1.0;
            p += backwards ? -1 : 1;
        }
        if (src != nullptr)
        {
            const int next = src->getNextSamplePosition (p, backwards).sample;
            const int plain = p + (backwards ? -1 : 1);
            // Only the first jump is followed; where a warp point applies, operate recounts the
            // rest of the block from its target.
            if (next != plain && warpIndex < 0)
            {
                warpIndex = i;
                p = next;
            }
        }
        positionTable[(std::size_t) (tableOffset + i)] = p;
    }
    return p;
}

void TimeStretchFGPR::updateReady() noexcept
{
    const auto g = workerGeneration.load (std::memory_order_acquire);
    const bool locked = g == generation.load (std::memory_order_relaxed)
                     && std::abs (workerMarker.load (std::memory_order_relaxed) - expectedMarker) < 1.0;
    // readyThreshold may have side effects, so it is asked last and only when generation and
    // marker match.
    ready = locked && outputRing.available() >= readyThreshold();
    if (ready)
        readyLatched = true;
}

int TimeStretchFGPR::produceLeadIn (vqxfrm::Float2* out, int count) noexcept
{
    const int k = std::min (count, leadInRemaining);
    if (k > 0)
    {
        silentInfo.reset();
        silentInfo.recordingDisabled = true;
        currentSourcePosition = internal().operate ((int) std::lround (currentSourcePosition), out, k, &silentInfo, false);
        leadInRemaining -= k;
    }
    if (leadInRemaining > 0 || k == count)
        return k;

    updateReady();
    if (! ready)
    {
        noteRestart (afterRecovery ? "reset3" : "reset1", internal().getReadPosition());
        return k; // the rest of the block is an underrun: the worker restarts there
    }
    if (afterRecovery)
        noteRestart ("reset2", internal().getReadPosition());
    afterRecovery = false;

    // A step made during the lead-in: the worker's output so far was
    // stretched at the ratio of the restart.
    ratioFrozen.store (false, std::memory_order_relaxed);
    if (std::abs (requestedAbsoluteSpeed - handOffRatio.load (std::memory_order_relaxed)) >= kRestretchStep)
        restretchPending = true;
    handOffRatio.store (requestedAbsoluteSpeed, std::memory_order_relaxed);
    // These are the worker's first frames. The internal engine fades from its own output into them
    // over n frames, and from then on the ring is played directly.
    const int n = outputRing.read (fadeBuffer.data(), fadePositions.data(), kSwitchOver);
    internal().armRecoveryFade (fadeBuffer.data(), n, false);
    switchDone = 0;
    fadeRemaining = n;
    outputState = switchOver;
    return k + produceSwitchOver (out + k, count - k);
}

int TimeStretchFGPR::produceSwitchOver (vqxfrm::Float2* out, int count) noexcept
{
    const int k = std::min (count, fadeRemaining - switchDone);
    if (k > 0)
    {
        silentInfo.reset();
        silentInfo.recordingDisabled = true;
        internal().operate ((int) std::lround (currentSourcePosition), out, k, &silentInfo, false);
        // The position comes from the label of the worker's frame, not from the internal engine,
        // because the worker's stream is the one that goes on.
        currentSourcePosition = toSource (fadePositions[(std::size_t) (switchDone + k - 1)]);
        switchDone += k;
    }
    if (switchDone < fadeRemaining)
        return k;
    outputState = workerOutput;
    return k + readWorkerOutput (out + k, count - k);
}

int TimeStretchFGPR::readWorkerOutput (vqxfrm::Float2* out, int count) noexcept
{
    if (count <= 0)
        return 0;
    updateReady();
    // Keep a recovery fade's worth in the ring, so an underrun can fade out
    // of real output.
    if (! ready || outputRing.available() < count + kRecoveryFade)
        return 0;
    const int got = outputRing.read (out, readPositions.data(), count);
    if (got > 0)
        currentSourcePosition = toSource (readPositions[(std::size_t) (got - 1)]);
    return got;
}

int TimeStretchFGPR::produceOutput (vqxfrm::Float2* out, int count) noexcept
{
    switch (outputState)
    {
        case leadIn:
            return produceLeadIn (out, count);
        case switchOver:
            return produceSwitchOver (out, count);
        case workerOutput:
            return readWorkerOutput (out, count);
        case recoveryFade:
        {
            const int k = std::min (count, fadeRemaining);
            const int done = produceLeadIn (out, k); // the fade counts towards the new lead-in
            fadeRemaining -= done;
            if (fadeRemaining > 0)
                return done;
            outputState = leadIn;
            return done + produceLeadIn (out + done, count - done);
        }
    }
    return 0;
}

void TimeStretchFGPR::underrunRecovery (int position) noexcept
{
    restartWithFade (position);
    // Set afterwards, because resetSequence clears it.
    afterRecovery = true;
}

void TimeStretchFGPR::restartWithFade (int position) noexcept
{
    int n = std::min (kRecoveryFade, internal().getFadeLength());
    // The old sound must be collected before resetSequence gives it up, and the fade armed after
    // it, because the internal engine's reset cancels any fade. With nothing collected the state
    // stays leadIn and starts without a fade.
    if (outputState == workerOutput)
        n = outputRing.read (fadeBuffer.data(), fadePositions.data(), std::min (n, outputRing.available()));
    else
        internal().prepareSimpleToSimple (fadeBuffer.data(), n);

    resetSequence (position);
    internal().armRecoveryFade (fadeBuffer.data(), n, true);
    if (n > 0)
    {
        outputState = recoveryFade;
        fadeRemaining = n;
    }
}

void TimeStretchFGPR::sendRequest() noexcept
{
    const int r = freeRead.load (std::memory_order_relaxed);
    if (r == freeWrite.load (std::memory_order_acquire))
        return; // every message is on its way: try again next block
    auto* message = freeRing[(std::size_t) r];
    freeRead.store ((r + 1) % (kMessageCount + 1), std::memory_order_release);

    message->kind = kRequestKind;
    message->code = sequence;
    message->value = sequence == 1 ? restartPosition : requestStartPosition;
    // Packs the frame count into bits 0 to 15, the direction into bit 16 and the generation into
    // bits 32 to 63; handleRequest unpacks the last two by the same shifts.
    message->param = (std::int64_t) kRequestFrames | ((std::int64_t) (currentBackward ? 1 : 0) << 16)
                   | ((std::int64_t) generation.load (std::memory_order_relaxed) << 32);
    addToPool (message);
    requestsSent.fetch_add (1, std::memory_order_release);
    credit += kRequestFrames;
    ++sequence;
}

// Plays one block in a fixed order: adopt a new source, compute speeds and positions, handle
// turns, jumps and tempo steps, fill the block piece by piece, then ask the worker for more. The
// result is the position the caller must pass in next time; another value counts as a jump.
int TimeStretchFGPR::operate (int position, vqxfrm::Float2* out, int count, vqxfrm::ReadInfo* info, bool)
{
    if (count < 0)
    {
        VQX_CHECK_FAILED ("operate");
        return position;
    }
    if (count == 0)
        return position;

    adoptRequestedSource();
    auto* src = source.get();
    if (src == nullptr || count > kMaxBlockSize || speedBuffer == nullptr || count > speedBufferSize)
    {
        // Without a source (or outside the block contract) the block is silent
        // and the position stays.
        VQX_CHECK_FAILED ("operate");
        std::fill (out, out + count, vqxfrm::Float2());
        return position;
    }

    if (getPoolSize() > 0)
        tryFlushPool();

    if (std::abs ((double) signedSpeed - targetSpeed) > kEpsilon)
        targetSpeed = signedSpeed;

    requestStartPosition = (int) std::lround (currentSourcePosition);

    // Speeds of the block, once.
    if (useExternalSpeed && externalSpeed != nullptr)
    {
        targetSpeed = currentSpeed = rampTarget = externalSpeed[count - 1];
        rampStep = 0.0;
    }
    else
    {
        updateSpeedBuffer (count);
    }

    // Kept because a warp makes the positions after it be computed again.
    const double savedPhase = phase;
    int warpIndex = -1;
    lastComputedPosition = computeSourcePositions (position, count, 0, warpIndex);

    // Beyond kDeviationThreshold the worker nudges its ratio, upwards when this is positive.
    const double dev = ((double) expectedCallerPosition - currentSourcePosition) * direction();
    deviation.store ((float) dev, std::memory_order_relaxed);
    deviationAboveThreshold.store (std::abs (dev) > kDeviationThreshold, std::memory_order_relaxed);

    if (requestedBackward != currentBackward)
    {
        currentBackward = requestedBackward;
        resetSequence (position);
        deviationAboveThreshold.store (false, std::memory_order_relaxed);
        // setSpeed skipped the ratio and the splicer when the sign flipped, so they follow here.
        handOffRatio.store (requestedAbsoluteSpeed, std::memory_order_relaxed);
        giveSplicerSpeed (requestedAbsoluteSpeed);
        giveInternalSpeed (signedSpeed);
    }
    else if (position != expectedCallerPosition)
    {
        currentSourcePosition = requestStartPosition = position;
        // A jump at standstill only moves the position; the restart waits for the first block
        // whose speed is not zero.
        if (std::abs (targetSpeed) >= kEpsilon)
            resetSequence (position);
        else
            deferredReset = true;
    }
    if (deferredReset && std::abs (targetSpeed) >= kEpsilon)
    {
        deferredReset = false;
        resetSequence (position);
    }

    // A tempo step while the worker's output plays: the output queued was
    // stretched at the old ratio, so the worker restarts from what was heard
    // last, fading out of that output into the internal stretcher at the new
    // speed (the same fade as after an underrun).
    if (restretchPending && outputState == workerOutput)
        restartWithFade ((int) std::lround (currentSourcePosition));

    const bool recording = info != nullptr && ! info->recordingDisabled;
    const double magnitude = std::abs ((double) signedSpeed);
    int offset = 0;
    int guard = 0;
    // Each round plays up to the next warp. With count 512 and warpIndex 200 it plays 200 frames,
    // then counts on from positionTable[200] for the other 312; warpIndex is relative to offset.
    while (offset < count && guard++ < 16)
    {
        const int remaining = count - offset;
        const auto* warp = src->getWarpPoint();
        const bool armed = warp != nullptr && warp->appliesTo (currentBackward);
        const int piece = (! armed || warpIndex < 0 || warpIndex >= remaining) ? remaining : warpIndex;

        if (piece > 0 && recording && piece < remaining && magnitude > 0.0)
            info->addWarpOffset (offset + piece);

        int produced = 0;
        // A short result means that the worker's output is not ready: the restart begins at the
        // source position of the first missing frame, and the next attempt goes on with the
        // lead-in. Four attempts bound the time spent.
        for (int attempt = 0; produced < piece && attempt < 4; ++attempt)
        {
            produced += produceOutput (out + offset + produced, piece - produced);
            if (produced < piece)
                underrunRecovery (positionTable[(std::size_t) (offset + produced)]);
        }
        if (produced < piece)
        {
            VQX_CHECK_FAILED ("operate");
            std::fill (out + offset + produced, out + offset + piece, vqxfrm::Float2());
        }
        offset += piece;
        if (piece == remaining)
            break;

        // The warp: continue from its target with a fresh lead-in.
        const int target = positionTable[(std::size_t) offset];
        currentSourcePosition = target;
        resetSequence (target);
        src->onWarped (true);
        // The first count ran phase through the whole block, so the recount starts from the saved
        // value.
        phase = savedPhase;
        lastComputedPosition = computeSourcePositions (target, count - offset, offset, warpIndex);
        if (warpIndex == 0)
            warpIndex = -1; // the target itself was reported as the jump
    }

    // credit is output asked for but not yet played. An unchanged credit means that no message was
    // free, so the loop ends and the next block tries again.
    while (credit < 1 && credit > -kOutputRingFrames)
    {
        const int before = credit;
        sendRequest();
        if (credit == before)
            break;
    }
    credit -= count;
    if (getPoolSize() > 0)
        tryFlushPool();

    // The position handed back is the source position of what was heard last
    // (the output's own position labels), not the speed integrated over the
    // block: after a tempo change the output still queued was stretched at the
    // old ratio, and the caller's play position must say what is audible. The
    // next block's positions, and its warps, start from there.
    lastComputedPosition = (int) std::lround (currentSourcePosition);
    expectedCallerPosition = lastComputedPosition;

    if (magnitude > 0.001 && recording)
    {
        const int distance = src->getNmSamplesToDiscontinuousPoint (lastComputedPosition, currentBackward);
        // The division turns source frames into output frames, counted from the block's end:
        // distance 300 at speed 1.5 in a block of 512 gives 200 + 512 = 712.
        if (distance >= 0 && distance < kLeadIn)
            info->addWarpOffset ((int) std::nearbyint ((double) distance / magnitude) + count);
    }
    return lastComputedPosition;
}

//==============================================================================
bool TimeStretchFGPR::waitUntilWorkerIdle (int timeoutMilliseconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMilliseconds);
    while (requestsHandled.load (std::memory_order_acquire) != requestsSent.load (std::memory_order_acquire)
           || ! workerWaiting.load (std::memory_order_acquire))
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for (std::chrono::microseconds (20));
    }
    // Let the worker get from its flag into the queue's wait.
    std::this_thread::sleep_for (std::chrono::microseconds (100));
    return true;
}

void TimeStretchFGPR::recycle (common::CommonMessage* message) noexcept
{
    // Messages outside the fixed set, such as the stop message, were allocated singly and are
    // deleted. The others go back to freeRing, which has one slot more than there are messages and
    // so cannot overflow.
    if (std::find (messages.begin(), messages.end(), message) == messages.end())
    {
        delete message;
        return;
    }
    const int w = freeWrite.load (std::memory_order_relaxed);
    freeRing[(std::size_t) w] = message;
    freeWrite.store ((w + 1) % (kMessageCount + 1), std::memory_order_release);
}

void TimeStretchFGPR::run()
{
    // The audio thread counts on this output arriving in time: where the
    // audio path runs real-time, so does the worker, one step below it.
    platform::RealtimeScheduling::promoteWorkerThread();
    for (;;)
    {
        workerWaiting.store (true, std::memory_order_release);
        auto* message = static_cast<common::CommonMessage*> (pop());
        workerWaiting.store (false, std::memory_order_release);
        if (message->kind == kStopKind)
        {
            recycle (message);
            return;
        }
        if (const int stall = stallMilliseconds.exchange (0); stall > 0)
            std::this_thread::sleep_for (std::chrono::milliseconds (stall));
        if (message->kind == kRequestKind)
            handleRequest (*message);
        recycle (message);
        // Counted after the message is handled, stale ones included, so that the sent and handled
        // counts can meet.
        requestsHandled.fetch_add (1, std::memory_order_release);
        if (threadShouldExit())
            return;
        if (pacing.load (std::memory_order_relaxed))
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }
}

void TimeStretchFGPR::setWorkerRatio (float ratio) noexcept
{
    workerRatio = clampRatio (ratio < 2.220446e-16f ? 1.0f : ratio);
    const double stretch = workerStretchRatio();
    vocoder.modifyParameter ((float) stretch);
    const float exactHop = (float) (stretch * FGPRImpl::kSynthesisHop);
    // An exact hop of 96.25, say, is split into 96 and 0.25; the vocoder gets the fraction
    // separately, with hopCarry.
    analysisHop = (int) exactHop;
    hopFraction = exactHop - (float) analysisHop;
}

void TimeStretchFGPR::handleRequest (const common::CommonMessage& request) noexcept
{
    const auto requestGeneration = (std::uint32_t) ((std::uint64_t) request.param >> 32);
    const bool backward = ((request.param >> 16) & 1) != 0;
    if (requestGeneration != generation.load (std::memory_order_acquire))
        return; // the audio thread has restarted since

    workerSource.takeFrom (source);
    beginRequest();
    if (request.code == 1)
    {
        // The ratio comes first, because resetCore derives the marker and the pre-roll from it.
        setWorkerRatio (std::abs (handOffRatio.load (std::memory_order_relaxed)));
        resetCore ((double) request.value, backward);
        workerGenerationLocal = requestGeneration;
        framesOwed = 0;
        // The marker has to be stored before the generation that vouches for it.
        workerMarker.store (workerMarkerLocal, std::memory_order_relaxed);
        workerGeneration.store (requestGeneration, std::memory_order_release);
    }
    else if (requestGeneration != workerGenerationLocal)
    {
        // A follow-up request carries no restart, so it is of use only if the core was reset for
        // its generation.
        return;
    }

    float ratio = std::abs (handOffRatio.load (std::memory_order_relaxed));
    if (! ratioFrozen.load (std::memory_order_relaxed) && deviationAboveThreshold.load (std::memory_order_relaxed))
        ratio += deviation.load (std::memory_order_relaxed) > 0.0f ? kRatioNudge : -kRatioNudge;
    setWorkerRatio (clampRatio (ratio));

    // The debt carries over: with 100 owed, a pass that delivers 160 leaves -60 and shortens the
    // next request. A pass of pure pre-roll delivers 0, hence the limit on passes.
    framesOwed += kRequestFrames;
    for (int pass = 0; framesOwed > 0 && pass < kMaxPassesPerRequest; ++pass)
    {
        // A full ring ends the request, and the debt stays for the next one.
        if (outputRoom() < kRequestFrames)
            break;
        framesOwed -= runPass();
    }
    workerSource.reset();
}

void TimeStretchFGPR::resetCore (double startPosition, bool backward) noexcept
{
    const double stretch = workerStretchRatio();
    vocoder.initJump (analysisHop);
    vocoder.modifyParameter ((float) stretch);
    decimator.reset();
    highBand.reset (0);
    oversampler.reset();
    hopCarry = 0.0f;

    workerBackward = backward;
    workerMirror = startPosition;
    workerSpeed = workerRatio;
    workerMarkerLocal = startPosition + (double) kLeadIn * (double) workerRatio;
    // Source frames that fill the band split and two analysis frames of the
    // vocoder with input before the marker (the vocoder resynchronises its
    // phases once its frames hold only input read since the restart).
    const double primeInput = 8.0 * (FGPRImpl::kFrameSize + 2.0 * FGPRImpl::kSynthesisHop * stretch) + 256.0;
    const double preRoll = std::min (primeInput, (double) kPreRollOutputCap * (double) workerRatio);
    workerReadPosition = std::floor (workerMarkerLocal - preRoll);
    splicer.restart ((float) stretch, workerReadPosition, workerReadPosition, workerReadPosition);
    outputRing.clear();
    onWorkerRestart();
}

void TimeStretchFGPR::readInput (vqxfrm::Float2* dest, int count) noexcept
{
    // Backwards the virtual position is mirrored: mirror 1000 and position 1100 read from 901 with
    // the backward flag set.
    auto* src = workerSource.get();
    if (src == nullptr)
        std::fill (dest, dest + count, vqxfrm::Float2());
    else if (! workerBackward)
        src->readWithNoWarp (dest, (int) workerReadPosition, count, false);
    else
        src->readWithNoWarp (dest, (int) (2.0 * workerMirror - workerReadPosition + 1.0), count, true);
    // Moves on without a source too, so positions stay in step with the frames.
    workerReadPosition += count;
    for (int i = 0; i < count; ++i)
        dest[i] *= (float) kScale;
}

// One pass: the input is split, the low band goes through the vocoder at an eighth of the rate and
// back up, and the splicer takes both bands and produces labelled frames at the full rate. Returns
// what deliver wrote, which can be 0.
int TimeStretchFGPR::runPass() noexcept
{
    int room = FGPRImpl::kFrameSize - vocoder.buffer().getFill();
    if (room < 0 || room > 2 * FGPRImpl::kFrameSize)
        room = analysisHop;
    // Enough input to fill the vocoder's free room; the lower limit of 8 keeps the pass moving
    // when there is none.
    const int n = std::clamp (8 * room, 8, kInputFrames);

    // Variant B's splice lengths follow the stretch ratio of every pass.
    splicer.chooseParameters ((float) workerStretchRatio());
    readInput (inputBuffer.data(), n);
    int lowCount = 0, highCount = 0;
    decimator.operate (n, inputBuffer.data(), lowCount, lowBuffer.data());
    highBand.operate (lowCount, lowBuffer.data(), n, inputBuffer.data(), highCount);
    splicer.feed (inputBuffer.data(), highCount);

    int consumed = 0, produced = 0;
    vocoder.operate (analysisHop, &hopCarry, lowCount, lowBuffer.data(), consumed, produced, vocoderOutput.data(),
                     hopFraction);
    const int fullRate = std::min (produced * 8, HSLQ_Os::kMaxOutput);
    // Works in place, which is why vocoderOutput was sized eight times the vocoder's own output.
    oversampler.operate (fullRate, vocoderOutput.data());
    const int made = splicer.produce (vocoderOutput.data(), fullRate, consumed, staging.data(), (int) staging.size(),
                                      stagingPositions.data());
    return deliver (staging.data(), stagingPositions.data(), made);
}

int TimeStretchFGPR::firstFrameAtMarker (const double* positions, int count, double ratio) const noexcept
{
    int first = 0;
    // Positions lie after each frame, so one ratio less is where a frame begins. With marker 1000
    // and ratio 1.5, a frame labelled 1000.5 begins at 999 and is skipped; one labelled 1002
    // begins at 1000.5 and stays.
    while (first < count && positions[first] - ratio < workerMarkerLocal - 0.5)
        ++first;
    return first;
}

int TimeStretchFGPR::deliver (const vqxfrm::Float2* frames, const double* positions, int count) noexcept
{
    // Dropped pre-roll frames are not counted, so the request goes on with further passes to get
    // output past the marker.
    const int first = firstFrameAtMarker (positions, count, workerSpeed);
    return writeOutput (frames + first, positions + first, count - first);
}

int TimeStretchFGPR::writeOutput (const vqxfrm::Float2* frames, const double* positions, int count) noexcept
{
    // Frames beyond the free space are dropped, and the return value leaves them out.
    const int n = std::min (count, outputRing.space());
    outputRing.write (frames, positions, n, 1.0f / (float) kScale);
    return n;
}

} // namespace dsp
