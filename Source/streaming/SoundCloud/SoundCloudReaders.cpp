#include "SoundCloudReaders.h"

namespace soundcloud
{

namespace
{
juce::String text (const juce::var& object, const char* key)
{
    return object.getProperty (key, {}).toString();
}

juce::int64 int64Of (const juce::var& object, const char* key)
{
    const auto value = object.getProperty (key, {});
    if (value.isString())
        return value.toString().getLargeIntValue();
    return static_cast<juce::int64> (value);
}

int intOf (const juce::var& object, const char* key)
{
    return static_cast<int> (int64Of (object, key));
}

bool boolOf (const juce::var& object, const char* key)
{
    return static_cast<bool> (object.getProperty (key, {}));
}

// Leading blanks, sign and digits; 0 when there are none.
juce::int64 leadingInteger (const juce::String& text)
{
    return text.trimStart().getLargeIntValue();
}

juce::String location (const char* prefix, juce::int64 id)
{
    return id < 0 ? juce::String (prefix) : juce::String (prefix) + juce::String (id);
}
} // namespace

User readUser (const juce::var& value)
{
    User user;
    if (! value.isObject())
        return user;
    user.id = static_cast<juce::uint64> (int64Of (value, "id"));
    user.username = text (value, "username");
    user.country = text (value, "country");
    user.avatarUrl = text (value, "avatar_url");
    user.displayName = user.username;
    return user;
}

Track readTrack (const juce::var& value)
{
    Track track;
    if (! value.isObject())
        return track;
    track.urn = text (value, "urn");
    track.artworkUrl = text (value, "artwork_url");
    track.permalinkUrl = text (value, "permalink_url");
    track.duration = intOf (value, "duration");
    track.title = text (value, "title");
    track.uid = text (value, "uid");
    track.streamable = boolOf (value, "streamable");
    track.user = readUser (value.getProperty ("user", {}));
    track.likedByCurrentUser = boolOf (value, "liked_by_current_user");
    track.mediaHref = text (value, "media_href");
    track.policy = text (value, "policy");
    track.monetizationModel = text (value, "monetization_model");
    track.commentsCount = intOf (value, "comments_count");
    track.description = text (value, "description");
    track.purchaseUrl = text (value, "purchase_url");
    const auto isExplicit = value.getProperty ("is_explicit", {});
    track.isExplicit = isExplicit.isVoid() ? juce::String() : isExplicit.isBool() ? juce::String ((bool) isExplicit ? "1" : "0")
                                                                                   : isExplicit.toString();
    track.id = int64Of (value, "id");
    if (track.urn.isEmpty())
        track.urn = trackLocation (track.id);
    return track;
}

Playlist readPlaylist (const juce::var& value)
{
    Playlist playlist;
    if (! value.isObject())
        return playlist;
    playlist.id = int64Of (value, "id");
    playlist.trackCount = intOf (value, "track_count");
    playlist.isAlbum = boolOf (value, "is_album");
    playlist.artworkUrl = text (value, "artwork_url");
    playlist.permalinkUrl = text (value, "permalink_url");
    playlist.duration = intOf (value, "duration");
    playlist.title = text (value, "title");
    return playlist;
}

CategoryList readCategory (const juce::var& root, const juce::String& kind)
{
    CategoryList list;
    list.kind = kind;
    const auto categories = root.getProperty ("categories", {});
    if (! categories.isObject())
        return list;
    if (const auto* names = categories.getProperty (juce::Identifier (kind.isEmpty() ? "_" : kind), {}).getArray())
        for (const auto& name : *names)
            list.names.add (name.toString());
    return list;
}

MediaInfo readMediaInfo (const juce::var& root, const juce::String& trackKey)
{
    MediaInfo info;
    info.trackKey = trackKey;
    const auto media = root.getProperty ("media", {});
    const auto beacons = root.getProperty ("beacons", {});
    info.httpUrl = text (media, "http");
    info.streamUrl = info.httpUrl;
    info.hlsUrl = text (media, "hls");
    info.rtmpUrl = text (media, "rtmp");
    info.httpHqUrl = text (media, "http_hq");
    info.previewUrl = text (media, "preview_mp3_128_url");
    info.playBeaconUrl = text (beacons, "play");
    info.pauseBeaconUrl = text (beacons, "pause");
    info.stopBeaconUrl = text (beacons, "stop");
    info.checkpointBeaconUrl = text (beacons, "checkpoint");
    return info;
}

juce::String userLocation (juce::int64 id)
{
    return location (kUserPrefix, id);
}

juce::String trackLocation (juce::int64 id)
{
    return location (kTrackPrefix, id);
}

juce::String trackLocation (const juce::String& text)
{
    return text.startsWith (kTrackPrefix) ? text : trackLocation (leadingInteger (text));
}

juce::String playlistLocation (const juce::String& text)
{
    return text.startsWith (kPlaylistPrefix) ? text : location (kPlaylistPrefix, leadingInteger (text));
}

juce::int64 trackIdFromLocation (const juce::String& location)
{
    return trackIdFromKey (location);
}

juce::String fileTypeHint (const juce::String& url)
{
    const auto dot = url.lastIndexOfChar ('.');
    const auto tail = dot < 0 ? url : url.substring (dot + 1);
    return tail.length() >= 3 ? tail.substring (0, 3) : tail;
}

} // namespace soundcloud
