/*
 * Runs a mixer from plain sample vectors. The constructor builds and prepares the unit; render
 * then cuts the signals into blocks, passes each through the mixer in one shared buffer and
 * gathers the outputs.
 */
#include "OfflineMixerRig.h"

#include <algorithm>

namespace vqxfrm
{

// The unit is built first because the channel counts are read from it. A block size of at least 1
// keeps the loop in render moving forward.
OfflineMixerRig::OfflineMixerRig (double rate, int block, const DjMixerConfig& config)
    : unit (createDjMixerUnit (config)), sampleRate (rate), blockSize (std::max (1, block)),
      numInputs (unit->getTotalNumInputChannels()), numOutputs (unit->getTotalNumOutputChannels())
{
    unit->stopTimer (DjMixerUnit::kMeterTimer);   // the rig ticks the meters itself
    unit->prepareToPlay (sampleRate, blockSize);
}

juce::AudioBuffer<float> OfflineMixerRig::makeBlockBuffer() const
{
    return juce::AudioBuffer<float> (std::max (numInputs, numOutputs), blockSize);
}

void OfflineMixerRig::processBlock (juce::AudioBuffer<float>& buffer)
{
    midi.clear();
    unit->processBlock (buffer, midi);
}

std::vector<OfflineMixerRig::Signal> OfflineMixerRig::render (const std::vector<Signal>& inputs, long long n,
                                                              const BeforeBlock& beforeBlock)
{
    std::vector<Signal> outputs ((size_t) numOutputs, Signal ((size_t) std::max (0LL, n), 0.0f));
    auto buffer = makeBlockBuffer();
    for (long long pos = 0; pos < n; pos += blockSize)
    {
        // The last block may be shorter: 1000 frames at block size 512 give blocks of 512 and 488.
        const int count = (int) std::min<long long> (blockSize, n - pos);
        if (beforeBlock)
            beforeBlock (pos);
        buffer.setSize (buffer.getNumChannels(), count, false, false, true);
        // The buffer still holds the previous block's outputs, which would otherwise be fed back
        // in as input.
        buffer.clear();
        for (int c = 0; c < std::min ((int) inputs.size(), numInputs); ++c)
        {
            const auto& in = inputs[(size_t) c];
            // With 600 input samples, the block at 512 copies 88 and leaves the rest silent; past
            // the end, the negative difference clamps to 0.
            const auto available = std::clamp<long long> ((long long) in.size() - pos, 0, count);
            if (available > 0)
                buffer.copyFrom (c, 0, in.data() + pos, (int) available);
        }
        processBlock (buffer);
        for (int c = 0; c < numOutputs; ++c)
            std::copy (buffer.getReadPointer (c), buffer.getReadPointer (c) + count, outputs[(size_t) c].begin() + pos);
    }
    return outputs;
}

} // namespace vqxfrm
