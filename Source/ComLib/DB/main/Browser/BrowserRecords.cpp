#include "BrowserRecords.h"

#include "Source/Platform/Foundation/AppDirectory.h"

namespace db
{

BrowseSongInfo BrowseSongInfo::fromTrackInfo (const TrackInfoContainer& record)
{
    BrowseSongInfo song;
    song.audioID = record.audioID();
    song.title = record.title();
    song.artist = record.artist();
    song.album = record.album();
    song.duration = record.duration();
    if (song.audioID.audioType == 2 || song.audioID.audioType == 6)
        song.filePath = record.filePath();
    else
        song.filePath = juce::File (platform::DirectoryPath::directoryPath (platform::appDirFiles))
                            .getChildFile (record.filePath().fromLastOccurrenceOf ("/", false, false))
                            .getFullPathName();
    return song;
}

BrowseSongInfo BrowseSongInfo::fromMediaItem (const platform::MediaItem& item)
{
    BrowseSongInfo song;
    song.audioID = { 1, (std::int64_t) item.persistentId, 1 };
    song.title = item.title;
    song.artist = item.artist;
    song.album = item.album;
    song.duration = item.duration;
    song.filePath = item.assetUrl;
    return song;
}

AudioID StreamTrack::audioID() const
{
    return { serviceID == 1 ? 2 : 6, trackID, 1 };
}

} // namespace db
