// A playlist of 500 library tracks shown in its page on a headless window
// of 667 x 375 points, scale 2:
// - Drop: one row moved from the top to the bottom while editing, the edit
//   committed to the library (Done), the list read back and the window
//   drawn again; reported as the median of the runs (run with
//   --benchmark_repetitions=10 for the median of 10).
// - DragPaint: CPU per paint of the window while a drag moves the list by
//   a few points per frame; mean and 99th percentile (target: mean <= 5 ms).
// - SuggestionOpen: a library of 20,000 analysed tracks, one on deck 1:
//   the time from opening the suggestion page for deck 2 to its first rows
//   drawn (the build on the page's queue, its hand-over to the main queue,
//   the list and a paint); median of the runs (5 repetitions). The query
//   alone is RelatedTrackBenchmark's figure.
// The library lives in $DJ_BENCH_DIR (default: the system's temporary
// folder).

#include "Source/ComLib/DB/main/LBDBManager.h"
#include "Source/ComLib/DB/main/RelatedTracks/RelatedInfoManager.h"
#include "Source/Common/CommonMessage/RunMessageLoopUntil.h"
#include "Source/Platform/Foundation/NetworkReachability.h"
#include "Source/Platform/MediaLibrary/MediaLibrary.h"
#include "Source/ComLib/DB/main/TagLists.h"
#include "Source/Platform/Foundation/AppDirectory.h"
#include "Source/Platform/Foundation/DocumentsFolder.h"
#include "Source/Platform/Foundation/UserDefaults.h"
#include "Source/Platform/UI/Clock.h"
#include "Source/Platform/UI/NavigationController.h"
#include "Source/Platform/UI/Screen.h"
#include "Source/Platform/UI/Window.h"
#include "Source/screens/browser/SuggestionViewController.h"
#include "Source/screens/browser/TaglistViewController.h"

#include "bench/FrameTimes.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
constexpr int kEntries = 500, kLibraryTracks = 20000;
constexpr int kWidth = 667, kHeight = 375;
constexpr double kScale = 2.0;

// The documents folder, settings and library of the run (the process's
// shared library, made once: 20,000 analysed tracks, the first 500 of them
// in one playlist), the playlist's page on a window.
struct Bench
{
    juce::ScopedJuceInitialiser_GUI juce;
    juce::File folder;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<browser::TaglistViewController> page;
    std::shared_ptr<ui::NavigationController> navigation;
    std::vector<AudioID> ids;
    juce::Image image { juce::Image::ARGB, (int) (kWidth * kScale), (int) (kHeight * kScale), true };

    Bench()
    {
        const char* base = std::getenv ("DJ_BENCH_DIR");
        folder = (base != nullptr ? juce::File (base) : juce::File::getSpecialLocation (juce::File::tempDirectory))
                     .getChildFile ("dj-browser-kept-lists-bench");
        folder.deleteRecursively();
        folder.getChildFile ("Documents").createDirectory();
        platform::DocumentsFolder::set (folder.getChildFile ("Documents").getFullPathName());
        platform::createAppDirectory (platform::appDirDatabase);
        platform::UserDefaults::setStandardFile (folder.getChildFile ("defaults.json"));
        ui::Clock::shared().setManual (true);
        ui::Screen::setMain ({ 0, 0, (double) kWidth, (double) kHeight }, kScale);

        auto& library = db::LBDBManager::sharedManager();
        const char* const keys[] = { "8A", "9A", "3B", "Am", "C", "" };
        juce::Random random (kLibraryTracks);
        library.startSavepoint (db::kTableMain);
        for (int i = 1; i <= kLibraryTracks; ++i)
        {
            db::LBDBData row;
            row.uniqueID = db::LBDBData::formatUniqueID ((std::uint64_t) i);
            row.audioType = 7;
            row.title = "Track " + juce::String (i).paddedLeft ('0', 5);
            row.artist = "Artist " + juce::String (i % 400);
            row.filePath = "/Documents/Files/" + row.title + ".wav";
            row.bpm = 11000 + random.nextInt (3000);
            row.key = keys[i % 6];
            row.analyzeStatus = 1;
            row.analyzed = true;
            library.insert (db::kTableMain, row, false);
            ids.push_back ({ 7, i, 1 });
        }
        library.releaseSavepoint (db::kTableMain);
        const std::vector<AudioID> tracks (ids.begin(), ids.begin() + kEntries);
        const db::TaglistInfoContainer info { "Set", library.createTagList ("Set") };
        library.addTagTracks (tracks, info.taglistID);

        window = std::make_shared<ui::Window> (ui::Rect (0, 0, kWidth, kHeight), kScale);
        window->makeKey();
        page = std::make_shared<browser::TaglistViewController> (info);
        navigation = std::make_shared<ui::NavigationController> (page);
        page->navigation = navigation.get();
        showPlaylist();
    }

    ~Bench()
    {
        window->setRootViewController (nullptr);
        page.reset();
        navigation.reset();
        window.reset();
        platform::UserDefaults::setStandardFile ({});
        // The shared library stays open until the process ends; its files
        // go now (unlinked, they live on until then).
        folder.deleteRecursively();
    }

    void showPlaylist()
    {
        window->setRootViewController (navigation);
        draw();
    }

    void draw()
    {
        ui::Clock::shared().advance (ui::Clock::frameInterval);
        juce::Graphics g (image);
        window->render (g);
    }

    browser::TaglistView& view() { return page->taglistView(); }
};

Bench& bench()
{
    static Bench shared;
    return shared;
}

void Drop (benchmark::State& state)
{
    auto& view = bench().view();
    for (auto _ : state)
    {
        view.startEdit();
        const auto start = std::chrono::steady_clock::now();
        view.moveRow ({ 0, 0 }, { 0, kEntries - 1 });
        view.endEdit();
        view.load();
        bench().draw();
        state.SetIterationTime (std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count());
    }
    state.counters["rows"] = (double) view.tableView->numOfRows();
}
BENCHMARK (Drop)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (1)->Repetitions (10)->ReportAggregatesOnly (true);

void DragPaint (benchmark::State& state)
{
    auto& table = *bench().view().tableView;
    std::vector<double> ms;
    double offset = 0.0, step = 6.0;
    for (auto _ : state)
    {
        // Down the list and back, a few points per frame.
        offset += step;
        if (offset > 2000.0 || offset < 0.0)
            step = -step;
        table.setContentOffset (offset);
        const auto start = std::chrono::steady_clock::now();
        bench().draw();
        ms.push_back (std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count());
    }
    benchsupport::reportFrameTimes (state, ms);
}
BENCHMARK (DragPaint)->Unit (benchmark::kMillisecond);

void SuggestionOpen (benchmark::State& state)
{
    auto& b = bench();
    const AudioID onDeck1 = b.ids[b.ids.size() / 2];
    browser::BaseItemView::loadedTrack() = [onDeck1] (int deckIndex) { return deckIndex == 0 ? onDeck1 : AudioID { 0, 0, 1 }; };
    browser::SuggestionView::isInternetReachable() = [] { return false; };
    platform::FixedNetworkReachability offline { false };
    db::RelatedInfoManager manager ({ db::LBDBManager::sharedManager(), platform::MediaLibrary::getInstance(), offline, {},
                                      [] (int) { return false; }, [&b] { return b.ids; },
                                      [] (const juce::String&, const juce::NamedValueSet&) {} });
    manager.waitUntilBuilt();
    browser::SuggestionView::relatedInfoManager() = &manager;
    int rows = 0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        auto page = std::make_shared<browser::SuggestionViewController>();
        page->suggestionView().tabType = 8;
        b.window->setRootViewController (page);
        page->suggestionView().createSubViews();
        page->setDeckNumber (2);
        auto& table = *page->suggestionView().tableView;
        djplay::runMessageLoopUntil ([&table] { return table.numOfRows() > 0; }, 60000);
        b.draw();
        state.SetIterationTime (std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count());
        rows = table.numOfRows();
        b.window->setRootViewController (nullptr);
    }
    b.showPlaylist();
    state.counters["rows"] = (double) rows;
    browser::SuggestionView::buildQueue().waitUntilAllOperationsAreFinished();
    browser::SuggestionView::relatedInfoManager() = nullptr;
    browser::SuggestionView::isInternetReachable() = nullptr;
    browser::BaseItemView::loadedTrack() = nullptr;
}
BENCHMARK (SuggestionOpen)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (1)->Repetitions (5)->ReportAggregatesOnly (true);
} // namespace

BENCHMARK_MAIN();
