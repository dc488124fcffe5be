// Feeds arbitrary bytes to the frame-map builders of partly downloaded
// SoundCloud tracks, cut at a point the input chooses: the MP3 map must stay
// inside the bytes received, in file order with rising sample positions; the
// MPEG-4 map must never crash or read outside the bytes.

#include "Source/streaming/SoundCloud/FrameMapAnalyzerMP4.h"
#include "Source/Common/Tools/LogSink.h"

#include <cstdio>
#include <cstdlib>

namespace
{
void check (bool condition, const char* what)
{
    if (! condition)
    {
        std::fprintf (stderr, "frame-map fuzzer: %s\n", what);
        std::abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    vqxfrm::LogSink::setEnabled (false);
    if (size < 2)
        return 0;
    // The first two bytes choose how much of the rest has arrived.
    const auto* bytes = reinterpret_cast<const char*> (data + 2);
    const auto total = (juce::int64) size - 2;
    const auto available = total == 0 ? 0 : ((juce::int64 (data[0]) << 8 | data[1]) % (total + 1));

    soundcloud::FrameMap map;
    int rate = -1;
    soundcloud::buildMp3FrameMap (bytes, available, total, map, rate);
    check (map.empty() == (rate == -1), "the rate is written exactly when frames were found");
    for (size_t i = 0; i < map.size(); ++i)
    {
        check ((juce::int64) map[i].byteOffset < std::max<juce::int64> (available, 1), "an entry past the bytes");
        if (i > 0)
        {
            check (map[i].byteOffset >= map[i - 1].byteOffset, "entries out of file order");
            check (map[i].samplePosition > map[i - 1].samplePosition, "sample positions not rising");
        }
    }

    map.clear();
    soundcloud::analyseMp4FrameMap (bytes, available, map, rate);
    return 0;
}
