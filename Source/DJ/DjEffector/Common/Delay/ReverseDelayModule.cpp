#include "ReverseDelayModule.h"

#include <algorithm>

namespace vqxfrm
{

ReverseDelayModule::ReverseDelayModule (int sampleRateIn, int blockSizeIn, float maxDelayMsIn)
    : GatedDelayLine (sampleRateIn, blockSizeIn, maxDelayMsIn, 4, 10000, Rounding::down, __FILE__)
{
    restartRun();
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
    // A run must outlast its fade-out and fade-in.
    if (requestDelay (ms, 2.0f * gateRampMs()))
        restartPending = true;
}

void ReverseDelayModule::read (float* dst, int n) noexcept
{
    if (dst == nullptr || n <= 0)
    {
        reportRefused ("read");
        return;
    }
    int produced = 0;
    while (produced < n)
    {
        const auto state = gate.getState();
        int chunk = n - produced;
        if (state == SignalGate::State::closing)
            chunk = std::min (chunk, gate.getGain().getRemaining());
        if (chunk < 1)
        {
            reportRefused ("read");
            chunk = 1;
        }
        float* out = dst + produced;
        if (interpolate)
            ring.readInterpolated (out, chunk, 1);
        else
            ring.readMono (out, chunk, 1);
        applyGate (state, out, chunk);
        segmentCounter += chunk;
        countRead (chunk);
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
            takePendingDelay();
            restartRun();
        }
        gateByFill();
    }
}

void ReverseDelayModule::clear() noexcept
{
    clearLine();
    restartRun();
}

bool ReverseDelayModule::onSampleRateChanged (int oldRate)
{
    rateChanged (oldRate);
    restartRun();
    return true;
}

} // namespace vqxfrm
