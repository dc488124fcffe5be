#include "SamplerTestRig.h"

#include "support/CheckLog.h"
#include "support/RealtimeGuard.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vqxfrm;
using namespace samplertest;

namespace
{
constexpr int kQuantizeBlock = 512;

// A loop of 2 beats at 120 BPM whose first sample starts a loud burst; the
// rest is silence, so the first audible output sample is the clip's start.
std::vector<float> burstLoop()
{
    std::vector<float> signal (44100, 0.0f);
    for (int i = 0; i < 400; ++i)
        signal[std::size_t (i)] = 0.8f * float (std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * i / kRate));
    signal[0] = 0.8f; // the very first sample is audible
    return signal;
}

// A loop whose every sample tells its position: a slow ramp with a fast
// ripple, never silent.
std::vector<float> identifyingLoop (int length)
{
    std::vector<float> signal (static_cast<std::size_t> (length), 0.0f);
    for (int i = 0; i < length; ++i)
        signal[std::size_t (i)] = 0.3f + 0.4f * float (i % 1000) / 1000.0f;
    return signal;
}

constexpr double kBeatsPerBlock = kQuantizeBlock * 120.0 / (60.0 * kRate);

// Track 0 gets the clip under test; track 1 plays a silent synced loop,
// launched first, which starts the sampler's clock so that the clock locks
// to the master before the clip under test is launched.
class SamplerQuantize : public ::testing::Test
{
protected:
    void load (const std::vector<float>& signal, double firstBlockBeat)
    {
        rig.master.ppq = firstBlockBeat;
        clip = makeClip (writeClipFile (folder, "clip.wav", signal), kClipPlayModeLoop, 120.0, 8);
        keeper = makeClip (writeClipFile (folder, "silent.wav", std::vector<float> (44100, 0.0f)), kClipPlayModeLoop,
                           120.0, 8);
        rig.track (0).loadClip (clip.get(), 0);
        rig.track (1).loadClip (keeper.get(), 0);
        rig.track (1).launchClip (1.0f, -1, false, 0);
        rig.render (kQuantizeBlock);
        blocks = 1;
    }

    void setPolicy (unsigned short numerator, unsigned short denominator)
    {
        ClipQuantizePolicy policy;
        policy.quantize = { numerator, denominator };
        rig.unit->setQuantizePolicy (policy);
    }

    // Renders blocks until block `index` (counted from the first) is next.
    void renderUntilBlock (int index)
    {
        while (blocks < index)
        {
            rig.render (kQuantizeBlock);
            ASSERT_EQ (firstAbove (rig.buffer.getReadPointer (2), kQuantizeBlock, 1.0e-4f), -1) << "block " << blocks;
            ++blocks;
        }
    }

    // Renders the next block, launching track 0 on the audio thread once the
    // block's master record is out (the launch is armed at this block's
    // start beat).
    const juce::AudioBuffer<float>& renderLaunching()
    {
        ++blocks;
        return rig.render (kQuantizeBlock, [this] { rig.track (0).launchClip (1.0f, -1, false, 0); });
    }

    const juce::AudioBuffer<float>& renderBlock()
    {
        ++blocks;
        return rig.render (kQuantizeBlock);
    }

    double clockPhase() const
    {
        const double ppq = rig.unit->getClockGenerator()->getPlayHeadRecord()->ppqPosition;
        return ppq - std::floor (ppq);
    }

    testkit::TemporaryFolder folder;
    SamplerRig rig;
    ClipInfoPtr clip, keeper;
    int blocks = 0;
};
} // namespace

TEST_F (SamplerQuantize, LaunchArmedBeforeThePointFiresAtItsOffsetInTheBlock)
{
    // Block 160 starts at beat 3.99; block 126 at 3.2005.
    load (burstLoop(), 3.99 - 160 * kBeatsPerBlock);
    setPolicy (1, 1);
    renderUntilBlock (126);
    renderLaunching();
    EXPECT_NEAR (clockPhase(), 3.99 - 34 * kBeatsPerBlock - 3.0, 1.0e-6); // armed at 3.2005
    EXPECT_TRUE (rig.track (0).getSynchronizer().launchTrigger.isArmed());

    renderUntilBlock (160);
    renderBlock();
    EXPECT_NEAR (clockPhase(), 0.99, 1.0e-6);
    // floor(0.01 beat x 44.1 / 0.002) = 220 samples in.
    EXPECT_NEAR (firstAbove (rig.buffer.getReadPointer (2), kQuantizeBlock, 1.0e-4f), 220, 1);
    EXPECT_FALSE (rig.track (0).getSynchronizer().launchTrigger.isArmed());
    EXPECT_NEAR (rig.track (0).getSynchronizer().phaseOffset, 0.0, 1.0e-6);
}

TEST_F (SamplerQuantize, LaunchJustAfterThePointStartsAtOnceSkippingWhatItMissed)
{
    const auto signal = identifyingLoop (44100);
    load (signal, 4.01 - 160 * kBeatsPerBlock);
    setPolicy (1, 1);
    renderUntilBlock (160);
    renderLaunching(); // armed and fired in the block starting 0.01 beat after beat 4
    EXPECT_NEAR (clockPhase(), 0.01, 1.0e-6);

    // Output sample k carries clip sample 221 + k (after the fade-in).
    const float* out = rig.buffer.getReadPointer (2);
    int bestLag = -1;
    double bestError = 1.0e9;
    for (int lag = 200; lag <= 240; ++lag)
    {
        double error = 0.0;
        for (int k = 100; k < 400; ++k)
            error += std::abs (out[k] - signal[std::size_t (lag + k)]);
        if (error < bestError)
        {
            bestError = error;
            bestLag = lag;
        }
    }
    EXPECT_NEAR (bestLag, 221, 1);
    EXPECT_LT (bestError / 300.0, 1.0e-3);
    EXPECT_GT (std::abs (out[50]), 0.1f); // audible from the block's start
}

TEST_F (SamplerQuantize, HalfBeatQuantizeStartsOnTheHalfBeatWithItsPhase)
{
    // Block 150 starts at 3.3; 3.5 lies 0.2 beat (4410 samples) later.
    load (burstLoop(), 3.3 - 150 * kBeatsPerBlock);
    setPolicy (1, 2);
    renderUntilBlock (150);
    renderLaunching();
    int onsetBlock = -1, onset = -1;
    for (int i = 0; i < 12 && onsetBlock < 0; ++i)
    {
        renderBlock();
        if (const int at = firstAbove (rig.buffer.getReadPointer (2), kQuantizeBlock, 1.0e-4f); at >= 0)
        {
            onsetBlock = i + 1;
            onset = at;
        }
    }
    // 4410 samples after the arming block's start: block 8 (4096), 314 in.
    EXPECT_EQ (onsetBlock, 8);
    EXPECT_NEAR (onset, 4410 - 8 * kQuantizeBlock, 1);
    EXPECT_NEAR (rig.track (0).getSynchronizer().phaseOffset, 0.5, 1.0e-6);
}

TEST_F (SamplerQuantize, ASecondLaunchBeforeThePointKeepsTheFirstGain)
{
    load (burstLoop(), 1.2);
    setPolicy (1, 1);
    renderUntilBlock (8);
    rig.track (0).launchClip (0.5f, -1, false, 0);
    renderBlock();
    rig.track (0).launchClip (0.9f, -1, false, 0);
    renderBlock();
    EXPECT_TRUE (rig.track (0).getSynchronizer().launchTrigger.isArmed());
    EXPECT_FLOAT_EQ (rig.track (0).getSynchronizer().launchTrigger.gain, 0.5f);
}

TEST_F (SamplerQuantize, WithTheMasterStoppedTheLaunchStartsInTheNextBlock)
{
    load (burstLoop(), 1.2);
    setPolicy (1, 1);
    renderUntilBlock (8);
    rig.unit->getClockGenerator()->stop();
    renderBlock();
    rig.track (0).launchClip (1.0f, -1, false, 0);
    renderBlock();
    EXPECT_FALSE (rig.track (0).getSynchronizer().launchTrigger.isArmed());
    EXPECT_TRUE (rig.track (0).getClipPlayer().getState().playing.load());
}

TEST_F (SamplerQuantize, ImmediateLaunchOfASyncedLoopIsIgnored)
{
    load (burstLoop(), 1.2);
    rig.track (0).launchClip (1.0f, -1, true, 0);
    renderBlock();
    renderBlock();
    EXPECT_FALSE (rig.track (0).getClipPlayer().getState().playing.load());
}

TEST_F (SamplerQuantize, SyncedLoopGriddedAt125FollowsA120Master)
{
    // Two beats at 125 BPM: 42336 samples, a click on each beat.
    const int length = 42336;
    const auto clicks = testkit::clickTrack (125.0, kRate, std::size_t (length), 0, 0.9, 64);
    const auto file = writeClipFile (folder, "loop125.wav", clicks);
    clip = makeClip (file, kClipPlayModeLoop, 125.0, 3);
    rig.track (0).loadClip (clip.get(), 0);
    rig.track (0).launchClip (1.0f, -1, false, 0); // no master yet: at once, and the clock starts

    constexpr int block = 256;
    const int total = int (30.0 * kRate);
    std::vector<float> out;
    std::vector<double> beatOfSample;
    out.reserve (std::size_t (total));
    beatOfSample.reserve (std::size_t (total));
    for (int done = 0; done < total; done += block)
    {
        rig.render (block);
        for (int i = 0; i < block; ++i)
        {
            out.push_back (rig.buffer.getSample (2, i));
            beatOfSample.push_back (rig.master.beatAt (i));
        }
    }

    const auto onsets = testkit::onsets (out, 0.1f, 5000);
    ASSERT_GT (onsets.size(), 50u);
    double worst = 0.0;
    for (std::size_t k = 1; k < onsets.size(); ++k) // the first click starts the clip
    {
        const double beat = beatOfSample[onsets[k]];
        worst = std::max (worst, std::abs (beat - std::round (beat)));
    }
    EXPECT_LE (worst, 0.01) << "onsets " << onsets.size();
    EXPECT_NEAR (rig.track (0).getClipPlayer().getStretchableState().getXSpeed(), 0.96f, 1.0e-4f);

    // No jump at the wrap beyond the clicks' own steps.
    const float ownStep = testkit::largestJump (clicks);
    EXPECT_LE (testkit::largestJump (out), ownStep * 1.05f);
}

TEST_F (SamplerQuantize, ClipWithoutBeatsKeepsItsOwnSpeed)
{
    const auto file = writeClipFile (folder, "nobeats.wav", burstLoop());
    clip = makeClip (file, kClipPlayModeLoop, 120.0, 0);
    rig.track (0).loadClip (clip.get(), 0);
    rig.track (0).launchClip (1.0f, -1, false, 0);
    for (int i = 0; i < 10; ++i)
        rig.render (kQuantizeBlock);
    EXPECT_TRUE (rig.track (0).getClipPlayer().getState().playing.load());
    const float speed = rig.track (0).getClipPlayer().getStretchableState().getXSpeed();
    EXPECT_FLOAT_EQ (speed, 1.0f);
}

TEST_F (SamplerQuantize, LaunchPointInTheLaterPieceOfAnOversizedBlockFiresThere)
{
    // The tracks render pieces of at most 2048 samples; a block of 4096
    // starting at 3.9 beats holds beat 4.0 at 2205 samples, in its second
    // piece.
    load (burstLoop(), 3.9 - 160 * kBeatsPerBlock);
    setPolicy (1, 1);
    renderUntilBlock (126);
    renderLaunching();
    renderUntilBlock (160);
    rig.render (4096);
    EXPECT_NEAR (firstAbove (rig.buffer.getReadPointer (2), 4096, 1.0e-4f), 2205, 1);
}
