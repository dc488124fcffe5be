/*
 * Lets two threads edit analysis files through the one shared store for a fixed time and counts
 * the failed opens, loads, saves and overview steps. Each round opens the .DAT by path, edits it
 * through the returned key, saves and closes it, and then does the same with the .EXT. The test
 * runs this twice, first on one track with the analysis lock held for whole rounds, then on two
 * tracks without that lock. At the end the files of both tracks must still open.
 */
#include "AnalysisFileBuilder.h"

#include "Source/analysis/Files/AnalysisFileCodes.h"
#include "Source/analysis/Files/AnalysisFileHelpers.h"
#include "Source/analysis/Files/AnalyzePath.h"
#include "Source/analysis/Files/CMusicAnalyzeFile.h"
#include "Source/analysis/Files/ColourOverviewFile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace analysistest;
using analyzer::AnalysisFileHelpers;
using analyzer_::CMusicAnalyzeFile;

namespace
{
using Clock = std::chrono::steady_clock;

// One round of what a deck and an analysis worker do to a track's files:
// edit hot cues and the grid in the .DAT, a hot cue in the .EXT, and now and
// then the colour overview.
void editRound (CMusicAnalyzeFile& store, const juce::String& datPath, int thread, int round, int& failures)
{
    // replace changes every occurrence in the string, so ".DAT" must appear only as the suffix of
    // the path.
    const auto extPath = datPath.replace (".DAT", ".EXT");
    std::uint32_t key = 0;
    if (store.open (datPath, key, false) != 0)
    {
        ++failures;
        return;
    }
    analyzer_::AnalysisCueRecord cue;
    // Hot cue numbers cycle through 1, 2 and 3.
    cue.hotCueNumber = static_cast<std::int16_t> (round % 3 + 1);
    cue.inTime = static_cast<std::uint32_t> (1000 * thread + round);
    // A full hot cue list is an expected outcome here and not a failure; the cue is removed
    // instead.
    if (store.setCuePoint (key, cue) == analyzer_::kAnalysisHotCuesFull)
        store.removeCuePoint (key, cue);
    // The grid has 50 to 249 entries depending on the round, so the length of the saved file keeps
    // changing.
    std::vector<db::sBeatInfo> grid (static_cast<std::size_t> (50 + round % 200), db::sBeatInfo { 1, 12800, static_cast<std::uint32_t> (round) });
    store.setBeatGrid (key, grid.data(), static_cast<int> (grid.size()));
    failures += store.save (key, false) != 0 ? 1 : 0;
    store.close (key);

    if (store.loadExtFile (extPath, key) != 0)
    {
        ++failures;
        return;
    }
    store.setExtHotCue (key, cue);
    failures += store.saveExtFile (key) != 0 ? 1 : 0;
    store.releaseExtFile (key);

    if (round % 16 == 0)
    {
        std::vector<db::sWholeWaveInfo> wave (1200, db::sWholeWaveInfo { static_cast<std::int8_t> (round), -1, 2, 3, 4, 5 });
        failures += store.replaceColourOverview (extPath, wave.data()) != 0 ? 1 : 0;
        int count = 0;
        // Reading the header straight after the replacement counts an unreadable file in the round
        // that produced it.
        failures += db::readAnalyzeFileHeader (extPath, nullptr, count) != 0 ? 1 : 0;
    }
}

void runTwoThreads (CMusicAnalyzeFile& store, const juce::String (&paths)[2], bool holdAnalysisLock, std::chrono::milliseconds duration)
{
    std::atomic<bool> go { false };
    // Each thread writes only its own slot, and the slots are read after both joins, so plain ints
    // are enough.
    int failures[2] = { 0, 0 };
    int rounds[2] = { 0, 0 };
    auto work = [&] (int thread) {
        // Both threads wait here so that neither gets a head start; this acquire load pairs with
        // the release store below.
        while (! go.load (std::memory_order_acquire))
            std::this_thread::yield();
        const auto end = Clock::now() + duration;
        for (int round = 0; Clock::now() < end; ++round)
        {
            if (holdAnalysisLock)
            {
                // The lock is taken anew for each round and released in between, which lets the
                // other thread in.
                const std::lock_guard<vqxfrm::PriorityInheritanceMutex> lock (analyzer::analysisLock());
                editRound (store, paths[thread], thread, round, failures[thread]);
            }
            else
            {
                editRound (store, paths[thread], thread, round, failures[thread]);
            }
            rounds[thread] = round + 1;
        }
    };
    std::thread first (work, 0);
    std::thread second (work, 1);
    go.store (true, std::memory_order_release);
    first.join();
    second.join();
    EXPECT_EQ (failures[0], 0);
    EXPECT_EQ (failures[1], 0);
    // A thread that never completed a round would also show zero failures, so the round counts are
    // checked as well.
    EXPECT_GT (rounds[0], 0);
    EXPECT_GT (rounds[1], 0);
}
} // namespace

TEST (AnalysisFileConcurrency, TwoThreadsEditOneTrackAndTwoTracks)
{
    DocumentsFixture fixture;
    auto& store = *CMusicAnalyzeFile::getInstance();
    juce::String paths[2];
    const juce::String locations[] = { "/Documents/Files/one.mp3", "/Documents/Files/two.mp3" };
    for (int i = 0; i < 2; ++i)
    {
        ASSERT_TRUE (AnalysisFileHelpers::createAnalyzeFiles (locations[i], paths[i]));
        // This call needs the .DAT path that createAnalyzeFiles has just filled in, so the order
        // matters.
        ASSERT_EQ (AnalysisFileHelpers::createExtFile (locations[i], paths[i]), 1);
    }

    // One track: every sequence under the analysis lock, as callers do.
    const juce::String sameTrack[] = { paths[0], paths[0] };
    runTwoThreads (store, sameTrack, true, std::chrono::milliseconds (2500));

    // Two tracks: the store's own locks alone keep the records apart.
    runTwoThreads (store, paths, false, std::chrono::milliseconds (2500));

    for (const auto& path : paths)
    {
        std::uint32_t key = 0;
        ASSERT_EQ (store.open (path, key, false), 0);
        store.close (key);
        ASSERT_EQ (store.loadExtFile (path.replace (".DAT", ".EXT"), key), 0);
        store.releaseExtFile (key);
    }
}
