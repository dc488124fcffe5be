/*
 * Runs StretchablePlayerCore against generated sines and checks its state, its events and the
 * sound it renders. A fixture owns the core, a track and a simulated audio thread. Tests queue
 * requests with the req methods or call do and exec methods inside an audio callback, then render
 * blocks, and read the result from the left channel, the core's state or the event counts. Pitch
 * is judged by the peak frequency, and smoothness by the largest step between neighbouring
 * samples.
 */
#include "Audio/DSP/TimeStretch/SignalSource.h"

#include "Source/Audio/DSP/Float2Module/TimeStretch/FGPR/dsp_TimeStretchFGPR.h"
#include "Source/Audio/Player/StretchablePlayer/Unit/StretchablePlayerCore.h"

#include "support/CheckLog.h"
#include "support/RealtimeGuard.h"
#include "support/Signals.h"
#include "support/SimulatedAudioThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cmath>

using namespace vqxfrm;
using stretchtest::SignalSource;

namespace
{
// The block size enters the expected numbers: 120 blocks are 61440 output frames, and the 12288
// frames skipped in the pitch tests are 24 blocks.
constexpr int kCoreBlock = 512;

// Counts events as a synchronous listener (audio thread, no allocation).
struct EventCounter : public IAudioPlayerCoreListener
{
    void onPlayKeyChanged (IControlClient*) override { ++keyChanged; }
    void onMasterTempoEnabled (IControlClient*) override { ++masterTempo; }
    // Atomic because the audio thread counts and the test thread reads.
    std::atomic<int> keyChanged { 0 }, masterTempo { 0 };
};

// The order of the members matters. The constructor fills core, source and holder in the order
// they are declared, and destruction runs backwards, so events, which the core knows by address,
// outlives the core. The holder keeps a count on the track for the whole test, so source stays
// valid after the core has unloaded it.
struct PlayerFixture
{
    explicit PlayerFixture (bool keyShiftStretcher, std::vector<float> signal = testkit::sine (440.0, 44100.0, 441000, 0.5))
        : core (nullptr, nullptr, 4096, 80, keyShiftStretcher), source (SignalSource::fromMono (signal)), holder (source)
    {
        core.setOutputSampleRateAndBlockSize (44100, kCoreBlock);
        core.addSyncStatListener (&events);
        fgpr()->setWorkerPacing (false);
    }

    // Gives null if the engine is of another kind. The callers use the result unchecked, so the
    // fixture works only while the engine set runs this stretcher.
    dsp::TimeStretchFGPR* fgpr()
    {
        return dynamic_cast<dsp::TimeStretchFGPR*> (core.getStretchableSource().getEngineSet()->getTimeStretchEngine());
    }

    auto& set() { return *core.getStretchableSource().getEngineSet(); }

    // Runs the action in an audio callback without rendering a frame, so the play position stays
    // put while settings change.
    void onAudio (const std::function<void()>& action) { audio.renderBlock ([&] (int) { action(); }); }

    void installAndPlay (int position = 1000)
    {
        // The position is reserved before the track is requested, so that the new track starts
        // there and not at its beginning.
        core.reservePlayingPos (position);
        core.reqSetAudioSource (nullptr, source);
        core.reqPlay (nullptr);
    }

    std::vector<float> render (int blocks)
    {
        std::vector<float> left;
        std::vector<Float2> out ((std::size_t) kCoreBlock);
        for (int b = 0; b < blocks; ++b)
        {
            audio.renderBlock ([&] (int) { core.render (nullptr, out.data(), kCoreBlock); });
            // Waiting for the worker after every block makes the output repeatable: the next block
            // does not depend on how fast the stretcher's thread happened to run.
            fgpr()->waitUntilWorkerIdle (5000);
            for (auto& f : out)
                left.push_back (f.left);
        }
        return left;
    }

    EventCounter events;
    StretchablePlayerCore core;
    SignalSource* source;
    StereoAudioSourcePtr<SignalSource> holder;
    testkit::SimulatedAudioThread audio;
};
} // namespace

TEST (StretchablePlayerCore, SpeedConversionsFollowTheStretchSource)
{
    PlayerFixture f (false);
    f.onAudio ([&] { f.set().setXSpeed (0.0f, true); });
    // At speed 0 no amount of output ever covers 1000 source frames, so the count saturates
    // instead of dividing by zero.
    EXPECT_EQ (f.core.toOutputSampleCount (1000), INT_MAX);
    f.onAudio ([&] { f.set().setXSpeed (1.0f, true); });
    EXPECT_EQ (f.core.toOutputSampleCount (1000), 1000);
    EXPECT_EQ (f.core.toSourceSampleCount (1000), 1000);
    f.onAudio ([&] { f.set().setXSpeed (2.0f, true); });
    // 2,000,000,000 x 2 = 4,000,000,000 does not fit an int and is held at INT_MAX.
    EXPECT_EQ (f.core.toSourceSampleCount (2000000000), INT_MAX);
    EXPECT_EQ (f.core.toOutputSampleCount (1001), 500); // ties to even
}

TEST (StretchablePlayerCore, MasterTempoTypeSetTwiceNotifiesOnce)
{
    PlayerFixture f (false);
    f.onAudio ([&] { f.core.doSetMasterTempoType (1); });
    // Asking again for the type already set must not raise a second event.
    f.onAudio ([&] { f.core.doSetMasterTempoType (1); });
    EXPECT_EQ (f.events.masterTempo.load(), 1);
    EXPECT_EQ (f.core.getStretchableState().masterTempoType.load(), 1);
    EXPECT_EQ (f.set().getRequestedMode(), 1);

    f.onAudio ([&] { f.core.doSetMasterTempoType (0); });
    EXPECT_EQ (f.set().getRequestedMode(), 0);
}

TEST (StretchablePlayerCore, ConfirmingMasterTempoClearsAForcedKeyShift)
{
    PlayerFixture f (true);
    f.onAudio ([&] {
        // The second argument marks master tempo as forced by the key shift and not chosen by the
        // user, which is the state the next call has to clear.
        f.core.execSetMasterTempoType (1, true);
        f.core.execShiftPlayKeySemitone (nullptr, 3);
    });
    // The setup raises events of its own, so the counts are taken here and only the increase is
    // checked.
    const int keyEvents = f.events.keyChanged.load();
    const int tempoEvents = f.events.masterTempo.load();
    // The type is already 1, yet this is no repeat: confirming it resets the key shift to 0 and
    // drops the forced mark. That costs one key event and two tempo events.
    f.onAudio ([&] { f.core.doSetMasterTempoType (1); });
    EXPECT_EQ (f.events.keyChanged.load(), keyEvents + 1);
    EXPECT_EQ (f.events.masterTempo.load(), tempoEvents + 2);
    EXPECT_EQ (f.core.getStretchableState().keyShift.load(), 0);
    EXPECT_EQ (f.core.getStretchableState().masterTempoType.load(), 1);
    EXPECT_FALSE (f.core.getStretchableState().masterTempoForcedByKeyShift.load());
}

TEST (StretchablePlayerCore, MasterTempoModeNeedsMasterTempo)
{
    testkit::CheckLog log;
    PlayerFixture f (false);
    f.onAudio ([&] { f.core.doSetStretchMode (1); });
    // The refused request leaves the earlier mode in place and is reported to the log.
    EXPECT_EQ (f.set().getRequestedMode(), 0);
    EXPECT_TRUE (log.contains ("StretchablePlayerCore - doSetStretchMode"));
}

TEST (StretchablePlayerCore, ExternalSpeedsNeedABuffer)
{
    testkit::CheckLog log;
    PlayerFixture f (false);
    f.onAudio ([&] { f.core.setExternalSpeedBuffer (true, nullptr); });
    EXPECT_TRUE (log.contains ("StretchablePlayerCore - setExternalSpeedBuffer"));
}

TEST (StretchablePlayerCore, UnloadingWhileSilentEmptiesTheWrapper)
{
    PlayerFixture f (false);
    f.installAndPlay();
    f.render (2);
    // Without this the null check at the end would also pass for a track that was never installed.
    ASSERT_EQ (f.core.getStretchableSource().getAudioSource(), f.source);
    f.onAudio ([&] { f.core.reqPause (nullptr); });
    // These two blocks let the pause finish, so the track is taken away in silence, with no
    // fade-out left to wait for.
    f.render (2);
    f.onAudio ([&] { f.core.doSetAudioSource (nullptr, nullptr, BeatGridHolderPtr(), IKeyInfo::KeyCode(), nullptr); });
    EXPECT_EQ (f.core.getStretchableSource().getAudioSource(), nullptr);
    EXPECT_EQ (f.core.getState().source.get(), nullptr);
}

TEST (StretchablePlayerCore, PauseOrMoveDuringTheChangeFadeOutDoesNotCancelTheTrackChange)
{
    for (const bool pause : { true, false })
    {
        SCOPED_TRACE (pause ? "pause" : "move");
        PlayerFixture f (false);
        f.installAndPlay();
        f.render (2);
        auto* next = SignalSource::fromMono (testkit::sine (660.0, 44100.0, 441000, 0.5));
        StereoAudioSourcePtr<SignalSource> nextHolder (next);

        // No block is rendered between this request and the pause or move, so the second request
        // meets the track change while it is still pending.
        f.core.reqSetAudioSource (nullptr, next);
        if (pause)
            f.core.reqPause (nullptr);
        else
            f.core.reqMovePlayingPos (nullptr, 200000, true);
        f.render (2);
        EXPECT_EQ (f.core.getStretchableSource().getAudioSource(), next);
        // The state points at the stretchable wrapper, not at the track. Only the wrapper's inner
        // source changes.
        EXPECT_EQ (f.core.getState().source.get(), &f.core.getStretchableSource());
    }
}

TEST (StretchablePlayerCore, MasterTempoKeepsThePitchAtAFasterTempo)
{
    PlayerFixture f (false);
    f.installAndPlay (1000);
    f.onAudio ([&] {
        f.set().setXSpeed (1.08f, true);
        f.core.doSetMasterTempoType (1);
    });
    testkit::RealtimeGuard::resetViolations();
    const auto out = f.render (120);
    EXPECT_EQ (testkit::RealtimeGuard::violationCount(), 0u) << testkit::RealtimeGuard::describeViolations();
    // Drops the first 24 blocks, where the sound is still starting up, and leaves 49152 samples
    // for the frequency measurement.
    const std::vector<float> steady (out.begin() + 12288, out.end());
    // Plain varispeed at 1.08 would raise the tone by about 133 cents, far outside the 1 cent
    // allowed.
    EXPECT_NEAR (testkit::cents (testkit::peakFrequency (steady, 44100.0), 440.0), 0.0, 1.0);
    // 1000 + 1.08 x 61440 = 67355: the position follows the tempo even though the pitch does not.
    EXPECT_NEAR (f.core.getState().playingPos.load(), 1000 + 1.08 * 120 * kCoreBlock, 64.0);
}

TEST (StretchablePlayerCore, KeyShiftIsHeardOnlyWithTheKeyShiftStretcher)
{
    for (const bool keyShiftStretcher : { true, false })
    {
        SCOPED_TRACE (keyShiftStretcher);
        PlayerFixture f (keyShiftStretcher);
        f.installAndPlay (1000);
        f.onAudio ([&] {
            f.core.doSetMasterTempoType (1);
            f.core.execShiftPlayKeySemitone (nullptr, 3);
        });
        // The event is sent with both stretchers, even where the shift cannot be heard.
        EXPECT_EQ (f.events.keyChanged.load(), 1);
        const auto out = f.render (120);
        const std::vector<float> steady (out.begin() + 12288, out.end());
        // Three semitones up from 440 Hz is 523.25 Hz.
        const double expected = keyShiftStretcher ? 440.0 * std::pow (2.0, 3.0 / 12.0) : 440.0;
        EXPECT_NEAR (testkit::cents (testkit::peakFrequency (steady, 44100.0), expected), 0.0, 1.0);
    }
}

TEST (StretchablePlayerCore, LoopWarpsAreSmoothInEveryMode)
{
    const auto signal = testkit::sine (440.0, 44100.0, 441000, 0.5);
    const float step = testkit::largestJump (signal);
    // Scan (mode 2) reads straight over warp points; the two playing modes follow them.
    for (const int mode : { 0, 1 })
    {
        SCOPED_TRACE (mode);
        PlayerFixture f (false, signal);
        f.installAndPlay (10000);
        f.onAudio ([&] {
            f.set().setXSpeed (1.08f, true);
            // Master tempo has to be on before mode 1 is asked for, otherwise the mode is refused.
            if (mode == 1)
                f.core.doSetMasterTempoType (1);
            f.core.doSetStretchMode (mode);
        });
        f.render (4);
        // A loop of 10,000 frames (not a whole number of periods).
        f.onAudio ([&] { f.core.doSetWarpPointPair (nullptr, 20000, 10017, false, true); });
        // The jump goes back 9983 frames, about 99.6 periods of the tone, so an unsmoothed one
        // would show as a step. 60 blocks read some 33,000 source frames, enough to pass the loop
        // end three times.
        const auto out = f.render (60);
        // Reading at 1.08 makes the sine's own steps 1.08 times as large. The factor 1.1 leaves a
        // tenth for the cross-fade.
        EXPECT_LE (testkit::largestJump (std::vector<float> (out.begin() + 64, out.end())), 1.1f * 1.08f * step);
        EXPECT_LT (f.core.getState().playingPos.load(), 20000);
    }
}

TEST (StretchablePlayerCore, LoopJumpInsideTheChunkThatSwitchesEnginesIsSmooth)
{
    const auto signal = testkit::sine (440.0, 44100.0, 441000, 0.5);
    const float step = testkit::largestJump (signal);
    // The jump falls at several places inside the chunk in which varispeed
    // hands over to the master-tempo engine.
    for (const int entranceInBlock : { 120, 300, 450 })
    {
        SCOPED_TRACE (entranceInBlock);
        PlayerFixture f (false, signal);
        f.installAndPlay (10000);
        f.onAudio ([&] { f.set().setXSpeed (1.08f, true); });
        f.render (6);
        f.onAudio ([&] {
            const int position = f.core.getState().playingPos.load();
            // Turns the wanted place in the output block into source frames: 300 output frames at
            // 1.08 are 324 source frames ahead. The jump then falls inside the next block
            // rendered.
            const int entrance = position + (int) std::lround (1.08 * entranceInBlock);
            f.core.doSetWarpPointPair (nullptr, entrance, entrance - 7001, false, true);
            // Set in the same callback as the loop, so that the next block has to deal with both
            // the engine change and the jump.
            f.core.doSetMasterTempoType (1);
        });
        const auto out = f.render (2);
        // Makes sure the hand-over really happened, since the smoothness check would prove little
        // without it.
        EXPECT_EQ (f.set().getCurrentMode(), 1);
        EXPECT_LE (testkit::largestJump (std::vector<float> (out.begin(), out.begin() + kCoreBlock)), 1.1f * 1.08f * step);
    }
}
