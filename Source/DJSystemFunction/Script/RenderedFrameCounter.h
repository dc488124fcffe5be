#pragma once

#include "Source/Audio/AudioGraph/IAudioProcessUnit.h"

#include <atomic>
#include <cstdint>

namespace vqxfrm
{

// Counts the frames and blocks the graph renders (a post-render client), so
// that a command can wait for rendered audio rather than wall-clock time,
// and for the block that carries out what it queued.
class RenderedFrameCounter : public IAudioProcessUnit
{
public:
    RenderedFrameCounter() { setPlayConfigDetails (0, 0, 44100.0, 256); }
    void prepareToPlay (double, int) override {}
    using IAudioProcessUnit::processBlock;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        // Release: a reader that sees the count sees the block's work done.
        frames.fetch_add (buffer.getNumSamples(), std::memory_order_release);
        blocks.fetch_add (1, std::memory_order_release);
    }
    std::int64_t getFrames() const noexcept { return frames.load (std::memory_order_acquire); }
    std::int64_t getBlocks() const noexcept { return blocks.load (std::memory_order_acquire); }

private:
    std::atomic<std::int64_t> frames { 0 };
    std::atomic<std::int64_t> blocks { 0 };
};

} // namespace vqxfrm
