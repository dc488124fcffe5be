// Feeds arbitrary bytes as the answer of the SoundCloud "/play" request: the
// reader must give a record naming the track, and no links when the answer
// carries an error.

#include "Source/streaming/SoundCloud/SoundCloudDownloadConnectionJob.h"
#include "Source/streaming/SoundCloud/SoundCloudRecords.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto body = juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) size);
    const auto info = soundcloud::SoundCloudDownloadConnectionJob::readPlayReply (body, "soundcloud:tracks:1");
    if (info.trackKey != "soundcloud:tracks:1")
    {
        std::fprintf (stderr, "play-reply fuzzer: the track key was lost\n");
        std::abort();
    }
    const auto root = juce::JSON::parse (body);
    if (root.getProperty ("error_code", {}).toString().isNotEmpty() && info.httpUrl.isNotEmpty())
    {
        std::fprintf (stderr, "play-reply fuzzer: links read from an error answer\n");
        std::abort();
    }
    return 0;
}
