// One related-track suggestion over 10,000 candidates: all nine criteria,
// duplicate removal, the sort and the 100 result copies, as a request of
// the suggestion list makes it. A third of the candidates are undated, a
// quarter are streaming tracks; the base has ten days of play history.
#include "Source/ComLib/DB/main/LBDBManager.h"
#include "Source/ComLib/DB/main/LibraryCalendar.h"
#include "Source/ComLib/DB/main/RelatedTracks/TrackSuggestion.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

namespace
{
// Times TrackSuggestion::searchRelatedTracks against a made-up library. One Fixture per benchmark
// run writes the play history to a temporary folder and fills the candidate list, all before the
// timed loop starts. Each iteration then makes its own TrackSuggestion and result vector, so
// building and freeing both counts towards the time.
constexpr int kCandidates = 10000;

struct Fixture
{
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("dj-related-bench");
    std::unique_ptr<db::LBDBManager> library;
    db::RelatedTrackInfo base;
    // Owns the tracks that candidates points to, so entries must stay here as long as the list is
    // in use.
    std::vector<std::unique_ptr<db::RelatedTrackInfo>> owned;
    db::RelatedTrackCandidates candidates;

    Fixture()
    {
        // Clears what an interrupted run left behind, so its history rows don't add to this one's.
        folder.deleteRecursively();
        folder.createDirectory();
        library = std::make_unique<db::LBDBManager> (folder, db::LibraryNotifier::silentPoster());
        const char* genres[] = { "Deep House", "Tech House", "Techno", "Drum & Bass", "Hip-Hop/Rap", "Pop" };
        const char* keys[] = { "8A", "9A", "3B", "Am", "C", "" };
        // A fixed seed gives the same keys and tempos on every run, which keeps timings
        // comparable.
        std::mt19937 random (5);
        base.id = { 7, 1, 1, 0 };
        base.name = "Base";
        base.artist.name = "Artist 3";
        base.genre.name = "Deep House";
        base.key.name = "8A";
        base.bpm = 12800;
        base.year = 2020;
        for (int i = 0; i < kCandidates; ++i)
        {
            auto track = std::make_unique<db::RelatedTrackInfo>();
            // The third field starts at 2 because the base track uses 1, so no candidate shares
            // the base's id.
            track->id = { (std::uint16_t) (i % 4 == 0 ? 6 : 7), 1, (std::uint64_t) i + 2, 0 };
            track->name = "Track " + juce::String (i);
            track->artist.name = "Artist " + juce::String (i % 50);
            track->genre.name = genres[i % 6];
            track->key.name = keys[random() % 6];
            track->bpm = 9000 + (std::uint32_t) (random() % 6000);
            track->year = (std::uint16_t) (1990 + i % 35);
            track->date = i % 3 == 0 ? juce::String() : "2020-01-" + juce::String (1 + i % 28);
            // Numbers the streaming tracks without gaps: i = 0, 4, 8 give 0, 1, 2.
            track->searchedIndex = i % 4 == 0 ? i / 4 : -1;
            candidates.push_back (track.get());
            owned.push_back (std::move (track));
        }
        for (int day = 1; day <= 10; ++day)
        {
            db::LibraryCalendar::setToday (db::LibraryDate { 2024, 1, day });
            for (int play = 0; play < 20; ++play)
            {
                db::LBDBData row;
                // Play 10 of each day is the base track (1); the others are candidates, such as 2
                // + 37 + 0 = 39 for day 1, play 0.
                row.uniqueID = juce::String (play == 10 ? 1 : 2 + (day * 37 + play * 11) % kCandidates);
                row.audioType = 7;
                library->insert (db::kTableHistory, row, false);
            }
        }
        db::LibraryCalendar::setToday (std::nullopt);
    }

    ~Fixture()
    {
        // The library works in this folder, so it goes before the folder is deleted.
        library.reset();
        folder.deleteRecursively();
    }
};

void BM_SuggestionOverTenThousandCandidates (benchmark::State& state)
{
    Fixture fixture;
    // Worked out once, outside the timed loop.
    const auto keyCode = db::relatedKeyCode (fixture.base.key.name);
    for (auto _ : state)
    {
        db::TrackSuggestion suggestion (*fixture.library);
        std::vector<std::unique_ptr<db::RelatedTrackInfo>> results;
        suggestion.searchRelatedTracks (fixture.base, fixture.candidates, results, &keyCode);
        benchmark::DoNotOptimize (results.data());
    }
    state.SetItemsProcessed (state.iterations() * kCandidates);
}
BENCHMARK (BM_SuggestionOverTenThousandCandidates)->Unit (benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
