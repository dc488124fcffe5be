/*
 * Checks the multi tap delay in two ways: the complete effect by its impulse response, and the
 * core alone on a constant input. With an impulse, the frame index of a non-zero output is a tap's
 * delay and its value is the tap's gain, so one recording shows both. With a constant 1.0 the
 * filled delay line reads the same at any position, so a dip in the output shows a gain fade and
 * not a moved tap. Both helpers run audio before anything is measured, to keep the start-up out of
 * the results.
 */
#include "BeatFxRig.h"

#include "Source/DJ/DjEffector/FxComponent/MultiTapDelay/GroupMultiTapDelay.h"
#include "Source/DJ/DjEffector/FxComponent/MultiTapDelay/MultiTapDelayCore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using namespace vqxfrm;

namespace
{
std::vector<float> impulseResponse (float level, int block)
{
    GroupMultiTapDelay e (44100, 512);
    e.setParameter (GroupMultiTapDelay::levelDepth, level);
    e.setParameter (GroupMultiTapDelay::delayTime, 500.0f);
    e.activate (false, 1.0f);
    e.turnOn (0.0f);
    std::vector<float> l ((size_t) block, 0.0f), r ((size_t) block, 0.0f);
    // Silent blocks let the start-up pass before the impulse: 2048 frames at a block of 256, 4096
    // at 512.
    for (int i = 0; i < 8; ++i)
    {
        std::fill (l.begin(), l.end(), 0.0f);
        r = l;
        e.process (l.data(), r.data(), block);
    }
    const size_t length = 24000;
    std::vector<float> out (length);
    for (size_t done = 0; done < length;)
    {
        // The last block is cut to fit: at 512, 46 full blocks leave 448 of the 24000 frames.
        const int n = (int) std::min<size_t> ((size_t) block, length - done);
        std::fill (l.begin(), l.end(), 0.0f);
        if (done == 0)
            l[0] = 1.0f;
        r = l;
        e.process (l.data(), r.data(), n);
        std::copy (l.begin(), l.begin() + n, out.begin() + (long) done);
        done += (size_t) n;
    }
    return out;
}

// Frames not listed in taps must be silent, so an extra or misplaced tap fails just as a missing
// one does.
void expectTaps (const std::vector<float>& out, float dry, const std::set<int>& taps, float tapGain)
{
    EXPECT_NEAR (out[0], dry, 1e-5f);
    for (size_t i = 1; i < out.size(); ++i)
    {
        const float want = taps.count ((int) i) != 0 ? tapGain : 0.0f;
        ASSERT_NEAR (out[i], want, 1e-5f) << "frame " << i;
    }
}
} // namespace

TEST (GroupMultiTapDelay, HalfLevelSoundsTheQuarterHalfAndThreeQuarterTapsOverAFullDry)
{
    // 500 ms is 22050 frames; the quarters at 5512.5 and 16537.5 land on the frame below. The
    // response runs past 22050, so a tap at the whole delay would fail too.
    for (int block : { 256, 512 })
        expectTaps (impulseResponse (0.5f, block), 1.0f, { 5512, 11025, 16537 }, 0.7f);
}

TEST (GroupMultiTapDelay, FullLevelAddsTheOddEighthsWithTheDryAt07)
{
    // Each odd tap lies 2734 frames after the quarter before it, as in 5512 + 2734 = 8246. That is
    // 62 ms, a little short of the exact eighth of 2756 frames.
    expectTaps (impulseResponse (1.0f, 512), 0.7f, { 2734, 5512, 8246, 11025, 13759, 16537, 19271 }, 0.7f);
}

TEST (GroupMultiTapDelay, LevelZeroPassesTheInputUnchanged)
{
    const auto out = impulseResponse (0.0f, 512);
    expectTaps (out, 1.0f, {}, 0.0f);
}

namespace
{
// The core alone on DC: the output is the 8th tap (gain 1) once full.
struct CoreOnDc
{
    CoreOnDc()
    {
        core.setInOutGainEnabled (false);
        core.setStartStopDelayEnabled (false);
        core.activate (false, 1.0f);
        run (30000);
    }

    std::vector<float> run (int n)
    {
        std::vector<float> out;
        std::vector<float> l (512), r (512);
        // Only whole blocks are run, so n is rounded up: the constructor's 30000 becomes 59
        // blocks, or 30208 frames.
        for (int done = 0; done < n; done += 512)
        {
            std::fill (l.begin(), l.end(), 1.0f);
            r = l;
            core.process (l.data(), r.data(), 512);
            out.insert (out.end(), l.begin(), l.end());
        }
        return out;
    }

    MultiTapDelayCore core { 44100, 512 };
};
} // namespace

TEST (MultiTapDelayCore, ADelayChangeIsOneFadeToSilenceAndOneBack)
{
    CoreOnDc rig;
    const auto steady = rig.run (1024);
    EXPECT_NEAR (steady.back(), 1.0f, 1e-6f);
    rig.core.setParameter (MultiTapDelayCore::baseDelayTime, 400.0f);
    const auto out = rig.run (4096);
    int below = 0, falls = 0, rises = 0;
    float lowest = 1.0f;
    for (size_t i = 0; i < out.size(); ++i)
    {
        below += out[i] < 1.0f - 1e-6f ? 1 : 0;
        lowest = std::min (lowest, out[i]);
        if (i > 0)
        {
            // A fall counts only where it leaves full level, and a rise only where it leaves
            // silence. The steps inside a ramp add nothing, while a second fade would raise the
            // counts.
            falls += out[i] < out[i - 1] - 1e-7f && out[i - 1] >= 1.0f - 1e-6f ? 1 : 0;
            rises += out[i] > out[i - 1] + 1e-7f && out[i - 1] <= 1e-6f ? 1 : 0;
        }
    }
    EXPECT_EQ (falls, 1);
    EXPECT_EQ (rises, 1);
    EXPECT_NEAR (lowest, 0.0f, 1e-6f);
    // Two ramps of about 145 frames, some 3.3 ms each.
    EXPECT_NEAR (below, 2 * 145, 4);
    EXPECT_EQ (rig.core.getDelayLeftMs(), 400);
    EXPECT_FALSE (rig.core.isChanging());
}

TEST (MultiTapDelayCore, ADelayChangeWithOutputGainAtZeroStillEnds)
{
    CoreOnDc rig;
    // The gain gets 2048 frames to reach zero first, so the delay change runs in silence and only
    // the getters can show that it ended.
    rig.core.setParameter (MultiTapDelayCore::outputGain, 0.0f);
    rig.run (2048);
    rig.core.setParameter (MultiTapDelayCore::baseDelayTime, 300.0f);
    const auto silent = rig.run (2048);   // must return: every sub-block advances
    for (float x : silent)
        EXPECT_NEAR (x, 0.0f, 1e-6f);
    EXPECT_EQ (rig.core.getDelayLeftMs(), 300);
    EXPECT_FALSE (rig.core.isChanging());
    rig.core.setParameter (MultiTapDelayCore::outputGain, 1.0f);
    EXPECT_NEAR (rig.run (2048).back(), 1.0f, 1e-6f);
}

TEST (MultiTapDelayCore, SwingBeyondTheRangeStaysAtTheMaximum)
{
    CoreOnDc rig;
    rig.core.setParameter (MultiTapDelayCore::baseDelayTime, 3000.0f);
    rig.core.setParameter (MultiTapDelayCore::leftSwing, 1.0f);
    rig.run (4096);
    EXPECT_EQ (rig.core.getDelayLeftMs(), 4000);
    EXPECT_EQ (rig.core.getDelayRightMs(), 3000);
    // The change has to end although the requested left delay lies above the 4000 ms it is held
    // at.
    rig.run (4096);
    EXPECT_FALSE (rig.core.isChanging());
    EXPECT_STREQ (rig.core.getName(), "MULTI TAP DELAY");
}
