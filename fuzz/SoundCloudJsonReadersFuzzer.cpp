// Feeds arbitrary bytes, parsed as JSON, to the SoundCloud readers of users,
// tracks, playlists, categories and playback links (as a root and as each
// element of a "collection"): each must give a record, never crash, and a
// track's location must always name the track's id.

#include "Source/streaming/SoundCloud/SoundCloudReaders.h"

#include <cstdio>
#include <cstdlib>

namespace
{
void check (bool condition, const char* what)
{
    if (! condition)
    {
        std::fprintf (stderr, "json-readers fuzzer: %s\n", what);
        std::abort();
    }
}

void readAll (const juce::var& value)
{
    soundcloud::readUser (value);
    const auto track = soundcloud::readTrack (value);
    if (value.isObject() && value.getProperty ("urn", {}).toString().isEmpty())
        check (track.urn == soundcloud::trackLocation (track.id), "a track without urn lost its location");
    soundcloud::readPlaylist (value);
    soundcloud::readCategory (value, "music");
    soundcloud::readCategory (value, "audio");
    soundcloud::readMediaInfo (value, soundcloud::trackLocation (track.id));
    soundcloud::trackIdFromLocation (track.urn);
    soundcloud::fileTypeHint (track.permalinkUrl);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto root = juce::JSON::parse (juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) size));
    readAll (root);
    if (const auto* elements = root.getProperty ("collection", {}).getArray())
        for (const auto& element : *elements)
            readAll (element);
    return 0;
}
