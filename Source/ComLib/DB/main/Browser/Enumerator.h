#pragma once

#include "BrowserRecords.h"
#include "SortState.h"

#include "Source/ComLib/DB/main/LBDBManager.h"
#include "Source/Platform/Foundation/UserDefaults.h"

#include <juce_core/juce_core.h>

#include <map>
#include <vector>

namespace db
{

// Turns a flat list of browser items into the sectioned table the browser
// shows: the ordered section titles and, per title, its ordered items. The
// titles (index letters, albums, duration and BPM buckets, keys, playlist
// origins, genre groups, history months) and both orders follow the sort
// the user chose for the tab.
//
// Track items are library records, music-library items and streaming
// tracks; their texts sort in the user's locale, case ignored
// (CollationRule::localizedCompare). The BPM and key builds read one main
// row per item from the library.
//
// Threads: one thread (the main thread); no locking.
class Enumerator
{
public:
    // Tab modes of the tracks tab.
    enum TabMode
    {
        musicLibraryMode = 0,
        beatportMode = 1,
        soundCloudMode = 2,
        filesMode = 3
    };

    explicit Enumerator (LBDBManager& library, platform::UserDefaults& defaults = platform::UserDefaults::standard());

    bool hasSection = true;
    std::vector<juce::String> sections;
    std::map<juce::String, std::vector<BrowserItem>> sectionDatas;

    void clear();
    // Headers are shown for every kind but BPM, duration, key and none.
    void updateSection (int sortKind);

    // Clears, takes the tab's stored sort (kind 5 stands for title in the
    // tracks tab's music-library and files modes, album in the artists tab,
    // the list's own order elsewhere; the suggestion tab keeps what is
    // stored) and builds.
    void enumerateTrackItem (const std::vector<BrowserItem>& items, int tabType, int tabMode);

    // Builds by one sort kind, replacing sections and items.
    void enumerateTrackItemTitle (const std::vector<BrowserItem>& items, bool isAsc);
    void enumerateTrackItemArtist (const std::vector<BrowserItem>& items, bool isAsc);
    void enumerateTrackItemAlbum (const std::vector<BrowserItem>& items, bool isAsc);
    void enumerateTrackItemDuration (const std::vector<BrowserItem>& items, bool isAsc);
    void enumerateTrackItemBPM (const std::vector<BrowserItem>& items, bool isAsc);
    void enumerateTrackItemKey (const std::vector<BrowserItem>& items, bool isAsc);
    // Appends "ALL" holding the items in their order.
    void enumerateTrackItemReset (const std::vector<BrowserItem>& items);
    void enumerateTrackItem (const std::vector<BrowserItem>& items, int sortKind, bool isAsc);

    // Collections by the index letter of their representative item's artist
    // (or album title when `byAlbum`), in input order, letters ascending.
    // No list: cleared.
    void enumerateCollection (const std::vector<BrowserItem>* collections, bool byAlbum);
    // Always "Qamo", "MyMusic", "Beatport", "SoundCloud" (no list: none).
    void enumeratePlaylist (const std::vector<BrowserItem>* playlists);
    // Service 0: "MUSIC" and "AUDIO" by category; 1: "MUSIC" only; both
    // lists always stored.
    void enumerateGenre (const std::vector<BrowserItem>* genres, int streamServiceID);
    // One section "ALL", no headers.
    void enumerateFileNames (const std::vector<BrowserItem>* names);
    // "year-month" sections, oldest first.
    void enumerateHistory (const std::vector<BrowserItem>& entries);

    // The item at (section, row), or null.
    const BrowserItem* findObject (int section, int row) const;
    // Every item, the sections in the map's order.
    std::vector<BrowserItem> getAllItems() const;

private:
    using Lists = std::map<juce::String, std::vector<BrowserItem>>;
    using TitleOrder = bool (*) (const juce::String&, const juce::String&);
    // Sorts each list by title then artist (artist then title), orders the
    // titles and, with a separator, folds each group of titles sharing the
    // text before it into its first title, then takes the result.
    void takeSorted (Lists lists, bool titleFirst, TitleOrder order, bool isAsc, const char* mergeSeparator);
    void sortTitleArtist (std::vector<BrowserItem>& list, bool titleFirst, bool isAsc) const;
    void buildLetters (const std::vector<BrowserItem>& items, bool byTitle, bool isAsc);
    std::int32_t storedBpm (const AudioID& track) const;
    juce::String keyText (const BrowserItem& item) const;

    LBDBManager& library;
    platform::UserDefaults& defaults;
};

} // namespace db
