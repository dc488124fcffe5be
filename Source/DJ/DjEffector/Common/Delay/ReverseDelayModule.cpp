#include "ReverseDelayModule.h"

#include "Source/Common/Tools/CheckMessage.h"
#include "Source/Common/Tools/NumericDefaults.h"

#include <algorithm>
#include <cmath>

namespace vqxfrm
{

int ReverseDelayModule::ringFloats (float maxMs, float rate) noexcept
{
    return (int) (maxMs * 0.001f * rate) * 4 + 10000;
}

ReverseDelayModule::ReverseDelayModule (int sampleRateIn, int blockSizeIn, float maxDelayMsIn)
    : SamplingRateAndBufferSizeVariable<float, float> (rateOrDefault (sampleRateIn), 1.0f / rateOrDefault (sampleRateIn)),
      ring (ringFloats (maxDelayMsIn, rateOrDefault (sampleRateIn)), blockSizeIn),
      maxDelayMs (maxDelayMsIn)
{
    requestedBlockSize = blockSizeIn;
    blockSize = blockSizeIn;
    delaySamples = samplesFor (delayMs);
    pendingDelaySamples = delaySamples;
    restartRun();
    setUpGate();
}

void ReverseDelayModule::setUpGate()
{
    const int rate = sampleRate > 0.0f ? (int) sampleRate : 44100;
    gate.setSampleRate ((float) rate, 1.0f / (float) rate);
    gate.setBufferSize (blockSize > 0 ? blockSize : 128);
    const int length = std::max (1, (int) ((float) rate * 0.0033333332f));
    gate.getGain().setRampTime ((float) length * 1000.0f / (float) rate);
}

float ReverseDelayModule::gateRampMs() const noexcept
{
    const float rate = gate.getSampleRate() > 0.0f ? gate.getSampleRate() : 44100.0f;
    return (float) std::max (1, (int) (rate * 0.0033333332f)) * 1000.0f / rate;
}

void ReverseDelayModule::restartRun() noexcept
{
    double position = (double) ring.getWriteHead (0) - 1.0;
    while (position < ring.getFirst())
        position += ring.getFrames();
    while (position >= ring.getFirst() + ring.getFrames())
        position -= ring.getFrames();
    ring.setReadPosition (1, position);
    segmentCounter = 0;
    restartPending = false;
}

void ReverseDelayModule::setDelayTime (float ms) noexcept
{
    const bool inRange = ms > 0.0f && (ms <= maxDelayMs || std::abs (ms - maxDelayMs) < kFloatEpsilon) && ms > 2.0f * gateRampMs();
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
    restartPending = true;
    pendingDelayMs = ms;
    pendingDelaySamples = samplesFor (ms);
    gate.close();
}

void ReverseDelayModule::applyGate (float* dst, int n) noexcept
{
    auto& gain = gate.getGain();
    for (int done = 0; done < n;)
    {
        const int piece = std::min (scratchSize, n - done);
        gain.applyGain<float> (dst + done, nullptr, gainScratch, piece);
        done += piece;
    }
}

void ReverseDelayModule::read (float* dst, int n) noexcept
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
        int chunk = n - produced;
        if (state == SignalGate::State::closing)
            chunk = std::min (chunk, gate.getGain().getRemaining());
        if (chunk < 1)
        {
            VQX_CHECK_FAILED ("read");
            chunk = 1;
        }
        float* out = dst + produced;
        if (interpolate)
            ring.readInterpolated (out, chunk, 1);
        else
            ring.readMono (out, chunk, 1);

        if (state == SignalGate::State::invalid)
            std::fill (out, out + chunk, 0.0f);
        else
            applyGate (out, chunk);

        segmentCounter += chunk;
        if (! filledToMax)
        {
            fillCounter += chunk;
            filledToDelay = fillCounter >= delaySamples;
            filledToMax = fillCounter >= maxSamples;
        }
        produced += chunk;

        // The backward head and the forward write head close in on each
        // other by two samples per sample: fade out before they meet.
        if (ring.getFrames() - blockSize < 2 * segmentCounter && gate.getState() != SignalGate::State::closed)
        {
            gate.close();
            restartPending = true;
        }

        // Jumps happen only while the gate is shut, so none is heard. While
        // shut, the run is kept at the newest sample.
        if (gate.getState() == SignalGate::State::closed)
        {
            if (changePending)
            {
                delayMs = pendingDelayMs;
                delaySamples = pendingDelaySamples;
                changePending = false;
            }
            restartRun();
        }

        if (! filledToDelay && ! filledToMax)
            gate.close();
        else if (gate.getState() != SignalGate::State::closing)
            gate.open();
    }
}

void ReverseDelayModule::clear() noexcept
{
    if (changePending)
    {
        delayMs = pendingDelayMs;
        delaySamples = pendingDelaySamples;
        changePending = false;
    }
    if (ring.getData() != nullptr)
        std::fill (ring.getData(), ring.getData() + ring.getAllocated(), 0.0f);
    restartRun();
    gate.getGain().setTarget (0.0f);
    gate.getGain().setValue (0.0f);
    fillCounter = 0;
    filledToDelay = false;
    filledToMax = false;
}

void ReverseDelayModule::write (const float* src, int n) noexcept
{
    if (src == nullptr || n <= 0)
    {
        VQX_CHECK_FAILED ("write");
        return;
    }
    ring.writeMono (src, n, 0);
}

bool ReverseDelayModule::onSampleRateChanged (int oldRate)
{
    delaySamples = samplesFor (delayMs);
    pendingDelaySamples = samplesFor (pendingDelayMs);
    if (ring.ownsData())
        ring.resize (ringFloats (maxDelayMs, sampleRate));
    ring.reset();
    setUpGate();
    if (oldRate > 0)
        fillCounter = (int) ((float) fillCounter * sampleRate / (float) oldRate);
    restartRun();
    return true;
}

bool ReverseDelayModule::onBufferSizeChanged()
{
    if (blockSize < 0)
        return true;
    ring.setBlockSize (blockSize);
    gate.setBufferSize (blockSize);
    return true;
}

} // namespace vqxfrm
