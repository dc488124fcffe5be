/*
 * Runs the spiral effect for long stretches and checks that its feedback loop stays bounded, its
 * output gain settles, and a delay change makes no jump. SpiralRun sets the parameters, activates
 * and turns on one effect, whose state carries over from one run call to the next, so each test is
 * a sequence of calls.
 */
#include "BeatFxRig.h"

#include "Source/DJ/DjEffector/FxComponent/Spiral/BeatFxSpiral.h"

#include "tests/support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vqxfrm;

namespace
{
struct SpiralRun
{
    explicit SpiralRun (float level)
    {
        spiral.setParameter (BeatFxSpiral::levelDepth, level);
        spiral.setParameter (BeatFxSpiral::delayTime, 500.0f);
        spiral.activate (false, 1.0f);
        spiral.turnOn (0.0f);
    }

    // Processes the input (silence past its end) for n frames.
    std::vector<float> run (size_t n, const std::vector<float>& input = {}, size_t from = 0)
    {
        // The last block may be shorter than 512. Only the left channel is returned, and an empty
        // input means n frames of silence.
        std::vector<float> out (n);
        std::vector<float> l (512), r (512);
        for (size_t done = 0; done < n;)
        {
            const int k = (int) std::min<size_t> (512, n - done);
            for (int i = 0; i < k; ++i)
            {
                const size_t at = from + done + (size_t) i;
                l[(size_t) i] = r[(size_t) i] = at < input.size() ? input[at] : 0.0f;
            }
            spiral.process (l.data(), r.data(), k);
            std::copy (l.begin(), l.begin() + k, out.begin() + (long) done);
            done += (size_t) k;
        }
        return out;
    }

    BeatFxSpiral spiral { 44100, 512 };
};
} // namespace

TEST (BeatFxSpiral, AtFullLevelTheSwirlStaysFiniteAndBoundedForTenMinutes)
{
    SpiralRun s (1.0f);
    const auto music = testkit::chordPad (0, false, 44100.0, 20.0, 440.0, 2.0, 0.5);
    s.run (music.size(), music);
    const float clip = s.spiral.getCore().getClipLevel();
    // The limits below scale with the clip level, so it must first be shown to be well above zero.
    ASSERT_GT (clip, 0.1f);
    double worst = 0.0;
    for (int minute = 0; minute < 10; ++minute)
    {
        const auto out = s.run (44100 * 60);
        for (float x : out)
        {
            ASSERT_TRUE (std::isfinite (x));
            worst = std::max (worst, (double) std::abs (x));
        }
    }
    EXPECT_LE (worst, 1.5 * clip);
    EXPECT_GT (worst, 0.05 * clip) << "the swirl sustains at loop gain 1.2";
}

TEST (BeatFxSpiral, OutputGainReachesItsLawOverTwoSeconds)
{
    SpiralRun s (1.0f);
    s.run (512);
    const float early = s.spiral.getCore().getOutputGain();
    s.run (2 * 44100);
    EXPECT_GT (early, 0.99f);
    EXPECT_NEAR (s.spiral.getCore().getOutputGain(), 0.4991026f, 1e-4f);
}

TEST (BeatFxSpiral, ADelayChangeGlidesWithoutAJump)
{
    SpiralRun s (0.5f);
    const auto tone = testkit::sine (220.0, 44100.0, 44100 * 8, 0.4);
    s.run (44100 * 3, tone);
    const auto before = s.run (44100, tone, 44100 * 3);
    s.spiral.setParameter (BeatFxSpiral::delayTime, 250.0f);
    // Starting at second 4 continues the tone where the previous call stopped, so a larger step
    // can only come from the delay change.
    const auto during = s.run (44100 * 3, tone, 44100 * 4);
    const float own = testkit::largestJump (before);
    EXPECT_LE (testkit::largestJump (during), 1.5f * own) << "own step " << own;
}

TEST (BeatFxSpiral, SilenceAfterResetKeepsTheLoopSilent)
{
    SpiralRun s (1.0f);
    const auto out = s.run (44100);
    // Exact zero is required because, with a loop gain above 1, even a tiny residue could build
    // up.
    for (float x : out)
        ASSERT_EQ (x, 0.0f);
    EXPECT_STREQ (s.spiral.getName(), "SPIRAL");
    EXPECT_STREQ (s.spiral.getParameterName (0), "DELAY TIME");
    EXPECT_STREQ (s.spiral.getParameterName (1), "LEVEL/DEPTH");
}
