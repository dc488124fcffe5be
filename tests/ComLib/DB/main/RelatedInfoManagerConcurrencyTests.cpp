/*
 * Stresses one related-track manager from four threads at once and then checks that it still gives
 * a sound answer. Three threads change its state for a fixed number of rounds while the fourth
 * keeps asking until a flag tells it to stop. The outcome of the overlap is not compared with
 * exact values, since the interleaving differs from run to run. Only after all threads have joined
 * and the queued builds have finished is a result examined.
 */
#include "RelatedTrackTestSupport.h"
#include "Source/ComLib/DB/main/RelatedTracks/RelatedInfoManager.h"
#include "Source/Platform/Foundation/NetworkReachability.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace librarytest;

// Lists handed over, tracks refreshed and removed and full builds queued on
// three threads while a fourth asks for suggestions: every map access is
// guarded and every answer is whole.
TEST (RelatedInfoManagerConcurrency, MutatorsBuildsAndRequestsRunTogether)
{
    Library library;
    for (std::uint64_t id = 1; id <= 20; ++id)
    {
        auto row = mainRow (id, db::kAudioTypeImportedFile, "f" + juce::String (id));
        // Tempos run from 12040 to 12800 with one shared key, so the other files stay within about
        // 6.3 % of track 1, the base of the requests.
        row.bpm = (std::int32_t) (12000 + 40 * id);
        row.key = "8A";
        row.analyzeStatus = db::kStatusAnalysed;
        ASSERT_TRUE (library.manager.insert (db::kTableMain, row, false));
    }
    platform::FixedNetworkReachability network (true);
    db::RelatedInfoManager manager ({ library.manager, platform::MediaLibrary::getInstance(), network, [] { return false; },
                                      [] (int) { return true; }, {}, db::LibraryNotifier::silentPoster() });
    std::atomic<bool> done { false };
    std::thread lists ([&]
    {
        for (int round = 0; round < 20; ++round)
        {
            std::vector<streaming::Track> tracks (10);
            for (int i = 0; i < 10; ++i)
            {
                // The ten ids are a window sliding over 100..114: round 0 gives 100..109, round 10
                // gives 110..114 and then 100..104. Ids repeat between rounds but not within a
                // list.
                tracks[(std::size_t) i].id = 100 + (round + i) % 15;
                tracks[(std::size_t) i].bpm = 12800;
            }
            manager.setSoundCloudTrackInfo (tracks);
            manager.setBeatportTrackInfo (tracks);
            manager.addSoundCloudTrackInfoCache (tracks[0]);
        }
    });
    std::thread refresh ([&]
    {
        for (int round = 0; round < 20; ++round)
            for (std::int64_t id = 1; id <= 20; ++id)
            {
                manager.update ({ (std::int32_t) db::kAudioTypeImportedFile, id, 1 });
                // Ids 7 and 14 are removed right after their refresh, and refreshed again in the
                // next round.
                if (id % 7 == 0)
                    manager.remove ({ (std::int32_t) db::kAudioTypeImportedFile, id, 1 });
            }
    });
    std::thread builds ([&]
    {
        for (int round = 0; round < 10; ++round)
        {
            manager.makeRelatedTrackInfo();
            manager.removeSearchedStreamingInfo();
        }
    });
    std::size_t answers = 0;
    std::thread requests ([&]
    {
        while (! done.load())
            for (const auto& track : manager.getRelatedTracks ({ (std::int32_t) db::kAudioTypeImportedFile, 1, 1 }))
                answers += track.record.rank > 0 ? 1 : 0;
    });
    lists.join();
    refresh.join();
    builds.join();
    // Set after the three bounded threads end, so requests overlap all their work. Joining the
    // requesting thread before this would never return.
    done = true;
    requests.join();

    // Builds queued by the threads may still be running, and a request during a build can come
    // back empty.
    manager.waitUntilBuilt();
    const auto last = manager.getRelatedTracks ({ (std::int32_t) db::kAudioTypeImportedFile, 1, 1 });
    EXPECT_FALSE (last.empty());
    for (const auto& track : last)
        EXPECT_NE (track.record.id.uniqueID, 1u);
}
