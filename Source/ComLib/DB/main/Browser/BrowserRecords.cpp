/*
 * Turns library rows, music-library items, file paths and streaming records into plain browser
 * records, and writes and reads the track record as a keyed archive. fromAudioID chooses the
 * source by audio type and leaves the field copying to fromMediaItem or fromTrackInfo. Decoding
 * passes the stored file path through repairArchivedPath, so the path that comes back can differ
 * from the archived one. The converters return fresh values and share no state, but both path
 * repair and the file-path lookup query the disk.
 */
#include "BrowserRecords.h"

#include "ContentsLoader.h"

#include "Source/Platform/Foundation/AppDirectory.h"

namespace db
{

void BrowseSongInfo::clear()
{
    title = {};
    artist = {};
    album = {};
    filePath = {};
    duration = 0.0;
    artworkImage = {};
    artworkPath = {};
    iCloudItem = false;
    isSupportedItem = true;
}

BrowseSongInfo BrowseSongInfo::fromTrackInfo (const TrackInfoContainer& record)
{
    BrowseSongInfo song;
    song.audioID = record.audioID();
    song.title = record.title();
    song.artist = record.artist();
    song.album = record.album();
    song.duration = record.duration();
    if (song.audioID.audioType == 2 || song.audioID.audioType == 6)
    {
        song.filePath = record.filePath();
        song.artworkPath = record.imageUrl();
    }
    else
    {
        // Only the file name of the stored path counts: "/old/Files/a.mp3" becomes "a.mp3" inside
        // the present folder, so a row stays usable after that folder moves. A stored path without
        // a slash is taken whole.
        song.filePath = juce::File (platform::DirectoryPath::directoryPath (platform::appDirFiles))
                            .getChildFile (record.filePath().fromLastOccurrenceOf ("/", false, false))
                            .getFullPathName();
    }
    return song;
}

BrowseSongInfo BrowseSongInfo::fromMediaItem (const platform::MediaItem& item)
{
    BrowseSongInfo song;
    // An id with its top bit set turns negative here; fromAudioID casts it back to the same
    // unsigned value for the lookup.
    song.audioID = { 1, (std::int64_t) item.persistentId, 1 };
    song.title = item.title;
    song.artist = item.artist;
    song.album = item.album;
    song.duration = item.duration;
    song.filePath = item.assetUrl;
    return song;
}

BrowseSongInfo BrowseSongInfo::fromAudioID (const AudioID& track, ContentsLoader& contents, LBDBManager& library)
{
    switch (track.audioType)
    {
        case 1:
        {
            const auto items = contents.getMPMediaItem ((std::uint64_t) track.uniqueId);
            if (! items.has_value())
                return {};
            // The size test also guards front() against an empty list. No answer, no item and
            // several items all give the same default record, so a caller can't tell them apart,
            // and its id is 0, not the requested one.
            return items->size() == 1 ? fromMediaItem (items->front()) : BrowseSongInfo();
        }
        case 2:
        case 6:
        case 7:
        case 8:
        {
            const auto record = TrackInfoContainer::withAudioID (library, track);
            // A missing row gives the default identity {1, 0, 1}, so the requested type is lost as
            // well as the id.
            return record.isValid() ? fromTrackInfo (record) : BrowseSongInfo();
        }
        default:
            return {};
    }
}

BrowseSongInfo BrowseSongInfo::fromFilePath (const juce::String& path, LBDBManager& library)
{
    BrowseSongInfo song;
    const auto record = TrackInfoContainer::withFilePath (library, path);
    if (record.isValid())
    {
        song.audioID = record.audioID();
        song.title = record.title();
        song.duration = record.duration();
    }
    else
    {
        // Type 0 keeps a path without a row distinct from the default type 1, which fromAudioID
        // would look up in the music library.
        song.audioID = { 0, 0, 1 };
    }
    // The absolute test must come first: juce::File expects a full path and asserts in debug
    // builds on a relative one.
    if (juce::File::isAbsolutePath (path) && juce::File (path).existsAsFile())
    {
        song.filePath = path;
    }
    else
    {
        // A row whose file has gone still gives its identity and duration; only the title and path
        // are blanked.
        song.title = {};
        song.filePath = {};
    }
    return song;
}

BrowseSongInfo BrowseSongInfo::fromStreamTrack (const StreamTrack& track)
{
    BrowseSongInfo song;
    // A service id other than 0 or 1 leaves the default identity {1, 0, 1}, so the track id is not
    // carried over.
    if (track.serviceID == 1)
        song.audioID = { 2, track.trackID, 1 };
    else if (track.serviceID == 0)
        song.audioID = { 6, track.trackID, 1 };
    song.title = track.name;
    song.artist = track.artist;
    song.duration = track.duration;
    song.artworkPath = track.artworkUrl;
    song.filePath = track.url;
    return song;
}

namespace
{
// Stores an empty text as a void var; initWithCoder reads texts with toString(), which makes a
// void var empty again.
juce::var archivedText (const juce::String& text)
{
    return text.isEmpty() ? juce::var() : juce::var (text);
}
} // namespace

// The key strings are the archive's format and must match those in initWithCoder; renaming one on
// either side loses that field.
void BrowseSongInfo::encodeWithCoder (platform::KeyedArchiver& coder) const
{
    coder.encodeInteger (audioID.audioType, "_audioType_");
    coder.encodeObject (juce::var ((juce::int64) audioID.uniqueId), "_uniqueID_");
    coder.encodeObject (archivedText (title), "_title_");
    coder.encodeObject (archivedText (artist), "_artist_");
    coder.encodeObject (archivedText (album), "_album_");
    coder.encodeObject (archivedText (filePath), "_filePath_");
    coder.encodeObject (duration, "_duration_");
    coder.encodeImage (artworkImage, "_artworkImage_");
    coder.encodeObject (archivedText (artworkPath), "_artworkPath_");
    coder.encodeBool (iCloudItem, "_iCloudItem_");
}

BrowseSongInfo BrowseSongInfo::initWithCoder (const platform::KeyedUnarchiver& coder)
{
    BrowseSongInfo song;
    // Only the type field of the identity is taken from the integer.
    song.audioID.audioType = (std::int16_t) coder.decodeInteger ("_audioType_");
    song.audioID.uniqueId = (juce::int64) coder.decodeObject ("_uniqueID_");
    song.title = coder.decodeObject ("_title_").toString();
    song.artist = coder.decodeObject ("_artist_").toString();
    song.album = coder.decodeObject ("_album_").toString();
    song.filePath = repairArchivedPath (coder.decodeObject ("_filePath_").toString());
    song.duration = (double) coder.decodeObject ("_duration_");
    song.artworkImage = coder.decodeImage ("_artworkImage_");
    song.artworkPath = coder.decodeObject ("_artworkPath_").toString();
    song.iCloudItem = coder.decodeBool ("_iCloudItem_");
    song.isSupportedItem = false;
    return song;
}

juce::String BrowseSongInfo::repairArchivedPath (const juce::String& path)
{
    // An empty path also leaves here. Without the "/v4" test such a location, having no
    // "/Documents" in it, would come out as the bare documents folder.
    if (! path.startsWithIgnoreCase ("/") || path.startsWithIgnoreCase ("/v4"))
        return path;
    // A file still where the record says stays there (a track loaded from
    // outside the documents folder): only a path whose folder moved away is
    // re-rooted.
    if (juce::File (path).existsAsFile())
        return path;
    // The first match counts: in "/var/old/Documents/Sets/a.mp3" it is at 8, so the tail starts at
    // 8 + 10 = 18 and is "/Sets/a.mp3".
    const auto at = path.indexOfIgnoreCase ("/Documents");
    const auto tail = at < 0 ? juce::String() : path.substring (at + (int) juce::String ("/Documents").length());
    const juce::File documents (platform::DirectoryPath::directoryPath (platform::appDirDocuments));
    // getChildFile takes a path with a leading slash as absolute and would ignore the documents
    // folder, hence the trim to "Sets/a.mp3".
    const auto relative = tail.trimCharactersAtStart ("/");
    // With no "/Documents" in the path, or nothing after it, the result is the folder itself. The
    // new path is not checked for existence.
    return relative.isEmpty() ? documents.getFullPathName() : documents.getChildFile (relative).getFullPathName();
}

juce::NamedValueSet BrowseSongInfo::createPlayingInfoWithSongInfo (const BrowseSongInfo& song)
{
    juce::NamedValueSet info;
    info.set (kPlayingInfoTitle, song.title);
    info.set (kPlayingInfoArtist, song.artist);
    info.set (kPlayingInfoDuration, song.duration);
    if (song.artworkImage.isValid())
    {
        juce::MemoryOutputStream png;
        juce::PNGImageFormat().writeImageToStream (song.artworkImage, png);
        // The set receives its own copy of the PNG bytes, so it outlives the local stream.
        info.set (kPlayingInfoArtwork, png.getMemoryBlock());
    }
    return info;
}

StreamGenre StreamGenre::fromNative (const streaming::Genre& genre, std::int32_t serviceID)
{
    return { serviceID, genre.category == 1 ? 1 : 0, genre.name, (std::int64_t) genre.id };
}

StreamTrack StreamTrack::fromNative (const streaming::Track& native, std::int32_t serviceID)
{
    StreamTrack track;
    track.serviceID = serviceID;
    track.trackID = native.id;
    track.name = native.title + " " + native.mixName;
    track.artist = native.artist;
    track.key = native.key;
    // A negative length (or none) reads 0 s.
    track.duration = std::max (0, native.durationMs) * 0.001;
    track.url = native.url;
    track.album = native.album;
    track.artworkUrl = native.artworkUrl;
    track.bpm = native.bpm;
    // The track's three flat genre fields go through StreamGenre::fromNative so that the category
    // is folded the same way: a native 3 becomes 0.
    track.genre = StreamGenre::fromNative ({ native.genreId, native.genreName, native.genreCategory }, serviceID);
    return track;
}

StreamPlaylist StreamPlaylist::fromNative (const streaming::Playlist& playlist, std::int32_t serviceID)
{
    return { serviceID, playlist.name, playlist.id };
}

AudioID StreamTrack::audioID() const
{
    return { serviceID == 1 ? 2 : 6, trackID, 1 };
}

} // namespace db
