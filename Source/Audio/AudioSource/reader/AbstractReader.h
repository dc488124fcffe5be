#pragma once

#include "Source/Common/SIMD/Float2.h"
#include "Source/Common/Tools/ExistenceConfirmable.h"
#include "Source/Common/Tools/RefCountedObjEx.h"

#include <juce_core/juce_core.h>

#include <cstdint>

namespace vqxfrm
{

// Implemented by whoever reads through a reader (the reader sample-rate
// converter); the readers keep the pointer but never call it.
class FileReadCallback
{
public:
    virtual ~FileReadCallback() = default;

    // The reader's length may have changed: read it again.
    virtual void updateLength() = 0;
};

// The reader of one track: opens a location and delivers stereo frames at the
// track's own rate from any frame index. Obtained only from
// AudioReaderFactory::createReaderFor, already open, with a count of 0: the
// caller takes the first reference.
//
// Threads: open, close, read and analyze are called by one thread at a time
// (the thread that owns the reader: a buffering, analysis or converter
// thread). The getters may be read from any thread once open has returned.
class AbstractReader : public virtual ExistenceConfirmable, public RefCountedObjEx
{
public:
    ~AbstractReader() override = default;

    // Prepares the reader for `location`; true when the track can be read.
    virtual bool open (const juce::String& location) = 0;

    // Releases the stream and the decoder state; harmless on a closed reader.
    virtual void close() = 0;

    // Fills exactly `frameCount` frames from `firstFrame` on. Frames before 0,
    // at or beyond the length, or that cannot be decoded are silence (0, 0).
    // The first channel goes to the left lane, the last to the right lane.
    virtual void read (std::int64_t firstFrame, Float2* destination, std::int32_t frameCount) = 0;

    // Whether the range can be read now without waiting for data to arrive.
    virtual bool isReadable (std::int64_t firstFrame, std::int32_t frameCount) = 0;

    // Share of the track already in memory, 0..100; -1 without such a notion.
    virtual std::int32_t getBufferingPercent() = 0;

    // Parses the format header of the stream that open set up.
    virtual bool analyze() = 0;

    // Length in frames at getSamplingRate().
    virtual std::uint32_t getLength() = 0;

    // Rate in Hz of the frames that read delivers.
    virtual std::int32_t getSamplingRate() = 0;

    // Rate in Hz as the file states it.
    virtual std::int32_t getFileSamplingRate() = 0;

    virtual std::uint16_t getBitsPerSample() = 0;

    // Bits per second.
    virtual std::int32_t getBitRate() = 0;

    virtual std::uint16_t getNumChannels() = 0;

    virtual void setFileReadCallback (FileReadCallback* callback) = 0;

    // Frames inside the length that reads so far could not decode (their data
    // missing, as in a truncated file, or damaged) and delivered as silence:
    // the first such frame and how many, counted over every read; first is
    // -1 when there were none. Readers without the notion report none.
    struct UnreadableFrames
    {
        std::int64_t first = -1;
        std::int64_t count = 0;
    };
    virtual UnreadableFrames getUnreadableFrames() { return {}; }
};

// Holder of a reader: owning one count, deleting on the last release.
using AbstractReaderPtr = RefCountedObjExPtr<AbstractReader>;

} // namespace vqxfrm
