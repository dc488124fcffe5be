/*
 * Checks a beat-synced delay, its reversed form and the core behind the reversed one by comparing
 * output samples with the input frames they must come from. The effects run in a rig that counts
 * frames, so expected positions are worked out from rig.frame. A rig is given a beat fraction and
 * some input while standing by, then turned on, and the output after that is examined. The core
 * tests call processEffect directly, which overwrites its buffers with the result. Many limits
 * come from the 147-frame fades used at switching off and at each restart.
 */
#include "BeatFxRig.h"

#include "Source/DJ/DjEffector/FxComponent/Echo/Core/ReverseEchoCore.h"
#include "Source/DJ/DjEffector/FxComponent/Echo/MultiBeatFxDelay.h"
#include "Source/DJ/DjEffector/FxComponent/Echo/MultiBeatFxReverseDelay.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vqxfrm;
using fxtest::BeatFxRig;

namespace
{
constexpr long long kBeat = 22050; // 120 BPM at 44.1 kHz

BeatFxRig::Make delay (float level)
{
    return [level] (int rate, int frames, RingBuffer*) -> EffectBase* {
        auto* e = new MultiBeatFxDelay (rate, frames);
        // Parameter 0 is the level. At 1.0 only the delayed sound is left, which lets the tests
        // compare samples without the dry input in the way.
        e->setParameter (0, level);
        return e;
    };
}

BeatFxRig::Make reverseDelay (float level)
{
    return [level] (int rate, int frames, RingBuffer*) -> EffectBase* {
        auto* e = new MultiBeatFxReverseDelay (rate, frames);
        e->setParameter (0, level);
        return e;
    };
}
} // namespace

TEST (MultiBeatFxDelay, AtFullLevelAnImpulseComesBackOnceOneBeatLaterWithNoDry)
{
    BeatFxRig rig (delay (1.0f), 0, false);
    rig.select ({ 1, 1 });
    rig.render (2 * kBeat);
    rig.turnOn();
    // These frames separate turning on from the impulse, so the switch-over does not change the
    // samples being measured.
    rig.render (4096);
    // Three beats leave room for a second repeat at 100 + 2 * 22050 = 44200, so the search below
    // would find one.
    std::vector<float> input ((size_t) (3 * kBeat), 0.0f);
    input[100] = 1.0f;
    const auto out = rig.render ((long long) input.size(), input);
    EXPECT_NEAR (out.left[100], 0.0f, 1e-6f);   // no dry
    EXPECT_NEAR (out.left[(size_t) (100 + kBeat)], 1.0f, 1e-6f);
    EXPECT_NEAR (out.right[(size_t) (100 + kBeat)], 1.0f, 1e-6f);
    double elsewhere = 0.0;
    for (size_t i = 0; i < out.left.size(); ++i)
        if (i != (size_t) (100 + kBeat))
            elsewhere = std::max (elsewhere, (double) std::abs (out.left[i]));
    EXPECT_LT (elsewhere, 1e-6) << "a second repeat or a stray sample";
}

TEST (MultiBeatFxDelay, TurnedOnAfterStandingByTheFirstRepeatIsImmediate)
{
    BeatFxRig rig (delay (1.0f), 0, false);
    rig.select ({ 1, 1 });
    rig.render (2 * kBeat);   // standing by, the line is fed
    // The impulse is placed by absolute frame, ten frames after the standby render, so it enters
    // the line while the effect is being turned on.
    const long long impulseAt = rig.frame + 10;
    rig.turnOn (512, [impulseAt] (long long f) { return f == impulseAt ? 1.0f : 0.0f; });
    // Turning on must end well before the repeat is due, otherwise the render below would begin
    // too late to contain it.
    ASSERT_LT (rig.frame, impulseAt + kBeat - 1000);
    const auto out = rig.render (impulseAt + kBeat + 100 - rig.frame);
    // After the render rig.frame is at the end of the output. Taking off the output's size gives
    // its first frame, which turns the absolute frame of the repeat into an index.
    const long long back = impulseAt + kBeat - (rig.frame - (long long) out.left.size());
    EXPECT_NEAR (out.left[(size_t) back], 1.0f, 1e-6f) << "the repeat of audio fed while standing by";
}

TEST (MultiBeatFxDelay, TurningOffCutsTheRepeatWithin147Frames)
{
    BeatFxRig rig (delay (1.0f), 0, false);
    rig.select ({ 1, 1 });
    rig.render (2 * kBeat);
    rig.turnOn();
    rig.render (4096);
    // A tone for one beat, then silence: its repeat plays during the next beat.
    const auto tone = testkit::sine (1000.0, 44100.0, (size_t) kBeat, 0.5);
    // The extra 1024 frames are silent input, so the effect is turned off while the tone's repeat
    // is playing and the sound before and after the cut comes from the delay line alone.
    rig.render (kBeat + 1024, tone);
    rig.unit.turnOff (0);
    const auto out = rig.render (4096);
    double before = 0.0, after = 0.0;
    // The first 147 frames hold the fade-out and must still contain sound; from 148 on there must
    // be none.
    for (size_t i = 0; i < 147; ++i)
        before = std::max (before, (double) std::abs (out.left[i]));
    for (size_t i = 148; i < out.left.size(); ++i)
        after = std::max (after, (double) std::abs (out.left[i]));
    EXPECT_GT (before, 0.1);
    EXPECT_LT (after, 1e-6);
}

TEST (MultiBeatFxReverseDelay, EachSegmentIsTheInputMirroredAboutItsRestart)
{
    BeatFxRig rig (reverseDelay (1.0f), 0, false);
    rig.select ({ 1, 2 });
    // Noise hardly repeats itself, so a matching sample shows which input frame was read.
    const auto input = fxtest::noise ((size_t) (12 * kBeat));
    auto feed = [&] (long long f) { return f < (long long) input.size() ? input[(size_t) f] : 0.0f; };
    // The input is cut from rig.frame at the time of the call, so a chunk has to be made right
    // before it is rendered, and must not be kept for later.
    auto chunk = [&] (long long n) {
        std::vector<float> in ((size_t) n);
        for (long long i = 0; i < n; ++i)
            in[(size_t) i] = feed (rig.frame + i);
        return in;
    };
    rig.render (kBeat, chunk (kBeat));
    rig.turnOn (512, feed);
    const long long start = rig.frame;
    const auto out = rig.render (6 * kBeat, chunk (6 * kBeat));

    // Restarts follow the half-beat grid; the run restarts from the newest
    // sample when the 147-frame fade-out ends.
    const long long half = kBeat / 2;
    int segments = 0;
    // It starts at the first grid point after the output begins and takes only segments that fit
    // whole, so each index stays inside the output.
    for (long long point = (start / half + 1) * half; point + half <= start + 6 * kBeat; point += half)
    {
        const long long restart = point + 147;
        int mismatches = 0;
        // The first 147 frames after a restart are the fade-in, where the samples are scaled and
        // cannot match the input.
        for (long long t = restart + 147; t < point + half; ++t)
        {
            const float got = out.left[(size_t) (t - start)];
            // At the restart the reader takes the newest frame, restart - 1, and goes one frame
            // back for each frame forward: k frames later it reads restart - 1 - k.
            const float want = input[(size_t) (2 * restart - 1 - t)];
            if (std::abs (got - want) > 1e-6f)
                ++mismatches;
        }
        EXPECT_EQ (mismatches, 0) << "segment restarting at frame " << restart;
        ++segments;
    }
    // Without a minimum count the test would pass even if the loop checked nothing.
    EXPECT_GE (segments, 8);
}

TEST (MultiBeatFxReverseDelay, BeatTimesBelowTenMsAreTakenAsTenAndTheNameIsItsOwn)
{
    MultiBeatFxReverseDelay e (44100, 512);
    EXPECT_STREQ (e.getName(), "REV DELAY");
    EXPECT_EQ (e.setBeatTime (5.0f, 0.0f), 0);
    // A rate of 0 is replaced by 44100, as the check on getSamplingRate shows.
    MultiBeatFxDelay d (0, 512);
    EXPECT_STREQ (d.getName(), "DELAY");
    EXPECT_EQ (d.getSamplingRate(), 44100);
    ReverseEchoCore core (44100, 512);
    core.getParameter (0)->setValue (5.0f);
    float v = 0.0f;
    core.getParameter (0)->getValue (&v);
    EXPECT_FLOAT_EQ (v, 10.0f);
}

TEST (ReverseEchoCore, FeedbackHasNoEffectOnTheOutput)
{
    auto run = [] (float feedback) {
        ReverseEchoCore core (44100, 512);
        core.setBufferSize (512);
        core.getParameter (0)->setValue (20.0f);
        core.getParameter (1)->setValue (20.0f);
        core.getParameter (2)->setValue (feedback);
        core.getParameter (3)->setValue (feedback);
        core.reset();
        // Comparing the two runs needs the same noise from each call. The 40 blocks make 20480
        // frames, over 20 segments of 882, so feedback would have many chances to show.
        const auto in = fxtest::noise (512 * 40);
        std::vector<float> out;
        for (int b = 0; b < 40; ++b)
        {
            std::vector<float> l (in.begin() + b * 512, in.begin() + (b + 1) * 512), r = l;
            core.processEffect (l.data(), r.data(), 512);
            out.insert (out.end(), l.begin(), l.end());
        }
        return out;
    };
    EXPECT_EQ (run (0.0f), run (1.0f));
}

TEST (ReverseEchoCore, WithSegmentSyncOnlyTheRightRestartSurvivesASharedBlockEnd)
{
    // Segments of two blocks on both channels, ending with the blocks: the
    // right channel's request at its segment end clears the left one raised
    // just before, so only the right channel restarts.
    ReverseEchoCore core (44100, 441);
    core.setBufferSize (441);
    for (int i : { 0, 1 })
        core.getParameter (i)->setValue (20.0f);   // 882 frames
    core.reset();
    core.setSegmentSync (true, true);
    std::vector<float> l (441), r (441);
    for (int b = 0; b <= 200; ++b)
    {
        // The core writes its output over the input, so both channels need fresh input before each
        // block.
        std::fill (l.begin(), l.end(), 0.25f);
        std::fill (r.begin(), r.end(), 0.25f);
        core.processEffect (l.data(), r.data(), 441);
    }
    // Left: never restarted, its run goes on back into the ring's unwritten
    // part; right: restarted every block from the newest input (after a
    // 147-frame fade out and in).
    EXPECT_NEAR (l[300], 0.0f, 1e-7f);
    // Fading out and in takes 2 * 147 = 294 frames, so index 300 is the steady level after the
    // restart.
    EXPECT_NEAR (r[300], 0.25f, 1e-6f);
}
