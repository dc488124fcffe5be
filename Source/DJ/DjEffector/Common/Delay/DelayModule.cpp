#include "DelayModule.h"

#include <algorithm>
#include <cmath>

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

bool DelayModule::restsOnSilence() const noexcept
{
    const double position = ring.getReadPosition (0);
    return holdsSilence() && filledToMax && ! changePending && delaySamples >= 1
        && gate.getState() == SignalGate::State::open && position == std::floor (position);
}

void DelayModule::takeSilence (int n) noexcept
{
    if (n <= 0)
        return;
    // The read: whole frames forwards, wrapping in the frame range.
    const int first = ring.getFirst(), frames = ring.getFrames();
    const int head = (int) ring.getReadPosition (0);
    ring.setReadPosition (0, (double) (first + (head - first + n % frames) % frames));
    // The write: the ring already holds these zeros; only its head moves.
    static constexpr float zeros[256] {};
    for (int done = 0; done < n;)
    {
        const int piece = std::min (256, n - done);
        ring.writeMono (zeros, piece, 0);
        done += piece;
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
