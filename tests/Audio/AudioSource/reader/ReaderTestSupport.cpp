/*
 * Gives the reader tests their common ways to read, predict and compare frames. A test turns the
 * samples it wrote into expected frames, or cuts a range out of a longer reference, reads the same
 * range through the code under test, and gets back the index of the first mismatch. Two more
 * helpers build the exact failure lines that tests look for on stdout.
 */
#include "ReaderTestSupport.h"

#include <algorithm>

namespace testfiles
{

std::vector<vqxfrm::Float2> readAll (vqxfrm::AbstractReader& reader, int piece)
{
    const auto total = (std::int64_t) reader.getLength();
    std::vector<vqxfrm::Float2> frames ((size_t) total);
    // The last piece is cut to what is left: 10000 frames in pieces of 4096 are read as 4096, 4096
    // and 1808. A piece of 0 would never advance, so it must be positive.
    for (std::int64_t at = 0; at < total; at += piece)
        reader.read (at, frames.data() + at, (std::int32_t) std::min<std::int64_t> (piece, total - at));
    return frames;
}

std::vector<vqxfrm::Float2> expectedRange (const std::vector<vqxfrm::Float2>& reference, std::int64_t first, int count)
{
    std::vector<vqxfrm::Float2> out ((size_t) count);
    for (int i = 0; i < count; ++i)
    {
        // The index is 64 bits wide and may be negative. With a reference of 3 frames, first = -2
        // and count = 5 give two silent frames and then frames 0, 1 and 2.
        const auto f = first + i;
        if (f >= 0 && f < (std::int64_t) reference.size())
            out[(size_t) i] = reference[(size_t) f];
    }
    return out;
}

std::vector<vqxfrm::Float2> expectedFrames (const PcmFormat& format, const std::vector<std::int32_t>& samples)
{
    const auto frames = samples.size() / (size_t) format.channels;
    std::vector<vqxfrm::Float2> out (frames);
    for (size_t f = 0; f < frames; ++f)
        out[f] = vqxfrm::Float2 (expectedFloat (samples[f * (size_t) format.channels], format.bits),
                                 expectedFloat (samples[f * (size_t) format.channels + (size_t) format.channels - 1], format.bits));
    return out;
}

long firstDifference (const std::vector<vqxfrm::Float2>& a, const std::vector<vqxfrm::Float2>& b)
{
    // Lists of different length always count as different, and the shorter length is returned
    // without looking at the frames: sizes 3 and 5 give 3. Equal sizes are compared exactly, with
    // no tolerance.
    if (a.size() != b.size())
        return (long) std::min (a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
        if (! (a[i] == b[i]))
            return (long) i;
    return -1;
}

std::string openFailureLine (const juce::String& location)
{
    // Must match the printed line to the character, including the number and the line break.
    return "ERROR : file open Source/Audio/AudioSource/reader/FileReader/FileReader:91 " + location.toStdString() + "\n";
}

std::string analyzeFailureLine (const juce::String& location)
{
    return "ERROR : file analyze Source/Audio/AudioSource/reader/FileReader/FileReader:99 " + location.toStdString() + "\n";
}

} // namespace testfiles
