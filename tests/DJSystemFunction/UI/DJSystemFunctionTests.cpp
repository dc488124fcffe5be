#include "BridgeTestRig.h"

#include "Source/DJ/DjPlayer/Unit/Cue/CueBehaveDispatcher.h"
#include "Source/DJ/DjPlayer/Unit/Cue/CueState.h"
#include "Source/DJ/DjPlayer/Unit/DjPlayerUnit.h"
#include "Source/ComLib/DB/main/Demo/DemoTracks.h"
#include "Source/ComLib/DB/main/LBDBManager.h"
#include "Source/ComLib/DB/main/LibraryCalendar.h"
#include "Source/ComLib/DB/main/LibraryTables.h"
#include "Source/ComLib/DB/main/TrackInfoReader.h"
#include "Source/ComLib/DB/mediator/DatabaseIF.h"
#include "Source/DJSystemFunction/UI/DJSystemFunction.h"
#include "Source/DJSystemFunction/UI/HotCueStore.h"
#include "Source/Platform/Foundation/AppDirectory.h"
#include "Source/Platform/Foundation/DocumentsFolder.h"
#include "Source/analysis/Files/AnalysisDatFile.h"
#include "Source/analysis/Files/AnalysisExtFile.h"
#include "Source/analysis/Files/AnalysisFileHelpers.h"
#include "Source/analysis/Files/CMusicAnalyzeFile.h"

#include "Source/controller/ScriptedController.h"

#include "support/Signals.h"
#include "support/TemporaryFolder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <future>
#include <map>
#include <thread>

namespace
{
// A .DAT with a 120 BPM grid from 0 ms and hot cue 1 at `hotCueMs`.
void writeAnalysis (const juce::File& file, int beats, std::uint32_t hotCueMs)
{
    auto record = analyzer_::AnalysisDatRecord::makeNew (file.getFullPathName());
    for (int i = 0; i < beats; ++i)
        record.beatGrid.entries.push_back ({ (std::uint16_t) (i % 4 + 1), 12000, (std::uint32_t) (i * 500) });
    analyzer_::CueEntry cue;
    cue.hotCueNumber = 1;
    cue.cueType = 1;
    cue.timeBase = 1000;
    cue.inTime = hotCueMs;
    record.hotCues.push_back (cue);
    std::vector<std::uint8_t> image;
    ASSERT_EQ (analyzer_::writeDatImage (record, false, image), 0);
    ASSERT_TRUE (file.replaceWithData (image.data(), image.size()));
}

struct FacadeRig
{
    FacadeRig() : rig (256, true, true)
    {
        PreferenceManager::sharedManager().resetToDefaults();
        PreferenceManager::sharedManager().setValue ("Auto Cue", 0);
        facade = std::make_unique<djplay::DJSystemFunction> (*djengine::DjEngineIF::getInstance());
        facade->getCallBack().setDelegate (&delegate);
    }
    ~FacadeRig() { facade.reset(); }

    void settle (int blocks = 4)
    {
        rig.render (blocks);
        testkit::pumpMessages (40);
    }

    enginetest::EngineRig rig;
    bridgetest::RecordingDelegate delegate;
    std::unique_ptr<djplay::DJSystemFunction> facade;
};
} // namespace

TEST (DJSystemFunction, LoadTakesTheGridAndHotCuesOfTheAnalysisFile)
{
    FacadeRig f;
    const auto path = f.rig.writeTrack ("track.wav", std::vector<float> (44100 * 20, 0.25f));
    const juce::File track (path);
    writeAnalysis (track.withFileExtension (".DAT"), 40, 12345);
    const auto id = djplay::TrackTable::identityOf (track.getFullPathName());
    f.facade->getTrackTable().registerTrack (id, { track.getFullPathName(), track.withFileExtension (".DAT"), {} });

    ASSERT_EQ (f.facade->selectSongReflect (0, id, track.getFullPathName(), 0), 0);
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] {
        f.rig.render (2);
        return f.delegate.has ("loaded 0 type 7 track.wav");
    }));
    // Hot cue 1 lands on pad 0 at 12,345 ms, sample 544,414 at 44.1 kHz.
    auto* deck = f.rig.system().getDeck (0);
    const auto& hotCues = deck->getCueBehaveDispatcher()->getCueState().hotCues;
    EXPECT_EQ (hotCues.getCuePoint (0).getInPoint(), 544414);
    const auto& pads = f.facade->getPlayer (0)->getCueEntries();
    ASSERT_EQ (pads.size(), 8);
    EXPECT_EQ (pads[0].inMs, 12345);
    for (int pad = 1; pad < 8; ++pad)
        EXPECT_EQ (pads[pad].kind, 0) << pad;
    // The last word the screens have of each pad is the deck's: pad 0 at
    // 12,345 ms, the others empty.
    testkit::pumpMessages (40);
    std::map<int, std::string> lastOfPad;
    for (const auto& message : f.delegate.take())
        if (message.rfind ("hotcue 0 ", 0) == 0)
            lastOfPad[std::stoi (message.substr (9))] = message;
    EXPECT_EQ (lastOfPad[0], "hotcue 0 0 12345");
    for (int pad = 1; pad < 8; ++pad)
        EXPECT_EQ (lastOfPad[pad], "hotcue 0 " + std::to_string (pad) + " -1") << pad;
    // The grid is the file's: 120 BPM.
    EXPECT_FLOAT_EQ (deck->getControl().refDjPlayerState()->getPlainBpm (false), 120.0f);
    EXPECT_EQ (f.facade->getPlayer (0)->getBeatNumberAt (1000), 6);
    // The pads reload from the library as they were.
    f.facade->getPlayer (0)->reloadHotCueEntries();
    EXPECT_EQ (pads[0].inMs, 12345);
    EXPECT_EQ (pads[0].kind, 1);

    // A given grid replaces the file's.
    const auto second = djplay::TrackTable::identityOf (track.getFullPathName() + "#2");
    f.facade->getTrackTable().registerTrack (second, { track.getFullPathName(), track.withFileExtension (".DAT"),
                                                       djplay::TrackTable::steadyGrid (126.0, 0.0, 40) });
    f.delegate.take();
    ASSERT_EQ (f.facade->selectSongReflect (0, second, track.getFullPathName(), 0), 0);
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] {
        f.rig.render (2);
        return f.delegate.has ("loaded 0 type 7");
    }));
    EXPECT_NEAR (deck->getControl().refDjPlayerState()->getPlainBpm (false), 126.0f, 0.01f);
    // Unloaded, the deck's pads are eight empty entries.
    f.facade->getPlayer (0)->unloadTrack();
    ASSERT_EQ (pads.size(), 8);
    for (int pad = 0; pad < 8; ++pad)
        EXPECT_EQ (pads[pad].kind, 0) << pad;
}

// A library track (the demo track 1 the library installs, analysed, 101
// beats at 122 BPM) loaded before anything in the process has opened the
// library's facade, as the deck screen's start-up restore and a lesson's
// demo track load: the UI player and the deck take the library's grid.
TEST (DJSystemFunction, ALibraryTrackLoadedFirstInTheProcessTakesTheLibrarysGrid)
{
    testkit::TemporaryFolder documents;
    platform::DocumentsFolder::set (documents.get().getFullPathName());
    platform::createAppDirectory (platform::appDirDatabase);
    {
        FacadeRig f;
        auto& library = db::LBDBManager::sharedManager();
        ASSERT_TRUE (db::DemoTracks (library).installIfNeeded());
        const AudioID demo { (std::int32_t) db::kAudioTypeDemoTrack, 1, 1 };
        const auto row = db::readTrackInfoRow (library, demo);
        ASSERT_NE (row, nullptr);
        const auto location = db::expandStoredLocation (row->location);
        ASSERT_TRUE (juce::File (location).existsAsFile()) << location;

        ASSERT_EQ (f.facade->selectSongReflect (0, demo, location, 1), 0);
        ASSERT_TRUE (testkit::pumpMessagesUntil ([&] {
            f.rig.render (2);
            return f.delegate.has ("loaded 0");
        }));
        f.settle();
        auto& player = *f.facade->getPlayer (0);
        const auto grid = player.getBeatInfo();
        ASSERT_NE (grid.get(), nullptr);
        int percent = 0;
        EXPECT_EQ (grid->getNumBeats (&percent), 101);
        EXPECT_EQ (player.getBeatPositions().size(), 101u);
        EXPECT_NEAR (f.rig.system().getDeck (0)->getControl().refDjPlayerState()->getPlainBpm (false), 122.0f, 0.05f);
    }
    platform::DocumentsFolder::set ({});
}

TEST (DJSystemFunction, VinylTimesComeFromTheSettings)
{
    FacadeRig f;
    auto& preferences = PreferenceManager::sharedManager();
    preferences.setValue ("PlayTime", 3);
    preferences.setValue ("StopTime", 5);
    f.settle();
    auto* state = f.rig.system().getDeck (0)->getControl().refDjPlayerState();
    // Play time 3 (2 s) is table entry 206 for the start, stop time 5 (4 s)
    // entry 237 for the stop.
    EXPECT_EQ (state->getVinylSpeedTableIdx (false), 206);
    EXPECT_EQ (state->getVinylSpeedTableIdx (true), 237);
    preferences.resetToDefaults();
}

TEST (DJSystemFunction, AutoCueIsReportedWithoutHoldingTheMessageThread)
{
    FacadeRig f;
    PreferenceManager::sharedManager().setValue ("Auto Cue", 1);
    // Silence for 1,000 frames, then a tone.
    std::vector<float> audio (44100 * 5, 0.0f);
    for (std::size_t n = 1000; n < audio.size(); ++n)
        audio[n] = 0.5f * (float) std::sin (2.0 * M_PI * 440.0 * (double) n / 44100.0);
    const juce::File track (f.rig.writeTrack ("late.wav", audio));
    const auto id = djplay::TrackTable::identityOf (track.getFullPathName());
    f.facade->getTrackTable().registerTrack (id, { track.getFullPathName(), {}, djplay::TrackTable::steadyGrid (120.0, 0.0, 8) });
    ASSERT_EQ (f.facade->selectSongReflect (0, id, track.getFullPathName(), 0), 0);
    std::vector<std::string> messages;
    const auto cueReported = [&] {
        f.rig.render (2);
        for (const auto& message : f.delegate.take())
            messages.push_back (message);
        return std::any_of (messages.begin(), messages.end(), [] (const std::string& m) { return m.rfind ("loaded 0", 0) == 0; });
    };
    ASSERT_TRUE (testkit::pumpMessagesUntil (cueReported, 10000));
    // The cue report before the load report names the auto cue's point
    // (the deck places it at 20 ms, just before the sound at 22.7 ms).
    std::string cue;
    for (const auto& message : messages)
        if (message.rfind ("cue 0 ", 0) == 0)
            cue = message;
    int in = -1, out = 0;
    ASSERT_EQ (std::sscanf (cue.c_str(), "cue 0 %d %d", &in, &out), 2) << cue;
    EXPECT_EQ (in, 20) << cue;
    EXPECT_EQ (out, -1);
    PreferenceManager::sharedManager().resetToDefaults();
}

namespace
{
// A track's hot cues as its analysis files hold them: "n kind in out" for
// the .DAT's and the .EXT's cues, "ext n kind in out flag" for the extended
// entries, in file order.
std::vector<std::string> storedHotCues (const juce::String& datPath)
{
    std::vector<std::string> lines;
    auto* files = analyzer_::CMusicAnalyzeFile::getInstance();
    const std::lock_guard<vqxfrm::PriorityInheritanceMutex> hold (analyzer::analysisLock());
    const auto text = [] (const char* prefix, int n, int kind, std::uint32_t in, std::uint32_t out) {
        return std::string (prefix) + std::to_string (n) + " " + std::to_string (kind) + " " + std::to_string (in) + " "
             + std::to_string ((std::int32_t) out);
    };
    std::uint32_t key = 0;
    if (files->open (datPath, key, false) == 0)
    {
        files->readDatRecord (key, [&] (const analyzer_::AnalysisDatRecord& record) {
            for (const auto& cue : record.hotCues)
                lines.push_back (text ("dat ", cue.hotCueNumber, cue.cueType, cue.inTime, cue.outTime));
        });
        files->close (key);
    }
    const auto extPath = datPath.upToLastOccurrenceOf (".", false, false) + ".EXT";
    if (juce::File (extPath).existsAsFile() && files->loadExtFile (extPath, key) == 0)
    {
        files->readExtRecord (key, [&] (const analyzer_::AnalysisExtRecord& record) {
            lines.push_back ("ext path " + record.path.location.toStdString());
            if (record.hotCues)
                for (const auto& cue : record.hotCues->entries)
                    lines.push_back (text ("ext ", cue.hotCueNumber, cue.cueType, cue.inTime, cue.outTime));
            if (record.hotCues2)
                for (const auto& entry : record.hotCues2->entries)
                    lines.push_back (text ("extended ", entry.hotCueNumber, entry.cueType, entry.inTime, entry.outTime) + " flag "
                                     + std::to_string (entry.byte29));
        });
        files->releaseExtFile (key);
    }
    return lines;
}

struct AnalysedTrack
{
    explicit AnalysedTrack (FacadeRig& f, double firstBeatMs = 0.0, double bpm = 120.0)
    {
        platform::DocumentsFolder::set (documents.get().getFullPathName());
        location = juce::File (f.rig.writeTrack ("track.wav", std::vector<float> (44100 * 40, 0.25f))).getFullPathName();
        EXPECT_TRUE (analyzer::AnalysisFileHelpers::createAnalyzeFiles (location, datPath));
        id = djplay::TrackTable::identityOf (location);
        f.facade->getTrackTable().registerTrack (id, { location, juce::File (datPath), djplay::TrackTable::steadyGrid (bpm, firstBeatMs, 80) });
    }
    ~AnalysedTrack() { platform::DocumentsFolder::set ({}); }

    bool load (FacadeRig& f, int deck)
    {
        f.delegate.take();
        return f.facade->selectSongReflect (deck, id, location, 1) == 0 && testkit::pumpMessagesUntil ([&] {
                   f.rig.render (2);
                   return f.delegate.has ("loaded " + std::to_string (deck));
               });
    }

    testkit::TemporaryFolder documents;
    juce::String location, datPath;
    AudioID id;
};
} // namespace

TEST (DJSystemFunction, HotCuesSetOnADeckAreKeptInTheAnalysisFiles)
{
    FacadeRig f;
    AnalysedTrack track (f);
    ASSERT_FALSE (juce::File (track.datPath).withFileExtension (".EXT").exists());
    ASSERT_TRUE (track.load (f, 0));
    auto& deck = *f.facade->getPlayer (0)->getDeck();
    auto* client = f.facade->getPlayer (0)->getClient();
    const auto stored = [&] (std::vector<std::string> expected) {
        std::vector<std::string> seen;
        const bool same = testkit::pumpMessagesUntil ([&] {
            f.rig.render (1);
            seen = storedHotCues (track.datPath);
            return seen == expected;
        });
        EXPECT_EQ (seen, expected);
        return same;
    };
    const std::string extPath = "ext path " + track.location.toStdString();

    // Pad 0 as a cue point goes into the .DAT alone.
    ASSERT_NE (deck.recPointsAsHotCue (client, 0, 12345, -1, { 0, 1 }), 0);
    ASSERT_TRUE (stored ({ "dat 1 1 12345 -1" }));
    // Pad 3 as a loop makes the .EXT, with its cue 4 and its extended entry.
    ASSERT_NE (deck.recPointsAsHotCue (client, 3, 30000, 32000, { 0, 1 }), 0);
    ASSERT_TRUE (stored ({ "dat 1 1 12345 -1", extPath, "ext 4 2 30000 32000", "extended 4 2 30000 32000 flag 1" }));
    const auto& pads = f.facade->getPlayer (0)->getCueEntries();
    EXPECT_EQ (pads[0].number, 1);
    EXPECT_EQ (pads[3].number, 5);

    // Loaded again, both come back exactly.
    ASSERT_TRUE (track.load (f, 1));
    const auto& again = f.facade->getPlayer (1)->getCueEntries();
    EXPECT_EQ ((std::vector<int> { again[0].number, again[0].kind, again[0].inMs }), (std::vector<int> { 1, 1, 12345 }));
    EXPECT_EQ ((std::vector<int> { again[3].number, again[3].kind, again[3].inMs, again[3].outMs }),
               (std::vector<int> { 5, 2, 30000, 32000 }));
    auto& second = *f.facade->getPlayer (1)->getDeck();
    const auto list = second.refDjPlayerState()->getHotCueInfoList();
    ASSERT_NE (list.getRecord (3), nullptr);
    EXPECT_EQ (list.getRecord (3)->getOutPointMs(), 32000);

    // Deleting pad 3 takes its cue and its extended entry away; the screens
    // see the pad empty.
    f.delegate.take();
    ASSERT_NE (deck.deleteHotCue (client, 3), 0);
    ASSERT_TRUE (stored ({ "dat 1 1 12345 -1", extPath }));
    EXPECT_TRUE (f.delegate.has ("hotcue 0 3 -1"));
    EXPECT_EQ (pads[3].number, 0);

    // A hot loop on pad 2 moved to 30,000 .. 31,500 ms is written again.
    ASSERT_NE (deck.recPointsAsHotCue (client, 2, 30000, 32000, { 0, 1 }), 0);
    ASSERT_TRUE (stored ({ "dat 1 1 12345 -1", "dat 3 2 30000 32000", extPath, "extended 3 2 30000 32000 flag 1" }));
    ASSERT_NE (deck.recPointsAsHotCue (client, 2, 30000, 31500, { 0, 1 }), 0);
    ASSERT_TRUE (stored ({ "dat 1 1 12345 -1", "dat 3 2 30000 31500", extPath, "extended 3 2 30000 31500 flag 1" }));
    ASSERT_TRUE (track.load (f, 1));
    EXPECT_EQ (f.facade->getPlayer (1)->getCueEntries()[2].outMs, 31500);
}

TEST (DJSystemFunction, AHotCueSetOnATrackLoadedByPathComesBackWithThePath)
{
    // Loaded by its path, as the command interface does: the table names the
    // .DAT beside the file, which does not exist.
    FacadeRig f;
    testkit::TemporaryFolder documents;
    platform::DocumentsFolder::set (documents.get().getFullPathName());
    const juce::File track (f.rig.writeTrack ("by path.wav", std::vector<float> (44100 * 20, 0.25f)));
    const auto location = track.getFullPathName();
    const auto id = djplay::TrackTable::identityOf (location);
    const auto load = [&] (int deck) {
        f.facade->getTrackTable().registerTrack (id, { location, track.withFileExtension (".DAT"), {} });
        f.delegate.take();
        return f.facade->selectSongReflect (deck, id, location, 0) == 0 && testkit::pumpMessagesUntil ([&] {
                   f.rig.render (2);
                   return f.delegate.has ("loaded " + std::to_string (deck));
               });
    };
    ASSERT_TRUE (load (0));
    auto& deck = *f.facade->getPlayer (0)->getDeck();
    ASSERT_NE (deck.recPointsAsHotCue (f.facade->getPlayer (0)->getClient(), 1, 4321, -1, { 0, 1 }), 0);
    // Kept in the track's own analysis files.
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] {
        f.rig.render (1);
        juce::String dat;
        return analyzer::AnalysisFileHelpers::findAnalyzeFile (location, dat, false)
            && storedHotCues (dat) == std::vector<std::string> { "dat 2 1 4321 -1" };
    }));

    ASSERT_TRUE (load (1));
    const auto& again = f.facade->getPlayer (1)->getCueEntries();
    EXPECT_EQ ((std::vector<int> { again[1].number, again[1].kind, again[1].inMs }), (std::vector<int> { 2, 1, 4321 }));
    platform::DocumentsFolder::set ({});
}

TEST (DJSystemFunction, HotCueFileWorkWaitsForTheAnalysisLockOffTheMessageThread)
{
    FacadeRig f;
    AnalysedTrack track (f);
    ASSERT_TRUE (track.load (f, 0));
    auto& deck = *f.facade->getPlayer (0)->getDeck();
    std::promise<void> release;
    std::promise<void> held;
    std::thread analysis ([&] {
        const std::lock_guard<vqxfrm::PriorityInheritanceMutex> hold (analyzer::analysisLock());
        held.set_value();
        release.get_future().wait();
    });
    held.get_future().wait();
    f.delegate.take();
    ASSERT_NE (deck.recPointsAsHotCue (f.facade->getPlayer (0)->getClient(), 1, 5000, -1, { 0, 1 }), 0);
    // The screens hear of the pad while the analysis still holds the files.
    EXPECT_TRUE (testkit::pumpMessagesUntil ([&] {
        f.rig.render (1);
        return f.delegate.has ("hotcue 0 1 5000");
    }));
    release.set_value();
    analysis.join();
    EXPECT_TRUE (testkit::pumpMessagesUntil ([&] { return storedHotCues (track.datPath) == std::vector<std::string> { "dat 2 1 5000 -1" }; }));
}

// A load made just after a hot cue was set has the cue, although the store's
// worker has not yet written it to the track's files: the worker is held in
// an earlier job until the load waits for the track.
TEST (DJSystemFunction, ALoadRightAfterAHotCueIsSetHasTheCueTheStoreHasNotWrittenYet)
{
    FacadeRig f;
    AnalysedTrack track (f);
    ASSERT_TRUE (track.load (f, 0));
    auto& store = f.facade->getUiManager().getHotCueStore();
    std::promise<void> gate;
    auto opened = gate.get_future().share();
    djplay::HotCueStore::Job blocker; // no track: its file work refuses at once
    blocker.done = [opened] (int) { opened.wait(); };
    store.queue (std::move (blocker));

    std::atomic<bool> loaded { false };
    std::thread opener ([&] {
        // Opens the gate once the load waits for the track (or has ended).
        while (store.countWaiting() == 0 && ! loaded)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        gate.set_value();
    });
    const auto joinOpener = [&] {
        loaded = true;
        if (opener.joinable())
            opener.join();
    };

    auto& deck = *f.facade->getPlayer (0)->getDeck();
    f.delegate.take();
    EXPECT_NE (deck.recPointsAsHotCue (f.facade->getPlayer (0)->getClient(), 1, 5000, -1, { 0, 1 }), 0);
    EXPECT_TRUE (testkit::pumpMessagesUntil ([&] {
        f.rig.render (1);
        return f.delegate.has ("hotcue 0 1 5000");
    }));
    // Still queued behind the held job.
    EXPECT_TRUE (storedHotCues (track.datPath).empty());

    const bool second = track.load (f, 1);
    joinOpener();
    ASSERT_TRUE (second);
    const auto& pads = f.facade->getPlayer (1)->getCueEntries();
    EXPECT_EQ ((std::vector<int> { pads[1].number, pads[1].kind, pads[1].inMs }), (std::vector<int> { 2, 1, 5000 }));
    const auto list = f.facade->getPlayer (1)->getDeck()->refDjPlayerState()->getHotCueInfoList();
    ASSERT_NE (list.getRecord (1), nullptr);
    EXPECT_EQ (list.getRecord (1)->getInPointMs(), 5000);
}

namespace
{
using Beats = djplay::UiPlayer::BeatPositionArray;

std::vector<std::uint32_t> timesOf (const Beats& grid)
{
    std::vector<std::uint32_t> times;
    for (const auto& beat : grid)
        times.push_back (beat.timeMs);
    return times;
}

std::vector<int> numbersOf (const Beats& grid)
{
    std::vector<int> numbers;
    for (const auto& beat : grid)
        numbers.push_back (beat.beatInBar);
    return numbers;
}

class GridDelegate : public bridgetest::RecordingDelegate
{
public:
    void notifyUpdateBeatGrid (int) override { ++gridUpdates; }
    std::atomic<int> gridUpdates { 0 };
};
} // namespace

TEST (UiPlayerGrid, ShiftsFillsAndRenumbersBeats)
{
    // Beats at 600, 1,100 and 1,600 ms in a 2,500 ms track: the beat before
    // the first and one after the last are added; 2,600 ms is past the end.
    Beats grid { { 1, 12000, 600 }, { 2, 12000, 1100 }, { 3, 12000, 1600 } };
    ASSERT_EQ (djplay::UiPlayer::copyBeatEntries (grid, 2500, 0), 0);
    EXPECT_EQ (timesOf (grid), (std::vector<std::uint32_t> { 100, 600, 1100, 1600, 2100 }));
    EXPECT_EQ (numbersOf (grid), (std::vector<int> { 4, 1, 2, 3, 4 }));

    Beats six (6, db::sBeatInfo { 1, 12000, 0 });
    djplay::UiPlayer::renumberBeats (six, 3);
    EXPECT_EQ (numbersOf (six), (std::vector<int> { 2, 3, 4, 1, 2, 3 }));

    // A shift that leaves no beat in the track, or an unknown length, is
    // refused and leaves the grid as it was.
    const auto before = timesOf (grid);
    EXPECT_EQ (djplay::UiPlayer::copyBeatEntries (grid, 2500, 5000), -1);
    EXPECT_EQ (djplay::UiPlayer::copyBeatEntries (grid, -1, 0), -1);
    EXPECT_EQ (timesOf (grid), before);
    Beats none;
    EXPECT_EQ (djplay::UiPlayer::copyBeatEntries (none, 2500, 0), -1);
}

TEST (UiPlayerGrid, SteadyGridFromABpmReachesTheDeckTheFileAndOnceTheScreens)
{
    FacadeRig f;
    GridDelegate screens;
    f.facade->getCallBack().setDelegate (&screens);
    AnalysedTrack track (f, 300.0);
    f.delegate.take();
    ASSERT_EQ (f.facade->selectSongReflect (0, track.id, track.location, 1), 0);
    auto& player = *f.facade->getPlayer (0);
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] {
        f.rig.render (2);
        return player.getState()->getFormattedBeatGrid().get() != nullptr && ! player.getBeatPositions().empty();
    }));
    testkit::pumpMessagesUntil ([&] { return screens.gridUpdates > 0; }, 700);
    screens.gridUpdates = 0;

    // Out of range, or over a track of unknown length: refused, untouched.
    Beats grid;
    for (const double bpm : { 39.99, 500.0, std::nan ("") })
        EXPECT_EQ (player.setGridBpm (grid, 10000, bpm), -1) << bpm;
    EXPECT_EQ (player.setGridBpm (grid, -1, 128.0), -1);
    EXPECT_TRUE (grid.empty());

    // 128 BPM from the downbeat at 300 ms over 10 s: 21 beats, 468.75 ms
    // apart, rounded half to even.
    ASSERT_EQ (player.setGridBpm (grid, 10000, 128.0), 0);
    ASSERT_EQ (grid.size(), 21u);
    EXPECT_EQ (timesOf (Beats (grid.begin(), grid.begin() + 5)), (std::vector<std::uint32_t> { 300, 769, 1237, 1706, 2175 }));
    EXPECT_EQ (grid.back().timeMs, 9675u);
    EXPECT_EQ (grid[0].beatInBar, 1);
    for (const auto& beat : grid)
        EXPECT_EQ (beat.bpmX100, 12800);
    EXPECT_EQ (timesOf (player.getGridBeatPositions()), timesOf (grid));
    EXPECT_EQ (timesOf (player.getBeatPositions()), timesOf (grid));

    // The deck plays on it.
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] {
        f.rig.render (2);
        auto deckGrid = player.getState()->getFormattedBeatGrid();
        return deckGrid.get() != nullptr && deckGrid->size() == 21 && std::lround ((*deckGrid)[20].timeMs) == 9675;
    }));
    // Two edits in a row: the screens hear once, after the second.
    screens.gridUpdates = 0;
    ASSERT_EQ (player.setGridBpm (grid, 10000, 128.0), 0);
    ASSERT_EQ (player.setGridBpm (grid, 10000, 128.0), 0);
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] { return screens.gridUpdates > 0; }));
    testkit::pumpMessagesUntil ([] { return false; }, 700);
    EXPECT_EQ (screens.gridUpdates, 1);

    // The track's .DAT holds the grid.
    std::vector<db::sBeatInfo> stored;
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] {
        std::vector<db::CueInfo> cues;
        stored.clear();
        db::readGridAndHotCues (track.datPath, stored, cues, false);
        return timesOf (stored) == timesOf (grid);
    }));
    EXPECT_EQ (stored[0].bpmX100, 12800);

}

TEST (UiPlayerGrid, TapOverBeatsOutOfRangeShowsACaution)
{
    FacadeRig f;
    AnalysedTrack track (f, 0.0, 39.99);
    std::vector<int> cautions;
    f.facade->getUiManager().setCautionHandler ([&] (int code) { cautions.push_back (code); });
    ASSERT_TRUE (track.load (f, 0));
    ASSERT_FALSE (f.facade->getPlayer (0)->getBeatPositions().empty());
    EXPECT_EQ (f.facade->beatTap (0, 128.0f), -1);
    EXPECT_EQ (cautions, std::vector<int> { 1019 });
    EXPECT_EQ (f.facade->getPlayer (0)->getBeatPositions()[0].bpmX100, 3999);
}

TEST (DJSystemFunction, AHotLoopAdjustedOnTheDeckIsWrittenWhenTheAdjustmentEnds)
{
    FacadeRig f;
    AnalysedTrack track (f);
    ASSERT_TRUE (track.load (f, 0));
    auto& player = *f.facade->getPlayer (0);
    auto& deck = *player.getDeck();
    auto& state = *player.getState();
    const auto storedLoop = [&] {
        for (const auto& line : storedHotCues (track.datPath))
            if (line.rfind ("dat 3 2 ", 0) == 0)
                return line;
        return std::string();
    };
    ASSERT_NE (deck.recPointsAsHotCue (player.getClient(), 2, 30000, 32000, { 0, 1 }), 0);
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] {
        f.rig.render (1);
        return storedLoop() == "dat 3 2 30000 32000";
    }));

    // The hot loop plays; the loop-out button enters the adjustment.
    player.hotCueOn (2);
    player.hotCueOff (2);
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] {
        f.rig.render (2);
        if ((state.getPlayMode() & 0x110u) != 0x110u)
            player.eventPlay();
        return state.isLooping() && (state.getPlayMode() & 0x110u) == 0x110u;
    }));
    player.eventLoopOut();
    ASSERT_NE (deck.adjustLoopPoint (player.getClient(), false, -500), 0);
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] {
        f.rig.render (2);
        return player.getCueEntries()[2].outMs == 31500;
    }));
    // Nothing is written while the loop is being adjusted ...
    EXPECT_EQ (storedLoop(), "dat 3 2 30000 32000");
    // ... and the adjusted loop once it ends.
    player.eventLoopOut();
    EXPECT_TRUE (testkit::pumpMessagesUntil ([&] {
        f.rig.render (1);
        return storedLoop() == "dat 3 2 30000 31500";
    })) << storedLoop();
}

namespace
{
// Registers a track with the facade, loads it on a deck and waits until the
// screens hear of it.
bool loadRegistered (FacadeRig& f, int deck, const djplay::TrackTable::Entry& entry)
{
    const auto id = djplay::TrackTable::identityOf (entry.location);
    f.facade->getTrackTable().registerTrack (id, entry);
    f.delegate.take();
    return f.facade->selectSongReflect (deck, id, entry.location, 1) == 0 && testkit::pumpMessagesUntil ([&] {
               f.rig.render (2);
               return f.delegate.has ("loaded " + std::to_string (deck));
           });
}

// Loads generated audio on a deck through the facade, with a steady grid at
// 120 BPM from 0 ms.
bool loadGenerated (FacadeRig& f, int deck, const std::string& name, const std::vector<float>& audio)
{
    const juce::File track (f.rig.writeTrack (name, audio));
    return loadRegistered (
        f, deck, { track.getFullPathName(), {}, djplay::TrackTable::steadyGrid (120.0, 0.0, (int) (audio.size() / 22050) + 1) });
}

void moveTo (FacadeRig& f, int deck, int ms)
{
    auto& player = *f.facade->getPlayer (deck);
    player.getDeck()->movePlayPositionMs (player.getClient(), ms, false);
    for (int i = 0; i < 100 && player.getState()->getElapsedTimeMs (false) != ms; ++i)
        f.settle (1);
}

// Records a hot cue on a deck's pad and waits for the UI player's entry.
void setCue (FacadeRig& f, djplay::UiPlayer& player, int pad, int ms)
{
    ASSERT_NE (player.getDeck()->recPointsAsHotCue (player.getClient(), pad, ms, -1, { 0, 1 }), 0);
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] {
        f.rig.render (1);
        return player.getCueEntries()[pad].inMs == ms;
    }));
}

bool play (FacadeRig& f, int deck)
{
    auto& player = *f.facade->getPlayer (deck);
    return testkit::pumpMessagesUntil ([&] {
        f.rig.render (1);
        if ((player.getState()->getPlayMode() & 0x110u) != 0x110u && player.getPlayStatus() != djplay::UiPlayer::kPlaying)
            player.eventPlay();
        return (player.getState()->getPlayMode() & 0x110u) == 0x110u;
    });
}
} // namespace

TEST (DJSystemFunction, TempoSliderMovesThePitchOfTheOutput)
{
    FacadeRig f;
    ASSERT_TRUE (loadGenerated (f, 0, "tone.wav", testkit::sine (1000.0, 44100.0, 44100 * 20, 0.5)));
    auto& player = *f.facade->getPlayer (0);
    ASSERT_EQ (player.getTempoRange(), 10);
    ASSERT_TRUE (play (f, 0));
    // Minus is faster: -0.5 at range 10 is +5 %, 0.3 is -3 %.
    for (const auto& [position, frequency] : { std::pair { -0.5f, 1050.0 }, std::pair { 0.3f, 970.0 } })
    {
        f.facade->setTempoSlider (0, position);
        f.settle (8);
        std::vector<float> left, right;
        f.rig.renderMs (500.0, &left, &right);
        EXPECT_NEAR (testkit::peakFrequency (left, 44100.0), frequency, 1.0) << position;
        EXPECT_FLOAT_EQ (player.getTempoSliderValue(), position);
        EXPECT_FALSE (player.isTempoLocked());
    }
    // Beyond the slider's end the slider stops at it; the tempo follows the
    // position. A position that is not a number changes nothing.
    f.facade->setTempoSlider (0, -1.2f);
    f.settle();
    EXPECT_FLOAT_EQ (player.getTempoSliderValue(), -1.0f);
    EXPECT_NEAR (player.getState()->getTempoRatioDiffPercent(), 0.12f, 1e-6f);
    f.facade->setTempoSlider (0, std::nanf (""));
    f.settle();
    EXPECT_NEAR (player.getState()->getTempoRatioDiffPercent(), 0.12f, 1e-6f);
}

TEST (DJSystemFunction, AutoLoopPadRepeatsTheOutputAtThePadsLength)
{
    FacadeRig f;
    // One click at 5,250 ms in 10 s of silence.
    ASSERT_TRUE (loadGenerated (f, 0, "click.wav", testkit::clickTrack (6.0, 44100.0, 441000, 231525, 0.9, 200)));
    auto& player = *f.facade->getPlayer (0);
    // Empty pads and lengths without a code post nothing.
    player.setBeatLoopPadLength (1, { 2, 3 });
    player.setBeatLoopPadLength (2, { 3, 8 });
    for (const int pad : { 0, 1, 2, 8 })
        EXPECT_EQ (f.facade->setAutoLoopBeat (0, pad), -1) << pad;
    EXPECT_EQ (player.getStoredAutoLoopLength(), djplay::UiPlayer::Beats (4, 1));

    moveTo (f, 0, 5000);
    ASSERT_TRUE (play (f, 0));
    // Two beats at 120 BPM: the click comes back every 44,100 samples.
    player.setBeatLoopPadLength (3, { 2, 1 });
    ASSERT_EQ (f.facade->setAutoLoopBeat (0, 3), 0);
    EXPECT_EQ (player.getStoredAutoLoopLength(), djplay::UiPlayer::Beats (2, 1));
    f.settle (2);
    std::vector<float> left, right;
    f.rig.renderMs (3500.0, &left, &right);
    const auto clicks = testkit::onsets (left, 0.05f, 4000);
    ASSERT_GE (clicks.size(), 3u);
    for (std::size_t i = 1; i < clicks.size(); ++i)
        EXPECT_NEAR ((double) (clicks[i] - clicks[i - 1]), 44100.0, 2.0) << i;
}

TEST (DJSystemFunction, PadModeLightsOneIndicator)
{
    FacadeRig f;
    djplay::ScriptedController controller ("KZT-410");
    controller.connect();
    f.settle();
    auto& player = *f.facade->getPlayer (0);
    const auto kind = [&] (const char* name) { return controller.lastOutput (1, name).kind.toStdString(); };
    f.facade->setPadMode (0, 2);
    EXPECT_EQ (kind ("SAMPLER_mode"), "light");
    f.facade->setPadMode (0, 3);
    EXPECT_EQ (kind ("SAMPLER_mode"), "unlight");
    EXPECT_EQ (kind ("PADFX_mode"), "light");
    EXPECT_EQ (player.getPadMode(), 3);
    // A mode beyond 4 darkens every indicator and keeps the mode.
    f.facade->setPadMode (0, 5);
    EXPECT_EQ (kind ("PADFX_mode"), "unlight");
    EXPECT_EQ (player.getPadMode(), 3);
    controller.disconnect();
    f.settle();
}

TEST (DJSystemFunction, PointSyncMeetsTheNextHotCuesOfBothDecks)
{
    FacadeRig f;
    ASSERT_TRUE (loadGenerated (f, 0, "a.wav", std::vector<float> (44100 * 20, 0.25f)));
    ASSERT_TRUE (loadGenerated (f, 1, "b.wav", std::vector<float> (44100 * 20, 0.25f)));
    auto& master = *f.facade->getPlayer (0);
    auto& slave = *f.facade->getPlayer (1);
    setCue (f, master, 0, 3000);
    setCue (f, slave, 1, 8000);
    setCue (f, slave, 2, 300);
    EXPECT_EQ (f.facade->pointSync (0, 1), -1);
    EXPECT_EQ (f.facade->pointSync (3, 1), -1);

    // The sync point is the nearest cue ahead; a cue off the grid's beats
    // clears the on-grid flag.
    moveTo (f, 0, 1000);
    bool onGrid = true;
    EXPECT_EQ (master.getPointSyncTime (1, onGrid, 0.0f), 3000);
    EXPECT_TRUE (onGrid);
    setCue (f, master, 4, 2100);
    EXPECT_EQ (master.getPointSyncTime (1, onGrid, 0.0f), 2100);
    EXPECT_FALSE (onGrid);
    ASSERT_NE (master.getDeck()->deleteHotCue (master.getClient(), 4), 0);
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] {
        f.rig.render (1);
        return master.getCueEntries()[4].kind == 0;
    }));
    // Without a song structure there is no phrase to meet.
    EXPECT_EQ (master.getPointSyncTime (0, onGrid, 0.0f), 0);
    EXPECT_EQ (f.facade->pointSync (1, 0), -1);

    // The master plays from 1 s; the paused slave starts so that its cue at
    // 8 s meets the master's at 3 s: 5 s ahead of the master from then on.
    moveTo (f, 1, 2000);
    ASSERT_TRUE (play (f, 0));
    ASSERT_EQ (f.facade->pointSync (1, 1), 0);
    for (int i = 0; i < 200 && ! (master.getState()->getElapsedTimeMs (false) > 3200); ++i)
        f.settle (4);
    EXPECT_NE (slave.getState()->getPlayMode() & 0x110u, 0u);
    EXPECT_NEAR (slave.getState()->getElapsedTimeFloatMs (false) - master.getState()->getElapsedTimeFloatMs (false), 5000.0, 2.0);
    // Past the master's last cue nothing is left to meet.
    EXPECT_EQ (f.facade->pointSync (1, 1), -1);
}

TEST (DJSystemFunction, JogCountdownCountsBeatsToTheNextHotCue)
{
    FacadeRig f;
    ASSERT_TRUE (loadGenerated (f, 0, "a.wav", std::vector<float> (44100 * 20, 0.25f)));
    auto& player = *f.facade->getPlayer (0);
    setCue (f, player, 5, 3000);
    moveTo (f, 0, 1000);
    EXPECT_EQ (f.facade->jogRotationTimer (0, 1), 4);
    // Playing on: one beat left from 2,500 ms, none once the cue has passed.
    ASSERT_TRUE (play (f, 0));
    const auto playTo = [&] (int ms) {
        for (int i = 0; i < 400 && player.getState()->getElapsedTimeMs (false) < ms; ++i)
            f.rig.render (1);
        return player.getState()->getElapsedTimeMs (false);
    };
    ASSERT_LT (playTo (2500), 2900);
    EXPECT_EQ (f.facade->jogRotationTimer (0, 1), 1);
    playTo (3100);
    EXPECT_EQ (f.facade->jogRotationTimer (0, 1), -1);
    // Phrases need the track's song structure; a deck that is not there
    // counts nothing.
    EXPECT_EQ (f.facade->jogRotationTimer (0, 0), -1);
    EXPECT_EQ (f.facade->jogRotationTimer (2, 1), -1);
}

TEST (UiPlayerGrid, PhraseCountdownCountsToTheNextPhraseChange)
{
    // 16 beats at 120 BPM from 0 ms, the first a downbeat (count 4).
    std::vector<db::sBeatInfo> grid;
    for (int i = 0; i < 16; ++i)
        grid.push_back ({ (std::uint16_t) (i % 4 + 1), 12000, (std::uint32_t) (i * 500) });
    // Phrase kinds and start beats: 1 at 1, 2 at 5, 3 at 9, 1 at 13.
    const std::pair<int, int> phrases[] = { { 1, 1 }, { 2, 5 }, { 3, 9 }, { 1, 13 } };
    struct Case
    {
        int genre, positionMs, beats;
        bool withPhrases;
    };
    const Case cases[] = {
        { 2, 1000, 2, true },  // to kind 2 at 2,000 ms
        { 2, 2500, 7, true },  // 2 to 3 is no change outside mood 1: to beat 13
        { 1, 2500, 3, true },  // in mood 1 it is
        { 2, 6500, 2, true },  // no change ahead: to the last beat
        { 2, 1000, 13, false }, // no phrases: to the last beat
        { 2, -100, 1, true },  // before the track: by the first beat's length
    };
    djplay::CueInfoArray cues;
    for (const auto& c : cases)
    {
        db::SongStructInfo structure;
        structure.genre = (std::uint16_t) c.genre;
        if (c.withPhrases)
            for (const auto& [kind, start] : phrases)
            {
                db::PhraseInfo phrase;
                phrase.kind = (std::uint16_t) kind;
                phrase.startPosition = (std::uint16_t) start;
                structure.phrases.push_back (phrase);
            }
        EXPECT_EQ (djplay::UiPlayer::beatsToNextTarget (0, grid.data(), (int) grid.size(), c.positionMs, cues, &structure), c.beats)
            << "mood " << c.genre << " at " << c.positionMs;
    }
    EXPECT_EQ (djplay::UiPlayer::beatsToNextTarget (0, grid.data(), (int) grid.size(), 1000, cues, nullptr), -1);
}

TEST (DJSystemFunction, TheSlicersSwitchReachesTheScreens)
{
    FacadeRig f;
    ASSERT_TRUE (loadGenerated (f, 0, "a.wav", std::vector<float> (44100 * 20, 0.25f)));
    auto* slicer = f.facade->getPlayer (0)->getDeck()->getSlicer();
    ASSERT_NE (slicer, nullptr);
    ASSERT_TRUE (play (f, 0));
    f.delegate.take();
    for (const bool on : { true, false })
    {
        slicer->activate (on);
        EXPECT_TRUE (testkit::pumpMessagesUntil ([&] {
            f.rig.render (1);
            return f.delegate.has (std::string ("button 0 6 ") + (on ? "1" : "0"));
        })) << on;
    }
}

// A track that plays a minute without a pause enters the day's history and
// the session's played list once; a pause restarts the minute.
TEST (DJSystemFunction, AMinuteOfPlayEntersTheHistoryOnce)
{
    FacadeRig f;
    db::LibraryCalendar::setToday (db::LibraryDate { 2031, 5, 17 });
    platform::createAppDirectory (platform::appDirDatabase);
    auto& library = *db::DatabaseIF::getInstance();
    const auto historyOfTheDay = [&] {
        return library.getLibrary().getDataListNumberConditions (db::kTableHistory, { 2031, 5, 17 }, { "year", "month", "day" });
    };
    ASSERT_TRUE (historyOfTheDay().empty());
    ASSERT_TRUE (loadGenerated (f, 0, "history.wav", std::vector<float> (44100 * 20, 0.25f)));
    auto& player = *f.facade->getPlayer (0);
    auto* history = player.getPlayHistory();
    ASSERT_NE (history, nullptr);
    EXPECT_EQ (history->getDeckNumber(), 1);
    ASSERT_TRUE (history->holdsTrack());
    const auto track = history->getTrack();
    EXPECT_FALSE (history->isTimerRunning()); // loaded, not playing

    ASSERT_TRUE (play (f, 0));
    f.settle();
    EXPECT_TRUE (history->isTimerRunning());
    EXPECT_EQ (history->getTimerInterval(), 60000);
    player.eventPlay(); // pause
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] {
        f.rig.render (1);
        return player.getPlayStatus() == djplay::UiPlayer::kPaused;
    }));
    EXPECT_FALSE (history->isTimerRunning());
    ASSERT_TRUE (play (f, 0));
    f.settle();
    ASSERT_TRUE (history->isTimerRunning());

    history->timerCallback(); // the minute is up
    EXPECT_FALSE (history->isTimerRunning());
    EXPECT_FALSE (history->holdsTrack());
    const auto rows = historyOfTheDay();
    ASSERT_EQ (rows.size(), 1u);
    EXPECT_EQ (rows[0].uniqueIDValue(), (std::uint64_t) track.uniqueId);
    EXPECT_EQ (rows[0].audioType, track.audioType);
    const auto& played = library.getMediator().getPlayedList();
    EXPECT_EQ (std::count_if (played.begin(), played.end(), [&] (const AudioID& p) { return p.sameTrack (track); }), 1);

    // The identity is spent: the same load neither restarts nor enters again.
    player.eventPlay();
    f.settle();
    ASSERT_TRUE (play (f, 0));
    f.settle();
    EXPECT_FALSE (history->isTimerRunning());

    // Recordings and demo tracks never enter the history; their identity stays.
    const AudioID demo { (std::int32_t) db::kAudioTypeDemoTrack, 42, 1 };
    history->setTrack (demo, "demo.wav");
    history->timerCallback();
    EXPECT_TRUE (history->holdsTrack());
    EXPECT_EQ (historyOfTheDay().size(), 1u);
    db::LibraryCalendar::setToday (std::nullopt);
}

namespace
{
// A track of 20 s with a 120 BPM grid from 0 ms (.DAT) and phrases of the
// given (kind, first beat) in mood `mood` (.EXT), loaded on `deck`.
bool loadWithPhrases (FacadeRig& f, int deck, const std::string& name, int mood,
                      const std::vector<std::pair<int, int>>& phrases)
{
    const juce::File track (f.rig.writeTrack (name, std::vector<float> (44100 * 20, 0.25f)));
    const auto dat = track.withFileExtension (".DAT");
    writeAnalysis (dat, 40, 19000);
    auto ext = analyzer_::AnalysisExtRecord::makeNew (track.withFileExtension (".EXT").getFullPathName());
    analyzer_::SongStructureSection song;
    song.genre = (std::uint16_t) mood;
    song.songEndPosition = 40;
    for (std::size_t i = 0; i < phrases.size(); ++i)
        song.phrases.push_back ({ { (std::uint16_t) (i + 1), (std::uint16_t) phrases[i].second, (std::uint16_t) phrases[i].first } });
    ext.songStructure = song;
    std::vector<std::uint8_t> image;
    if (analyzer_::writeExtImage (ext, image) != 0 || ! track.withFileExtension (".EXT").replaceWithData (image.data(), image.size()))
        return false;
    return loadRegistered (f, deck, { track.getFullPathName(), dat, {} });
}
} // namespace

// A load reports the track's phrases in order after clearing the screens'
// phrases and before the load itself, the first message clearing again.
TEST (DJSystemFunction, ALoadReportsTheTracksPhrasesBeforeItsLoad)
{
    FacadeRig f;
    struct PhraseDelegate : bridgetest::RecordingDelegate
    {
        explicit PhraseDelegate (bridgetest::RecordingDelegate& rigIn) : rig (rigIn) {}
        void updatePhrase (int deck, bool clear, int count, int genre, int phraseId, int startPos, int songEndPos) override
        {
            events.push_back ("phrase " + std::to_string (deck) + " " + std::to_string ((int) clear) + " " + std::to_string (count) + " "
                              + std::to_string (genre) + " " + std::to_string (phraseId) + " " + std::to_string (startPos) + " "
                              + std::to_string (songEndPos));
        }
        void loadedTrackChanged (int deck, const AudioID& id, const juce::String& url) override
        {
            events.push_back ("loaded " + std::to_string (deck));
            rig.loadedTrackChanged (deck, id, url);
        }
        bridgetest::RecordingDelegate& rig;
        std::vector<std::string> events;
    } delegate (f.delegate);
    f.facade->getCallBack().setDelegate (&delegate);
    ASSERT_TRUE (loadWithPhrases (f, 1, "p.wav", 2, { { 1, 1 }, { 2, 9 }, { 9, 25 } }));
    EXPECT_EQ (delegate.events, (std::vector<std::string> { "phrase 1 1 -1 -1 -1 -1 -1", "phrase 1 1 3 2 1 1 40", "phrase 1 0 3 2 2 9 40",
                                                             "phrase 1 0 3 2 9 25 40", "loaded 1" }));
    f.facade->getCallBack().setDelegate (&f.delegate);
}

// In phrase mode the sync point is the next change of phrase: every kind in
// mood 1, the middle kinds 2 to 7 as one section in the other moods.
TEST (DJSystemFunction, PointSyncMeetsTheNextPhraseChanges)
{
    FacadeRig f;
    // Beats every 500 ms: beat 9 at 4 s, 17 at 8 s, 25 at 12 s.
    ASSERT_TRUE (loadWithPhrases (f, 0, "m1.wav", 1, { { 1, 1 }, { 2, 9 }, { 3, 17 }, { 9, 25 } }));
    ASSERT_TRUE (loadWithPhrases (f, 1, "m2.wav", 2, { { 1, 1 }, { 2, 9 }, { 3, 17 }, { 9, 25 } }));
    auto& master = *f.facade->getPlayer (0);
    auto& slave = *f.facade->getPlayer (1);
    struct Case { int deck, positionMs, expectedMs; };
    const Case cases[] = {
        { 0, 1000, 4000 },  { 0, 5000, 8000 },  { 0, 9000, 12000 }, { 0, 13000, 0 },
        { 1, 1000, 4000 },  { 1, 5000, 12000 }, { 1, 13000, 0 },
    };
    for (const auto& c : cases)
    {
        moveTo (f, c.deck, c.positionMs);
        bool onGrid = true;
        EXPECT_EQ (f.facade->getPlayer (c.deck)->getPointSyncTime (0, onGrid, 0.0f), c.expectedMs)
            << "deck " << c.deck << " at " << c.positionMs;
    }

    // The master plays from 1 s toward its change at 4 s; the slave, paused
    // at 5 s, starts so that its change at 12 s meets it: 8 s ahead.
    moveTo (f, 0, 1000);
    moveTo (f, 1, 5000);
    ASSERT_TRUE (play (f, 0));
    ASSERT_EQ (f.facade->pointSync (1, 0), 0);
    for (int i = 0; i < 200 && ! (master.getState()->getElapsedTimeMs (false) > 4200); ++i)
        f.settle (4);
    EXPECT_NE (slave.getState()->getPlayMode() & 0x110u, 0u);
    EXPECT_NEAR (slave.getState()->getElapsedTimeFloatMs (false) - master.getState()->getElapsedTimeFloatMs (false), 8000.0, 2.0);
}

TEST (DJSystemFunction, ZoomWaveTouchesPlaySlicerSlotsAndTheGridIsConfirmedOnlyWhenLoaded)
{
    FacadeRig f;
    EXPECT_FALSE (f.facade->confirmGridEdit (0)); // nothing loaded
    EXPECT_FALSE (f.facade->confirmGridEdit (5));
    const auto path = f.rig.writeTrack ("track.wav", std::vector<float> (44100 * 20, 0.25f));
    const juce::File track (path);
    writeAnalysis (track.withFileExtension (".DAT"), 40, 12345);
    const auto id = djplay::TrackTable::identityOf (track.getFullPathName());
    f.facade->getTrackTable().registerTrack (id, { track.getFullPathName(), track.withFileExtension (".DAT"), {} });
    ASSERT_EQ (f.facade->selectSongReflect (0, id, track.getFullPathName(), 0), 0);
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] {
        f.rig.render (2);
        return f.delegate.has ("loaded 0 type 7 track.wav");
    }));
    EXPECT_TRUE (f.facade->confirmGridEdit (0));
    EXPECT_FALSE (f.facade->confirmGridEdit (1));

    auto* slicer = f.rig.system().getDeckControl (0)->getSlicer();
    ASSERT_NE (slicer, nullptr);
    f.facade->getPlayer (0)->eventPlay(); // a slot plays only while the deck plays
    f.settle();
    ASSERT_TRUE (slicer->activate (true));
    f.settle();
    ASSERT_TRUE (slicer->isActive());
    f.facade->touchTwinWave (0, 3, true);
    f.settle();
    EXPECT_TRUE (slicer->isUnitHeld());
    f.facade->touchTwinWave (0, 0, false);
    f.settle();
    EXPECT_FALSE (slicer->isUnitHeld());
    // A slot past the slicer's count, or a deck index above 1, does nothing.
    f.facade->touchTwinWave (0, 8, true);
    f.facade->touchTwinWave (2, 1, true);
    f.settle();
    EXPECT_FALSE (slicer->isUnitHeld());
}
