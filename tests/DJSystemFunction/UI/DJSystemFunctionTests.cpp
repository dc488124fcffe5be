#include "BridgeTestRig.h"

#include "Source/DJ/DjPlayer/Unit/Cue/CueBehaveDispatcher.h"
#include "Source/DJ/DjPlayer/Unit/Cue/CueState.h"
#include "Source/DJ/DjPlayer/Unit/DjPlayerUnit.h"
#include "Source/DJSystemFunction/UI/DJSystemFunction.h"
#include "Source/analysis/Files/AnalysisDatFile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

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
    // The grid is the file's: 120 BPM.
    EXPECT_FLOAT_EQ (deck->getControl().refDjPlayerState()->getPlainBpm (false), 120.0f);
    EXPECT_EQ (f.facade->getPlayer (0)->getBeatNumberAt (1000), 6);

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
