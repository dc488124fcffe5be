#pragma once

#include "SoundCloudRecords.h"
#include "SoundCloudTrackKey.h"

namespace soundcloud
{

// Readers of the service's JSON and the conversions between ids and the
// locations the rest of the system stores ("soundcloud:tracks:" + id).
// Absent keys read as empty texts, 0 or false; a value that is not an object
// gives the empty record. Pure functions, any thread.

constexpr const char* kUserPrefix = "soundcloud:users:";
constexpr const char* kPlaylistPrefix = "soundcloud:playlists:";

User readUser (const juce::var& value);
Track readTrack (const juce::var& value);
Playlist readPlaylist (const juce::var& value);
CategoryList readCategory (const juce::var& root, const juce::String& kind);
// The playback links of a play response ("media" and "beacons" objects).
MediaInfo readMediaInfo (const juce::var& root, const juce::String& trackKey);

juce::String userLocation (juce::int64 id);
juce::String trackLocation (juce::int64 id);
// The text when it already is a track location, else the location of its
// leading integer.
juce::String trackLocation (const juce::String& text);
// The same for playlists.
juce::String playlistLocation (const juce::String& text);
// -1 when the text is not a track location.
juce::int64 trackIdFromLocation (const juce::String& location);

// The first three characters after the last "." of a stream URL.
juce::String fileTypeHint (const juce::String& url);

} // namespace soundcloud
