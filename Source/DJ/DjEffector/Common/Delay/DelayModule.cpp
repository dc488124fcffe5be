#include "DelayModule.h"

#include "Source/Common/Tools/CheckMessage.h"
#include "Source/Common/Tools/NumericDefaults.h"

#include <algorithm>
#include <cmath>

namespace vqxfrm
{

int DelayModule::ringFloats (float maxMs, float rate) noexcept
{
    return (int) (maxMs * 0.001f * rate) * 2 + 5000;
}

DelayModule::DelayModule (int sampleRateIn, int blockSizeIn, float maxDelayMsIn)
    : SamplingRateAndBufferSizeVariable<float, float> (rateOrDefault (sampleRateIn), 1.0f / rateOrDefault (sampleRateIn)),
      ring (ringFloats (maxDelayMsIn, rateOrDefault (sampleRateIn)), blockSizeIn),
      maxDelayMs (maxDelayMsIn)
{
    requestedBlockSize = blockSizeIn;
    blockSize = blockSizeIn;
    delaySamples = samplesFor (delayMs);
    pendingDelaySamples = delaySamples;
    // The first read is exactly one delay behind the first write.
    double start = ring.getWriteHead (0) - delaySamples;
    if (start < ring.getFirst())
        start += ring.getFrames();
    ring.setReadPosition (0, start);
    setUpGate();
}

void DelayModule::setUpGate()
{
    const int rate = sampleRate > 0.0f ? (int) sampleRate : 44100;
    gate.setSampleRate ((float) rate, 1.0f / (float) rate);
    gate.setBufferSize (blockSize > 0 ? blockSize : 128);
    const int length = std::max (1, (int) ((float) rate * 0.0033333332f));
    gate.getGain().setRampTime ((float) length * 1000.0f / (float) rate);
}

void DelayModule::setDelayTime (float ms) noexcept
{
    const bool inRange = ms > 0.0f && (ms <= maxDelayMs || std::abs (ms - maxDelayMs) < kFloatEpsilon);
    if (! inRange)
    {
        VQX_CHECK_FAILED ("setDelayTime");
        return;
    }
    ms = std::clamp (ms, 0.0f, maxDelayMs);
    const float reference = changePending ? pendingDelayMs : delayMs;
    if (std::abs (ms - reference) < kFloatEpsilon)
        return;
    changePending = true;
    pendingDelayMs = ms;
    pendingDelaySamples = samplesFor (ms);
    gate.close();
}

void DelayModule::applyGate (float* dst, int n) noexcept
{
    auto& gain = gate.getGain();
    for (int done = 0; done < n;)
    {
        const int piece = std::min (scratchSize, n - done);
        gain.applyGain<float> (dst + done, nullptr, gainScratch, piece);
        done += piece;
    }
}

void DelayModule::read (float* dst, int n) noexcept
{
    if (dst == nullptr || n <= 0)
    {
        VQX_CHECK_FAILED ("read");
        return;
    }
    const int maxSamples = samplesFor (maxDelayMs);
    int produced = 0;
    while (produced < n)
    {
        const auto state = gate.getState();
        int chunk = delaySamples;
        if (state == SignalGate::State::closing)
            chunk = std::min (chunk, gate.getGain().getRemaining());
        chunk = std::min (chunk, n - produced);
        if (chunk < 1)
        {
            // A delay below one sample: still finish the block, a sample at a time.
            VQX_CHECK_FAILED ("read");
            chunk = 1;
        }
        float* out = dst + produced;
        if (interpolate)
            ring.readInterpolated (out, chunk, 0);
        else
            ring.readMono (out, chunk, 0);

        if (state == SignalGate::State::invalid)
            std::fill (out, out + chunk, 0.0f);
        else
            applyGate (out, chunk);

        if (! filledToMax)
        {
            fillCounter += chunk;
            filledToDelay = fillCounter >= delaySamples;
            filledToMax = fillCounter >= maxSamples;
        }
        produced += chunk;

        if (changePending && gate.getState() == SignalGate::State::closed)
        {
            delayMs = pendingDelayMs;
            delaySamples = pendingDelaySamples;
            changePending = false;
            // The block's writes follow this read, so the next sample read is
            // exactly one delay behind the write position.
            double position = (double) ring.getWriteHead (0) + produced - delaySamples;
            if (position < ring.getFirst())
                position += ring.getFrames();
            if (position > ring.getLast())
                position -= ring.getFrames();
            ring.setReadPosition (0, position);
        }

        if (! filledToDelay && ! filledToMax)
            gate.close();
        else if (gate.getState() != SignalGate::State::closing)
            gate.open();
    }
}

void DelayModule::clear() noexcept
{
    if (changePending)
    {
        delayMs = pendingDelayMs;
        delaySamples = pendingDelaySamples;
        changePending = false;
    }
    if (ring.getData() != nullptr)
        std::fill (ring.getData(), ring.getData() + ring.getAllocated(), 0.0f);
    double position = (double) ring.getWriteHead (0) - delaySamples;
    if (position < ring.getFirst())
        position += ring.getFrames();
    ring.setReadPosition (0, position);
    gate.getGain().setTarget (0.0f);
    gate.getGain().setValue (0.0f);
    fillCounter = 0;
    filledToDelay = false;
    filledToMax = false;
}

void DelayModule::write (const float* src, int n) noexcept
{
    if (src == nullptr || n <= 0)
    {
        VQX_CHECK_FAILED ("write");
        return;
    }
    ring.writeMono (src, n, 0);
}

bool DelayModule::onSampleRateChanged (int oldRate)
{
    delaySamples = samplesFor (delayMs);
    pendingDelaySamples = samplesFor (pendingDelayMs);
    if (ring.ownsData())
        ring.resize (ringFloats (maxDelayMs, sampleRate));
    ring.reset();
    double position = (double) ring.getWriteHead (0) - delaySamples;
    if (position < ring.getFirst())
        position += ring.getFrames();
    ring.setReadPosition (0, position);
    setUpGate();
    if (oldRate > 0)
        fillCounter = (int) ((float) fillCounter * sampleRate / (float) oldRate);
    return true;
}

bool DelayModule::onBufferSizeChanged()
{
    if (blockSize < 0)
        return true;
    ring.setBlockSize (blockSize);
    gate.setBufferSize (blockSize);
    return true;
}

} // namespace vqxfrm
