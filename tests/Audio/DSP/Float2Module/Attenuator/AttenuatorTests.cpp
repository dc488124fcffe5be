/*
 * Checks a fade envelope that multiplies stereo frames in place by a raised-cosine gain, moving
 * one table step per frame while it fades. The tests bring an envelope to a known state, start a
 * fade-out or plan one around source jumps, then render blocks through apply. A plan has to be
 * made before the block it describes. Where gains are compared, a copy of the input is kept, and
 * the steepest step of the untouched tone is the limit above which an output counts as clicking.
 */
#include "Source/Audio/DSP/Float2Module/Attenuator/Attenuator.h"
#include "support/CheckLog.h"
#include "support/RealtimeGuard.h"
#include "support/Signals.h"
#include "support/SimulatedAudioThread.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

using vqxfrm::Float2;
using vqxfrm::f2dsp::Attenuator;

namespace
{
constexpr int N = Attenuator::kFadeLength;
constexpr double kToneHz = 1000.0;

// The raised-cosine gain of table step i.
float gainAt (int i)
{
    // Step 0 gives 0, step N / 2 gives 0.5 and the last step, N - 1, stays just short of 1, so
    // full level is not exactly unity gain.
    return static_cast<float> (0.5 - 0.5 * std::cos (i * std::numbers::pi / N));
}

// A full-scale sine in both lanes, as a player would read it.
std::vector<Float2> tone (int length, double phase = 0.0)
{
    const auto samples = testkit::sine (kToneHz, testkit::kInternalRate, static_cast<std::size_t> (length), 1.0, phase);
    std::vector<Float2> frames;
    for (float s : samples)
        frames.emplace_back (s, s);
    return frames;
}

// A full-scale sine whose source jumped at the given offsets: from each jump
// on it continues from another place of the track (a quarter period on).
std::vector<Float2> toneWithJumps (int length, const std::vector<int>& jumps)
{
    auto frames = tone (length);
    double shift = 0.0;
    std::size_t next = 0;
    for (int i = 0; i < length; ++i)
    {
        // Only one offset is awaited at a time, so the jumps must ascend without repeats; an
        // earlier or duplicate offset would never match and would hold up those behind it.
        if (next < jumps.size() && i == jumps[next])
        {
            // The shift adds up: after two jumps the tone is half a period away from the unbroken
            // one.
            shift += std::numbers::pi / 2.0;
            ++next;
        }
        const auto s = static_cast<float> (std::sin (2.0 * std::numbers::pi * kToneHz * i / testkit::kInternalRate + shift));
        frames[static_cast<std::size_t> (i)] = Float2 (s, s);
    }
    return frames;
}

std::vector<float> leftOf (const std::vector<Float2>& frames)
{
    std::vector<float> left;
    for (const auto& f : frames)
        left.push_back (f.left);
    return left;
}

float toneLargestStep()
{
    return testkit::largestJump (leftOf (tone (4096)));
}

// Renders `input` through the envelope, one call of apply; answers whether
// the call reported a completed fade-out.
bool render (Attenuator& envelope, std::vector<Float2>& frames)
{
    return envelope.apply (frames.data(), static_cast<int> (frames.size()));
}

// Gain the envelope applied to frame i (only where the input is not tiny).
float appliedGain (const std::vector<Float2>& in, const std::vector<Float2>& out, std::size_t i)
{
    return out[i].left / in[i].left;
}

// Brings the envelope to full level.
void fadeIn (Attenuator& envelope)
{
    envelope.restartFromSilence();
    // 256 frames outlast the fade, so one block is enough to reach the top step and settle there.
    auto block = tone (256);
    render (envelope, block);
    ASSERT_EQ (envelope.getState(), Attenuator::Steady);
    ASSERT_EQ (envelope.getLevel(), N - 1);
}
} // namespace

TEST (Attenuator, NewEnvelopeIsSilentUntilRestarted)
{
    Attenuator envelope;
    auto block = tone (256);
    render (envelope, block);
    EXPECT_EQ (testkit::peakDb (leftOf (block)), testkit::peakDb (std::vector<float> (256, 0.0f)));
    for (const auto& f : block)
        ASSERT_EQ (f.left, 0.0f);
}

TEST (Attenuator, FadeInHasTheRaisedCosineShapeAndNoClick)
{
    Attenuator envelope;
    envelope.restartFromSilence();
    const auto input = tone (256, 0.3);
    auto output = input;
    render (envelope, output);

    for (std::size_t i = 0; i < output.size(); ++i)
    {
        const float expected = input[i].left * gainAt (std::min<int> (static_cast<int> (i), N - 1));
        ASSERT_FLOAT_EQ (output[i].left, expected) << "frame " << i;
        ASSERT_FLOAT_EQ (output[i].right, expected) << "frame " << i;
    }
    // The literal pins the table length: 0.5 + 0.5 cos (pi / 44) = 0.998726, which is N = 44.
    EXPECT_FLOAT_EQ (gainAt (N - 1), 0.99872607f);
    EXPECT_LE (testkit::largestJump (leftOf (output)), toneLargestStep());
    EXPECT_EQ (envelope.getState(), Attenuator::Steady);
}

TEST (Attenuator, FadeOutReachesSilenceWithoutClickAndReportsCompletion)
{
    Attenuator envelope;
    fadeIn (envelope);
    envelope.startFadeOut();

    const auto input = tone (256, 1.1);
    auto output = input;
    EXPECT_TRUE (render (envelope, output));

    // Frame 0 still has the top step, 43, and frame 42 has step 1. Step 0 is first used at frame
    // 43, where the exact zeros begin.
    for (int i = 0; i < N - 1; ++i)
        ASSERT_FLOAT_EQ (output[static_cast<std::size_t> (i)].left, input[static_cast<std::size_t> (i)].left * gainAt (N - 1 - i));
    for (std::size_t i = N - 1; i < output.size(); ++i)
        ASSERT_EQ (output[i].left, 0.0f) << "frame " << i;

    EXPECT_LE (testkit::largestJump (leftOf (output)), toneLargestStep());
    EXPECT_EQ (envelope.getState(), Attenuator::Steady);
    EXPECT_EQ (envelope.getLevel(), 0);
}

TEST (Attenuator, FadeOutEndingOnABlockBoundaryCompletesInTheNextBlock)
{
    Attenuator envelope;
    fadeIn (envelope);
    envelope.startFadeOut();

    // These N - 1 frames use steps 43 down to 1. The level is the step for the next frame, so it
    // is already 0, but no silent frame has been rendered yet and the fade stays open until the
    // next block.
    auto first = tone (N - 1);
    EXPECT_FALSE (render (envelope, first));
    EXPECT_EQ (envelope.getState(), Attenuator::FadeOut);
    EXPECT_EQ (envelope.getLevel(), 0);

    auto second = tone (64);
    EXPECT_TRUE (render (envelope, second));
    EXPECT_EQ (testkit::largestJump (leftOf (second)), 0.0f);
}

TEST (Attenuator, TrackEndFadeIsSilentFromTheLastSample)
{
    Attenuator envelope;
    fadeIn (envelope);
    // The fade must be at 0 one frame before the given end, at 199. Falling one step per frame
    // from 43, it leaves the top after frame 156, so frame 150 is still at full level.
    envelope.scheduleFadeOutEndingAt (200);

    const auto input = tone (256);
    auto output = input;
    EXPECT_TRUE (render (envelope, output));
    EXPECT_FLOAT_EQ (appliedGain (input, output, 150), gainAt (N - 1));
    for (std::size_t i = 199; i < output.size(); ++i)
        ASSERT_EQ (output[i].left, 0.0f) << "frame " << i;
    EXPECT_LE (testkit::largestJump (leftOf (output)), toneLargestStep());
}

TEST (Attenuator, SourceJumpsInsideABlockAreFadedOutAndIn)
{
    // Starting level, jumps, and the table step expected at a few frames.
    struct Case
    {
        const char* name;
        bool startFull;
        int startRise; // frames of fade-in rendered before the block when not full
        std::vector<int> jumps;
    };
    // With one step per frame, a rise from level 20 and a fall to 0 at frame 60 cross at frame 20
    // on step 40, below the top. From level 30 with a jump at 30 there is no room left to climb. A
    // spacing of 88 is 2 N, just enough for a full rise and a full fall.
    const Case cases[] = {
        { "full level, jump at 100", true, 0, { 100 } },
        { "full level, jump at 10", true, 0, { 10 } },
        { "full level, jumps 88 apart", true, 0, { 100, 188 } },
        { "rising from level 20, jump at 60", false, 20, { 60 } },
        { "rising from level 30, jump at 30", false, 30, { 30 } },
        { "rising from level 10, jumps at 70 and 200", false, 10, { 70, 200 } },
    };

    for (const auto& c : cases)
    {
        Attenuator envelope;
        if (c.startFull)
        {
            fadeIn (envelope);
        }
        else
        {
            envelope.restartFromSilence();
            // This uses steps 0 to startRise - 1, so the block under test begins on step
            // startRise.
            auto rise = tone (c.startRise);
            render (envelope, rise);
        }

        const auto input = toneWithJumps (256, c.jumps);
        EXPECT_GT (testkit::largestJump (leftOf (input)), 2.0f * toneLargestStep()) << c.name; // unsmoothed, the jumps click

        auto output = input;
        envelope.letSmoothDiscontinuousPoints (c.jumps.data(), static_cast<int> (c.jumps.size()), 256);
        render (envelope, output);

        EXPECT_LE (testkit::largestJump (leftOf (output)), toneLargestStep()) << c.name;
        for (int jump : c.jumps)
        {
            EXPECT_EQ (output[static_cast<std::size_t> (jump)].left, 0.0f) << c.name << ": frame " << jump;
            // The frame before a jump is on step 1, a gain of about 0.0013, hence a tolerance and
            // not an exact zero.
            EXPECT_NEAR (output[static_cast<std::size_t> (jump - 1)].left, 0.0f, 0.01f) << c.name << ": frame " << jump - 1;
        }
    }
}

TEST (Attenuator, JumpAtFullLevelFallsOverTheLast43FramesAndRisesAfter)
{
    Attenuator envelope;
    fadeIn (envelope);
    const int jump[] = { 100 };
    const auto input = toneWithJumps (256, { 100 });
    auto output = input;
    envelope.letSmoothDiscontinuousPoints (jump, 1, 256);
    render (envelope, output);

    for (int i = 0; i < 256; ++i)
    {
        // The fall needs 43 frames to reach 0 at the jump, so it starts at 100 - 43 = 57. Frame 99
        // has step 1, frame 100 step 0, and frame 143 is back on the top step.
        int step = N - 1;
        if (i >= 57 && i < 100)
            step = N - 1 - (i - 57);
        else if (i >= 100)
            step = std::min (i - 100, N - 1);
        ASSERT_FLOAT_EQ (output[static_cast<std::size_t> (i)].left, input[static_cast<std::size_t> (i)].left * gainAt (step))
            << "frame " << i;
    }
}

TEST (Attenuator, JumpNearTheBlockStartDropsTheGainAtOnce)
{
    Attenuator envelope;
    fadeIn (envelope);
    const int jump[] = { 10 };
    // The phase keeps frame 0 off the zero crossing, so that its gain can be found by division.
    const auto input = tone (64, 0.7);
    auto output = input;
    envelope.letSmoothDiscontinuousPoints (jump, 1, 64);
    render (envelope, output);
    // Ten frames cannot hold a fall of 43 steps, so the block opens on step 10, a gain of about
    // 0.122, and is at 0 on frame 10.
    EXPECT_FLOAT_EQ (appliedGain (input, output, 0), gainAt (10));
    EXPECT_EQ (output[10].left, 0.0f);
}

TEST (Attenuator, JumpsCloserThanTwoFadesRestartTheBlockFromSilence)
{
    Attenuator envelope;
    fadeIn (envelope);
    // The jumps are 60 frames apart, less than 2 N = 88, so a full rise and a full fall do not fit
    // between them. What is expected is a plain fade-in from step 0, although the envelope was at
    // full level.
    const int jumps[] = { 60, 120 };
    const auto input = tone (256, 0.4);
    auto output = input;
    envelope.letSmoothDiscontinuousPoints (jumps, 2, 256);
    render (envelope, output);
    for (int i = 0; i < N; ++i)
        ASSERT_FLOAT_EQ (output[static_cast<std::size_t> (i)].left, input[static_cast<std::size_t> (i)].left * gainAt (i));
}

TEST (Attenuator, PlanningWhileFadingOutLeavesTheFadeOutAlone)
{
    Attenuator planned, plain;
    fadeIn (planned);
    fadeIn (plain);
    planned.startFadeOut();
    plain.startFadeOut();

    // Frame 20 lies inside the running 43-frame fall, so a plan that took effect would break the
    // exact match with the unplanned envelope.
    const int jump[] = { 20 };
    planned.letSmoothDiscontinuousPoints (jump, 1, 128);
    auto a = tone (128);
    auto b = tone (128);
    EXPECT_TRUE (render (planned, a));
    EXPECT_TRUE (render (plain, b));
    for (std::size_t i = 0; i < a.size(); ++i)
        ASSERT_EQ (a[i].left, b[i].left);
}

TEST (Attenuator, OutOfOrderJumpsAreReportedAndFadeInFromSilence)
{
    testkit::CheckLog checks;
    Attenuator envelope;
    fadeIn (envelope);
    const int jumps[] = { 120, 50 };
    auto block = tone (256);
    envelope.letSmoothDiscontinuousPoints (jumps, 2, 256);
    render (envelope, block);
    EXPECT_EQ (block[0].left, 0.0f);
    EXPECT_TRUE (checks.contains ("Attenuator - letSmoothDiscontinuousPoints"));
}

TEST (Attenuator, PlansAndAppliesWithoutAllocatingOnTheAudioThread)
{
    Attenuator envelope;
    auto block = toneWithJumps (512, { 100, 300 });
    const int jumps[] = { 100, 300 };

    // The vector is built before this reset, so its allocation is not counted.
    testkit::RealtimeGuard::resetViolations();
    testkit::SimulatedAudioThread audio;
    // Block 0 starts the rise, block 4 plans two jumps from full level and block 6 starts the
    // fade-out. The same buffer is attenuated again in each block; its contents are not judged.
    audio.renderBlocks (8, [&] (int index) {
        if (index == 0)
            envelope.restartFromSilence();
        if (index == 4)
            envelope.letSmoothDiscontinuousPoints (jumps, 2, 512);
        if (index == 6)
            envelope.startFadeOut();
        envelope.apply (block.data(), 512);
    });
    EXPECT_EQ (testkit::RealtimeGuard::violationCount(), 0u) << testkit::RealtimeGuard::describeViolations();
}
