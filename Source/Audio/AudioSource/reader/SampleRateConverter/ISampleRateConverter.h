#pragma once

#include "../AbstractReader.h"

#include <cstdint>

namespace vqxfrm
{

// A reader presented at another sampling rate: a random-access source of
// stereo frames whose positions and lengths count output frames.
//
// Threads: Init and fileRead of one converter are called by its owner's
// worker thread, never at the same time; getLength, getSamplingRate and
// isReadable by the same thread.
class ISampleRateConverter : public virtual ExistenceConfirmable, public RefCountedObjEx
{
public:
    ~ISampleRateConverter() override = default;

    // Takes a counted reference to the holder's reader and converts it to
    // `outputRate` Hz, starting at output position 0.
    virtual void Init (const AbstractReaderPtr& reader, std::int32_t outputRate) = 0;

    // Writes `frameCount` output frames from output position `position` on.
    virtual void fileRead (std::int32_t position, Float2* destination, std::int32_t frameCount) = 0;

    // Length in output frames; -1 while the reader has given none, 0 when the
    // rate pair cannot be converted.
    virtual std::int32_t getLength() = 0;

    // The output rate in Hz; -1 before Init.
    virtual std::int32_t getSamplingRate() = 0;

    // Whether the reader can deliver, without waiting, the input frames
    // behind the output range.
    virtual bool isReadable (std::int32_t position, std::int32_t frameCount) = 0;
};

} // namespace vqxfrm
