// The browser's sectioned lists: titles, orders and merges of every sort
// kind, built from library rows.
#include "ComLib/DB/main/LibraryTestSupport.h"

#include "Source/ComLib/DB/main/Browser/Enumerator.h"
#include "Source/ComLib/DB/main/Browser/LocalizedStrings.h"
#include "Source/ComLib/DB/main/Browser/SectionTitleOrder.h"
#include "Source/ComLib/DB/main/Browser/Shuffle.h"
#include "Source/ComLib/DB/main/CollationRule.h"

#include <gtest/gtest.h>

#include <map>

using namespace librarytest;

namespace
{
// One test track. The defaults let a test list only the leading fields, such as { "apple", "b" },
// so the field order is part of how the tests read. The tempo is in hundredths: 12700 is 127 BPM.
struct Row
{
    juce::String title {}, artist {};
    std::int32_t bpm = 0;
    juce::String key {};
    double duration = 0.0;
};

// Library records of imported files (audio type 7), one per row, ids from 1.
struct Tracks
{
    Library library;
    testkit::TemporaryFolder settings;
    platform::UserDefaults defaults { settings.file ("defaults.json") };
    // Declared last because it is built from the manager and the defaults above. Sorts that a test
    // writes to those defaults are therefore the ones the enumerator can see.
    db::Enumerator enumerator { library.manager, defaults };

    // Stores each row and returns the records read back from the library, in the order given. The
    // ids start at 1 on every call, so a test should call this once per fixture.
    std::vector<db::BrowserItem> make (const std::vector<Row>& rows)
    {
        std::vector<db::BrowserItem> items;
        std::uint64_t id = 1;
        for (const auto& r : rows)
        {
            // The id is added to the name given to mainRow(), so rows with equal titles start from
            // different names. The title is then set back to the plain text, since equal titles
            // are what some tests need.
            auto row = mainRow (id, 7, r.title + juce::String (id));
            row.title = r.title;
            row.artist = r.artist;
            row.bpm = r.bpm;
            row.key = r.key;
            row.duration = r.duration;
            EXPECT_TRUE (library.manager.insert (db::kTableMain, row, false));
            items.push_back (db::makeBrowserItem (db::TrackInfoContainer::withAudioID (library.manager, { 7, (std::int64_t) id, 1 })));
            ++id;
        }
        return items;
    }

    // "section: title title ..." per section, in order.
    std::vector<std::string> layout() const
    {
        std::vector<std::string> lines;
        for (const auto& section : enumerator.sections)
        {
            auto line = section + ":";
            for (const auto& item : enumerator.sectionDatas.at (section))
                line += " " + db::browserRecord<db::TrackInfoContainer> (item)->title();
            lines.push_back (line.toStdString());
        }
        return lines;
    }
};

using Lines = std::vector<std::string>;
} // namespace

TEST (BrowserLists, TitlesGoUnderTheirIndexLetterAndEverythingElseUnderHash)
{
    Tracks t;
    const auto items = t.make ({ { "" }, { "9 lives" }, { "&" }, { "zebra" }, { "Alpha" }, { "apple", "b" }, { "apple", "a" } });
    t.enumerator.enumerateTrackItemTitle (items, true);
    // The empty title prints as nothing, which leaves two spaces after "#:". That section holds
    // three items: the empty title, "&" and "9 lives".
    EXPECT_EQ (t.layout(), (Lines { "A: Alpha apple apple", "Z: zebra", "#:  & 9 lives" }));
    // Same titles run by artist.
    const auto& a = t.enumerator.sectionDatas.at ("A");
    // The "b" apple was made before the "a" one, so "a" coming first shows that the artist decides
    // and not the input order.
    EXPECT_EQ (db::browserRecord<db::TrackInfoContainer> (a[1])->artist(), "a");

    // Descending turns round the sections, the items in them and the artist order of equal titles,
    // so "#" moves to the front.
    t.enumerator.enumerateTrackItemTitle (items, false);
    EXPECT_EQ (t.layout(), (Lines { "#: 9 lives & ", "Z: zebra", "A: apple apple Alpha" }));
    EXPECT_EQ (db::browserRecord<db::TrackInfoContainer> (t.enumerator.sectionDatas.at ("A")[0])->artist(), "b");
    // The arguments are section and position. Section 1 is "Z" with zebra alone, so position 0
    // exists and position 1 gives null.
    EXPECT_EQ (t.enumerator.findObject (1, 1), nullptr);
    EXPECT_NE (t.enumerator.findObject (1, 0), nullptr);
    EXPECT_EQ (t.enumerator.getAllItems().size(), items.size());
}

TEST (BrowserLists, BpmBucketsMergeByWholeTempoAndDurationsByMinute)
{
    Tracks t;
    const auto items = t.make ({ { "slow", "", 12700, "", 205.0 }, { "fast", "", 12795, "", 220.0 }, { "none", "", 0, "", 7627.0 },
                                 { "other", "", 12800, "", 179.9 } });
    t.enumerator.enumerateTrackItemBPM (items, true);
    // 12700 and 12795 share the whole tempo 127 and merge. The header comes from the first item of
    // the section, so it is 127.00 here and 127.95 in descending order, printed as 127.949997
    // because of float precision. A tempo of 0 goes under "-".
    EXPECT_EQ (t.layout(), (Lines { "127.000000: slow fast", "128.000000: other", "-: none" }));
    t.enumerator.enumerateTrackItemBPM (items, false);
    EXPECT_EQ (t.layout(), (Lines { "-: none", "128.000000: other", "127.949997: fast slow" }));

    t.enumerator.enumerateTrackItemDuration (items, true);
    // 205 s is 3:25 and 220 s is 3:40, so both fall in minute 3 under the first one's time. 179.9
    // s drops its fraction to give 02:59, and 7627 s is 127 minutes and 7 seconds, as minutes
    // don't roll over into hours.
    EXPECT_EQ (t.layout(), (Lines { "02:59: other", "03:25: slow fast", "127:07: none" }));
    t.enumerator.enumerateTrackItemDuration (items, false);
    EXPECT_EQ (t.layout(), (Lines { "127:07: none", "03:40: fast slow", "02:59: other" }));

    // Items that are no tracks have no length.
    auto mixed = items;
    // A plain string is a valid browser item but no track. It is left out of the list, so the
    // count stays at the original four.
    mixed.push_back (juce::String ("file.mp3"));
    t.enumerator.enumerateTrackItemDuration (mixed, true);
    EXPECT_EQ (t.enumerator.getAllItems().size(), items.size());
}

TEST (BrowserLists, KeySectionsFollowTheKeyNameListWithUnknownTextsLast)
{
    Tracks t;
    const auto items = t.make ({ { "b", "", 0, "B" }, { "am", "", 0, "am" }, { "sharp", "", 0, "A#" }, { "a", "", 0, "Am" },
                                 { "none" }, { "code", "", 0, "8A" }, { "ab", "", 0, "Ab" } });
    t.enumerator.enumerateTrackItemKey (items, true);
    // Names are matched with their case: "Am" has a section while "am" falls under "-", together
    // with "A#", "8A" and the empty key. Within "-" the items run by title.
    EXPECT_EQ (t.layout(), (Lines { "Ab: ab", "Am: a", "B: b", "-: am code none sharp" }));
    t.enumerator.enumerateTrackItemKey (items, false);
    EXPECT_EQ (t.layout(), (Lines { "-: sharp none code am", "B: b", "Am: a", "Ab: ab" }));
}

TEST (BrowserLists, StoredSortChoosesTheBuildAndWhetherHeadersShow)
{
    Tracks t;
    const auto items = t.make ({ { "beta" }, { "Alpha" }, { "alpha" } });
    // Kind 5 with order 0 stands for a tab without a stored sort; the loop writes nothing for it.
    struct Case
    {
        int tab, mode, kind, order;
        bool headers;
        Lines layout;
    };
    // The cases share one defaults file, and the third stores a sort for tab 0. The two that
    // expect nothing stored for that tab have to run before it.
    const Case cases[] = {
        { 0, 0, 5, 0, true, { "A: Alpha alpha", "B: beta" } },     // nothing stored: title in the music library
        { 0, 1, 5, 0, false, { "ALL: beta Alpha alpha" } },         // a streaming mode keeps the service's order
        { 0, 3, 0, 1, true, { "B: beta", "A: Alpha alpha" } },
        { 1, 0, 5, 0, true, { "Unknown Album: beta Alpha alpha" } }, // the artists tab: by album
        { 8, 0, 5, 0, false, { "ALL: beta Alpha alpha" } },
        { 7, 0, 2, 0, false, { "-: Alpha alpha beta" } },
    };
    for (const auto& c : cases)
    {
        if (c.kind != 5 || c.order != 0)
            db::SortState::writeCurrentSort ({ c.kind, c.order }, c.tab, t.defaults);
        // Only the tab and the mode are passed, so the sort has to come from the defaults written
        // just above.
        t.enumerator.enumerateTrackItem (items, c.tab, c.mode);
        EXPECT_EQ (t.enumerator.hasSection, c.headers) << c.tab << " " << c.mode;
        EXPECT_EQ (t.layout(), c.layout) << c.tab << " " << c.mode;
    }
    // An empty list must also clear the sections left by the last case.
    t.enumerator.enumerateTrackItem (std::vector<db::BrowserItem>(), 0, 0);
    EXPECT_TRUE (t.enumerator.sections.empty());
    EXPECT_EQ (db::LocalizedStrings::text ("Browse_UnknownAlbum"), "Unknown Album");
}

TEST (BrowserLists, PlaylistsHistoryGenresAndCollections)
{
    Tracks t;
    db::Enumerator& e = t.enumerator;
    // The first number of a StreamPlaylist picks its service: 0 lands under SoundCloud and 1 under
    // Beatport. Playlists of the music library go under MyMusic.
    std::vector<db::BrowserItem> playlists { db::makeBrowserItem (db::StreamPlaylist { 0, "cloud" }),
                                             db::makeBrowserItem (platform::MediaPlaylist { 2, "zoo", {}, {} }),
                                             db::makeBrowserItem (platform::MediaPlaylist { 1, "Apple", {}, {} }),
                                             db::makeBrowserItem (db::StreamPlaylist { 1, "port" }) };
    e.enumeratePlaylist (&playlists);
    // The four sections come in a fixed order and are present even when empty, so Qamo can be
    // looked up with at() although it has no items.
    EXPECT_EQ (e.sections, (std::vector<juce::String> { "Qamo", "MyMusic", "Beatport", "SoundCloud" }));
    EXPECT_TRUE (e.sectionDatas.at ("Qamo").empty());
    EXPECT_EQ (db::browserRecord<platform::MediaPlaylist> (e.sectionDatas.at ("MyMusic")[0])->name, "Apple");
    EXPECT_EQ (e.sectionDatas.at ("Beatport").size(), 1u);
    e.enumeratePlaylist (nullptr);
    EXPECT_TRUE (e.sections.empty());

    std::vector<db::BrowserItem> days { db::makeBrowserItem (db::HistoryListEntry { "b", 2, 2024, 1, 5 }),
                                        db::makeBrowserItem (db::HistoryListEntry { "a", 1, 2023, 12, 31 }),
                                        db::makeBrowserItem (db::HistoryListEntry { "c", 3, 2024, 1, 6 }) };
    e.enumerateHistory (days);
    // The entries are grouped by year and month, oldest first, although the input starts in 2024.
    // The month has no leading zero.
    EXPECT_EQ (e.sections, (std::vector<juce::String> { "2023-12", "2024-1" }));
    EXPECT_EQ (e.sectionDatas.at ("2024-1").size(), 2u);
    EXPECT_EQ (db::LocalizedStrings::toLocalizedMonth ("12"), "December");
    EXPECT_EQ (db::LocalizedStrings::toLocalizedMonth (13), "");
    EXPECT_EQ (db::LocalizedStrings::toLocalizedMonth ("March"), "");

    std::vector<db::BrowserItem> genres { db::makeBrowserItem (db::StreamGenre { 1, 1, "Techno", 7 }),
                                          db::makeBrowserItem (db::StreamGenre { 1, 0, "House", 8 }) };
    e.enumerateGenre (&genres, 1);
    // With 1 as the second argument both genres are listed under MUSIC. AUDIO is no visible
    // section then, but it still has an empty entry in sectionDatas.
    EXPECT_EQ (e.sections, (std::vector<juce::String> { "MUSIC" }));
    EXPECT_EQ (e.sectionDatas.at ("MUSIC").size(), 2u);
    EXPECT_TRUE (e.sectionDatas.at ("AUDIO").empty());
    e.enumerateGenre (&genres, 0);
    EXPECT_EQ (e.sectionDatas.at ("AUDIO").size(), 1u);

    platform::MediaItem zed, ace;
    zed.artist = "zed";
    // The literal is split because a hex escape takes in every hex digit that follows; without the
    // split, the "c" of "cole" would become part of the second byte.
    ace.artist = juce::String::fromUTF8 ("\xC3\x89" "cole"); // an accented capital goes to "#"
    std::vector<db::BrowserItem> artists { db::makeBrowserItem (platform::MediaItemCollection { 1, "zed", { zed } }),
                                           db::makeBrowserItem (platform::MediaItemCollection { 2, "ecole", { ace } }) };
    e.enumerateCollection (&artists, false);
    // The second collection is named "ecole" but lands under "#", so the index letter comes from
    // the artist of its item and not from the collection's name.
    EXPECT_EQ (e.sections, (std::vector<juce::String> { "Z", "#" }));
}

TEST (BrowserLists, LocalisedOrderIgnoresCaseAndKeepsEqualTitlesTogether)
{
    std::vector<juce::String> titles { "beta", "Alpha", "alpha" };
    // "Alpha" and "alpha" compare as equal, so only a stable sort keeps them in their input order.
    // With std::sort the expected result would not be guaranteed.
    std::stable_sort (titles.begin(), titles.end(),
                      [] (const juce::String& a, const juce::String& b) { return db::CollationRule::localizedCompare (a, b) < 0; });
    EXPECT_EQ (titles, (std::vector<juce::String> { "Alpha", "alpha", "beta" }));
    EXPECT_EQ (db::CollationRule::localizedCompare ("Alpha", "alpha"), 0);
    EXPECT_EQ (db::SectionTitleOrder::indexLetter ("zebra"), "Z");
    EXPECT_EQ (db::SectionTitleOrder::indexLetter ("&"), "#");
}

TEST (BrowserLists, ShuffleMakesEveryOrderEquallyLikely)
{
    // The fixed seed makes repeated runs draw the same sequence, so the limits below don't fail by
    // chance.
    std::mt19937_64 random (46);
    std::map<std::vector<int>, int> counts;
    for (int draw = 0; draw < 60000; ++draw)
    {
        std::vector<int> list { 0, 1, 2 };
        db::shuffle (list, random);
        ++counts[list];
    }
    // An order that never came up would be absent from the map and escape the loop below, so the
    // number of orders is checked first.
    ASSERT_EQ (counts.size(), 6u);
    for (const auto& entry : counts)
    {
        // 60000 draws over 6 orders give 10000 each with a standard deviation of about 91, so 500
        // either way is generous. Swapping each place with any of the three would give 4/27 or
        // 5/27 per order, about 8889 or 11111, and fail.
        EXPECT_GT (entry.second, 9500);
        EXPECT_LT (entry.second, 10500);
    }
    // A list of one element has nothing to swap and must come back unchanged.
    std::vector<int> one { 7 };
    db::shuffle (one, random);
    EXPECT_EQ (one, std::vector<int> { 7 });
}
