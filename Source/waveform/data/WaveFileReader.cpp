/*
 * Reads stereo frames from a decoder into one reusable buffer. reserve must size that buffer
 * before read, which clamps its count to what fits and yields zero frames when there is no
 * decoder.
 */
#include "WaveFileReader.h"

#include <algorithm>

namespace waveform
{

namespace
{
constexpr int kDefaultSampleRate = 44100;
}

WaveFileReader::WaveFileReader (const juce::String& trackPath, vqxfrm::AbstractReader* openDecoder)
    : path (trackPath), decoder (openDecoder)
{
    if (decoder)
    {
        const int rate = decoder->getSamplingRate();
        sampleRate = rate > 0 ? rate : kDefaultSampleRate;
        length = (std::int64_t) decoder->getLength();
    }
}

WaveFileReader::~WaveFileReader()
{
    if (decoder)
        decoder->close();
}

void WaveFileReader::reserve (int count)
{
    // Only ever grows. Growing may move the buffer, so pointers returned by earlier reads must not
    // be kept.
    if ((int) frames.size() < count)
        frames.assign ((std::size_t) count, vqxfrm::Float2 {});
}

const vqxfrm::Float2* WaveFileReader::read (std::int64_t first, int count)
{
    count = std::clamp (count, 0, (int) frames.size());
    if (decoder)
        decoder->read (first, frames.data(), count);
    else
        std::fill (frames.begin(), frames.begin() + count, vqxfrm::Float2 {});
    // The next read overwrites these frames.
    return frames.data();
}

} // namespace waveform
