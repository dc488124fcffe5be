/*
 * Derives views from the library's item list: artist and album groups, playlists read from M3U
 * files, a lookup by id and a text filter. Results are built afresh on each call and hold copies
 * of the items. getArtists and getAlbums share groupBy, which takes the field as a member pointer,
 * while textOf picks the field for itemsContaining.
 */
#include "MediaLibrary.h"

#include "Source/Platform/Foundation/StringComparison.h"

#include <algorithm>
#include <map>

#include <unistd.h>

namespace platform
{
namespace
{
// The map compares exactly, so "Blues" and "blues" form two groups, which the sort, blind to case,
// then sets side by side. Items with an empty field share one group with an empty name.
std::vector<MediaItemCollection> groupBy (const std::vector<MediaItem>& items, juce::String MediaItem::*text)
{
    std::map<juce::String, MediaItemCollection> groups;
    for (const auto& item : items)
    {
        auto& group = groups[item.*text];
        // An empty item list marks a group that operator[] has just made, since each pass adds an
        // item to its group.
        if (group.items.empty())
        {
            group.name = item.*text;
            group.persistentId = MediaLibrary::persistentIdFor (group.name);
        }
        group.items.push_back (item);
    }
    std::vector<MediaItemCollection> result;
    for (auto& entry : groups)
        result.push_back (std::move (entry.second));
    // Being stable, the sort leaves names that differ only in case in the map's order.
    std::stable_sort (result.begin(), result.end(), [] (const MediaItemCollection& a, const MediaItemCollection& b)
                      { return StringComparison::localizedCaseInsensitiveCompare (a.name, b.name) < 0; });
    return result;
}

// The reference points into the item and must not outlive it.
const juce::String& textOf (const MediaItem& item, MediaProperty property)
{
    switch (property)
    {
        case MediaProperty::artist: return item.artist;
        case MediaProperty::albumTitle: return item.album;
        case MediaProperty::title: break;
    }
    return item.title;
}
} // namespace

bool MediaLibrary::isAvailable() const
{
    const auto folder = getMusicFolder();
    if (! folder.isDirectory() || ::access (folder.getFullPathName().toRawUTF8(), R_OK | X_OK) != 0)
        return false;
    // One visible entry of any kind is enough; an empty folder, or one with only hidden entries,
    // counts as unavailable.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*",
                                                            juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles))
    {
        juce::ignoreUnused (entry);
        return true;
    }
    return false;
}

std::optional<std::vector<MediaItem>> MediaLibrary::queryItems (std::uint64_t persistentId)
{
    // nullopt means the library is unavailable; an empty vector means it has no item with that id.
    if (! isAvailable())
        return std::nullopt;
    std::vector<MediaItem> found;
    if (auto item = findItem (persistentId))
        found.push_back (*item);
    return found;
}

std::vector<MediaItemCollection> MediaLibrary::getArtists()
{
    return groupBy (getItems(), &MediaItem::artist);
}

std::vector<MediaItemCollection> MediaLibrary::getAlbums()
{
    return groupBy (getItems(), &MediaItem::album);
}

std::vector<MediaPlaylist> MediaLibrary::getPlaylists()
{
    // byPath points into this local copy, which must stay unchanged until the playlists are
    // filled.
    const auto items = getItems();
    const auto folder = getMusicFolder();
    std::map<juce::String, const MediaItem*> byPath;
    for (const auto& item : items)
        byPath[item.file.getFullPathName()] = &item;

    juce::Array<juce::File> files;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*.m3u;*.m3u8", juce::File::findFiles))
        files.add (entry.getFile());
    // Directory iteration promises no order, so sorting gives the playlists a steady one.
    files.sort();

    std::vector<MediaPlaylist> playlists;
    for (const auto& file : files)
    {
        MediaPlaylist playlist;
        playlist.file = file;
        playlist.name = file.getFileNameWithoutExtension();
        // The relative path tells apart playlists of the same name in different subfolders.
        playlist.persistentId = persistentIdFor (file.getRelativePathFrom (folder));
        juce::StringArray lines;
        file.readLines (lines);
        for (auto line : lines)
        {
            line = line.trim();
            if (line.isEmpty() || line.startsWithChar ('#'))
                continue;
            // An absolute path is taken as it stands; a relative one from
            // the playlist's folder.
            const auto target = file.getParentDirectory().getChildFile (line);
            // A path without a library item is dropped, and one listed twice is kept twice. A
            // playlist left with no items is still returned.
            const auto found = byPath.find (target.getFullPathName());
            if (found != byPath.end())
                playlist.items.push_back (*found->second);
        }
        playlists.push_back (std::move (playlist));
    }
    return playlists;
}

std::vector<MediaItem> MediaLibrary::itemsContaining (const std::vector<MediaItem>& items, MediaProperty property,
                                                      const juce::String& text)
{
    std::vector<MediaItem> found;
    for (const auto& item : items)
        if (StringComparison::containsInsensitive (textOf (item, property), text))
            found.push_back (item);
    return found;
}

} // namespace platform
