/*
 * Sets up the reverse ring with its writer and gate, passes rate and block size changes on to
 * them, and works out the loop limit. The limit depends on the ring's ends and the sample rate, so
 * it is renewed after the ring has been resized.
 */
#include "BackSpinReverseRoll.h"

#include <algorithm>
#include <cmath>

namespace vqxfrm
{

BackSpinReverseRoll::BackSpinReverseRoll (RingBuffer* inputRing, int rate, int block)
    : SamplingRateAndBufferSizeVariable<float, float> ((float) rate, 1.0f / (float) rate),
      ring (std::make_unique<RingBuffer> (2 * (int) ((float) rate * 4.0f), block))
{
    requestedBlockSize = block;
    blockSize = block;
    writer = std::make_unique<BackSpinRollBufferWriter> (inputRing, ring.get(), rate, block);
    gate.setSampleRate ((float) rate, 1.0f / (float) rate);
    gate.setBufferSize (block > 0 ? block : 128);
    gate.getGain().setValue (0.0f);
    updateLimit();
}

void BackSpinReverseRoll::updateLimit() noexcept
{
    const float start = (float) ring->getFirst(), end = (float) ring->getLast();
    const float L = (float) (int) (rollMs * 0.001f * sampleRate);
    const float g = (float) std::max (1, (int) std::floor (sampleRate * 0.0033333332f));
    // With start 0, end 19999, g 100, peak 8 and L 4800 the limit is 15299. With L 20000 the first
    // term is only 99, so 800 wins, just enough for a fade of 100 frames at speed 8.
    limit = std::min (std::max (end + g - L, start + peak * g), end - g);
}

bool BackSpinReverseRoll::onSampleRateChanged (int)
{
    ring->resize (2 * (int) (sampleRate * 0.001f * kMaxRollMs));
    ring->reset();
    writer->setSampleRate (sampleRate, invSampleRate);
    gate.setSampleRate (sampleRate, invSampleRate);
    updateLimit();
    return true;
}

bool BackSpinReverseRoll::onBufferSizeChanged()
{
    ring->setBlockSize (blockSize);
    writer->setBufferSize (blockSize);
    gate.setBufferSize (blockSize > 0 ? blockSize : 128);
    return true;
}

} // namespace vqxfrm
