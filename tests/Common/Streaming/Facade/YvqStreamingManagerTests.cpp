// The streaming facade's paged requests over a scripted service: page
// offsets and numbers, the end of a list, cancelled requests, the query
// texts, error notifications and the free-space check.
#include "FacadeFixture.h"

#include "Source/streaming/Facade/YvqStreamingManager.h"
#include "Source/Platform/Foundation/LocalizedString.h"
#include "Source/Platform/Foundation/MainQueue.h"

#include "support/MessageThread.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>
#include <mutex>

namespace
{
using Facade = streaming::YvqStreamingManager;
using streamingtest::FacadeFixture;
using streamingtest::ScriptedService;
} // namespace

// Requests one playlist page after page and then once more past its end. The extra request has to
// post its notification as the others do, but make no call to the service.
TEST (YvqStreamingManager, ListsPageUntilTheirEndThenAnswerWithoutACall)
{
    const struct
    {
        // The success code differs by service: 200 for SoundCloud, 0 for Beatport. The offsets
        // differ too: SoundCloud counts items already loaded, so pages of 100 and 30 lead to
        // offset 130, while Beatport counts pages from 1.
        int service;
        juce::int64 ok;
        std::vector<int> pageSizes;
        std::vector<int> offsets;
    } cases[] = {
        { Facade::soundCloud, 200, { 100, 30, 0 }, { 0, 100, 130 } }, // SoundCloud stops on an empty page
        { Facade::beatport, 0, { 100, 40 }, { 1, 2 } },               // Beatport on a short one
    };
    for (const auto& c : cases)
    {
        FacadeFixture f;
        auto& service = c.service == Facade::beatport ? f.beatport : f.soundCloud;
        std::vector<ScriptedService::Answer> answers;
        for (const int size : c.pageSizes)
            answers.push_back ({ c.ok, size });
        service.script (answers);

        // The bound is inclusive on purpose: the last round has no scripted page left. For
        // SoundCloud that means four requests and three calls, the third of which fetched the
        // empty page.
        for (std::size_t page = 0; page <= c.pageSizes.size(); ++page)
        {
            EXPECT_EQ (f.facade.hasMoreTracksInPlaylists (c.service, 77), page < c.pageSizes.size());
            f.facade.requestPlaylistTracks (c.service, 77);
            // The page has to be stored before the next round, whose hasMore answer and offset are
            // worked out from it.
            f.facade.waitForRequests (c.service, Facade::kindPlaylistTracks);
            const auto posted = f.takePosted();
            // Each round expects exactly one notification, so takePosted() also has to empty the
            // record for the next round.
            ASSERT_EQ (posted.size(), 1u);
            EXPECT_EQ (posted[0].name, Facade::DidUpdateTracksListInPlaylist);
            EXPECT_EQ ((int) posted[0].info[Facade::KeyServiceID], c.service);
            EXPECT_EQ ((juce::int64) posted[0].info[Facade::KeyListID], 77);
        }
        const auto calls = service.takeCalls();
        ASSERT_EQ (calls.size(), c.offsets.size());
        for (std::size_t i = 0; i < calls.size(); ++i)
        {
            EXPECT_EQ (calls[i].offset, c.offsets[i]) << c.service;
            EXPECT_EQ (calls[i].limit, 100);
            EXPECT_EQ (calls[i].argument, "77");
        }
        int total = 0;
        for (const int size : c.pageSizes)
            total += size;
        // The pages add up in one cached list: 100 + 30 + 0 = 130 for SoundCloud and 100 + 40 =
        // 140 for Beatport.
        EXPECT_EQ ((int) f.facade.getCachedTracksInPlaylist (c.service, 77)->size(), total);
        // The scripted tracks take their ids from the offset of their page, so the first page
        // starts at 3000000000 for SoundCloud and at 3000001000 for Beatport.
        EXPECT_NE (f.facade.getCachedTrack (c.service, 3000000000LL + c.offsets[0] * 1000), nullptr);
    }
}

// Holds the first search inside the service, starts a second one, and then lets the first return
// its 100 tracks. That late answer must be neither cached nor posted.
TEST (YvqStreamingManager, ANewerRequestCancelsAStalledOneWhichPostsNothing)
{
    FacadeFixture f;
    std::promise<void> release;
    f.soundCloud.held = release.get_future().share();
    f.soundCloud.script ({ { 200, 100 }, { 200, 5 } });

    f.facade.searchTracks (Facade::soundCloud, 0, 0, "first");
    // Waits until the first call is inside the service. Without this the second search could
    // cancel the first before it made its call, and the count of two calls at the end would not be
    // certain.
    f.soundCloud.entered.get_future().wait();
    {
        // The worker thread may read the same field, so it is changed under the service's lock.
        // Clearing it keeps the second call from blocking as well.
        const std::lock_guard<std::mutex> guard (f.soundCloud.lock);
        f.soundCloud.held = {};
    }
    f.facade.searchTracks (Facade::soundCloud, 0, 0, "second");
    // The release has to follow the second request. Done earlier, the first search could finish
    // normally and post its own result.
    release.set_value();
    f.facade.waitForRequests (Facade::soundCloud, Facade::kindSearch);

    const auto posted = f.takePosted();
    ASSERT_EQ (posted.size(), 1u);
    EXPECT_EQ (posted[0].name, Facade::DidUpdateSearchTrackList);
    // An empty optional means that no list was stored for the text at all, which is more than a
    // list without tracks.
    EXPECT_FALSE (f.facade.getCachedSearchTracks (Facade::soundCloud, 0, 0, "first").has_value());
    EXPECT_EQ (f.facade.getCachedSearchTracks (Facade::soundCloud, 0, 0, "second")->size(), 5u);
    EXPECT_EQ (f.soundCloud.takeCalls().size(), 2u);
}

TEST (YvqStreamingManager, QueriesCarryTheBpmRangeAndTheEscapedSearch)
{
    // The tempo is given in hundredths, so 12800 is 128 BPM. The range from 121 to 134 lies about
    // five percent either side, in whole numbers.
    EXPECT_EQ (Facade::bpmQuery (12800), "bpm=121:134");
    // Beatport's text is percent-escaped and gains a genre_id when target is 1; SoundCloud's is
    // passed on as typed, whatever the target. In the third case the marks _-.*!'() stay, the
    // tilde becomes %7E, and the accented letter becomes its two UTF-8 bytes, %C3%A9. An unknown
    // service gives an empty query.
    const struct
    {
        int service, target;
        std::int64_t listID;
        juce::String text, query;
    } cases[] = {
        { Facade::beatport, 0, 0, "a b&c", "q=a%20b%26c&type=tracks" },
        { Facade::beatport, 1, 7, "a b&c", "q=a%20b%26c&type=tracks&genre_id=7" },
        { Facade::beatport, 0, 0, juce::CharPointer_UTF8 ("_-.*!'()~\xc3\xa9"), "q=_-.*!'()%7E%C3%A9&type=tracks" },
        { Facade::soundCloud, 1, 7, "a b&c", "a b&c" },
        { 5, 0, 0, "a", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (Facade::searchQuery (c.service, c.target, c.listID, c.text), c.query) << c.text;

    FacadeFixture f;
    f.soundCloud.script ({ { 200, 3 }, { 200, 3 } });
    f.facade.searchTracks (Facade::soundCloud, 12800);
    f.facade.waitForRequests (Facade::soundCloud, Facade::kindBpmSuggestions);
    f.facade.searchTracks (Facade::soundCloud, 12800); // suggestions always ask for the first page again
    f.facade.waitForRequests (Facade::soundCloud, Facade::kindBpmSuggestions);
    f.beatport.script ({ { 0, 2 } });
    f.facade.searchTracks (Facade::beatport, 1, 7, "a b&c");
    f.facade.waitForRequests (Facade::beatport, Facade::kindSearch);
    // Both scripted SoundCloud answers are used up by now. This request is made for the argument
    // and limit it sends, not for its result.
    f.facade.requestTrack (Facade::soundCloud, 3000000000LL);
    f.facade.waitForRequests (Facade::soundCloud, Facade::kindTrack);

    // The calls can be checked by index because each request was waited for before the next one
    // started.
    const auto sc = f.soundCloud.takeCalls();
    ASSERT_EQ (sc.size(), 3u);
    EXPECT_EQ (sc[0].argument, "bpm=121:134");
    EXPECT_EQ (sc[1].offset, 0);
    EXPECT_EQ (sc[2].argument, "track_id=3000000000");
    EXPECT_EQ (sc[2].limit, 1);
    // Asking for the first page again does not replace the earlier result: the two answers of 3
    // tracks each add up to 6.
    EXPECT_EQ (f.facade.getCachedSearchTracks (Facade::soundCloud, 12800)->size(), 6u);
    EXPECT_EQ (f.beatport.takeCalls()[0].argument, "q=a%20b%26c&type=tracks&genre_id=7");
    EXPECT_EQ (f.facade.getCachedSearchTracks (Facade::beatport, 1, 7, "a b&c")->size(), 2u);
}

// SoundCloud's genre tracks are requested by name, and just for a genre found in the cached genre
// list. Beatport's are requested by id and need no list.
TEST (YvqStreamingManager, GenreTracksOfSoundCloudNeedTheGenreInTheCachedList)
{
    FacadeFixture f;
    const db::StreamGenre house { Facade::soundCloud, 0, "House", 8 };
    f.facade.requestTracks (Facade::soundCloud, house);
    f.facade.waitForRequests (Facade::soundCloud, Facade::kindGenreTracks);
    // With no genre list cached yet, the request is dropped silently: there is no call and no
    // notification either.
    EXPECT_TRUE (f.soundCloud.takeCalls().empty());
    EXPECT_TRUE (f.takePosted().empty());

    // The first answer serves the genre list, which ends up with two genres although the size here
    // is 0. The second serves the tracks of House.
    f.soundCloud.script ({ { 200, 0 }, { 200, 4 } });
    f.facade.requestGenres (Facade::soundCloud);
    f.facade.waitForRequests (Facade::soundCloud, Facade::kindGenres);
    EXPECT_EQ (f.facade.getCachedGenres (Facade::soundCloud)->size(), 2u);
    // Same name and id as house, but with 1 in the second field. It matches no cached genre, so
    // the name and id alone are not enough.
    const db::StreamGenre houseAsAudio { Facade::soundCloud, 1, "House", 8 };
    f.facade.requestTracks (Facade::soundCloud, houseAsAudio);
    f.facade.requestTracks (Facade::soundCloud, house);
    f.facade.waitForRequests (Facade::soundCloud, Facade::kindGenreTracks);
    const auto calls = f.soundCloud.takeCalls();
    // Two calls, the genre list and one genre: the request for houseAsAudio never reached the
    // service.
    ASSERT_EQ (calls.size(), 2u);
    EXPECT_EQ (calls[1].what, "genre");
    EXPECT_EQ (calls[1].argument, "House");
    const auto posted = f.takePosted();
    ASSERT_EQ (posted.size(), 2u);
    EXPECT_EQ (posted[1].name, Facade::DidUpdateTracksListInGenre);
    // The service was asked by name, but the notification identifies the list by the genre's id.
    EXPECT_EQ ((juce::int64) posted[1].info[Facade::KeyListID], 8);

    f.beatport.script ({ { 0, 1 } });
    f.facade.requestTracks (Facade::beatport, db::StreamGenre { Facade::beatport, 0, "Techno", 12 });
    f.facade.waitForRequests (Facade::beatport, Facade::kindGenreTracks);
    EXPECT_EQ (f.beatport.takeCalls()[0].argument, "genre_id=12");
}

TEST (YvqStreamingManager, FailuresPostTheServicesMessageOrNothing)
{
    // The same number means different things to the two services: 1 is a log-in error for
    // Beatport, and 0, which is Beatport's success code, is a failure for SoundCloud. Beatport's 2
    // and -1 fail without telling the user.
    const struct
    {
        int service;
        juce::int64 code;
        const char* message; // null: nothing is posted
    } cases[] = {
        { Facade::soundCloud, 401, "Caution_StreamingLoginError" },
        { Facade::soundCloud, 500, "Caution_StreamingServerNetworkError" },
        { Facade::soundCloud, -1, "Caution_StreamingServerNetworkError" },
        { Facade::soundCloud, 0, "Caution_StreamingServerNetworkError" },
        { Facade::beatport, 1, "Caution_StreamingLoginError" },
        { Facade::beatport, 3, "Caution_StreamingServerNetworkError" },
        { Facade::beatport, 4, "Caution_StreamingNotEnoughStorage" },
        { Facade::beatport, 5, "Caution_StreamingNotEnoughStorage" },
        { Facade::beatport, 2, nullptr },
        { Facade::beatport, -1, nullptr },
    };
    for (const auto& c : cases)
    {
        // The answer carries ten items along with its failing code. They must not be cached, as
        // the empty optional below confirms.
        FacadeFixture f;
        (c.service == Facade::beatport ? f.beatport : f.soundCloud).script ({ { c.code, 10 } });
        f.facade.requestPlaylists (c.service);
        f.facade.waitForRequests (c.service, Facade::kindPlaylists);
        const auto posted = f.takePosted();
        EXPECT_FALSE (f.facade.getCachedPlaylists (c.service).has_value());
        // A failure does not end the list, so the same page can be requested again.
        EXPECT_TRUE (f.facade.hasMorePlaylists (c.service));
        if (c.message == nullptr)
        {
            EXPECT_TRUE (posted.empty()) << c.code;
            // The checks after this read posted[0], which does not exist when nothing was posted.
            continue;
        }
        ASSERT_EQ (posted.size(), 1u) << c.code;
        EXPECT_EQ (posted[0].name, Facade::DidUpdatePlayList);
        EXPECT_EQ (posted[0].info[Facade::KeyErrorString].toString(), platform::LocalizedString::get (c.message));
        // Confirms that the key is in the string table. The comparison above looks up the same key
        // on both sides and could not show that by itself.
        EXPECT_TRUE (platform::LocalizedString::has (c.message));
        EXPECT_EQ ((juce::int64) posted[0].info[Facade::KeyErrorCode], c.code);
    }
}

TEST (YvqStreamingManager, SoundCloudsDefaultListIsOnePageAndUnknownServicesDoNothing)
{
    FacadeFixture f;
    f.soundCloud.script ({ { 200, 20 } });
    f.facade.requestTracks (Facade::soundCloud);
    f.facade.waitForRequests (Facade::soundCloud, Facade::kindTracks);
    // Other SoundCloud lists go on until an empty page. This one is finished after its first page,
    // though that held 20 tracks.
    EXPECT_FALSE (f.facade.hasMoreTracks (Facade::soundCloud));
    const auto calls = f.soundCloud.takeCalls();
    ASSERT_EQ (calls.size(), 1u);
    EXPECT_EQ (calls[0].what, "trending");
    EXPECT_EQ (calls[0].argument, "music");

    // An unknown service number is ignored: no list is stored, none is promised, and the
    // SoundCloud service is not called in its place.
    f.facade.requestTracks (5);
    EXPECT_FALSE (f.facade.getCachedTracks (5).has_value());
    EXPECT_FALSE (f.facade.hasMoreTracks (5));
    EXPECT_TRUE (f.soundCloud.takeCalls().empty());

    // A memory warning drops the cached lists, but a track that was loaded through one of them can
    // still be looked up by its id.
    f.facade.memoryWarningReceived();
    EXPECT_FALSE (f.facade.getCachedTracks (Facade::soundCloud).has_value());
    EXPECT_NE (f.facade.getCachedTrack (Facade::soundCloud, 3000000000LL), nullptr);
}

TEST (YvqStreamingManager, LogInTypesAndTheFreeSpaceCheck)
{
    FacadeFixture f;
    EXPECT_EQ (f.facade.getLogInType (Facade::soundCloud), 0);
    EXPECT_TRUE (f.facade.getOpenLogIn (Facade::beatport));
    // Logging in changes the type and the open flag of the named service alone: SoundCloud keeps
    // its type 0 afterwards.
    f.facade.login (Facade::beatport, 2, false);
    EXPECT_EQ (f.facade.getLogInType (Facade::beatport), 2);
    EXPECT_FALSE (f.facade.getOpenLogIn (Facade::beatport));
    EXPECT_EQ (f.facade.getLogInType (Facade::soundCloud), 0);
    // A service number the facade does not know gets the same answer as one that has not logged in
    // yet.
    EXPECT_TRUE (f.facade.getOpenLogIn (7));

    // The limit is 209715200 bytes, or 200 * 1024 * 1024. Exactly that much is enough and one byte
    // less is not. The last value, 2 to the power of 40, does not fit 32 bits and would look like
    // 0 if it were cut down to them.
    const struct
    {
        juce::int64 freeBytes;
        bool lacking;
    } cases[] = { { 209715200, false }, { 209715199, true }, { 0, true }, { 1LL << 40, false } };
    for (const auto& c : cases)
    {
        // One facade answers for all four values, so it has to ask for the free space on each call
        // instead of remembering it.
        f.freeBytes = c.freeBytes;
        EXPECT_EQ (f.facade.isLackOfMemory(), c.lacking) << c.freeBytes;
    }
}

// Raises fetch errors on a worker thread and expects each one as a notification on the main
// thread, in the order raised, with its text and its unchanged code.
TEST (YvqStreamingManager, BeatportFetchFailuresReachTheMainThreadWithTheirMessage)
{
    FacadeFixture f;
    std::vector<std::pair<juce::int64, juce::String>> heard;
    bool onMainThread = true;
    f.centre.addObserver (&heard, Facade::DidDownloadErrorOccured, nullptr, [&] (const platform::Notification& n)
    {
        // Kept as a running result, so one delivery on the wrong thread is enough to fail the
        // check at the end.
        onMainThread = onMainThread && platform::MainQueue::isMainThread();
        heard.emplace_back ((juce::int64) n.userInfo[Facade::KeyErrorCode], n.userInfo[Facade::KeyErrorString].toString());
        EXPECT_EQ ((int) n.userInfo[Facade::KeyServiceID], Facade::beatport);
    });
    // These status numbers differ from the codes of failed list requests: here 1 is a network
    // error and 2 a log-in error, while a Beatport list request uses 1 for the log-in.
    const std::pair<int, const char*> cases[] = {
        { 1, "Caution_StreamingServerNetworkError" }, { 2, "Caution_StreamingLoginError" },
        { 4, "Caution_BeatportServerError" },         { 5, "Caution_StreamingNotEnoughStorage" },
        { 6, "Caution_StreamingMaximumPlaybackError" }, { 8, "Caution_StreamingServerNetworkError" },
        { 9, "Caution_StreamingNotEnoughStorage" },   { 10, "Caution_StreamingTrackNotFound" },
        { 11, "Caution_BeatportTrackDownloadError" }, { 12, "Caution_StreamingServerNetworkError" },
    };
    std::thread fetching ([&] {
        for (const auto& [status, key] : cases)
            f.facade.errorStatus (1, status);
    });
    fetching.join();
    // The notifications wait in the main queue until this thread pumps it. The assertion also
    // protects the indexing of heard below.
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] { return heard.size() == std::size (cases); }));
    // The handler writes to locals of this test, so it has to go before they do.
    f.centre.removeObserver (&heard);
    EXPECT_TRUE (onMainThread);
    for (std::size_t i = 0; i < std::size (cases); ++i)
    {
        EXPECT_EQ (heard[i].first, cases[i].first);
        EXPECT_EQ (heard[i].second, platform::LocalizedString::get (cases[i].second)) << cases[i].first;
        EXPECT_TRUE (platform::LocalizedString::has (cases[i].second)) << cases[i].second;
    }
}

TEST (YvqStreamingManager, StreamPlaylistsPageLikeTheirIds)
{
    FacadeFixture f;
    // The playlist id is larger than 32 bits can hold, so it shows whether the id stays whole in
    // the query, the cache key and the notification.
    const db::StreamPlaylist playlist { Facade::beatport, "list", 5000000000LL };
    // A full page followed by a short one, which ends a Beatport list. The third round of the loop
    // therefore makes no call.
    f.beatport.script ({ { 0, 100 }, { 0, 3 } });
    for (int page = 0; page < 3; ++page)
    {
        f.facade.requestTracks (Facade::beatport, playlist);
        f.facade.waitForRequests (Facade::beatport, Facade::kindPlaylistTracks);
    }
    // Asks for the same list by its bare id. It is already complete under that id, so there is
    // still no third call, but a fourth notification is posted.
    f.facade.requestTracks (Facade::beatport, (std::int64_t) 5000000000LL);
    f.facade.waitForRequests (Facade::beatport, Facade::kindPlaylistTracks);
    const auto calls = f.beatport.takeCalls();
    ASSERT_EQ (calls.size(), 2u);
    EXPECT_EQ (calls[0].argument, "5000000000");
    // Beatport's offset is a page number counted from 1, so the second page has offset 2 and not
    // 100.
    EXPECT_EQ (calls[1].offset, 2);
    EXPECT_EQ (f.facade.getCachedTracksInPlaylist (Facade::beatport, playlist)->size(), 103u);
    EXPECT_EQ (f.facade.getCachedTracksInPlaylist (Facade::beatport, playlist)->size(),
               f.facade.getCachedTracksInPlaylist (Facade::beatport, (std::int64_t) 5000000000LL)->size());
    EXPECT_FALSE (f.facade.hasMoreTracksInPlaylists (Facade::beatport, playlist));
    const auto posted = f.takePosted();
    ASSERT_EQ (posted.size(), 4u);
    EXPECT_EQ ((juce::int64) posted[3].info[Facade::KeyListID], 5000000000LL);
}
