/*
 * Measures the gain curves of the gate and pan effects by feeding them a constant 1.0, so that
 * each output sample is the gain itself. GainRun selects a beat length, lets one beat pass, turns
 * the effect on and notes the quantizer's last point as the anchor of the beat grid. The grid
 * tests then render on from there and compare edges or side levels with frames counted from that
 * anchor. Level laws and cycle limits are tested on bare effects without the rig.
 */
#include "BeatFxRig.h"

#include "Source/DJ/DjEffector/FxComponent/Trans/MultiBeatFxPan.h"
#include "Source/DJ/DjEffector/FxComponent/Trans/MultiBeatFxTrans.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vqxfrm;
using fxtest::BeatFxRig;

namespace
{
// Half a second at 44100 Hz, which is one beat at 120 BPM.
constexpr long long kTransBeat = 22050;

template <typename Fx>
BeatFxRig::Make gainEffect (float level)
{
    // The level is captured by value because the rig calls this factory after gainEffect has
    // returned. It is set before the rig gets the effect, so it holds from the first block.
    return [level] (int rate, int frames, RingBuffer*) -> EffectBase* {
        auto* e = new Fx (rate, frames);
        e->setParameter (0, level);
        return e;
    };
}

// Gains of a DC input: the output is the effect's gain curve.
struct GainRun
{
    GainRun (const BeatFxRig::Make& make, BeatFraction beats) : rig (make, 0, false)
    {
        rig.select (beats);
        rig.render (kTransBeat);
        rig.turnOn (512, [] (long long) { return 1.0f; });
        // The quantizer counts in beats, so the point is scaled to frames. Rounding keeps a
        // product that falls just short of a whole frame from landing one frame early.
        anchor = std::llround (rig.quantizer().getLastPoint() * (double) kTransBeat);
        startFrame = rig.frame;
    }

    BeatFxRig::Stereo run (long long n)
    {
        const std::vector<float> dc ((size_t) n, 1.0f);
        return rig.render (n, dc);
    }

    // Rising and falling -6 dB crossings (absolute frames) of a gain curve
    // that starts at `from`.
    static void crossings (const std::vector<float>& g, long long from, std::vector<long long>& up,
                           std::vector<long long>& down)
    {
        // Starts at 1 because a crossing needs the sample before it, so an edge exactly on the
        // first frame is not reported. Results are appended in rising frame order, which the
        // binary searches in the tests depend on.
        for (size_t i = 1; i < g.size(); ++i)
        {
            if (g[i - 1] < 0.5f && g[i] >= 0.5f)
                up.push_back (from + (long long) i);
            if (g[i - 1] >= 0.5f && g[i] < 0.5f)
                down.push_back (from + (long long) i);
        }
    }

    BeatFxRig rig;
    long long anchor = 0;
    long long startFrame = 0;
};
} // namespace

TEST (MultiBeatFxTrans, OpensFor1378FramesPerBeatOnTheGridWithoutDriftOverTenMinutes)
{
    GainRun run (gainEffect<MultiBeatFxTrans> (1.0f), { 1, 1 });
    int checkedCycles = 0;
    for (int minute = 0; minute < 10; ++minute)
    {
        const long long from = run.rig.frame;
        const auto out = run.run (44100 * 60);
        // The minutes between are rendered only to let time pass. Any drift would build up over
        // them and show in the last minute as edges off the grid.
        if (minute != 0 && minute != 9)
            continue;
        std::vector<long long> up, down;
        GainRun::crossings (out.left, from, up, down);
        ASSERT_GT (up.size(), 100u);
        // The first and last edges are left out because the render may cut their cycles short.
        for (size_t i = 1; i + 1 < up.size(); ++i)
        {
            // Adding half a beat before the integer division picks the nearest grid point. An edge
            // 22060 frames after the anchor gives 33085 / 22050 = 1, so it is compared with the
            // point at 22050 and is 10 frames late.
            const long long point = run.anchor + ((up[i] - run.anchor + kTransBeat / 2) / kTransBeat) * kTransBeat;
            EXPECT_LE (std::abs (up[i] - point), 74) << "rising edge at " << up[i];
            auto fall = std::lower_bound (down.begin(), down.end(), up[i]);
            ASSERT_NE (fall, down.end());
            EXPECT_LE (std::abs (*fall - (point + 1378)), 74) << "falling edge at " << *fall;
            // The open time is held to 2 frames, far tighter than the edge positions, since a
            // shift common to both edges cancels out here.
            EXPECT_NEAR ((double) (*fall - up[i]), 1378.0, 2.0) << "cycle at " << point;
            ++checkedCycles;
        }
    }
    EXPECT_GT (checkedCycles, 200);
}

TEST (MultiBeatFxTrans, AFortyMsCycleOpensFiveMs)
{
    BeatFxRig rig (gainEffect<MultiBeatFxTrans> (1.0f), 0, false);
    rig.unit.getBpmManager()->setBpm (120.0);
    // A 40 ms cycle is 1764 frames, so the second rendered below holds 25 of them. The gate is
    // open for an eighth of it, against a sixteenth of the 500 ms beat in the test above.
    rig.unit.setBeatTimeMs (0, 40);
    rig.unit.selectEffect (0, 0);
    rig.render (512);
    rig.turnOn (512, [] (long long) { return 1.0f; });
    const std::vector<float> dc (44100, 1.0f);
    const auto out = rig.render (44100, dc);
    std::vector<long long> up, down;
    GainRun::crossings (out.left, 0, up, down);
    ASSERT_GT (up.size(), 10u);
    int checked = 0;
    for (size_t i = 1; i + 1 < up.size(); ++i)
    {
        auto fall = std::lower_bound (down.begin(), down.end(), up[i]);
        ASSERT_NE (fall, down.end());
        EXPECT_NEAR ((double) (*fall - up[i]), 0.005 * 44100.0, 3.0);
        ++checked;
    }
    EXPECT_GT (checked, 10);
}

TEST (MultiBeatFxTrans, LevelLawAndBeatTimeLimits)
{
    MultiBeatFxTrans t (44100, 512);
    t.setParameter (0, 0.25f);
    t.activate (false, 1.0f);
    const auto levels = t.getDryWetLevels();
    EXPECT_NEAR (levels.dry, 0.48588705f, 1e-5f);
    EXPECT_NEAR (levels.wet, 0.51411295f, 1e-5f);
    EXPECT_STREQ (t.getName(), "TRANS");
    // Values outside the limits are still accepted with 0. The limit shows in the cycle length,
    // which is read after the next process call.
    EXPECT_EQ (t.setBeatTime (5.0f, 0.0f), 0);
    EXPECT_EQ (t.setBeatTime (-500.0f, 0.0f), 0);
    std::vector<float> l (512, 1.0f), r (512, 1.0f);
    t.process (l.data(), r.data(), 512);
    EXPECT_FLOAT_EQ (t.getCurrentCycleMs(), 10.0f);   // a reverse cycle takes the shortest
    t.setBeatTime (50000.0f, 0.0f);
    t.process (l.data(), r.data(), 512);
    EXPECT_FLOAT_EQ (t.getCurrentCycleMs(), 32000.0f);
    // Half way through a 1 s cycle, ending it 20 s from now would need a
    // 40 s cycle: refused, the cycle stays.
    t.setBeatTime (1000.0f, 0.0f);
    // 43 blocks are 22016 frames or 499 ms, about half of the 1 s cycle.
    for (int b = 0; b < 43; ++b)
        t.process (l.data(), r.data(), 512);
    EXPECT_EQ (t.setRemainingBeatTime (20000.0f), 3);
    EXPECT_FLOAT_EQ (t.getLfo (0).getCycleMs(), 1000.0f);
    // Ending the second half in 400 ms needs a cycle of about 800 ms, which is within the limits
    // and so is accepted.
    EXPECT_EQ (t.setRemainingBeatTime (400.0f), 0);
}

TEST (MultiBeatFxPan, SidesAlternateEachPointAndTheGainsSumToTheSideLevel)
{
    GainRun run (gainEffect<MultiBeatFxPan> (1.0f), { 1, 1 });
    const long long from = run.rig.frame;
    const auto out = run.run (8 * kTransBeat);
    // Turns an absolute frame into an index into this render. The frame must lie inside the
    // render, which the loop bounds and the skip below ensure.
    auto at = [&] (const std::vector<float>& g, long long frame) { return g[(size_t) (frame - from)]; };
    int points = 0;
    // From the second point on: the turn-on restarts the movement at its
    // block, not at the anchor, and the first point glides it into step.
    for (long long point = run.anchor + 2 * kTransBeat; point + kTransBeat < from + 8 * kTransBeat; point += kTransBeat)
    {
        if (point - 200 < from)
            continue;
        // Sides swap on each beat, so an even number of beats from the anchor means left is fully
        // up and right is silent.
        const bool leftUp = ((point - run.anchor) / kTransBeat) % 2 == 0;
        EXPECT_NEAR (at (out.left, point), leftUp ? 1.4125f : 0.0f, 2e-3f) << "point " << point;
        EXPECT_NEAR (at (out.right, point), leftUp ? 0.0f : 1.4125f, 2e-3f) << "point " << point;
        // Samples the beat every 97 frames. The sum must stay constant during the glide as well as
        // at its ends.
        for (long long t = point; t < point + kTransBeat; t += 97)
            ASSERT_NEAR (at (out.left, t) + at (out.right, t), 1.4125f, 2e-3f) << "frame " << t;
        ++points;
    }
    // Guards against a loop that skipped its points and so passed without checking anything.
    EXPECT_GE (points, 5);
}

TEST (MultiBeatFxPan, LevelLawNameAndDoubleTriggers)
{
    MultiBeatFxPan p (44100, 512);
    EXPECT_STREQ (p.getName(), "PAN");
    p.setParameter (0, 0.25f);
    p.activate (false, 1.0f);
    auto levels = p.getDryWetLevels();
    // This equals 0.485887, the same dry level the gate effect gives at 0.25.
    EXPECT_NEAR (levels.dry, 1.0f - 2.0f * 0.25705647f, 1e-5f);
    p.setParameter (0, 0.75f);
    p.turnOn (0.0f);
    std::vector<float> l (512, 1.0f), r (512, 1.0f);
    p.process (l.data(), r.data(), 512);
    levels = p.getDryWetLevels();
    EXPECT_NEAR (levels.dry, 0.0f, 1e-6f);
    EXPECT_NEAR (levels.wet, 1.0f, 1e-6f);
}
