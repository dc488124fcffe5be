/*
 * Sorts browser items into titled sections for a table. The result is held in two members:
 * sections has the titles in display order, and sectionDatas maps each title to its rows, so
 * findObject goes from section number to title to row. The track sorts group items into a local
 * map, order the rows and the titles, and then store both. Each tab-level call clears the previous
 * result first. A title must be spelled the same in both members, or its rows cannot be reached.
 */
#include "Enumerator.h"

#include "LocalizedStrings.h"
#include "SectionTitleOrder.h"

#include "Source/ComLib/DB/main/CollationRule.h"
#include "Source/ComLib/DB/main/KeyNames.h"

#include <algorithm>
#include <cstdio>
#include <optional>

namespace db
{
namespace
{
const juce::String kAll ("ALL");

juce::String titleOf (const BrowserItem& item)
{
    if (const auto* track = browserRecord<TrackInfoContainer> (item))
        return track->title();
    if (const auto* media = browserRecord<platform::MediaItem> (item))
        return media->title;
    if (const auto* stream = browserRecord<StreamTrack> (item))
        return stream->name;
    return {};
}

juce::String artistOf (const BrowserItem& item)
{
    if (const auto* track = browserRecord<TrackInfoContainer> (item))
        return track->artist();
    if (const auto* media = browserRecord<platform::MediaItem> (item))
        return media->artist;
    if (const auto* stream = browserRecord<StreamTrack> (item))
        return stream->artist;
    return {};
}

std::optional<double> durationOf (const BrowserItem& item)
{
    if (const auto* track = browserRecord<TrackInfoContainer> (item))
        return track->duration();
    if (const auto* media = browserRecord<platform::MediaItem> (item))
        return media->duration;
    if (const auto* stream = browserRecord<StreamTrack> (item))
        return stream->duration;
    return std::nullopt;
}

// The type and id under which the database is asked for an item's values. Music-library items are
// type 1 with their persistent id; an item of any other kind gets id 0.
AudioID identityOf (const BrowserItem& item)
{
    if (const auto* track = browserRecord<TrackInfoContainer> (item))
        return track->audioID();
    if (const auto* media = browserRecord<platform::MediaItem> (item))
        return { 1, (std::int64_t) media->persistentId, 1 };
    if (const auto* stream = browserRecord<StreamTrack> (item))
        return stream->audioID();
    return { 1, 0, 1 };
}

// The album-track-number sort key: a music-library item's number; a library
// record answers its album title; anything else has none (sorts first).
struct TrackNumberKey
{
    int rank = 0; // 0 none, 1 number, 2 text
    int number = 0;
    juce::String text;

    bool operator< (const TrackNumberKey& other) const
    {
        // Different kinds are never compared by value, only by rank: in one album, a music-library
        // item with number 12 comes before every library record. Two records with the same album
        // title compare equal, so a stable sort leaves them in the order they came.
        if (rank != other.rank)
            return rank < other.rank;
        return rank == 1 ? number < other.number : text.compare (other.text) < 0;
    }
};

TrackNumberKey trackNumberOf (const BrowserItem& item)
{
    if (const auto* media = browserRecord<platform::MediaItem> (item))
        return { 1, media->trackNumber, {} };
    if (const auto* track = browserRecord<TrackInfoContainer> (item))
        return { 2, 0, track->album() };
    return {};
}

// Descending order is the sorted list turned round, so one comparison function serves both
// directions.
void orderTitles (std::vector<juce::String>& titles, bool (*before) (const juce::String&, const juce::String&), bool isAsc)
{
    std::stable_sort (titles.begin(), titles.end(), before);
    if (! isAsc)
        std::reverse (titles.begin(), titles.end());
}

std::vector<juce::String> titlesOf (const std::map<juce::String, std::vector<BrowserItem>>& lists)
{
    std::vector<juce::String> titles;
    for (const auto& entry : lists)
        titles.push_back (entry.first);
    return titles;
}

// Walks the ordered titles and folds every title into the first one of its
// group (the text before `separator`; titles without it stay alone).
void mergeGroups (std::vector<juce::String>& titles, std::map<juce::String, std::vector<BrowserItem>>& lists,
                  const char* separator)
{
    std::vector<juce::String> kept;
    std::map<juce::String, juce::String> firstOfGroup;
    for (const auto& title : titles)
    {
        // The titles are map keys and therefore distinct. That matters below: a title met twice
        // would have its rows appended to themselves and then be erased.
        if (! title.contains (separator))
        {
            kept.push_back (title);
            continue;
        }
        // For "127.500000" and "127.949997" with the separator "." the group is "127" both times.
        // The title met first stays as the section's title and takes over the other's rows, which
        // follow its own.
        const auto group = title.upToFirstOccurrenceOf (separator, false, false);
        const auto first = firstOfGroup.find (group);
        if (first == firstOfGroup.end())
        {
            firstOfGroup[group] = title;
            kept.push_back (title);
            continue;
        }
        auto& into = lists[first->second];
        auto& from = lists[title];
        // The rows are copied before the erase, which destroys the list that from refers to.
        // References to other map entries, such as into, stay valid.
        into.insert (into.end(), from.begin(), from.end());
        lists.erase (title);
    }
    titles = std::move (kept);
}
} // namespace

Enumerator::Enumerator (LBDBManager& libraryToUse, platform::UserDefaults& defaultsToUse)
    : library (libraryToUse), defaults (defaultsToUse)
{
}

void Enumerator::clear()
{
    sections.clear();
    sectionDatas.clear();
    hasSection = true;
}

void Enumerator::updateSection (int sortKind)
{
    // Decided from the sort kind alone: title, artist and album sorts have sections, while BPM,
    // duration, key and unsorted lists do not, although the latter still fill sections and
    // sectionDatas.
    hasSection = sortKind != SortState::bpm && sortKind != SortState::duration && sortKind != SortState::key
                 && sortKind != SortState::none;
}

void Enumerator::enumerateTrackItem (const std::vector<BrowserItem>& items, int tabType, int tabMode)
{
    clear();
    const auto stored = SortState::readCurrentSort (tabType, defaults);
    int kind = stored.kind;
    // With no stored sort, the artists tab falls back to album and the tracks tab to title in its
    // music library and files modes. Other cases stay unsorted and end up in a single list.
    if (kind == SortState::none && tabType != SortState::suggestionTab)
    {
        if (tabType == SortState::artistsTab)
            kind = SortState::album;
        else if (tabType == SortState::tracksTab && (tabMode == musicLibraryMode || tabMode == filesMode))
            kind = SortState::title;
    }
    // Has to follow clear(), which sets hasSection to true, and to use the kind after the
    // fallback, not the stored one. A stored order of 0 means ascending.
    updateSection (kind);
    enumerateTrackItem (items, kind, stored.order == 0);
}

// Expects sections to be empty already, since the unsorted case appends its title instead of
// replacing the list. An unknown kind adds nothing.
void Enumerator::enumerateTrackItem (const std::vector<BrowserItem>& items, int sortKind, bool isAsc)
{
    switch (sortKind)
    {
        case SortState::title: enumerateTrackItemTitle (items, isAsc); break;
        case SortState::artist: enumerateTrackItemArtist (items, isAsc); break;
        case SortState::bpm: enumerateTrackItemBPM (items, isAsc); break;
        case SortState::duration: enumerateTrackItemDuration (items, isAsc); break;
        case SortState::key: enumerateTrackItemKey (items, isAsc); break;
        case SortState::none: enumerateTrackItemReset (items); break;
        case SortState::album: enumerateTrackItemAlbum (items, isAsc); break;
        default: break;
    }
}

void Enumerator::sortTitleArtist (std::vector<BrowserItem>& list, bool titleFirst, bool isAsc) const
{
    const auto first = titleFirst ? &titleOf : &artistOf;
    const auto second = titleFirst ? &artistOf : &titleOf;
    std::stable_sort (list.begin(), list.end(), [&] (const BrowserItem& a, const BrowserItem& b)
    {
        int c = CollationRule::localizedCompare (first (a), first (b));
        if (c == 0)
            c = CollationRule::localizedCompare (second (a), second (b));
        // Descending swaps the comparison rather than reversing the result, so rows equal in both
        // title and artist keep their incoming order in either direction.
        return isAsc ? c < 0 : c > 0;
    });
}

void Enumerator::takeSorted (Lists lists, bool titleFirst, TitleOrder order, bool isAsc, const char* mergeSeparator)
{
    // Rows are sorted before any merging. A merged section is therefore a series of sorted runs,
    // one for each original title, and not one list sorted by title.
    for (auto& entry : lists)
        sortTitleArtist (entry.second, titleFirst, isAsc);
    auto titles = titlesOf (lists);
    orderTitles (titles, order, isAsc);
    if (mergeSeparator != nullptr)
    {
        mergeGroups (titles, lists, mergeSeparator);
        // After merging, the remaining titles are ordered once more, by number, for durations as
        // well as for BPM.
        orderTitles (titles, &SectionTitleOrder::numberBefore, isAsc);
    }
    sections = std::move (titles);
    sectionDatas = std::move (lists);
}

void Enumerator::buildLetters (const std::vector<BrowserItem>& items, bool byTitle, bool isAsc)
{
    Lists lists;
    // The letter comes from the same field that sorts the rows first, so a section's rows and its
    // heading agree.
    for (const auto& item : items)
        lists[SectionTitleOrder::indexLetter (byTitle ? titleOf (item) : artistOf (item))].push_back (item);
    takeSorted (std::move (lists), byTitle, &SectionTitleOrder::letterBefore, isAsc, nullptr);
}

void Enumerator::enumerateTrackItemTitle (const std::vector<BrowserItem>& items, bool isAsc)
{
    buildLetters (items, true, isAsc);
}

void Enumerator::enumerateTrackItemArtist (const std::vector<BrowserItem>& items, bool isAsc)
{
    buildLetters (items, false, isAsc);
}

void Enumerator::enumerateTrackItemAlbum (const std::vector<BrowserItem>& items, bool isAsc)
{
    Lists lists;
    for (const auto& item : items)
    {
        juce::String album;
        if (const auto* track = browserRecord<TrackInfoContainer> (item))
            album = track->album();
        else if (const auto* media = browserRecord<platform::MediaItem> (item))
            album = media->album;
        // Streaming tracks have no album read here, so they join the tracks with an empty album
        // under the localized heading.
        if (album.isEmpty())
            album = LocalizedStrings::text ("Browse_UnknownAlbum");
        lists[album].push_back (item);
    }
    // The direction applies to the album headings only; inside an album the track numbers rise
    // even in a descending sort.
    for (auto& entry : lists)
        std::stable_sort (entry.second.begin(), entry.second.end(), [] (const BrowserItem& a, const BrowserItem& b)
                          { return trackNumberOf (a) < trackNumberOf (b); });
    auto titles = titlesOf (lists);
    orderTitles (titles, &SectionTitleOrder::letterBefore, isAsc);
    sections = std::move (titles);
    sectionDatas = std::move (lists);
}

void Enumerator::enumerateTrackItemDuration (const std::vector<BrowserItem>& items, bool isAsc)
{
    Lists lists;
    for (const auto& item : items)
    {
        const auto seconds = durationOf (item);
        // An item without a duration to read is left out of the result entirely, not put under a
        // heading of its own.
        if (! seconds)
            continue;
        // Zero, negative and not-a-number values all become 0, and the upper limit keeps the
        // conversion to 32 bits defined.
        const auto whole = *seconds > 0.0 ? (std::uint32_t) std::min (*seconds, 4294967295.0) : 0u;
        char text[32];
        // Fractions are dropped: 205.9 seconds gives 205 and "03:25". Minutes are not split into
        // hours, so 4000 seconds gives "66:40".
        std::snprintf (text, sizeof (text), "%02u:%02u", whole / 60, whole % 60);
        lists[text].push_back (item);
    }
    // Merging at ":" joins all durations of the same minute: "03:25" and "03:41" share one
    // section, titled with whichever was ordered first.
    takeSorted (std::move (lists), true, &SectionTitleOrder::durationBefore, isAsc, ":");
}

std::int32_t Enumerator::storedBpm (const AudioID& track) const
{
    const auto rows = library.getDataListForTrack (kTableMain, LBDBData::formatUniqueID ((std::uint64_t) track.uniqueId),
                                                   track.audioType);
    // Anything but exactly one row counts as unknown. The caller treats -1 like a stored 0, and
    // both go under the no-value title.
    return rows.size() == 1 ? rows.front().bpm : -1;
}

void Enumerator::enumerateTrackItemBPM (const std::vector<BrowserItem>& items, bool isAsc)
{
    Lists lists;
    for (const auto& item : items)
    {
        // Asks the database once for each item, library records included, so the cost grows with
        // the length of the list.
        const auto bpm = storedBpm (identityOf (item));
        juce::String text = SectionTitleOrder::noValue;
        if (bpm >= 1)
        {
            // Single precision first, as the stored value has always been
            // shown: 12795 reads 127.949997.
            const float value = (float) bpm * 0.01f;
            char buffer[64];
            std::snprintf (buffer, sizeof (buffer), "%f", (double) value);
            text = buffer;
        }
        lists[text].push_back (item);
    }
    // Merging at "." makes one section for each whole BPM: stored values 12750 and 12795 both land
    // in the group "127".
    takeSorted (std::move (lists), true, &SectionTitleOrder::numberBefore, isAsc, ".");
}

juce::String Enumerator::keyText (const BrowserItem& item) const
{
    if (const auto* track = browserRecord<TrackInfoContainer> (item))
        return track->key();
    if (const auto* media = browserRecord<platform::MediaItem> (item))
    {
        const auto rows = library.getDataListForTrack (kTableMain, LBDBData::formatUniqueID (media->persistentId), 1);
        return rows.size() == 1 ? rows.front().key : juce::String();
    }
    // A streaming track's key comes from the library record stored under its identity, not from
    // the track itself.
    if (const auto* stream = browserRecord<StreamTrack> (item))
        return TrackInfoContainer::withAudioID (library, stream->audioID()).key();
    return {};
}

void Enumerator::enumerateTrackItemKey (const std::vector<BrowserItem>& items, bool isAsc)
{
    Lists lists;
    for (const auto& item : items)
    {
        auto text = keyText (item);
        // A section is made only for names in the known key list; empty or unfamiliar text joins
        // the no-value section.
        if (! sortedKeyNames().contains (text) || text.isEmpty())
            text = SectionTitleOrder::noValue;
        lists[text].push_back (item);
    }
    takeSorted (std::move (lists), true, &SectionTitleOrder::keyBefore, isAsc, nullptr);
}

void Enumerator::enumerateTrackItemReset (const std::vector<BrowserItem>& items)
{
    sections.push_back (kAll);
    sectionDatas = { { kAll, items } };
}

void Enumerator::enumerateCollection (const std::vector<BrowserItem>* collections, bool byAlbum)
{
    clear();
    if (collections == nullptr)
        return;
    for (const auto& item : *collections)
    {
        juce::String text;
        // Only a collection with items is asked for its representative item. An empty one, or an
        // item of another kind, is filed under the letter for empty text instead of being dropped.
        if (const auto* collection = browserRecord<platform::MediaItemCollection> (item); collection != nullptr && ! collection->items.empty())
            text = byAlbum ? collection->representativeItem().album : collection->representativeItem().artist;
        sectionDatas[SectionTitleOrder::indexLetter (text)].push_back (item);
    }
    // Only the headings are sorted here; the rows under a letter keep the order of the incoming
    // list.
    sections = titlesOf (sectionDatas);
    orderTitles (sections, &SectionTitleOrder::letterBefore, true);
}

void Enumerator::enumeratePlaylist (const std::vector<BrowserItem>* playlists)
{
    clear();
    if (playlists == nullptr)
        return;
    sections = { "Qamo", "MyMusic", "Beatport", "SoundCloud" };
    // Indexing the map creates an empty list for each title, so all four sections exist even when
    // nothing falls into them.
    for (const auto& title : sections)
        sectionDatas[title];
    for (const auto& item : *playlists)
    {
        if (browserRecord<TaglistInfoContainer> (item) != nullptr)
            sectionDatas["Qamo"].push_back (item);
        else if (browserRecord<platform::MediaPlaylist> (item) != nullptr)
            sectionDatas["MyMusic"].push_back (item);
        else if (const auto* stream = browserRecord<StreamPlaylist> (item))
        {
            // A streaming playlist with any other service id is left out.
            if (stream->serviceID == 1)
                sectionDatas["Beatport"].push_back (item);
            else if (stream->serviceID == 0)
                sectionDatas["SoundCloud"].push_back (item);
        }
    }
    auto& mine = sectionDatas["MyMusic"];
    // The records are dereferenced without a test because the loop above puts nothing but
    // music-library playlists into this section. The other sections keep their incoming order.
    std::stable_sort (mine.begin(), mine.end(), [] (const BrowserItem& a, const BrowserItem& b) {
        return CollationRule::localizedCompare (browserRecord<platform::MediaPlaylist> (a)->name,
                                                browserRecord<platform::MediaPlaylist> (b)->name) < 0;
    });
}

void Enumerator::enumerateGenre (const std::vector<BrowserItem>* genres, int streamServiceID)
{
    clear();
    if (genres == nullptr)
        return;
    sectionDatas["MUSIC"];
    sectionDatas["AUDIO"];
    // Only the titles listed here can be reached through findObject. Service 1 gets a single
    // section, and an unknown service returns with no titles at all.
    if (streamServiceID == 0)
        sections = { "MUSIC", "AUDIO" };
    else if (streamServiceID == 1)
        sections = { "MUSIC" };
    else
        return;
    for (const auto& item : *genres)
        if (const auto* genre = browserRecord<StreamGenre> (item))
        {
            // Service 1 puts every genre under "MUSIC" whatever its category. For service 0,
            // category 0 goes there and 1 to "AUDIO"; other categories are dropped.
            if (streamServiceID == 1 || genre->category == 0)
                sectionDatas["MUSIC"].push_back (item);
            else if (genre->category == 1)
                sectionDatas["AUDIO"].push_back (item);
        }
}

void Enumerator::enumerateFileNames (const std::vector<BrowserItem>* names)
{
    clear();
    hasSection = false;
    if (names == nullptr)
        return;
    sections.push_back (kAll);
    sectionDatas[kAll] = *names;
}

void Enumerator::enumerateHistory (const std::vector<BrowserItem>& entries)
{
    clear();
    for (const auto& item : entries)
        if (const auto* entry = browserRecord<HistoryListEntry> (item))
            sectionDatas[juce::String (entry->year) + "-" + juce::String (entry->month)].push_back (item);
    // Months are written without a leading zero, so the map's text order would put "2024-10"
    // before "2024-3"; the titles are therefore ordered by a comparison of their own.
    sections = titlesOf (sectionDatas);
    orderTitles (sections, &SectionTitleOrder::historyBefore, true);
}

// The pointer leads into sectionDatas and is valid only until the next enumeration or clear(). A
// section or row out of range gives null.
const BrowserItem* Enumerator::findObject (int section, int row) const
{
    if (section < 0 || section >= (int) sections.size() || row < 0)
        return nullptr;
    const auto found = sectionDatas.find (sections[(size_t) section]);
    if (found == sectionDatas.end() || row >= (int) found->second.size())
        return nullptr;
    return &found->second[(size_t) row];
}

std::vector<BrowserItem> Enumerator::getAllItems() const
{
    std::vector<BrowserItem> all;
    // Follows the map's key order, not the display order in sections: after a descending title
    // sort the sections still come out here in ascending text order, each with its rows
    // descending.
    for (const auto& entry : sectionDatas)
        all.insert (all.end(), entry.second.begin(), entry.second.end());
    return all;
}

} // namespace db
