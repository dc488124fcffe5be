/*
 * Makes the audio that the paging tests play and judges what comes back. The sample generators
 * feed writeTrack, which puts the samples on disk; decodeReference then decodes that file straight
 * through a reader, and firstMismatch compares a source's output with the result. waitUntil and
 * isBuffered let a test hold back until a condition is met, such as a range of frames being
 * buffered.
 */
#include "PagingTestSupport.h"

#include "Source/Audio/AudioSource/reader/AudioReaderFactory.h"
#include "Source/Audio/AudioSource/reader/SampleRateConverter/SampleRateConverter.h"

#include <chrono>
#include <cmath>
#include <thread>

namespace pagingtest
{

std::vector<std::int32_t> identifyingSamples (int frames, int rate)
{
    std::vector<std::int32_t> samples (static_cast<size_t> (frames) * 2);
    for (int f = 0; f < frames; ++f)
    {
        // The product is taken in 64 bits because an int would overflow beyond about frame 271000.
        // The remainder runs from 0 to 60000, so values stay within -30000 to 30000: frame 0 gives
        // -30000, frame 1 gives -22081 and frame 8 wraps round to -26649.
        samples[size_t (f) * 2] = static_cast<std::int32_t> ((static_cast<std::int64_t> (f) * 7919) % 60001) - 30000;
        samples[size_t (f) * 2 + 1] = static_cast<std::int32_t> (std::lround (20000.0 * std::sin (2.0 * M_PI * 997.0 * f / rate)));
    }
    return samples;
}

std::vector<std::int32_t> sineSamples (int frames, int rate, double frequency, double amplitude)
{
    std::vector<std::int32_t> samples (static_cast<size_t> (frames) * 2);
    for (int f = 0; f < frames; ++f)
    {
        const auto value = static_cast<std::int32_t> (std::lround (amplitude * 32767.0 * std::sin (2.0 * M_PI * frequency * f / rate)));
        samples[size_t (f) * 2] = value;
        samples[size_t (f) * 2 + 1] = value;
    }
    return samples;
}

juce::File writeTrack (const testfiles::TempFolder& folder, const juce::String& name, FileKind kind, int rate,
                       const std::vector<std::int32_t>& samples)
{
    testfiles::PcmFormat format;
    format.rate = rate;
    format.channels = 2;
    format.bits = 16;

    const auto file = folder.file (name);
    if (kind == FileKind::wav)
        testfiles::writeBytes (file, testfiles::makeWav (format, samples));
    else
        testfiles::writeFlac (file, format, samples);
    return file;
}

std::vector<vqxfrm::Float2> decodeReference (const juce::File& file, int outputRate)
{
    vqxfrm::AbstractReaderPtr reader (vqxfrm::AudioReaderFactory::getInstance().createReaderFor (file.getFullPathName()));
    // With an empty reference firstMismatch expects silence for every frame, so a caller needs to
    // check that the result is not empty.
    if (reader.get() == nullptr)
        return {};

    if (reader->getSamplingRate() == outputRate)
        return testfiles::readAll (*reader);

    vqxfrm::RefCountedObjExPtr<vqxfrm::ISampleRateConverter> converter (new vqxfrm::SampleRateConverter());
    converter->Init (reader, outputRate);
    // A negative length is raised to 0 first, since casting it to size_t would ask for a huge
    // buffer.
    std::vector<vqxfrm::Float2> frames (static_cast<size_t> (std::max (0, converter->getLength())));
    constexpr int piece = 4096;
    // The last piece is cut to what is left: 10000 frames are read as 4096, 4096 and 1808.
    for (int at = 0; at < static_cast<int> (frames.size()); at += piece)
        converter->fileRead (at, frames.data() + at, std::min (piece, static_cast<int> (frames.size()) - at));
    return frames;
}

bool waitUntil (const std::function<bool()>& done, int timeoutMs)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
    // The condition is tested before the clock, so it gets one try even with a timeout of 0.
    while (! done())
    {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    return true;
}

bool isBuffered (vqxfrm::IStereoAudioSource& source, int start, int end)
{
    juce::SparseSet<int> ranges;
    source.getBufferedRanges (ranges);
    return ranges.containsRange ({ start, end });
}

long firstMismatch (const vqxfrm::Float2* actual, int count, const std::vector<vqxfrm::Float2>& reference, int first)
{
    for (int i = 0; i < count; ++i)
    {
        const long index = static_cast<long> (first) + i;
        // With first = 90 and a reference of 100 frames, actual[10] onwards is compared with
        // silence. The index returned counts from the start of actual, not of the reference.
        const auto expected = (index >= 0 && index < static_cast<long> (reference.size())) ? reference[size_t (index)]
                                                                                           : vqxfrm::Float2();
        if (! (actual[i] == expected))
            return i;
    }
    return -1;
}

} // namespace pagingtest
