#pragma once

#include <juce_core/juce_core.h>

namespace soundcloud
{

// The records the SoundCloud readers make of the service's JSON. Ids are
// 64-bit throughout.

struct User
{
    juce::uint64 id = 0;
    juce::String username, country, avatarUrl, displayName;
    bool contentHighTier = false; // the account's plan allows streaming
};

struct Track
{
    juce::String urn, artworkUrl, permalinkUrl;
    int duration = 0;
    juce::String title, uid;
    bool streamable = false;
    User user;
    bool likedByCurrentUser = false;
    juce::String mediaHref, policy, monetizationModel;
    int commentsCount = 0;
    juce::String description, purchaseUrl;
    juce::String isExplicit; // "1", "0" or "" when absent
    juce::int64 id = 0;
};

struct Playlist
{
    juce::int64 id = 0;
    int trackCount = 0;
    bool isAlbum = false;
    juce::String artworkUrl, permalinkUrl;
    int duration = 0;
    juce::String title;
    User user;                 // not filled by the reader
    juce::Array<Track> tracks; // not filled by the reader
};

struct CategoryList
{
    juce::String kind;
    juce::StringArray names;
};

// The playback links of one track, from the service's play response.
struct MediaInfo
{
    juce::String trackKey; // the track location
    juce::String streamUrl, httpUrl, hlsUrl, rtmpUrl, httpHqUrl, previewUrl;
    juce::String playBeaconUrl, pauseBeaconUrl, stopBeaconUrl, checkpointBeaconUrl;
};

} // namespace soundcloud
