/*
 * Checks how the related-track manager picks and orders candidates from library files and streamed
 * lists, and how records are made from each kind of source. The rig supplies the manager with a
 * library, a network switch and hooks that read atomic flags, so a test can change the conditions
 * while the manager lives. Library files have to be added before the manager is made, because its
 * construction starts the build that reads them. Tests then hand over streamed lists, wait where
 * that starts another build, and compare the suggestions. The manager refers back to the rig, so
 * the rig must be declared first.
 */
#include "RelatedTrackTestSupport.h"
#include "Source/ComLib/DB/main/RelatedTracks/RelatedInfoManager.h"
#include "Source/ComLib/DB/main/RelatedTracks/RelatedTrackItem.h"
#include "Source/streaming/StreamingManager.h"
#include "Source/Platform/Foundation/NetworkReachability.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>

using namespace librarytest;

namespace
{
// A manager over a library of its own, an empty music folder and a network
// the test switches; streaming services usable unless told otherwise.
struct ManagerRig
{
    Library library;
    testkit::TemporaryFolder music;
    platform::FixedNetworkReachability network { true };
    // Atomic because the manager's hooks read them and may be called from its build thread.
    std::atomic<bool> recording { false }, streamingUsable { true };
    std::atomic<int> finished { 0 };
    std::function<std::vector<AudioID>()> analyzed;

    ManagerRig() { platform::MediaLibrary::getInstance().setMusicFolder (music.get()); }
    // The media library is one instance for the whole process, so the default folder is put back
    // for the tests that follow.
    ~ManagerRig() { platform::MediaLibrary::getInstance().setMusicFolder (platform::MediaLibrary::defaultMusicFolder()); }

    // Without `usable` the manager asks the streaming services themselves.
    std::unique_ptr<db::RelatedInfoManager> makeManager (bool askServices = false)
    {
        std::function<bool (int)> usable;
        // When the services are to be asked, `usable` stays an empty function, and that emptiness
        // is what tells the manager to look at the logins.
        if (! askServices)
            usable = [this] (int) { return streamingUsable.load(); };
        auto manager = std::make_unique<db::RelatedInfoManager> (db::RelatedInfoManager::Services {
            library.manager, platform::MediaLibrary::getInstance(), network, [this] { return recording.load(); },
            usable, analyzed,
            [this] (const juce::String& name, const juce::NamedValueSet&)
            {
                if (name == db::RelatedInfoManager::kNotificationFinished)
                    ++finished;
            } });
        // Construction starts a build, and requests made during it are answered empty. Waiting
        // here lets tests ask at once.
        manager->waitUntilBuilt();
        return manager;
    }

    // An analysed imported file.
    void addFile (std::uint64_t id, std::int32_t bpm, const juce::String& key)
    {
        auto row = mainRow (id, db::kAudioTypeImportedFile, "file" + juce::String (id));
        row.bpm = bpm;
        row.key = key;
        row.analyzeStatus = 1;
        row.analyzed = true;
        // A failed assertion here leaves this helper but not the calling test, which goes on with
        // the file absent.
        ASSERT_TRUE (library.manager.insert (db::kTableMain, row, false));
    }
};

streaming::Track streamTrack (juce::int64 id, int bpm)
{
    streaming::Track track;
    track.id = id;
    track.title = "stream" + juce::String (id);
    track.bpm = bpm;
    return track;
}

// The registry's Beatport service for this program, logged in or not as the
// test says.
struct LogInService : streaming::StreamingService
{
    // Installed once per process, on first use. The streaming manager takes ownership and the
    // static pointer keeps access to the same object, so the login state carries over between
    // tests that use it.
    static LogInService& installed()
    {
        static auto* service = [] {
            auto made = std::make_unique<LogInService>();
            // Taken before the move, which leaves `made` empty.
            auto* held = made.get();
            streaming::StreamingManager::getInstance().installService (streaming::StreamingManager::beatportService,
                                                                       std::move (made));
            return held;
        }();
        return *service;
    }
    bool isServiceTrack (const juce::String&) const override { return false; }
    bool isLoggedIn() const override { return loggedIn.load(); }
    std::atomic<bool> loggedIn { false };
};

// Keeps the order of the suggestions, so comparisons check ranking as well as content.
std::vector<std::int64_t> typesOf (const std::vector<db::SuggestedTrack>& tracks)
{
    std::vector<std::int64_t> types;
    for (const auto& track : tracks)
        types.push_back (track.record.id.audioType);
    return types;
}
} // namespace

// A position from 0 to 99 lifts a track from 585 to 635 points, above the 600 of a track on the
// exact tempo at position 100 or later. The answer is cut to 100 tracks, so exactly the first
// hundred positions fill it, in list order.
TEST (RelatedInfoManager, OnlyTheFirstHundredListPositionsEarnPositionPoints)
{
    ManagerRig rig;
    auto manager = rig.makeManager();
    const AudioID base { (std::int32_t) db::kAudioTypeSoundCloud, 5000, 1 };
    // Positions 0..99 are 0.5 % off the base tempo (585 points), 100..149
    // on it (600): only the 50 position points put the first hundred ahead.
    std::vector<streaming::Track> list;
    // 12864 is 64 above 12800, which is the 0.5 % difference.
    for (int p = 0; p < 150; ++p)
        list.push_back (streamTrack (1 + p, p < 100 ? 12864 : 12800));
    manager->setSoundCloudTrackInfo (list);
    manager->addSoundCloudTrackInfoCache (streamTrack (5000, 12800)); // the base (a new list replaces the cache)
    // With no library candidate, handing over a list starts a full build.
    manager->waitUntilBuilt();

    const auto results = manager->getRelatedTracks (base);
    ASSERT_EQ (results.size(), 100u);
    for (std::size_t i = 0; i < results.size(); ++i)
    {
        EXPECT_EQ (results[i].record.searchedIndex, (std::int32_t) i);
        ASSERT_TRUE (results[i].streamTrack.has_value());
        // Ids were given as position plus one, so result 0 must carry track 1.
        EXPECT_EQ (results[i].streamTrack->id, (juce::int64) i + 1);
    }
}

TEST (RelatedInfoManager, AListedTwiceTrackKeepsItsFirstPositionAndBeatportTakesNoSoundCloudList)
{
    ManagerRig rig;
    auto manager = rig.makeManager();
    std::vector<streaming::Track> list;
    // Position 7 repeats id 4, which already stands at position 3: eight entries, seven different
    // tracks.
    for (int p = 0; p < 8; ++p)
        list.push_back (streamTrack (p == 7 ? 4 : 1 + p, 12800));
    manager->setSoundCloudTrackInfo (list);
    manager->addSoundCloudTrackInfoCache (streamTrack (5000, 12800));
    // Makes 6000 known as a base without giving Beatport a list of its own.
    manager->addBeatportTrackInfoCache (streamTrack (6000, 12800));
    manager->waitUntilBuilt();

    const auto fromSoundCloud = manager->getRelatedTracks ({ (std::int32_t) db::kAudioTypeSoundCloud, 5000, 1 });
    ASSERT_EQ (fromSoundCloud.size(), 7u);
    for (const auto& track : fromSoundCloud)
    {
        if (track.record.id.uniqueID == 4)
        {
            EXPECT_EQ (track.record.searchedIndex, 3);
        }
    }
    // The library is empty and the one list belongs to SoundCloud, so nothing is left to suggest
    // for a Beatport base.
    EXPECT_TRUE (manager->getRelatedTracks ({ (std::int32_t) db::kAudioTypeBeatport, 6000, 1 }).empty());
}

// One manager serves all the cases, so network, recording and service state must be looked at on
// each request; values remembered from the build would fail here.
TEST (RelatedInfoManager, StreamingCandidatesOnlyWithNetworkAndNoRecording)
{
    ManagerRig rig;
    rig.addFile (1, 12800, "8A");
    rig.addFile (2, 12800, "8A");
    auto manager = rig.makeManager();
    manager->setBeatportTrackInfo ({ streamTrack (10, 12800), streamTrack (11, 12800) });
    const AudioID base { (std::int32_t) db::kAudioTypeImportedFile, 1, 1 };

    struct Case
    {
        bool network, recording, usable;
        std::vector<std::int64_t> types;
    };
    // Type 7 is an imported file and 2 a Beatport track. The single 7 is file 2, since the base,
    // file 1, is not suggested to itself. Each case after the first breaks one condition, which
    // removes both streamed tracks and leaves the file.
    const Case cases[] = {
        { true, false, true, { 7, 2, 2 } }, // the file shares the key too
        { false, false, true, { 7 } },
        { true, true, true, { 7 } },
        { true, false, false, { 7 } },
    };
    for (const auto& c : cases)
    {
        rig.network.setReachable (c.network);
        rig.recording = c.recording;
        rig.streamingUsable = c.usable;
        EXPECT_EQ (typesOf (manager->getRelatedTracks (base)), c.types) << c.network << c.recording << c.usable;
    }
    // Without a hook no recording runs.
    rig.network.setReachable (true);
    rig.streamingUsable = true;
    manager->setRecordingHook ({});
    EXPECT_EQ (typesOf (manager->getRelatedTracks (base)), (std::vector<std::int64_t> { 7, 2, 2 }));
}

TEST (RelatedInfoManager, UnlessToldTheServicesLogInDecidesWhetherStreamedTracksCount)
{
    ManagerRig rig;
    rig.addFile (1, 12800, "8A");
    auto& beatport = LogInService::installed();
    auto manager = rig.makeManager (true);
    manager->setBeatportTrackInfo ({ streamTrack (10, 12800) });
    const AudioID base { (std::int32_t) db::kAudioTypeImportedFile, 1, 1 };
    // Going from logged out to logged in and back shows that the login is asked anew for each
    // request. The only file is the base itself, so without the service the answer is empty.
    for (const bool loggedIn : { false, true, false })
    {
        beatport.loggedIn = loggedIn;
        EXPECT_EQ (typesOf (manager->getRelatedTracks (base)), loggedIn ? std::vector<std::int64_t> { 2 } : std::vector<std::int64_t> {})
            << loggedIn;
    }
}

TEST (RelatedInfoManager, ABuildAnswersEmptyAtOnceAndAMissingMusicFolderBuildsOnce)
{
    ManagerRig rig;
    rig.addFile (1, 12800, "8A");
    rig.addFile (2, 12800, "8A");
    std::promise<void> release;
    // The build waits on this until the test lets it go. Once the value is set, further waits
    // return immediately, so an unexpected second build would be counted and not hang.
    auto released = release.get_future().share();
    std::atomic<int> builds { 0 };
    rig.analyzed = [&]
    {
        ++builds;
        released.wait();
        // Music-library tracks whose folder is away: no record can be made.
        return std::vector<AudioID> { { 1, 77, 1 }, { 1, 78, 1 } };
    };
    // Made directly and not through the rig's helper, which waits for the build to end and would
    // block forever on the unreleased future.
    auto manager = std::make_unique<db::RelatedInfoManager> (db::RelatedInfoManager::Services {
        rig.library.manager, platform::MediaLibrary::getInstance(), rig.network, {}, [] (int) { return false; }, rig.analyzed,
        [&] (const juce::String& name, const juce::NamedValueSet&)
        {
            if (name == db::RelatedInfoManager::kNotificationFinished)
                ++rig.finished;
        } });
    // Certain whatever the thread timing: the build cannot finish before `release` is set.
    EXPECT_TRUE (manager->isCreating());
    // File 2 would suit this base, but an unfinished build gives an empty list at once and does
    // not make the caller wait.
    EXPECT_TRUE (manager->getRelatedTracks ({ 7, 1, 1 }).empty());
    release.set_value();
    manager->waitUntilBuilt();
    EXPECT_FALSE (manager->isCreating());
    // The two tracks that yield no record must not set off another build, nor a second finished
    // notification.
    EXPECT_EQ (builds.load(), 1);
    EXPECT_EQ (rig.finished.load(), 1);
}

// Covers the three sources of a record: a database row, a media item with or without its row, and
// a streamed track. What a source lacks is left empty or derived from what it has.
TEST (RelatedTrackItem, RecordsFromRowsItemsAndStreamingTracks)
{
    auto row = mainRow (42, db::kAudioTypeImportedFile, "Row");
    row.artist = "Artist";
    row.key = "Am";
    row.bpm = 12650;
    row.genreCategory = 16;
    row.date = "2024-03-07";
    const auto fromRow = db::RelatedTrackItem::createRelatedTrackInfo (row);
    EXPECT_EQ (fromRow->id.uniqueID, 42u);
    EXPECT_EQ (fromRow->id.audioType, db::kAudioTypeImportedFile);
    EXPECT_EQ (fromRow->artist.name, "Artist");
    // The key id is the index plus one, 14 + 1 = 15, which leaves 0 for a key that is not
    // recognised.
    EXPECT_EQ (fromRow->key.id.uniqueID, 15u); // "Am" is 8A, index 14
    EXPECT_EQ (fromRow->bpm, 12650u);
    EXPECT_EQ (fromRow->genreCategory, 16u);
    // -1 marks a record that comes from no streamed list; real positions start at 0.
    EXPECT_EQ (fromRow->searchedIndex, -1);
    row.key = "H#";
    EXPECT_EQ (db::RelatedTrackItem::createRelatedTrackInfo (row)->key.id.uniqueID, 0u) << "an unknown key keeps its text only";

    platform::MediaItem item;
    item.persistentId = 9;
    item.title = "Item";
    item.artist = "Alpha";
    item.artistPersistentId = platform::MediaLibrary::attributeIdFor ("Alpha");
    item.genre = "Deep House";
    item.year = 2020;
    // With no row there is no key to take, so its name stays empty. The genre category is still
    // non-zero, worked out from the text "Deep House".
    const auto withoutRow = db::RelatedTrackItem::createRelatedTrackInfo (item, nullptr);
    EXPECT_EQ (withoutRow->artist.id.uniqueID, item.artistPersistentId);
    EXPECT_EQ (withoutRow->year, 2020);
    EXPECT_TRUE (withoutRow->key.name.isEmpty());
    EXPECT_NE (withoutRow->genreCategory, 0u);
    row.key = "8A";
    // With a row, the key comes from the row, as the media item here sets none.
    EXPECT_EQ (db::RelatedTrackItem::createRelatedTrackInfo (item, &row)->key.name, "8A");

    // The streamed track brings no date, so its record gets the current day. Fixing the day makes
    // the expected text certain, and it is released right after the record is made.
    db::LibraryCalendar::setToday (db::LibraryDate { 2025, 6, 1 });
    const auto fromStream = db::RelatedTrackItem::createRelatedTrackInfo ({ 6, 77, 1 }, streamTrack (77, 128));
    db::LibraryCalendar::setToday (std::nullopt);
    EXPECT_EQ (fromStream->id.audioType, 6);
    EXPECT_EQ (fromStream->date, "2025-06-01");
    // 128 is stored unscaled, although library rows hold tempos such as 12650.
    EXPECT_EQ (fromStream->bpm, 128u) << "the service's tempo as it comes";
}
