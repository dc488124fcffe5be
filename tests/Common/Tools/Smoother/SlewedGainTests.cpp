/*
 * Checks a gain that closes in on its target by a fixed step per frame, so the time a change takes
 * grows with its size. The state lives in a plain struct that applyGainRamp reads and updates,
 * which is how a ramp carries on from one block into the next. The same call serves interleaved,
 * stereo and one-channel buffers, chosen by which pointers are set, and either replaces the output
 * or adds to it. The step comes before the frame is scaled, so the first frame has already moved.
 */
#include "Source/Common/Tools/Smoother/SlewedGain.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <vector>

using vqxfrm::Float2;
using namespace vqxfrm::f2dsp;

namespace
{
// 2 ms per 1.0 of gain at 44100 Hz: 88.2 frames per unit.
SlewedGain gainFrom (float current, float target)
{
    // Only the two gains are set, so the ramp time and the step keep their built values of 2 ms
    // and 1/88.2.
    SlewedGain gain;
    gain.current = current;
    gain.target = target;
    return gain;
}

std::vector<Float2> constantFrames (int count, float value)
{
    return std::vector<Float2> (std::size_t (count), Float2 (value, value));
}

ChannelPointers interleaved (std::vector<Float2>& frames)
{
    // The pointers refer to the caller's vector, which must stay alive and keep its size while
    // they are in use.
    return { frames.data(), nullptr, nullptr };
}
} // namespace

TEST (SlewedGainTests, BuiltGainIsUnityWithTwoMillisecondRamp)
{
    const SlewedGain gain;
    EXPECT_EQ (gain.target, 1.0f);
    EXPECT_EQ (gain.current, 1.0f);
    EXPECT_EQ (gain.rampTimeMs, 2.0f);
    EXPECT_FLOAT_EQ (gain.samplesPerUnit, 88.2f);
    EXPECT_FLOAT_EQ (gain.stepPerSample, 1.0f / 88.2f);
}

TEST (SlewedGainTests, RampFromZeroToOneSpansTwoBlocksThenHolds)
{
    auto gain = gainFrom (0.0f, 1.0f);
    auto frames = constantFrames (64, 1.0f);
    applyGainRamp (gain, interleaved (frames), interleaved (frames), 64, kGainRampReplace);

    // Every frame of the first block ramps, the step taken before each frame.
    for (int k = 0; k < 64; ++k)
        EXPECT_FLOAT_EQ (frames[std::size_t (k)].left, float (k + 1) / 88.2f) << k;
    EXPECT_FLOAT_EQ (gain.current, 64.0f / 88.2f);

    auto next = constantFrames (64, 1.0f);
    const float start = gain.current;
    // The first block stops at 64/88.2, which leaves 88.2 - 64 = 24.2 steps. Frames 0 to 23 take a
    // whole step each, and frame 24 lands on the target instead of going past it.
    applyGainRamp (gain, interleaved (next), interleaved (next), 64, kGainRampReplace);
    for (int k = 0; k < 24; ++k)
        EXPECT_FLOAT_EQ (next[std::size_t (k)].right, start + float (k + 1) / 88.2f) << k;
    for (int k = 24; k < 64; ++k)
        EXPECT_EQ (next[std::size_t (k)].right, 1.0f) << k;
    EXPECT_EQ (gain.current, 1.0f);
}

TEST (SlewedGainTests, DifferenceBelowEpsilonUsesTargetForTheWholeBlock)
{
    struct Case
    {
        int mode;
        float target;
        float expected; // output frame after one block of input 0.5 onto output 0.25
    };
    // Replacing gives 0.5 * target and accumulating gives 0.25 + 0.5 * target, so target 0.5
    // yields 0.25 and 0.5. These values are exact in a float, which allows EXPECT_EQ.
    const Case cases[] = {
        { kGainRampReplace, 1.0f, 0.5f },    // plain copy
        { kGainRampReplace, 0.0f, 0.0f },    // silence
        { kGainRampReplace, 0.5f, 0.25f },   // multiply
        { kGainRampAccumulate, 1.0f, 0.75f },
        { kGainRampAccumulate, 0.0f, 0.25f }, // output untouched
        { kGainRampAccumulate, 0.5f, 0.5f },
    };

    for (const auto& c : cases)
    {
        auto gain = gainFrom (c.target + 1.0e-8f, c.target);
        auto in = constantFrames (32, 0.5f);
        auto out = constantFrames (32, 0.25f);
        applyGainRamp (gain, interleaved (out), interleaved (in), 32, c.mode);
        for (const auto& frame : out)
        {
            EXPECT_EQ (frame.left, c.expected) << "mode " << c.mode << " target " << c.target;
            EXPECT_EQ (frame.right, c.expected);
        }
        // The tiny difference must be gone after the block: with target 0 the gain starts at
        // 1.0e-8 and has to end at exactly 0.
        EXPECT_EQ (gain.current, c.target);
    }
}

TEST (SlewedGainTests, PlanarAndInterleavedBlocksGetTheSameGains)
{
    const auto signal = testkit::sine (440.0, testkit::kInternalRate, 200);
    std::vector<Float2> frames;
    std::vector<float> left (signal), right (signal.size()), mono (signal);
    for (std::size_t i = 0; i < signal.size(); ++i)
    {
        // The right channel is the left one negated, so a mix-up of the two channels would show.
        right[i] = -signal[i];
        frames.emplace_back (signal[i], -signal[i]);
    }

    // The three copies start from the same state because each call changes the gain it is given.
    // The distance of 0.8 takes about 71 frames, so a block of 200 covers both the ramp and the
    // hold after it.
    auto a = gainFrom (1.0f, 0.2f);
    auto b = a;
    auto c = a;
    applyGainRamp (a, interleaved (frames), interleaved (frames), 200, kGainRampReplace);
    const ChannelPointers stereo { nullptr, left.data(), right.data() };
    applyGainRamp (b, stereo, stereo, 200, kGainRampReplace);
    // With only the left pointer set, the block is processed as one channel.
    const ChannelPointers oneChannel { nullptr, mono.data(), nullptr };
    applyGainRamp (c, oneChannel, oneChannel, 200, kGainRampReplace);

    for (std::size_t i = 0; i < signal.size(); ++i)
    {
        EXPECT_EQ (frames[i].left, left[i]) << i;
        EXPECT_EQ (frames[i].right, right[i]) << i;
        EXPECT_EQ (mono[i], left[i]) << i;
    }
    EXPECT_EQ (a.current, 0.2f);
    EXPECT_EQ (b.current, 0.2f);
    EXPECT_EQ (c.current, 0.2f);
}

TEST (SlewedGainTests, AccumulatingRampAddsTheGainedInput)
{
    auto gain = gainFrom (0.0f, 1.0f);
    std::vector<float> in (100, 1.0f), out (100, 0.5f);
    const ChannelPointers source { nullptr, in.data(), nullptr };
    const ChannelPointers destination { nullptr, out.data(), nullptr };
    applyGainRamp (gain, destination, source, 100, kGainRampAccumulate);

    // After 88 steps the gain is 88/88.2, just short of 1. The next step would overshoot, so index
    // 88 gets exactly 1 and the output is 0.5 + 1 = 1.5.
    for (int k = 0; k < 88; ++k)
        EXPECT_FLOAT_EQ (out[std::size_t (k)], 0.5f + float (k + 1) / 88.2f) << k;
    for (int k = 88; k < 100; ++k)
        EXPECT_EQ (out[std::size_t (k)], 1.5f) << k;
}

TEST (SlewedGainTests, GainChangeOnASineHasNoStep)
{
    constexpr int kLength = 4096;
    const auto signal = testkit::sine (1000.0, testkit::kInternalRate, kLength, 0.9);
    std::vector<Float2> frames;
    for (float s : signal)
        frames.emplace_back (s, s);

    auto gain = gainFrom (1.0f, 0.0f);
    for (int start = 0; start < kLength; start += 64)
    {
        // The target changes between blocks, at the start of the seventeenth, long after the fade
        // of about 89 frames has ended.
        if (start == 1024)
            gain.target = 1.0f; // and back up after the fade
        const ChannelPointers block { frames.data() + start, nullptr, nullptr };
        applyGainRamp (gain, block, block, 64, kGainRampReplace);
    }

    std::vector<float> out;
    for (const auto& f : frames)
        out.push_back (f.left);
    // A 1 kHz sine at 0.9 moves at most 0.128 per sample; a gain ramp of
    // 1/88.2 per sample adds at most 0.0102 to that.
    EXPECT_LT (testkit::largestJump (out), testkit::largestJump (signal) + 0.0103f);
    // Frames 200 to 999 lie after the fade to 0 and before the rise that starts at 1024. From 2048
    // on the gain is back at 1, so the level must match the input.
    EXPECT_LT (testkit::rmsDb (out.data() + 200, 800), -100.0); // silent once faded
    EXPECT_NEAR (testkit::rmsDb (out.data() + 2048, 2048), testkit::rmsDb (signal.data() + 2048, 2048), 1.0e-4);
}
