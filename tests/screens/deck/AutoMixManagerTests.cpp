// The automix manager over a library file and a music folder the tests
// fill: the all-tracks order, the run in list order and shuffled, manual
// loads, skipped entries, mix lengths, settings, sources that go away,
// tag-list edits and its alerts.
#include "AutoMixBench.h"

#include "Source/Platform/UI/Button.h"
#include "Source/screens/shell/Texts.h"

#include <set>

using automixtest::AutoMixBench;
using deck::AutoMixManager;

namespace
{
// Title and artist are the two fields filled in and the rest keep their defaults, which is enough
// for sortWithTitle: it is called on the class, without a manager or a music folder.
platform::MediaItem titled (const juce::String& title, const juce::String& artist = {})
{
    platform::MediaItem item;
    item.title = title;
    item.artist = artist;
    return item;
}

// Keeps the order of the items, so comparing the result with a list of titles checks the sort
// order as well as the contents.
juce::StringArray titlesOf (const std::vector<platform::MediaItem>& items)
{
    juce::StringArray titles;
    for (const auto& item : items)
        titles.add (item.title);
    return titles;
}

// Writes a track as "audioType:uniqueID". The bench numbers its rows from 1 and gives them type 7
// by default, so the first row added to a new bench reads "7:1".
juce::StringArray identitiesOf (const std::vector<db::SongInfo>& songs)
{
    juce::StringArray ids;
    for (const auto& song : songs)
        ids.add (juce::String (song.audioType) + ":" + juce::String (song.uniqueID));
    return ids;
}
} // namespace

// Checks the order twice: first sortWithTitle on made-up items, then a whole run over real files
// in the music folder, which must hand the tracks out in that same order.
TEST (AutoMixManager, AllTracksComeByTitleLetterWithTheRestLast)
{
    struct Row
    {
        std::vector<platform::MediaItem> items;
        juce::StringArray order;
    };
    // Case is ignored when titles are placed, so "Alpha" comes before "beta". Titles that don't
    // begin with a letter go behind the letters, the empty one ahead of "9lives". In the second
    // row "same" and "Same" count as equal and the artist decides: Abe before Zed.
    const Row rows[] = {
        { { titled ("beta"), titled ("Alpha"), titled ("9lives"), titled ("") }, { "Alpha", "beta", "", "9lives" } },
        // One title under two artists: by artist.
        { { titled ("Same", "Zed"), titled ("same", "Abe"), titled ("_x"), titled ("Zulu") }, { "same", "Same", "Zulu", "_x" } },
    };
    for (const auto& row : rows)
        EXPECT_EQ (titlesOf (AutoMixManager::sortWithTitle (row.items)), row.order);

    // The same order from the music folder, track by track, then the end.
    AutoMixBench bench;
    // Written in an order that differs from the expected one, so a run that merely followed the
    // order of creation would fail.
    for (const auto* title : { "beta", "Alpha", "9lives" })
        bench.addMusic (title);
    platform::MediaLibrary::getInstance().scan();
    // Shuffle is on in fresh settings, so a test that expects list order has to switch it off
    // before the start. No source is chosen here, which leaves the default target 0, all tracks.
    bench.manager->setShuffle (false);
    ASSERT_TRUE (bench.manager->startAutomix());
    // firstLoads counts the calls of changeAutoMixPlayingState with waiting false. One start must
    // ask for one first load and set up the crossfade time once.
    EXPECT_EQ (bench.decks.firstLoads, 1);
    EXPECT_EQ (bench.decks.crossfadeSetups, 1);
    EXPECT_EQ (bench.runToEnd(), juce::StringArray ("Alpha", "beta", "9lives"));
    // The call of getNext that finds nothing more also ends the run, so no separate stop is needed
    // after the last track.
    EXPECT_FALSE (bench.manager->autoMixPlaying());
}

// Every track up to and including the hand-loaded one counts as played, even those the run jumped
// over. With A, B, C and C loaded by hand after A, B is listed as played (7:2) though it was never
// handed out, and nothing is left to follow.
TEST (AutoMixManager, AHandLoadedTrackMovesTheRunOnInListOrder)
{
    struct Row
    {
        juce::StringArray list;
        int handLoaded;
        juce::StringArray next, played;
    };
    // First row: A is handed out, B (index 1) is loaded by hand, so C comes next and D after it.
    // The played list ends at 7:3 because C, just handed out by getNextSongInfo, is already in it.
    const Row rows[] = {
        { { "A", "B", "C", "D" }, 1, { "C", "D" }, { "7:1", "7:2", "7:3" } },
        // Nothing follows the last track: the run stops.
        { { "A", "B", "C" }, 2, {}, { "7:1", "7:2", "7:3" } },
    };
    for (const auto& row : rows)
    {
        AutoMixBench bench;
        const auto tracks = bench.addRows (row.list);
        bench.manager->setShuffle (false);
        bench.manager->setAutomixTarget (1, 0, bench.tagList ("set", tracks));
        ASSERT_TRUE (bench.manager->startAutomix());
        ASSERT_EQ (bench.manager->getNext (1)->title, "A");
        // getNext hands out a track but loads no deck here. The test plays the deck screen and has
        // to enter A itself, so that loadedTrack (1) answers with it.
        bench.decks.decks[0] = tracks[0];

        // Deck 2 takes a track by hand while deck 1 plays A; deck 1 is
        // loaded next.
        bench.loadByHand (2, tracks[(std::size_t) row.handLoaded]);
        // The played list is compared before runToEnd goes on, since further tracks handed out
        // there could lengthen it. In the second row the song is empty and runToEnd then adds
        // nothing either.
        const auto song = bench.manager->getNextSongInfo (1);
        EXPECT_EQ (identitiesOf (bench.manager->playedItems()).joinIntoString (" "), row.played.joinIntoString (" ")) << row.list.joinIntoString ("");
        juce::StringArray next;
        if (song.has_value())
            next.add (song->title);
        next.addArray (bench.runToEnd());
        EXPECT_EQ (next, row.next);
        EXPECT_FALSE (bench.manager->autoMixPlaying());
    }
}

// Over eight seeds, the first track, the hand-loaded one and the rest of the run must together
// give the list exactly once: no repeats, no losses, and the hand-loaded track not among the rest.
TEST (AutoMixManager, ShuffledRunNeverHandsOutAHandLoadedTrack)
{
    const juce::StringArray list { "A", "B", "C", "D", "E", "F" };
    for (std::uint64_t seed = 1; seed <= 8; ++seed)
    {
        AutoMixBench bench;
        const auto tracks = bench.addRows (list);
        bench.manager->setShuffle (true);
        bench.manager->setAutomixTarget (1, 0, bench.tagList ("set", tracks));
        // Replaces the seed 7 that makeManager set. It comes before startAutomix and the first
        // getNext, so that the whole run depends on this seed.
        bench.manager->setRandomSeed (seed);
        ASSERT_TRUE (bench.manager->startAutomix());
        const auto first = bench.manager->getNext (1)->title;
        // The hand-loaded track: the one after the first in the list.
        const int hand = (list.indexOf (first) + 1) % list.size();
        bench.loadByHand (2, tracks[(std::size_t) hand]);

        auto rest = bench.runToEnd();
        EXPECT_FALSE (rest.contains (list[hand])) << "seed " << seed;
        // The two tracks missing from the rest are put back and the titles sorted, because the
        // shuffled order itself differs by seed. A track handed out twice would make the array
        // longer than the list and fail the comparison.
        rest.add (first);
        rest.add (list[hand]);
        rest.sort (false);
        EXPECT_EQ (rest, list) << "seed " << seed;
    }
}

TEST (AutoMixManager, SeededRunsRepeatTheirOrder)
{
    // Each call builds a bench of its own, with new files and settings, so nothing but the seed
    // links the two runs. The order itself is not laid down, just that it repeats.
    const auto run = [] (std::uint64_t seed)
    {
        AutoMixBench bench;
        bench.manager->setShuffle (true);
        bench.manager->setAutomixTarget (1, 0, bench.tagList ("set", bench.addRows ({ "A", "B", "C", "D", "E" })));
        bench.manager->setRandomSeed (seed);
        bench.manager->startAutomix();
        auto titles = bench.runToEnd();
        // One more text, such as "4/3", joins the five titles, so the mix length and the
        // transition type must repeat as well. With the default step 2 the length is 4 or 8.
        titles.add (juce::String (bench.manager->getNextMixLength()) + "/" + juce::String (bench.manager->getNextTransitionFX()));
        return titles;
    };
    EXPECT_EQ (run (3), run (3));
}

// The length is 2 to the power of the step, taken once or twice: step 3 gives 8 or 16. Step 9 is
// out of range, counts as 2 and gives 4 or 8.
TEST (AutoMixManager, MixLengthIsOneOrTwoTimesTheStepsPower)
{
    AutoMixBench bench;
    struct Row
    {
        int step;
        std::set<int> lengths;
    };
    const Row rows[] = { { 0, { 1, 2 } }, { 1, { 2, 4 } }, { 2, { 4, 8 } }, { 3, { 8, 16 } }, { 4, { 16, 32 } }, { 9, { 4, 8 } } };
    for (const auto& row : rows)
    {
        // A stored step outside 0..4 counts as 2.
        bench.defaults.setObject (row.step, AutoMixManager::kKeyLife);
        // A set drops repeats, so it ends as the values that occurred, and both lengths have to
        // turn up within the 64 draws. The bench seeds the manager with 7, which keeps the draws
        // the same from one test run to the next.
        std::set<int> seen;
        for (int i = 0; i < 64; ++i)
            seen.insert (bench.manager->getNextMixLength());
        EXPECT_EQ (seen, row.lengths) << "step " << row.step;
    }
    // Eleven different whole numbers with 0 as the smallest and 10 as the largest can only be 0 to
    // 10 without a gap, so these three checks together prove that each type occurs.
    std::set<int> types;
    for (int i = 0; i < 400; ++i)
        types.insert (bench.manager->getNextTransitionFX());
    EXPECT_EQ (types.size(), 11u);
    EXPECT_EQ (*types.begin(), 0);
    EXPECT_EQ (*types.rbegin(), 10);
}

// A setter given a value out of range leaves the earlier value in place instead of clamping it.
// After 2 is accepted as timing, 3 and -1 change nothing, whereas clamping would have ended at 0.
TEST (AutoMixManager, SettingsOutsideTheirRangeAreNotStored)
{
    AutoMixBench bench;
    auto& m = *bench.manager;
    EXPECT_EQ (m.mixTiming(), 1);
    EXPECT_EQ (m.mixLength(), 2);
    EXPECT_TRUE (m.isOnShuffle());
    EXPECT_TRUE (m.isOnTransition());
    m.setMixTiming (2);
    m.setMixTiming (3);
    m.setMixTiming (-1);
    // The accepted length steps are 0 to 4 and the targets 0 (all tracks), 1 (playlist) and 2
    // (album), so 5 and 3 lie just outside and the defaults 2 and 0 remain.
    m.setMixLength (5);
    m.setMixTarget (3);
    EXPECT_EQ ((int) bench.stored (AutoMixManager::kKeyTimmer), 2);
    EXPECT_EQ (m.mixLength(), 2);
    EXPECT_EQ (m.mixTarget(), 0);
    m.setTransition (false);
    EXPECT_FALSE (m.isOnTransition());
    // The run takes the timing in force when it starts.
    bench.addMusic ("One");
    // The scan has to follow the writing of the file for the library to list it. Without a track
    // in the source startAutomix would refuse to run and timmerType could not be checked.
    platform::MediaLibrary::getInstance().scan();
    ASSERT_TRUE (m.startAutomix());
    EXPECT_EQ (m.timmerType(), 2);
    EXPECT_EQ (m.categorys(), juce::StringArray ("AUTOMIX PLAYLIST", "Shuffle", "Mix", "Life", "Transition FX"));
    // Three choices in the menu match the three timings that setMixTiming accepts, 0 to 2.
    EXPECT_EQ (m.menuItems().at ("Timmer").valueList.size(), 3u);
}

// The fallback must reach the stored settings too. If they kept the lost source, the next manager
// built over them would start from it again.
TEST (AutoMixManager, ASourceThatCannotBeFoundFallsBackToAllTracks)
{
    AutoMixBench bench;
    const auto list = bench.tagList ("Warmup", bench.addRows ({ "A" }));
    bench.manager->setAutomixTarget (1, 0, list);
    EXPECT_EQ (bench.manager->automixListTitle(), "Warmup");
    EXPECT_EQ ((int) bench.stored (AutoMixManager::kKeyTarget), 1);
    EXPECT_EQ ((juce::int64) bench.stored (AutoMixManager::kKeyItemID), list);

    struct Row
    {
        int target, section;
        std::int64_t item;
    };
    // A tag list, a music-library playlist and an album that are not
    // there, and a Beatport playlist without a usable service.
    const Row lost[] = { { 1, 0, list + 100 }, { 1, 1, 42 }, { 2, 0, 42 }, { 1, 2, 42 } };
    for (const auto& row : lost)
    {
        // Goes back to the list that exists before each lost source, so the zeros checked below
        // come from this row's fallback and are not left over from the row before.
        bench.manager->setAutomixTarget (1, 0, list);
        bench.manager->setAutomixTarget (row.target, row.section, row.item);
        EXPECT_EQ (bench.manager->mixTarget(), 0);
        EXPECT_EQ ((int) bench.stored (AutoMixManager::kKeyTarget), 0);
        EXPECT_EQ ((int) bench.stored (AutoMixManager::kKeySectionID), 0);
        EXPECT_EQ ((juce::int64) bench.stored (AutoMixManager::kKeyItemID), 0);
    }

    // The stored source comes back at the next launch.
    bench.manager->setAutomixTarget (1, 0, list);
    // makeManager destroys the manager and builds another over the same settings file and library,
    // so what the new one knows of the source comes from there.
    bench.makeManager();
    EXPECT_EQ (bench.manager->mixTarget(), 1);
    EXPECT_EQ (bench.manager->automixItemID(), list);
    EXPECT_EQ (bench.manager->automixListTitle(), "Warmup");
}

TEST (AutoMixManager, AStreamedPlaylistSourceIsNotKeptAndFetchedWhenEmpty)
{
    // Stands for a service with one playlist, "Club" with id 77. A request is merely noted and
    // brings no tracks by itself: the test fills `cached` when the fetch is meant to have
    // finished.
    struct Beatport : AutoMixManager::Streaming
    {
        std::vector<db::StreamTrack> cached;
        std::vector<std::int64_t> requests;
        bool canUseStreaming (int serviceID) override { return serviceID == 1; }
        std::vector<db::StreamPlaylist> getCachedPlaylists (int serviceID) override
        {
            return { { serviceID, "Club", 77 } };
        }
        std::vector<db::StreamTrack> getCachedTracksInPlaylist (int, std::int64_t) override { return cached; }
        void requestTracks (int, std::int64_t playlistID) override { requests.push_back (playlistID); }
    };
    AutoMixBench bench;
    Beatport beatport;
    bench.makeManager (&beatport);
    const auto list = bench.tagList ("Warmup", bench.addRows ({ "A" }));
    bench.manager->setAutomixTarget (1, 0, list);
    // Section 2 with item 77 picks the service's playlist. It takes effect for this manager, yet
    // the stored section stays 0 from the tag list chosen just before.
    bench.manager->setAutomixTarget (1, 2, 77);
    EXPECT_EQ (bench.manager->automixListTitle(), "Club");
    EXPECT_EQ ((int) bench.stored (AutoMixManager::kKeySectionID), 0);

    // Nothing cached yet: a fetch, and no run.
    EXPECT_FALSE (bench.manager->startAutomix());
    EXPECT_EQ (beatport.requests, std::vector<std::int64_t> ({ 77 }));
    db::StreamTrack track;
    track.serviceID = 1;
    track.trackID = 9;
    track.name = "Streamed";
    track.url = "/v4/9";
    // Filling the cache does not start a run. The second startAutomix reads the cached tracks anew
    // and finds one this time.
    beatport.cached = { track };
    ASSERT_TRUE (bench.manager->startAutomix());
    EXPECT_EQ (bench.runToEnd(), juce::StringArray ("Streamed"));

    // The next launch comes back to the stored tag list.
    bench.makeManager();
    EXPECT_EQ (bench.manager->automixItemID(), list);
    EXPECT_EQ (bench.manager->automixListTitle(), "Warmup");
}

// With shuffle switched off after one track, the run goes on behind that track's place in the
// list. After C it hands out D, E, F; after F nothing is left, and A to E are not made up for.
TEST (AutoMixManager, ShuffleSwitchedOffGoesOnInListOrderAfterTheLastTrack)
{
    const juce::StringArray list { "A", "B", "C", "D", "E", "F" };
    for (std::uint64_t seed = 1; seed <= 4; ++seed)
    {
        AutoMixBench bench;
        bench.manager->setShuffle (true);
        bench.manager->setAutomixTarget (1, 0, bench.tagList ("set", bench.addRows (list)));
        bench.manager->setRandomSeed (seed);
        ASSERT_TRUE (bench.manager->startAutomix());
        const auto last = bench.manager->getNext (1)->title;
        bench.manager->setShuffle (false);
        juce::StringArray after;
        for (int i = list.indexOf (last) + 1; i < list.size(); ++i)
            after.add (list[i]);
        EXPECT_EQ (bench.runToEnd(), after) << "after " << last;
    }
}

TEST (AutoMixManager, EntriesWithoutARecordOrUsableServiceArePassedOver)
{
    // List order meets the two lost entries before the first real track, while shuffle may meet
    // them anywhere; both must yield just A and B.
    for (const bool shuffle : { false, true })
    {
        AutoMixBench bench;
        const auto tracks = bench.addRows ({ "A", "B" });
        // Entries whose track is gone, first in the list, and a Beatport
        // track while no streaming service can be used.
        std::vector<AudioID> entries { { 7, 99, 1 }, { 1, 4242, 1 } };
        // The list reads: two lost entries, A, B, then the streamed track. Rows get the ids 1 to 3
        // here, so 99 matches none of them.
        entries.insert (entries.end(), tracks.begin(), tracks.end());
        entries.push_back (bench.addRows ({ "Streamed" }, 2).front());
        bench.manager->setShuffle (shuffle);
        bench.manager->setAutomixTarget (1, 0, bench.tagList ("set", entries));
        ASSERT_TRUE (bench.manager->startAutomix());
        auto titles = bench.runToEnd();
        titles.sort (false);
        EXPECT_EQ (titles, juce::StringArray ("A", "B")) << "shuffle " << shuffle;
        EXPECT_FALSE (bench.manager->isShowingMessage());
    }
}

TEST (AutoMixManager, AStreamedTrackWhileRecordingIsSkippedWithOneAlert)
{
    // Beatport can be used; SoundCloud can't.
    struct BeatportOnly : AutoMixManager::Streaming
    {
        bool canUseStreaming (int serviceID) override { return serviceID == 1; }
    };
    struct Row
    {
        std::optional<bool> recording;
        juce::String first;
        bool alert;
    };
    const Row rows[] = {
        // Both Beatport tracks are passed over, the alert shows once; the
        // SoundCloud track is passed over silently.
        { true, "A", true },
        { false, "Beat", false },
        // No recorder to ask: the track is taken.
        { std::nullopt, "Beat", false },
    };
    for (const auto& row : rows)
    {
        AutoMixBench bench;
        BeatportOnly streaming;
        // Replaces the manager the bench made, so it has to come before the shuffle and source
        // settings, which are made on the new one.
        bench.makeManager (&streaming);
        auto entries = bench.addRows ({ "Beat", "Beat 2" }, 2);
        entries.push_back (bench.addRows ({ "Cloud" }, 6).front());
        entries.push_back (bench.addRows ({ "A" }).front());
        bench.manager->setShuffle (false);
        bench.manager->setAutomixTarget (1, 0, bench.tagList ("set", entries));
        bench.decks.recording = row.recording;
        ASSERT_TRUE (bench.manager->startAutomix());
        // A single call has to pass over all unusable entries. While recording it goes by Beat,
        // Beat 2 and Cloud and returns A, rather than an empty song that would look like the end
        // of the run.
        const auto first = bench.manager->getNext (1);
        ASSERT_TRUE (first.has_value());
        EXPECT_EQ (first->title, row.first);
        EXPECT_EQ (bench.manager->isShowingMessage(), row.alert);
        if (row.alert)
        {
            EXPECT_EQ (bench.manager->currentAlert()->message, shell::Texts::get ("Caution_SkipBeatportTracksDuringRec"));
        }
    }
}

TEST (AutoMixManager, OnlyATagListSourceFollowsTagListEdits)
{
    AutoMixBench bench;
    bench.addMusic ("One", "Pulse");
    bench.addMusic ("Two", "Pulse");
    bench.addMusic ("Three", "Pulse");
    platform::MediaLibrary::getInstance().scan();
    // All three files carry the album "Pulse", so the id may be taken from whichever item comes
    // first.
    const auto album = platform::MediaLibrary::getInstance().getItems().front().albumPersistentId;
    const auto rows = bench.addRows ({ "A", "B", "C" });
    const auto list = bench.tagList ("set", { rows[0], rows[1] });
    bench.manager->setShuffle (false);

    // An album run keeps its list through a committed tag-list edit.
    bench.manager->setAutomixTarget (2, 0, (std::int64_t) album);
    ASSERT_TRUE (bench.manager->startAutomix());
    ASSERT_TRUE (bench.manager->getNext (1).has_value());
    // Mode 1 is posted before a change to the list and mode 2 after it. Of the album's three
    // tracks one is out already, so two must remain.
    bench.centre.post ("DBNotificationPlaylistEdit", nullptr, { { "mode", 1 } });
    bench.centre.post ("DBNotificationPlaylistEdit", nullptr, { { "mode", 2 } });
    EXPECT_EQ (bench.runToEnd().size(), 2);

    // A tag-list run takes an entry added meanwhile, after what it played.
    bench.manager->setAutomixTarget (1, 0, list);
    ASSERT_TRUE (bench.manager->startAutomix());
    EXPECT_EQ (bench.manager->getNext (1)->title, "A");
    bench.centre.post ("DBNotificationPlaylistEdit", nullptr, { { "mode", 1 } });
    // C is in the library from the start but joins the list during the run. The reread list must
    // keep the run's place: B and C follow, and A does not come again.
    ASSERT_TRUE (bench.library.manager.addTagTracks ({ rows[2] }, list));
    bench.centre.post ("DBNotificationPlaylistEdit", nullptr, { { "mode", 2 } });
    EXPECT_EQ (bench.runToEnd(), juce::StringArray ("B", "C"));

    // The tag list removed during a run: the run stops, all tracks.
    ASSERT_TRUE (bench.manager->startAutomix());
    bench.library.manager.deleteTagList (list);
    // The deletion comes first, so the manager finds the list gone when it hears of it. No
    // messages are pumped before the checks: the manager has to react within post().
    bench.centre.post ("DBNotificationUpdateTaglistDB", nullptr, { { "nameID", (juce::int64) list } });
    EXPECT_FALSE (bench.manager->autoMixPlaying());
    EXPECT_EQ (bench.manager->mixTarget(), 0);
}

TEST (AutoMixManager, ASecondAlertWhileOneShowsIsDropped)
{
    AutoMixBench bench;
    int closed = 0;
    bench.manager->showAlert ("first");
    // Set between the two alerts and counted once at the end: it belongs to the alert on screen,
    // and the dropped one must neither replace nor run it.
    bench.manager->setAlertBlock ([&closed] { ++closed; });
    bench.manager->showAlert ("second");
    auto* alert = dynamic_cast<ui::AlertController*> (bench.screen.root().presentedViewController());
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->message, "first");
    EXPECT_EQ (alert, bench.manager->currentAlert());

    auto* ok = alert->buttonFor (shell::Texts::get ("CommonButtunOK"));
    ASSERT_NE (ok, nullptr);
    // The button needs its final frame before its centre is worked out, or the tap could land
    // beside it. The time advanced after the tap lets the alert finish closing before the checks.
    bench.screen.window().layoutIfNeeded();
    bench.screen.tapAt (ok->convertPointTo (ok->getBounds().getCentre(), nullptr));
    bench.screen.advance (0.5);
    EXPECT_EQ (closed, 1);
    EXPECT_FALSE (bench.manager->isShowingMessage());
    EXPECT_EQ (bench.screen.root().presentedViewController(), nullptr);

    // An empty source: no run, the no-tracks alert.
    EXPECT_FALSE (bench.manager->startAutomix());
    EXPECT_FALSE (bench.manager->autoMixPlaying());
    ASSERT_TRUE (bench.manager->isShowingMessage());
    EXPECT_EQ (bench.manager->currentAlert()->message, shell::Texts::get ("Caution_NoTracksInAutomixPlaylist"));
    // The refused start shows the playing state and takes it back, so the screen sees true and
    // then false, and a running transition is stopped once.
    EXPECT_EQ (bench.decks.shownStates, std::vector<bool> ({ true, false }));
    EXPECT_EQ (bench.decks.transitionStops, 1);
}
