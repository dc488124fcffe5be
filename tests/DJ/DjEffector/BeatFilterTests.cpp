/*
 * Tests the beat-synchronised filter on three levels: the static frequency tables and level law,
 * the bare core with its LFOs pinned, and the whole effect inside a unit. BeatFilterRig builds
 * such a unit, whose start() sets tempo and length, selects the effect and renders silence until
 * the layer reports it on. After that render() pushes a mono signal through in blocks, and the
 * sweep tests judge the returned left channel by its level in short windows.
 */
#include "DirectFxSupport.h"
#include "FxTestSupport.h"

#include "Source/DJ/DjEffector/FxComponent/BeatFilter/BeatFilterTables.h"
#include "Source/DJ/DjEffector/FxComponent/BeatFilter/BeatFxFilter.h"
#include "Source/DJ/DjEffector/FxComponent/BeatFilter/LFOFilterCore.h"
#include "tests/support/Signals.h"
#include "tests/support/ToneMeasure.h"

#include <gtest/gtest.h>

using namespace vqxfrm;

namespace
{
// At this rate 120 BPM gives whole beats of 22050 frames, and the 100 Hz and 3150 Hz test tones
// have whole periods of 441 and 14 frames.
constexpr int kRate = 44100;

// A unit with one beat-filter layer at insert position 6, driven block by
// block; the tempo and length as the layers set them.
struct BeatFilterRig
{
    // The factory captures the level by value, so it can run at any later time without depending
    // on this constructor's argument. It hands out a raw new filter that the rig itself never
    // deletes.
    explicit BeatFilterRig (float level)
        : callbacker (65536),
          unit (&callbacker, 1, 0, 1,
                [level] (int, int rate, int frames) -> EffectBase* {
                    auto* filter = new MultiBeatFxFilter (rate, frames);
                    filter->setParameter (0, level);
                    return filter;
                },
                true, 0, 6)
    {
        callbacker.stopTimer();
    }

    // Feeds the same mono signal to both channels and returns only the left. Processing is in
    // place, so the buffers are refilled from the input before each block; an empty input renders
    // nothing.
    std::vector<float> render (const std::vector<float>& input)
    {
        std::vector<float> out (input.size());
        std::vector<float> left (512), right (512);
        for (size_t done = 0; done < input.size();)
        {
            // The last block is shortened to what is left: 176400 frames are 344 full blocks and
            // one of 272.
            const int count = (int) std::min<size_t> (512, input.size() - done);
            std::copy (input.begin() + (long) done, input.begin() + (long) done + count, left.begin());
            std::copy (input.begin() + (long) done, input.begin() + (long) done + count, right.begin());
            fxtest::runBlock (unit, left.data(), right.data(), count, 6);
            std::copy (left.begin(), left.begin() + count, out.begin() + (long) done);
            done += (size_t) count;
        }
        return out;
    }

    // Must run before a test renders its signal. The order matters: tempo and length first, then
    // selection, then one silent block before turnOn, so the audio path has run once with the
    // effect selected. It returns void because ASSERT_TRUE needs that.
    void start (double bpm)
    {
        unit.getBpmManager()->setBpm (bpm);
        unit.setBeat (0, BeatFraction { 1, 1 });
        unit.selectEffect (0, 0);
        render (std::vector<float> (512, 0.0f));
        unit.turnOn (0);
        // The layer does not report on at once, so silence is rendered until it does. The cap of
        // 400 blocks, 204800 frames or about 4.6 s, keeps a layer that never comes on from hanging
        // the test.
        for (int i = 0; i < 400 && ! unit.isOn (0); ++i)
            render (std::vector<float> (512, 0.0f));
        ASSERT_TRUE (unit.isOn (0));
    }

    // Declared before the unit because the unit's constructor takes its address; members are built
    // in this order and destroyed in reverse.
    AudioThreadCallbacker callbacker;
    fxtest::TestUnit unit;
};

// RMS in dB over consecutive windows.
std::vector<double> windowDb (const std::vector<float>& x, size_t from, size_t window)
{
    std::vector<double> out;
    // Only full windows count; a shorter remainder at the end is dropped.
    for (size_t pos = from; pos + window <= x.size(); pos += window)
        out.push_back (testkit::rmsDb (x.data() + pos, window));
    return out;
}
} // namespace

TEST (BeatFilter, TablesAreMonotoneSmoothAndPassTheListedEntries)
{
    EXPECT_DOUBLE_EQ (BeatFilterTables::frequency (BeatFilterTables::setA, 64), 3142.262627);
    EXPECT_DOUBLE_EQ (BeatFilterTables::frequency (BeatFilterTables::setB, 127), 69.17732294);
    EXPECT_DOUBLE_EQ (BeatFilterTables::frequency (BeatFilterTables::setC, 96), 12222.67139);
    EXPECT_NEAR (BeatFilterTables::frequency (BeatFilterTables::setD, 128), 8892.149, 1e-6);
    for (int set = 0; set < 4; ++set)
    {
        // Sets 0 and 1 must fall and sets 2 and 3 rise at every step; two equal neighbours fail as
        // well.
        const bool falling = set < 2;
        double largestBend = 0.0;
        for (int i = 1; i < BeatFilterTables::kSize; ++i)
        {
            const double a = BeatFilterTables::frequency (set, i - 1), b = BeatFilterTables::frequency (set, i);
            EXPECT_TRUE (falling ? b < a : b > a) << "set " << set << " entry " << i;
            // The first bend measured uses entries 2, 3 and 4, and the upper bound keeps entry i +
            // 1 inside the table.
            if (i >= 3 && i + 1 < BeatFilterTables::kSize)
            {
                const double c = BeatFilterTables::frequency (set, i + 1);
                // A constant ratio between entries gives a bend of 0. Ratios of 1.02 and then 1.05
                // give 0.0488 - 0.0198 = 0.029, just under the limit.
                largestBend = std::max (largestBend, std::abs (std::log (c / b) - std::log (b / a)));
            }
        }
        // Smooth: the step in log frequency changes little from entry to
        // entry (the first entries are as steep as the listed values make
        // them).
        EXPECT_LT (largestBend, 0.03) << "set " << set;
        RecordProperty ("bend_" + std::to_string (set), std::to_string (largestBend));
    }
    for (int i = 0; i < BeatFilterTables::kSize; ++i)
        EXPECT_DOUBLE_EQ (BeatFilterTables::frequency (3, i), BeatFilterTables::frequency (2, i) * 0.25);
    // A rate of 22050 yields a null pointer, not a coefficient set, so callers have to check the
    // result.
    EXPECT_EQ (BeatFilterTables::coefficients (0, 22050), nullptr);
}

TEST (BeatFilter, HeldAtTheBottomItIsAThreePoleLowPassAt485Hz)
{
    for (int rate : { 44100, 48000, 96000 })
    {
        // Each LFO gets its own wave: 0 and 1 for the sweeps, 2 and 3 for the modulations, so the
        // channels share no state.
        TriangleWave waves[4];
        LFO sweep[2], modulation[2];
        for (int c = 0; c < 2; ++c)
        {
            sweep[c].setWave (&waves[c]);
            modulation[c].setWave (&waves[2 + c]);
            // Equal ends leave the range no width, so the sweep stays at 1 and the modulation at 0
            // whatever the phase. Only then is the filter time-invariant and its gain measurable
            // with a tone.
            sweep[c].setOutputRange (1.0f, 1.0f);
            modulation[c].setOutputRange (0.0f, 0.0f);
            for (auto* lfo : { &sweep[c], &modulation[c] })
            {
                lfo->setSampleRate ((float) rate, 1.0f / (float) rate);
                lfo->setBufferSize (512);
                // Depth and offset are put straight on their targets so that no glide is left to
                // move the response during the measurement.
                lfo->getDepth().setValue (lfo->getDepth().getTarget());
                lfo->getOffset().setValue (lfo->getOffset().getTarget());
            }
        }
        LFOConnector left (sweep[0], modulation[0]), right (sweep[1], modulation[1]);
        left.setBufferSize (512);
        right.setBufferSize (512);
        LFOFilterCore core (rate, 512, left, right);
        const auto process = [&core] (float* l, float* r, int n) { core.process (l, r, n); };
        // Each pole loses 3.01 dB at its corner, so three equal ones lose 9.03 dB. At 100 Hz they
        // lose about 0.54 dB together, inside the band of the next check.
        EXPECT_NEAR (testkit::stereoGainDb (process, 485.0, rate), -9.03, 0.1) << rate;
        EXPECT_NEAR (testkit::stereoGainDb (process, 100.0, rate), -0.4, 0.2) << rate;
    }
}

TEST (BeatFilter, LevelLaw)
{
    float dry, wet, resonance;
    MultiBeatFxFilter::levelsOf (0.0f, dry, wet, resonance);
    EXPECT_EQ (dry, 1.0f);
    EXPECT_EQ (wet, 0.0f);
    EXPECT_NEAR (resonance, 0.0f, 1e-4);
    // At 0.2 the dry signal is already gone, so the level of 0.25 in the sweep test lets the wet
    // path be judged alone.
    MultiBeatFxFilter::levelsOf (0.2f, dry, wet, resonance);
    EXPECT_EQ (dry, 0.0f);
    EXPECT_EQ (wet, 1.0f);
    // The resonance does not grow gradually here: between 0.3983 and 0.3985 it steps from almost
    // nothing to about 0.61.
    MultiBeatFxFilter::levelsOf (0.3983f, dry, wet, resonance);
    EXPECT_LT (resonance, 0.001f);
    MultiBeatFxFilter::levelsOf (0.3985f, dry, wet, resonance);
    EXPECT_NEAR (resonance, 0.61f, 0.01f);
}

TEST (BeatFilter, BeatTimesAreClamped)
{
    MultiBeatFxFilter effect (kRate, 512);
    fxtest::DirectRig rig (effect);
    std::vector<float> l (512, 0.0f), r (512, 0.0f);
    // Below the range, above it and inside it: 5 becomes 10, 40000 becomes 32000 and 500 passes
    // unchanged.
    for (auto c : { std::pair { 5.0f, 10.0f }, std::pair { 40000.0f, 32000.0f }, std::pair { 500.0f, 500.0f } })
    {
        effect.setBeatTime (c.first, 0.0f);
        // The cycle is read only after a block has been processed with the new time.
        effect.process (l.data(), r.data(), 512);
        EXPECT_FLOAT_EQ (effect.getCycleMs(), c.second);
    }
}

// Past the dry crossfade, a quantise point on a sweep that runs in step does
// not dip the output; the band's lowest point recurs once a beat at a
// constant offset from the quantise points.
TEST (BeatFilter, QuantisePointsNeitherDipNorDrift)
{
    const int beat = 22050; // 120 BPM
    const size_t beats = 240; // two minutes
    {
        BeatFilterRig rig (0.25f);
        rig.start (120.0);
        // Eight beats are 176400 frames; leaving out the first two gives 300 windows of one
        // 441-frame period each.
        const auto out = rig.render (testkit::sine (100.0, kRate, beat * 8, 0.25));
        // Windows of whole periods from the third beat: no dip (a fade to
        // silence and back over 6.7 ms would cost a window 2.5 dB or more).
        const auto levels = windowDb (out, (size_t) beat * 2, 441);
        const double lowest = *std::min_element (levels.begin(), levels.end());
        const double highest = *std::max_element (levels.begin(), levels.end());
        EXPECT_GT (lowest, highest - 1.0);
    }
    {
        BeatFilterRig rig (0.25f);
        rig.start (120.0);
        // 3150 Hz: exactly 14 frames a period, so windows of three periods
        // measure without ripple.
        const auto out = rig.render (testkit::sine (3150.0, kRate, (size_t) beat * beats, 0.25));
        // The middle of the stretch where the tone is held down by the swept
        // low-pass marks the bottom of the sweep.
        std::vector<double> bottoms;
        const auto levels = windowDb (out, 0, 42);
        const double loud = *std::max_element (levels.begin(), levels.end());
        bool below = false;
        double enter = 0.0;
        for (size_t k = 1; k < levels.size(); ++k)
        {
            // The threshold follows the loudest window, so the measurement does not depend on the
            // effect's overall gain.
            const double threshold = loud - 20.0;
            const bool now = levels[k] < threshold;
            if (now != below)
            {
                // Interpolates the crossing between the centres of two windows. With a threshold
                // of -32 dB, levels of -30 and -34 at k = 10 cross halfway, so t = 42 * 9.5 + 21 =
                // 420.
                const double t = 42.0 * ((double) k - 1.0 + (levels[k - 1] - threshold) / (levels[k - 1] - levels[k])) + 21.0;
                if (now)
                    enter = t;
                else if (enter > 0.0)
                    bottoms.push_back (0.5 * (enter + t));
                below = now;
            }
        }
        // One bottom a beat is expected; up to three of the 240 may be missing, since the sweep
        // can be cut at either end.
        ASSERT_GT (bottoms.size(), beats - 4);
        double worst = 0.0;
        for (size_t k = 2; k < bottoms.size(); ++k)
        {
            // The second bottom is the reference; the first is left out, as the start may have cut
            // it short.
            const double offset = std::fmod (bottoms[k] - bottoms[1], (double) beat);
            // The offset wraps at a beat: 22040 means 10 frames early, not 22040 late.
            worst = std::max (worst, std::min (offset, beat - offset));
        }
        // 44.1 frames are 1 ms.
        EXPECT_LT (worst, 44.1) << "frames";
        RecordProperty ("bottom_drift_frames", std::to_string (worst));
    }
}
