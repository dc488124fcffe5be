#pragma once

#include "../AudioReaderFactory.h"
#include "ReaderSet.h"

#include <cstdint>

namespace vqxfrm
{

// Opens a track through the reader factory and, when the caller asks for a
// rate other than the track's, puts the reader behind a rate converter. Knows
// the track's length and rate at the output side. A bare owner measures a
// track (length / outputRate seconds); the PCM reader builds on it.
//
// Threads: openReader and queryReader run on the consumer's thread; decode
// runs on whichever thread reads the track (one at a time).
template <typename T>
class ReaderOwnerTmpl
{
public:
    // `rate` is the output rate in Hz; 0 means the track's own.
    explicit ReaderOwnerTmpl (std::int32_t rate = 0) : outputRate (rate) {}
    virtual ~ReaderOwnerTmpl();

    // Read operations that the PCM reader provides. The owner's own bodies
    // print "ERROR : <header>:<line>" and answer 0.
    virtual std::int32_t read (std::int32_t firstFrame, T* destination, std::int32_t count);
    virtual std::int32_t readMono16 (std::int32_t firstFrame, std::int16_t* destination, std::int32_t count);
    virtual std::int32_t readMonoFloat (std::int32_t firstFrame, float* destination, std::int32_t count);

    // Opens `location` through `factory`; false (and closed) when no reader
    // opens it or it names a local file of 2 GiB or more.
    bool openReader (const juce::String& location, AudioReaderFactory& factory);

    // The channel count of the set's reader; 0 without a set or reader.
    static std::int32_t queryReader (ReaderSet* set);

    // Writes `count` frames at the output rate from `firstFrame` on, through
    // the converter when there is one, else straight from the reader; silence
    // without a live reader.
    void decode (std::int32_t firstFrame, T* destination, std::int32_t count);

    ReaderSet* getReaderSet() const noexcept { return readerSet; }
    std::int32_t getOutputRate() const noexcept { return outputRate; }
    std::int32_t getLength() const noexcept { return length; }

protected:
    void detachFromReaderSet();

    ReaderSet* readerSet = nullptr;
    std::int32_t outputRate = 0; // after a successful openReader, the rate of the frames delivered
    std::int32_t length = 0;     // frames at outputRate
};

} // namespace vqxfrm
