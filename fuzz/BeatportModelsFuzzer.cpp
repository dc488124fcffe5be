// Feeds arbitrary bytes to the Beatport catalogue models as a reply: the
// bytes are parsed as JSON, every element of the value (or of its
// "results" or "tracks" member) is read into each model kind, and every model
// describes itself. Nothing may crash; a track's artists are as many as the
// elements of its "artists" array.

#include "Source/streaming/Beatport/BeatportModels.h"
#include "Source/streaming/Beatport/BeatportService.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace
{
template <typename T>
void readEach (const beatport::json* list)
{
    if (list == nullptr)
        return;
    for (const auto* e = list->child; e != nullptr; e = e->next)
    {
        T model;
        model.read (e);
        (void) model.toString();
    }
}

void readAll (const beatport::json* list)
{
    readEach<beatport::Model::Genre> (list);
    readEach<beatport::Model::Playlist> (list);
    readEach<beatport::Model::PlaylistTrack> (list);
    if (list == nullptr)
        return;
    for (const auto* e = list->child; e != nullptr; e = e->next)
    {
        beatport::Model::Track track;
        track.read (e);
        int artists = 0;
        if (const auto* a = beatport::json_get (e, "artists"); a != nullptr && a->type == beatport::json::array)
            for (const auto* x = a->child; x != nullptr; x = x->next)
                ++artists;
        if (track.artists.size() != artists)
        {
            std::fprintf (stderr, "beatport models fuzzer: %d artists read of %d\n", track.artists.size(), artists);
            std::abort();
        }
        (void) streaming::BeatportService::convertTrack (track);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const std::string text (reinterpret_cast<const char*> (data), size);
    std::unique_ptr<beatport::json, beatport::json_unique_ptr_deleter> root (beatport::json_parse (text.c_str()));
    if (root == nullptr)
        return 0;
    readAll (root.get());
    readAll (beatport::json_get (root.get(), "results"));
    readAll (beatport::json_get (root.get(), "tracks"));
    return 0;
}
