#pragma once

#include "Source/Audio/AudioSource/reader/PcmReader/AbstractPcmReader.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace testkit
{

// A reader over a generated track, everything decoded at once: frame i holds
// sample(i) on both sides. For the analysis steps that read a track through
// a reader; long tracks need no memory of their own.
class MemoryPcmReader : public vqxfrm::AbstractPcmReader
{
public:
    MemoryPcmReader (std::int32_t frames, std::function<float (std::int64_t)> sample)
        : length (frames), sampleAt (std::move (sample))
    {
    }

    // A reader over a mono signal it keeps.
    explicit MemoryPcmReader (std::vector<float> mono)
        : length ((std::int32_t) mono.size()), held (std::move (mono)),
          sampleAt ([this] (std::int64_t i) { return held[(std::size_t) i]; })
    {
    }

    MemoryPcmReader (const MemoryPcmReader&) = delete;
    MemoryPcmReader& operator= (const MemoryPcmReader&) = delete;

    bool open (const juce::String&, vqxfrm::AudioReaderFactory&) override { return true; }
    void close() override {}
    std::int32_t read (std::int32_t firstFrame, vqxfrm::Float2* destination, std::int32_t count) override
    {
        const std::int32_t n = std::clamp (length - firstFrame, 0, count);
        for (std::int32_t i = 0; i < n; ++i)
        {
            const float v = sampleAt (firstFrame + i);
            destination[i].left = v;
            destination[i].right = v;
        }
        return n;
    }
    void setReadBackward (bool) override {}
    void setPosition (std::int32_t frame) override { position = frame; }
    bool isReady() override { return true; }
    bool isBuffered (std::int32_t, std::int32_t) override { return true; }
    std::pair<std::int32_t, std::int32_t> getBufferedRange() override { return { 0, length }; }
    std::int32_t getBufferedFrames (std::int32_t frame, bool forward) override
    {
        return std::max (forward ? length - frame : frame, 0);
    }

    std::int32_t frames() const noexcept { return length; }

private:
    std::int32_t length;
    std::int32_t position = 0;
    std::vector<float> held;
    std::function<float (std::int64_t)> sampleAt;
};

} // namespace testkit
