#pragma once

#include "../AudioReaderFactory.h"
#include "Source/Common/SIMD/Float2.h"

#include <cstdint>
#include <utility>

namespace vqxfrm
{

// A track read ahead of its read position, for a consumer that reads any
// frame range in order, seeks, and takes mono samples (the analysis thread).
// Frames are counted at the reader's output rate.
class AbstractPcmReader
{
public:
    virtual ~AbstractPcmReader() = default;

    virtual bool open (const juce::String& location, AudioReaderFactory& factory) = 0;
    virtual void close() = 0;

    // Writes `count` frames from `firstFrame` on, waiting until they are
    // decoded; answers `count`.
    virtual std::int32_t read (std::int32_t firstFrame, Float2* destination, std::int32_t count) = 0;

    virtual void setReadBackward (bool backward) = 0;
    virtual void setPosition (std::int32_t frame) = 0;

    // Both sides of the read position hold a first amount of frames.
    virtual bool isReady() = 0;

    // Whether `minimum` frames (88,200 when 0 or less) from `frame` on are
    // decoded, in the reading direction.
    virtual bool isBuffered (std::int32_t frame, std::int32_t minimum) = 0;

    // The decoded range: first frame and end (exclusive).
    virtual std::pair<std::int32_t, std::int32_t> getBufferedRange() = 0;

    // Frames decoded from `frame` to the end (forward) or from the first
    // decoded frame to `frame` (backward); never below 0.
    virtual std::int32_t getBufferedFrames (std::int32_t frame, bool forward) = 0;
};

} // namespace vqxfrm
