#pragma once

#include "Source/Platform/Foundation/UserDefaults.h"

#include <juce_core/juce_core.h>

namespace db
{

// The sort the user chose for each browser tab, kept in the user defaults
// under "BrowseCurrentSort": a dictionary from the tab's key to the pair
// [sort kind, order]. Sort kinds: 0 title, 1 artist, 2 BPM, 3 duration,
// 4 key, 5 none (the list's own order; 6 album is derived, never stored).
// Order 0 ascending, anything else descending.
//
// Threads: any thread except the audio thread (reads the settings file).
struct SortState
{
    enum Kind
    {
        title = 0,
        artist = 1,
        bpm = 2,
        duration = 3,
        key = 4,
        none = 5,
        album = 6
    };

    enum TabType
    {
        tracksTab = 0,
        artistsTab = 1,
        albumsTab = 2,
        genreTab = 3,
        chartsTab = 4,
        addTracksTab = 5,
        playlistsTab = 6,
        historyTab = 7,
        suggestionTab = 8,
        recListTab = 9
    };

    struct Pair
    {
        int kind = none;
        int order = 0;
    };

    // "TRACKS", "ARTISTS", "ALBUMS", "GENRE", "CHARTS", "ADD TRACKS",
    // "PLAYLISTS", "HISTORY", "SUGGESTION", "REC LIST" for 0..9; the empty
    // text otherwise.
    static juce::String tabKey (int tabType);

    // Stores (and returns) the table with every tab at (5, 0).
    static juce::var createDefaultSort (platform::UserDefaults& defaults = platform::UserDefaults::standard());
    // The stored table; on first use the default one, stored.
    static juce::var readSort (platform::UserDefaults& defaults = platform::UserDefaults::standard());
    // The tab's stored pair; (5, 0) when none is stored for the tab, or what
    // is stored is no pair of numbers with a kind of the table.
    static Pair readCurrentSort (int tabType, platform::UserDefaults& defaults = platform::UserDefaults::standard());
    static void writeCurrentSort (Pair pair, int tabType, platform::UserDefaults& defaults = platform::UserDefaults::standard());
};

} // namespace db
