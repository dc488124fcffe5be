/*
 * Checks two time-stretch engines that change speed or pitch by reading the source in stretches
 * and cross-fading at the joins. Each test sets the base period, prepares the block size, attaches
 * a source and, where needed, sets speed and ratios, then calls reset with a start position. After
 * that, operate fills one block per call and returns the source position for the next call. Source
 * signals are chosen so that the output reveals the reading position, the pitch or a jump.
 */
#include "SignalSource.h"
#include "Source/Audio/DSP/Float2Module/TimeStretch/FGPR/dsp_PitchSimpleCrossFade.h"
#include "Source/Audio/DSP/Float2Module/TimeStretch/FGPR/dsp_SimpleCrossFade.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>

using stretchtest::SignalSource;
using vqxfrm::Float2;

namespace
{
// Feeds each returned position into the next call, so the engine and the caller agree on where the
// source is read. start must be the position given to reset, and the block length the one given to
// prepare.
std::vector<Float2> run (dsp::SimpleCrossFade& engine, int start, int blocks, int& position)
{
    std::vector<Float2> output, block (512);
    position = start;
    for (int b = 0; b < blocks; ++b)
    {
        position = engine.operate (position, block.data(), 512, nullptr, false);
        output.insert (output.end(), block.begin(), block.end());
    }
    return output;
}
} // namespace

TEST (SimpleCrossFade, UnitSpeedReadsStraightWithoutSplicing)
{
    const auto signal = testkit::sine (440.0, 44100.0, 200000);
    auto* source = SignalSource::fromMono (signal);
    dsp::SimpleCrossFade engine;
    engine.setBasePeriod (4096);
    engine.prepare (512);
    engine.setAudioSource (source);
    engine.setSpeed (true, 1.0);
    engine.reset (1000);
    // INT_MAX stands for no fade in sight: at unit speed the reading position never leaves the
    // nominal one, so the samples can be compared exactly.
    EXPECT_EQ (engine.getFadeLength(), INT_MAX);
    int position = 0;
    const auto out = run (engine, 1000, 40, position);
    EXPECT_EQ (position, 1000 + 40 * 512);
    for (std::size_t i = 0; i < out.size(); ++i)
        ASSERT_EQ (out[i].left, signal[1000 + i]) << i;
}

TEST (SimpleCrossFade, StoppedSpeedGivesSilence)
{
    // A constant source would be heard at about -6 dB if it were read at all, so the silence must
    // come from the engine.
    auto* source = SignalSource::fromMono (std::vector<float> (100000, 0.5f));
    dsp::SimpleCrossFade engine;
    engine.setBasePeriod (4096);
    engine.prepare (512);
    engine.setAudioSource (source);
    engine.setSpeed (true, 0.0);
    engine.reset (1000);
    int position = 0;
    const auto out = run (engine, 1000, 4, position);
    EXPECT_EQ (position, 1000);
    EXPECT_LT (testkit::peakDb (stretchtest::leftOf (out)), -120.0);
}

TEST (SimpleCrossFade, SplicesKeepThePitchAndFollowTheSpeed)
{
    for (const double speed : { 0.8, 1.1, 1.25, -1.1 })
    {
        SCOPED_TRACE (speed);
        auto* source = SignalSource::fromMono (testkit::sine (440.0, 44100.0, 441000));
        dsp::SimpleCrossFade engine;
        engine.setBasePeriod (4096);
        engine.prepare (512);
        engine.setAudioSource (source);
        engine.setSpeed (true, speed);
        // The start leaves room in both directions: 128 blocks are 65536 frames, which lead to
        // 281920 at speed 1.25 and to about 127910 at -1.1.
        engine.reset (200000);
        int position = 0;
        const auto out = run (engine, 200000, 128, position);
        EXPECT_NEAR (position, 200000 + speed * 128 * 512, 2.0);
        // Splices without a correlation search leave phase steps in a pure
        // tone; its spectral peak stays within a fifth of a semitone.
        EXPECT_NEAR (testkit::cents (testkit::peakFrequency (stretchtest::leftOf (out), 44100.0), 440.0), 0.0, 20.0);
    }
}

TEST (SimpleCrossFade, OneCycleOfTheBasePeriodLandsOnTheNominalPosition)
{
    // Frame i of the source holds the value i, so the output says where it reads.
    std::vector<Float2> frames;
    for (int i = 0; i < 100000; ++i)
        frames.emplace_back ((float) i, (float) i);
    auto* source = new SignalSource (frames);
    dsp::SimpleCrossFade engine;
    engine.setBasePeriod (4096);
    engine.prepare (512);
    engine.setAudioSource (source);
    engine.setSpeed (true, 1.1);
    engine.reset (10000);
    int position = 0;
    // The ninth block is needed because a cycle of 4096 frames is exactly eight blocks; frame 4096
    // is the first of the ninth.
    const auto out = run (engine, 10000, 9, position);
    // Output frame 4096 starts the next cycle: it reads 10000 + 4096 x 1.1.
    EXPECT_NEAR (out[4096].left, 10000.0f + 4096.0f * 1.1f, 2.0f);
}

TEST (PitchSimpleCrossFade, ShiftsThePitchAndKeepsTheSpeed)
{
    for (const double semitones : { -3.0, 1.0, 12.0 })
    {
        SCOPED_TRACE (semitones);
        // Twelve semitones double the frequency: 12 gives 2.0, and -3 gives about 0.841.
        const double pitch = std::pow (2.0, semitones / 12.0);
        auto* source = SignalSource::fromMono (testkit::sine (440.0, 44100.0, 441000));
        dsp::PitchSimpleCrossFade engine;
        engine.setBasePeriod (4096);
        engine.prepare (512);
        engine.setAudioSource (source);
        engine.setSpeed (true, 1.0);
        engine.setRatios (1.0, pitch);
        engine.reset (200000);
        int position = 0;
        const auto out = run (engine, 200000, 128, position);
        // The pitch ratio must not leak into the position: at speed 1 it moves by exactly the
        // frames put out, whatever the pitch.
        EXPECT_EQ (position, 200000 + 128 * 512);
        // Leaves out the first 2048 frames, half a base period, so that the start does not blur
        // the spectrum.
        const auto steady = stretchtest::leftOf (out, 2048);
        EXPECT_NEAR (testkit::cents (testkit::peakFrequency (steady, 44100.0), 440.0 * pitch), 0.0, 20.0);
    }
}

TEST (SimpleCrossFade, RecoveryFadeBlendsStoredFramesIntoTheOutput)
{
    auto* source = SignalSource::fromMono (std::vector<float> (100000, 0.5f));
    dsp::SimpleCrossFade engine;
    engine.setBasePeriod (4096);
    engine.prepare (512);
    engine.setAudioSource (source);
    engine.reset (1000);
    const std::vector<Float2> stored (200, Float2 (-0.5f));
    // Armed after reset and before the first operate call, so the fade begins with the first
    // output frame.
    engine.armRecoveryFade (stored.data(), 200, true);
    std::vector<Float2> out (512);
    engine.operate (1000, out.data(), 512, nullptr, false);
    EXPECT_FLOAT_EQ (out[0].left, -0.5f);
    // Halfway through the 200 stored frames, -0.5 and 0.5 weigh the same and cancel.
    EXPECT_NEAR (out[100].left, 0.0f, 0.02f);
    EXPECT_FLOAT_EQ (out[300].left, 0.5f);
    // A straight fade over 200 frames climbs by 1 / 200 per frame; the limit allows twice that,
    // which still rules out a click.
    EXPECT_LE (testkit::largestJump (stretchtest::leftOf (out)), 1.0f / 100.0f);
}
