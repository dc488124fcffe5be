#include "DelayModule.h"

#include <algorithm>

namespace vqxfrm
{

DelayModule::DelayModule (int sampleRateIn, int blockSizeIn, float maxDelayMsIn)
    : GatedDelayLine (sampleRateIn, blockSizeIn, maxDelayMsIn, 2, 5000, Rounding::nearest, __FILE__)
{
    // The first read is exactly one delay behind the first write.
    placeReadHead (0);
}

void DelayModule::placeReadHead (int ahead) noexcept
{
    double position = (double) ring.getWriteHead (0) + ahead - delaySamples;
    if (position < ring.getFirst())
        position += ring.getFrames();
    if (position > ring.getLast())
        position -= ring.getFrames();
    ring.setReadPosition (0, position);
}

void DelayModule::setDelayTime (float ms) noexcept
{
    requestDelay (ms, 0.0f);
}

void DelayModule::read (float* dst, int n) noexcept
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
        int chunk = delaySamples;
        if (state == SignalGate::State::closing)
            chunk = std::min (chunk, gate.getGain().getRemaining());
        chunk = std::min (chunk, n - produced);
        if (chunk < 1)
        {
            // A delay below one sample: still finish the block, a sample at a time.
            reportRefused ("read");
            chunk = 1;
        }
        float* out = dst + produced;
        if (interpolate)
            ring.readInterpolated (out, chunk, 0);
        else
            ring.readMono (out, chunk, 0);
        applyGate (state, out, chunk);
        countRead (chunk);
        produced += chunk;

        if (changePending && gate.getState() == SignalGate::State::closed)
        {
            takePendingDelay();
            // The block's writes follow this read, so the next sample read is
            // exactly one delay behind the write position.
            placeReadHead (produced);
        }
        gateByFill();
    }
}

void DelayModule::clear() noexcept
{
    clearLine();
    placeReadHead (0);
}

bool DelayModule::onSampleRateChanged (int oldRate)
{
    rateChanged (oldRate);
    placeReadHead (0);
    return true;
}

} // namespace vqxfrm
