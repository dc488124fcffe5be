#pragma once

#include <juce_core/juce_core.h>

namespace streaming
{

// The service-neutral records of the streaming lists. Ids are 64-bit: the
// services number their tracks, playlists and users past 2^31.

struct Track
{
    juce::int64 id = 0;
    juce::String album, artist, explicitText, artworkUrl;
    juce::String url; // the track location that readers and reports take
    int durationMs = 0;
    juce::String title { "0" };
    int genreId = 0;
    juce::String genreName;
    int genreCategory = 0;
    juce::String key;
    int bpm = 0;
    juce::String mixName;
};

using TrackArray = juce::Array<Track>;

struct Playlist
{
    juce::int64 id = 0;
    int trackCount = 0;
    juce::String artworkUrl;
    int durationMs = 0;
    juce::String name;
    TrackArray tracks;
};

struct Genre
{
    int id = 0;
    juce::String name;
    int category = 0; // 0 music, 1 audio
};

// The meaning of resultCode is the service's: SoundCloud answers the HTTP
// status of the first page (200 on success), the service's error code, -1
// when no request could be made, or 0 when it holds no log-in.
struct TrackListResult
{
    juce::int64 resultCode = 0;
    TrackArray tracks;
};

struct TrackResult
{
    juce::int64 resultCode = 0;
    Track track;
};

struct PlaylistListResult
{
    juce::int64 resultCode = 0;
    juce::Array<Playlist> playlists;
};

struct GenreListResult
{
    juce::int64 resultCode = 0;
    juce::Array<Genre> genres;
};

struct AccountInfo
{
    juce::int64 resultCode = 0;
    juce::uint64 userId = 0;
    juce::String userName;
    int canStream = 0; // 1 when the account's plan allows streaming
    juce::String country, avatarUrl, displayName;
};

} // namespace streaming
