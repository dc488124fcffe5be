/*
 * Builds the browser's lists from two sources, the library database and the music library.
 * Playlists and history days start as stored identities: resolveAll looks each one up, keeps those
 * that match the search, and takes the ones that are gone out of the playlists before it returns.
 * So a call that looks like plain reading can write to the library. Recordings are checked against
 * their folder in a similar way, while the other lists are read without any cleaning.
 */
#include "ContentsLoader.h"

#include "BundleFiles.h"
#include "SortState.h"

#include "Source/ComLib/DB/main/CollationRule.h"
#include "Source/ComLib/DB/main/TagLists.h"
#include "Source/ComLib/DB/main/TrackRegistration.h"
#include "Source/Platform/Foundation/AppDirectory.h"

#include <algorithm>

#include <unistd.h>

namespace db
{
namespace
{
bool recordMatches (const TrackInfoContainer& record, const juce::String& searchText)
{
    return searchText.isEmpty() || CollationRule::contains (record.title(), searchText)
           || CollationRule::contains (record.artist(), searchText) || CollationRule::contains (record.album(), searchText);
}

bool itemMatches (const platform::MediaItem& item, const juce::String& searchText)
{
    if (searchText.isEmpty())
        return true;
    // itemsContaining works on a list, so the item is wrapped in a list of one. That gives
    // playlist entries the same matching rule that tracks() applies to whole lists.
    const std::vector<platform::MediaItem> one { item };
    for (const auto property : { platform::MediaProperty::title, platform::MediaProperty::artist, platform::MediaProperty::albumTitle })
        if (! platform::MediaLibrary::itemsContaining (one, property, searchText).empty())
            return true;
    return false;
}

bool isReadableFolder (const juce::File& folder)
{
    // On a directory, read permission allows listing its entries and execute permission allows
    // reaching them. Without the second, the existence test on each recording would fail and every
    // file would look deleted.
    return folder.isDirectory() && ::access (folder.getFullPathName().toRawUTF8(), R_OK | X_OK) == 0;
}

// A path without a slash comes back whole, so a bare file name works as well.
juce::String lastPathComponent (const juce::String& path)
{
    return path.fromLastOccurrenceOf ("/", false, false);
}
} // namespace

ContentsLoader::ContentsLoader (LBDBManager& libraryToUse, platform::MediaLibrary& mediaLibrary,
                                platform::UserDefaults& defaultsToUse)
    : library (libraryToUse), media (mediaLibrary), defaults (defaultsToUse)
{
}

std::optional<std::vector<platform::MediaItem>> ContentsLoader::getMPMediaItem (std::uint64_t persistentId)
{
    // The cloud-hiding setting leaves every item here: no item of a music
    // folder is held only in the cloud.
    return media.queryItems (persistentId);
}

// The result has three outcomes. A record or an item is set when the track exists and matches;
// stale is set when its source answered that it is gone; nothing is set when it should merely be
// left out, for instance because the search does not match. Only stale leads to a deletion, so a
// search miss must never set it.
ContentsLoader::Resolved ContentsLoader::resolve (const AudioID& track, const juce::String& searchText)
{
    Resolved resolved;
    switch (track.audioType)
    {
        case 2:
        case 6:
        case 7:
        case 8:
        {
            auto record = TrackInfoContainer::withAudioID (library, track);
            if (! record.isValid())
                resolved.stale = true;
            else if (recordMatches (record, searchText))
                resolved.record = std::move (record);
            break;
        }
        case 1:
        {
            const auto items = getMPMediaItem ((std::uint64_t) track.uniqueId);
            if (! items)
                break; // the library is away: neither listed nor gone
            // An empty answer means the track is gone. It differs from no answer at all, handled
            // above, which must not cost the playlist its entry.
            if (items->size() != 1)
                resolved.stale = true;
            else if (itemMatches (items->front(), searchText))
                resolved.item = items->front();
            break;
        }
        // Other types, such as the recordings' type 5, are neither listed nor reported as gone, so
        // their entries stay stored.
        default:
            break;
    }
    return resolved;
}

std::vector<ContentsLoader::Resolved> ContentsLoader::resolveAll (const std::vector<AudioID>& tracks,
                                                                  const juce::String& searchText)
{
    std::vector<Resolved> all;
    // Gone tracks are gathered first and removed in one go after the loop, so the playlists are
    // walked once however many tracks are gone.
    std::vector<AudioID> stale;
    for (const auto& track : tracks)
    {
        auto resolved = resolve (track, searchText);
        // After this test each kept result holds exactly one of record and item. The callers rely
        // on it when they dereference the item because there is no record.
        if (resolved.stale)
            stale.push_back (track);
        else if (resolved.record || resolved.item)
            all.push_back (std::move (resolved));
    }
    if (! stale.empty())
        removeFromAllTagLists (stale);
    return all;
}

std::vector<AudioID> ContentsLoader::tagListTracks (std::int64_t nameID)
{
    std::vector<AudioID> tracks;
    for (const auto& row : library.getTagTracks (nameID))
        tracks.push_back ({ (std::int32_t) row.audioType, (std::int64_t) row.uniqueIDValue(), 1 });
    return tracks;
}

// Works on every playlist, not just the one being opened, since a track that is gone is gone for
// all of them.
void ContentsLoader::removeFromAllTagLists (const std::vector<AudioID>& tracks)
{
    for (const auto& list : getTagLists (library))
    {
        std::vector<AudioID> held;
        // Only tracks the playlist really holds are passed on, and a playlist holding none of them
        // is not written to.
        for (const auto& track : tracks)
            if (library.countTagTrack (list.nameID, track) > 0)
                held.push_back (track);
        if (! held.empty())
            removeTagEntries (library, list.nameID, held);
    }
}

std::vector<BrowserItem> ContentsLoader::taglist (std::int64_t nameID, const juce::String& searchText)
{
    std::vector<BrowserItem> items;
    // tagListTracks returns its own copy of the entries, so the removal inside resolveAll cannot
    // disturb the list being walked. The loop variable is not const, so that the records can be
    // moved out.
    for (auto& resolved : resolveAll (tagListTracks (nameID), searchText))
        items.push_back (resolved.record ? makeBrowserItem (std::move (*resolved.record)) : makeBrowserItem (std::move (*resolved.item)));
    return items;
}

std::vector<BrowseSongInfo> ContentsLoader::taglistBrowseSongInfo (std::int64_t nameID, const juce::String& searchText)
{
    std::vector<BrowseSongInfo> songs;
    for (const auto& resolved : resolveAll (tagListTracks (nameID), searchText))
        songs.push_back (resolved.record ? BrowseSongInfo::fromTrackInfo (*resolved.record)
                                         : BrowseSongInfo::fromMediaItem (*resolved.item));
    return songs;
}

std::vector<BrowserItem> ContentsLoader::historyYear (int year, int month, int day, const juce::String& searchText)
{
    std::vector<BrowserItem> items;
    // A day's tracks take the same route as a playlist's, so opening a day can also remove gone
    // tracks from the playlists.
    for (auto& resolved : resolveAll (getHistoryTracks (library, year, month, day), searchText))
        items.push_back (resolved.record ? makeBrowserItem (std::move (*resolved.record)) : makeBrowserItem (std::move (*resolved.item)));
    return items;
}

std::vector<SongInfo> ContentsLoader::taglistSongInfo (std::int64_t nameID)
{
    std::vector<SongInfo> songs;
    // Skips resolveAll on purpose of the unchecked result: no lookup, no search and no removal, so
    // entries of tracks that are gone are included.
    for (const auto& track : tagListTracks (nameID))
        songs.push_back ({ track.audioType, track.uniqueId });
    return songs;
}

std::vector<HistoryListEntry> ContentsLoader::history()
{
    std::vector<HistoryListEntry> entries;
    for (const auto& row : library.getHistoryList())
        entries.push_back ({ row.name, row.nameID, row.year, row.month, row.day });
    return entries;
}

std::vector<TaglistInfoContainer> ContentsLoader::taglists()
{
    std::vector<TaglistInfoContainer> lists;
    for (const auto& list : getTagLists (library))
        lists.push_back ({ list.name, list.nameID });
    return lists;
}

std::vector<platform::MediaPlaylist> ContentsLoader::iPodPlaylist()
{
    return media.getPlaylists();
}

std::vector<platform::MediaItemCollection> ContentsLoader::iPodArtist()
{
    return media.getArtists();
}

std::vector<platform::MediaItemCollection> ContentsLoader::iPodAlbum()
{
    return media.getAlbums();
}

int ContentsLoader::mediaGrouping (int tabType)
{
    return SortState::readCurrentSort (tabType, defaults).kind == SortState::artist ? 2 : 0;
}

std::vector<platform::MediaItem> ContentsLoader::tracks (int tabType, std::uint64_t collectionID, const juce::String& searchText)
{
    std::vector<platform::MediaItem> items;
    // When no collection has the id, items stays empty, so an id that no longer exists gives an
    // empty list and not the whole library.
    const auto fromCollections = [&] (const std::vector<platform::MediaItemCollection>& collections)
    {
        for (const auto& collection : collections)
            if (collection.persistentId == collectionID)
                items = collection.items;
    };
    if (collectionID != 0 && tabType == SortState::artistsTab)
        fromCollections (media.getArtists());
    else if (collectionID != 0 && tabType == SortState::albumsTab)
        fromCollections (media.getAlbums());
    else if (collectionID != 0 && tabType == SortState::playlistsTab)
    {
        for (const auto& playlist : media.getPlaylists())
            if (playlist.persistentId == collectionID)
                items = playlist.items;
    }
    else
        items = media.getItems();

    // A playlist keeps its own order. Everything else, including the full list shown for
    // collection id 0, is sorted by artist or title; the sort is stable, so tracks by the same
    // artist stay in the order the music library gave.
    if (tabType != SortState::playlistsTab || collectionID == 0)
    {
        const bool byArtist = mediaGrouping (tabType) == 2;
        std::stable_sort (items.begin(), items.end(), [byArtist] (const platform::MediaItem& a, const platform::MediaItem& b)
                          { return CollationRule::localizedCompare (byArtist ? a.artist : a.title, byArtist ? b.artist : b.title) < 0; });
    }

    if (searchText.isEmpty())
        return items;
    std::vector<platform::MediaItem> found;
    // One pass per property, so the result is in three runs, each in the order set above: title
    // matches, then artist matches, then album matches.
    for (const auto property : { platform::MediaProperty::title, platform::MediaProperty::artist, platform::MediaProperty::albumTitle })
    {
        const auto matching = platform::MediaLibrary::itemsContaining (items, property, searchText);
        found.insert (found.end(), matching.begin(), matching.end());
    }
    return found;
}

juce::StringArray ContentsLoader::recordingFiles()
{
    const juce::File folder (platform::DirectoryPath::directoryPath (platform::appDirRecording));
    // This test has to come before the comparison below: with the folder away every recording
    // would seem missing and its library record would be deleted.
    if (! isReadableFolder (folder))
        return {}; // away: nothing listed, nothing deleted
    auto stored = getFilePathsByAudioType (library, 5);
    juce::StringArray missing;
    for (const auto& path : stored)
    {
        // Only the file name of the stored path counts. It is looked up in the present recording
        // folder, so a path stored under another folder still finds its file.
        const auto candidate = folder.getChildFile (lastPathComponent (path));
        if (! candidate.existsAsFile())
            missing.add (candidate.getFullPathName());
    }
    if (! missing.isEmpty())
    {
        removeFileByPath (library, missing);
        // Read again after the removal, so the names returned are those the library still holds.
        stored = getFilePathsByAudioType (library, 5);
    }
    juce::StringArray names;
    for (const auto& path : stored)
        names.add (lastPathComponent (path));
    return names;
}

std::vector<TrackInfoContainer> ContentsLoader::tutorialTrack (int demoNumber)
{
    std::vector<TrackInfoContainer> records;
    if (demoNumber != 1 && demoNumber != 2)
        return records;
    // Demo 1 is table index 3, the first demo track; demo 2 is 3 + 4 - 1 = 6, the last of the four
    // and not the one at index 4.
    const auto name = BundleFiles::fileName (demoNumber == 1 ? BundleFiles::kFirstDemoTrack
                                                             : BundleFiles::kFirstDemoTrack + BundleFiles::kDemoTrackCount - 1);
    for (const auto& path : getFilePathsByAudioType (library, 8))
        if (lastPathComponent (path) == name)
            records.push_back (TrackInfoContainer::withFilePath (library, path));
    return records;
}

std::vector<TrackInfoContainer> ContentsLoader::recordsOfType (std::int64_t audioType)
{
    std::vector<TrackInfoContainer> records;
    for (const auto& path : getFilePathsByAudioType (library, audioType))
        records.push_back (TrackInfoContainer::withFilePath (library, path));
    return records;
}

std::vector<TrackInfoContainer> ContentsLoader::cloudCopyTracks (const juce::String& searchText)
{
    auto records = recordsOfType (8);
    auto imported = recordsOfType (7);
    records.insert (records.end(), imported.begin(), imported.end());
    // remove_if keeps the order of what remains, so demo tracks still come before imported files
    // after the search.
    records.erase (std::remove_if (records.begin(), records.end(),
                                   [&] (const TrackInfoContainer& record) { return ! recordMatches (record, searchText); }),
                   records.end());
    return records;
}

// With "?id=123" the query is "id=123" and its parts are "id" and "123", so item 123 is looked up.
// The name before the "=" is not checked. With "?id=123&x=4" the second part is "123&x", which is
// not all digits, and the answer is nothing.
std::optional<platform::MediaItem> ContentsLoader::getMediaItemForURL (const juce::String& url)
{
    const auto query = url.fromFirstOccurrenceOf ("?", false, false);
    juce::StringArray parts;
    parts.addTokens (query, "=", "");
    // The empty test on the value is needed beside the digit test, because an empty text contains
    // no wrong character and would be read as 0.
    if (query.isEmpty() || parts.size() < 2 || parts[1].isEmpty() || ! parts[1].containsOnly ("0123456789"))
        return std::nullopt;
    return media.findItem ((std::uint64_t) std::strtoull (parts[1].toRawUTF8(), nullptr, 10));
}

} // namespace db
