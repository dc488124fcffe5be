/*
 * Feeds the release echo noise or a single impulse and checks the output by frame: the input
 * passes for one echo time, then only its repeats sound. runReleaseEcho sets the parameters,
 * activates, turns on and runs block by block, with silence once the input ends. Both channels get
 * the same samples and the left one is returned.
 */
#include "BeatFxRig.h"

#include "Source/DJ/DjEffector/FxComponent/Echo/ReleaseEcho.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vqxfrm;

namespace
{
// Runs the release echo on from its turn-on over `input` in blocks.
std::vector<float> runReleaseEcho (float echoMs, const std::vector<float>& input, size_t length, int block = 512,
                                   float feedback = 0.7f)
{
    ReleaseEcho echo (44100, 512);
    echo.setParameter (ReleaseEcho::echoTime, echoMs);
    echo.setParameter (ReleaseEcho::feedbackGain, feedback);
    echo.activate (false, 1.0f);
    echo.turnOn (0.0f);
    std::vector<float> out (length);
    std::vector<float> l ((size_t) block), r ((size_t) block);
    for (size_t done = 0; done < length;)
    {
        const int n = (int) std::min<size_t> ((size_t) block, length - done);
        for (int i = 0; i < n; ++i)
            l[(size_t) i] = r[(size_t) i] = done + (size_t) i < input.size() ? input[done + (size_t) i] : 0.0f;
        echo.process (l.data(), r.data(), n);
        std::copy (l.begin(), l.begin() + n, out.begin() + (long) done);
        done += (size_t) n;
    }
    return out;
}
} // namespace

TEST (ReleaseEcho, TheTrackPlaysOneEchoTimeUnchangedThenOnlyItsEchoes)
{
    for (int block : { 441, 512, 1000 })
    {
        const auto music = fxtest::noise (22050);
        const auto out = runReleaseEcho (500.0f, music, 22050, block);
        for (size_t i = 200; i < 22050; ++i)
            ASSERT_EQ (out[i], music[i]) << "frame " << i << " at blocks of " << block;

        std::vector<float> impulse (1001, 0.0f);
        impulse[1000] = 1.0f;
        const auto echoes = runReleaseEcho (500.0f, impulse, 1000 + 6 * 22050 + 10, block);
        for (int k = 1; k <= 5; ++k)
        {
            // Each repeat is 0.7 times the one before: 0.7 at frame 23050, 0.49 at 45100. The zero
            // one frame earlier pins the delay to the frame.
            const double want = std::pow (0.7, k);
            EXPECT_NEAR (fxtest::db (echoes[(size_t) (1000 + k * 22050)] / want), 0.0, 0.05)
                << "echo " << k << " at blocks of " << block;
            EXPECT_NEAR (echoes[(size_t) (1000 + k * 22050 - 1)], 0.0f, 1e-6f);
        }
        EXPECT_NEAR (echoes[1000 + 22050 + 5000], 0.0f, 1e-6f);
    }
}

TEST (ReleaseEcho, EchoTimeIsUsedInWholeMilliseconds)
{
    auto music = fxtest::noise (30000);
    const auto whole = runReleaseEcho (499.0f, music, 3 * 22050);
    // The fraction is dropped, not rounded: rounding 499.9 would give the output of 500, which
    // differs.
    EXPECT_EQ (runReleaseEcho (499.9f, music, 3 * 22050), whole);
    EXPECT_NE (runReleaseEcho (500.0f, music, 3 * 22050), whole);
}

TEST (ReleaseEcho, WithoutFeedbackThereIsOneEchoAndTurningOffEndsTheTail)
{
    std::vector<float> impulse (1001, 0.0f);
    impulse[1000] = 1.0f;
    const auto out = runReleaseEcho (200.0f, impulse, 1000 + 4 * 8820, 512, 0.0f);
    // The first echo is 0.7 even with feedbackGain 0, so its level does not come from that
    // parameter. The second needs feedback and vanishes.
    EXPECT_NEAR (out[1000 + 8820], 0.7f, 1e-5f);
    EXPECT_NEAR (out[1000 + 2 * 8820], 0.0f, 1e-6f);

    ReleaseEcho echo (44100, 512);
    EXPECT_STREQ (echo.getName(), "RELEASEECHO");
    echo.setParameter (0, 100.0f);
    echo.activate (false, 1.0f);
    echo.turnOn (0.0f);
    std::vector<float> l (512), r (512);
    for (int b = 0; b < 30; ++b)
    {
        // 8 blocks are 4096 frames, less than the 4410 of the echo time, so the last 22 blocks
        // hold nothing but echoes.
        std::fill (l.begin(), l.end(), b < 8 ? 0.5f : 0.0f);
        r = l;
        echo.process (l.data(), r.data(), 512);
    }
    EXPECT_GT (std::abs (l[100]), 0.01f);   // the tail rings
    echo.turnOff();
    for (int b = 0; b < 2; ++b)
    {
        std::fill (l.begin(), l.end(), 0.0f);
        r = l;
        echo.process (l.data(), r.data(), 512);
    }
    // Holds the second block after turnOff; the first one is left unchecked, so the tail may end
    // within it.
    for (float x : l)
        EXPECT_NEAR (x, 0.0f, 1e-6f);
}
