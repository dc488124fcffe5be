// The browser's list builds over 20,000 library tracks: the title build
// (index letters, locale-aware sort inside each letter), and the BPM and key
// builds, which read each track's main row. Target: the title build under
// 0.5 s in a Release build. The library lives in $DJ_BENCH_DIR (default:
// the system's temporary folder).
#include "Source/ComLib/DB/main/Browser/Enumerator.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace
{
// Measures how long the Enumerator takes to turn a large set of browser items into sections, for
// three sort kinds. The first call of library() fills a database on disk and derives the items
// from it; the benchmarks then share both. Each one passes its sort kind to build, which makes an
// Enumerator on the shared manager and defaults and clears it before each pass.
constexpr int kTracks = 20000;
// Row i takes entry i % 7, so the length and that modulus belong together; the empty entry gives
// some tracks no key.
const char* const kKeys[] = { "Am", "C", "F#m", "Bb", "Em", "8A", "" };

struct Library
{
    juce::File folder;
    std::unique_ptr<db::LBDBManager> manager;
    std::unique_ptr<platform::UserDefaults> defaults;
    std::vector<db::BrowserItem> items;

    Library()
    {
        const char* base = std::getenv ("DJ_BENCH_DIR");
        folder = (base != nullptr ? juce::File (base) : juce::File::getSpecialLocation (juce::File::tempDirectory))
                     .getChildFile ("dj-browser-list-bench");
        // Leftovers of an earlier run would clash with the ids inserted below.
        folder.deleteRecursively();
        folder.createDirectory();
        manager = std::make_unique<db::LBDBManager> (folder, db::LibraryNotifier::silentPoster());
        defaults = std::make_unique<platform::UserDefaults> (folder.getChildFile ("defaults.json"));
        // The fixed seed gives the same titles, tempos and durations in each run, which keeps
        // results comparable.
        juce::Random random (20000);
        manager->startSavepoint (db::kTableMain);
        for (int i = 0; i < kTracks; ++i)
        {
            db::LBDBData row;
            row.uniqueID = juce::String (i + 1);
            row.audioType = 7;
            // Titles spread over letters, digits and accented initials.
            const juce::juce_wchar initial = "AbCdEfGhIjKlMnOpQrStUvWxYz0&"[i % 28];
            row.title = juce::String::charToString (initial) + "track " + juce::String (random.nextInt (100000));
            row.artist = "Artist " + juce::String (i % 400);
            row.bpm = 9000 + random.nextInt (8000);
            row.key = kKeys[i % 7];
            row.duration = 120.0 + random.nextInt (300);
            row.filePath = "/Documents/Files/" + juce::String (i) + ".mp3";
            manager->insert (db::kTableMain, row, false);
        }
        manager->releaseSavepoint (db::kTableMain);
        // Type 7 and id i + 1 repeat what the insert loop wrote; a change there has to be made
        // here too.
        for (int i = 0; i < kTracks; ++i)
            items.push_back (db::makeBrowserItem (db::TrackInfoContainer::withAudioID (*manager, { 7, i + 1, 1 })));
    }

    ~Library()
    {
        // The manager goes first because its database lives in the folder that is deleted next.
        manager.reset();
        folder.deleteRecursively();
    }
};

Library& library()
{
    static Library shared;
    return shared;
}

void build (benchmark::State& state, int sortKind)
{
    // Fetched before the loop, so filling the database stays out of the measured time.
    auto& lib = library();
    db::Enumerator enumerator (*lib.manager, *lib.defaults);
    for (auto _ : state)
    {
        enumerator.clear();
        enumerator.enumerateTrackItem (lib.items, sortKind, true);
        benchmark::DoNotOptimize (enumerator.sections.size());
    }
    state.counters["sections"] = (double) enumerator.sections.size();
}

void titleBuild (benchmark::State& state) { build (state, db::SortState::title); }
void bpmBuild (benchmark::State& state) { build (state, db::SortState::bpm); }
void keyBuild (benchmark::State& state) { build (state, db::SortState::key); }
} // namespace

// Three passes are set by hand, so the library does not search for an iteration count of its own.
BENCHMARK (titleBuild)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (bpmBuild)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (keyBuild)->Unit (benchmark::kMillisecond)->Iterations (3);

BENCHMARK_MAIN();
