/*
 * Copies a reader's format values once at construction, so they can still be answered when the
 * original is gone; converting through DummySRC reports a failed check and writes no frames.
 */
#include "DummyReader.h"

#include "Source/Common/Tools/CheckMessage.h"

namespace vqxfrm
{

DummyReader::DummyReader (AbstractReader& original)
    : length (original.getLength()), sampleRate (original.getSamplingRate()),
      fileSampleRate (original.getFileSamplingRate()), bitsPerSample (original.getBitsPerSample()),
      bitRate (original.getBitRate()), numChannels (original.getNumChannels())
{
}

void DummySRC::Init (const AbstractReaderPtr&, std::int32_t)
{
    VQX_CHECK_FAILED ("Init");
}

void DummySRC::fileRead (std::int32_t, Float2*, std::int32_t)
{
    VQX_CHECK_FAILED ("fileRead");
}

} // namespace vqxfrm
