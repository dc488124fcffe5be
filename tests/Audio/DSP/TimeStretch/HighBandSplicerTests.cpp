#include "Source/Audio/DSP/Float2Module/TimeStretch/FGPR/dsp_HighBandSplicer.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <vector>

using vqxfrm::Float2;

namespace
{
struct Run
{
    std::vector<float> output;
    // Per request: output frames before it, and the source frame that its first output frame stands for.
    std::vector<std::size_t> starts;
    std::vector<double> positions;

    // The source frame that output frame o stands for, interpolated between requests.
    double positionOf (std::size_t o) const
    {
        for (std::size_t r = 0; r + 1 < starts.size(); ++r)
            if (starts[r] <= o && o < starts[r + 1])
                return positions[r] + (positions[r + 1] - positions[r]) * (double) (o - starts[r]) / (double) (starts[r + 1] - starts[r]);
        return -1.0e9;
    }
};

// Feeds a high band at `ratio` input frames per output frame (512 x ratio per
// request) with a silent low band, and collects the output.
Run splice (dsp::HighBandSplicer::Variant variant, const std::vector<float>& high, float ratio)
{
    dsp::HighBandSplicer splicer (variant);
    splicer.restart (ratio, 0.0, 0.0, 0.0);
    splicer.chooseParameters (ratio);
    std::vector<Float2> in, low (512), out (4096);
    Run run;
    double carry = 0.0;
    std::size_t fed = 0;
    for (int request = 0; fed < high.size(); ++request)
    {
        carry += 512.0 * ratio;
        const auto n = std::min<std::size_t> ((std::size_t) carry, high.size() - fed);
        carry -= (double) n;
        in.clear();
        for (std::size_t i = 0; i < n; ++i)
            in.emplace_back (high[fed + i] * 32767.0f, high[fed + i] * 32767.0f);
        fed += n;
        splicer.feed (in.data(), (int) n);
        run.starts.push_back (run.output.size());
        run.positions.push_back (splicer.getPosition());
        const int produced = splicer.produce (low.data(), 512, (int) (64 * ratio), out.data(), (int) out.size());
        for (int i = 0; i < produced; ++i)
            run.output.push_back (out[(std::size_t) i].left / 32767.0f);
    }
    return run;
}
} // namespace

TEST (HighBandSplicer, UnitRatioPassesTheHighBandThroughDelayedOnly)
{
    const auto input = testkit::sine (5000.0, 44100.0, 32768);
    const auto run = splice (dsp::HighBandSplicer::Variant::A, input, 1.0f);
    // The first 2096 frames of output wait for the low band's start delay;
    // the high band itself is not spliced.
    ASSERT_GT (run.output.size(), 20000u);
    for (std::size_t i = 0; i < run.output.size(); ++i)
        ASSERT_NEAR (run.output[i], input[i], 1e-4f) << i;
}

TEST (HighBandSplicer, SplicesKeepTheToneAndFollowTheRatio)
{
    for (const auto variant : { dsp::HighBandSplicer::Variant::A, dsp::HighBandSplicer::Variant::B })
        for (const float ratio : { 0.8f, 1.25f })
        {
            SCOPED_TRACE (testing::Message() << "variant " << (int) variant << " ratio " << ratio);
            const auto input = testkit::sine (3000.0, 44100.0, 88200);
            const auto run = splice (variant, input, ratio);
            const std::vector<float> steady (run.output.begin() + 4096, run.output.end());
            EXPECT_NEAR (testkit::cents (testkit::peakFrequency (steady, 44100.0), 3000.0), 0.0, 1.0);
            const double expected = 88200.0 / ratio - dsp::HighBandSplicer::kLowStartDelay;
            EXPECT_NEAR ((double) run.output.size(), expected, 0.005 * expected);
            EXPECT_GT (testkit::rmsDb (steady), testkit::rmsDb (input) - 1.5);
        }
}

TEST (HighBandSplicer, EveryClickAppearsOnceAndWhereThePositionSaysIt)
{
    for (const auto variant : { dsp::HighBandSplicer::Variant::A, dsp::HighBandSplicer::Variant::B })
        for (const float ratio : { 0.8f, 0.92f, 1.08f, 1.25f })
        {
            SCOPED_TRACE (testing::Message() << "variant " << (int) variant << " ratio " << ratio);
            const auto input = testkit::clickTrack (128.0, 44100.0, 441000, 3000);
            const auto run = splice (variant, input, ratio);
            const auto in = testkit::onsets (input);
            const auto out = testkit::onsets (run.output);
            // Clicks whose output lies beyond the start delay and the end.
            std::size_t expected = 0;
            for (auto o : in)
                expected += (o / ratio > 2200.0 && o / ratio < (double) run.output.size() - 2000.0) ? 1 : 0;
            EXPECT_NEAR ((double) out.size(), (double) expected, 1.0);

            // The position of the request holding each output click points at its source click.
            for (auto o : out)
            {
                const double source = run.positionOf (o);
                double nearest = 1e9;
                for (auto i : in)
                    nearest = std::min (nearest, std::abs ((double) i - source));
                // Variant A lets up to one cross-fade length of drift (plus the
                // fade) gather before it splices; variant B corrects just before onsets.
                const double toleranceMs = variant == dsp::HighBandSplicer::Variant::A ? 5.0 : 3.0;
                EXPECT_LT (nearest, toleranceMs * 44.1) << "output click at " << o;
            }
        }
}

namespace
{
// Feeds a high band that rises by one unit per source frame (smooth, so no
// transient hold after the first frames) at `ratio` input frames per output
// frame, and returns the length of every splice in source frames: positive
// for a drop, negative for a repeat. Outside a cross-fade the output rises by
// one per frame; a fade from the old read position to one n frames away adds
// n to the rise over the fade's frames.
std::vector<int> spliceLengthsOnARamp (dsp::HighBandSplicer::Variant variant, float ratio, float speedFactor = 1.0f)
{
    constexpr float kRampStart = 2000.0f;
    dsp::HighBandSplicer splicer (variant);
    splicer.setSpeedFactors (speedFactor, speedFactor);
    splicer.restart (ratio, 0.0, 0.0, 0.0);
    std::vector<Float2> in, low (512), out (4096);
    std::vector<float> heard;
    double carry = 0.0;
    int fed = 0;
    for (int request = 0; request < 200; ++request)
    {
        splicer.chooseParameters (ratio);
        carry += 512.0 * ratio;
        const int n = (int) carry;
        carry -= n;
        in.clear();
        for (int i = 0; i < n; ++i)
            in.emplace_back (kRampStart + (float) (fed + i), 0.0f);
        fed += n;
        splicer.feed (in.data(), n);
        const int produced = splicer.produce (low.data(), 512, (int) (64 * ratio), out.data(), (int) out.size());
        for (int i = 0; i < produced; ++i)
            heard.push_back (out[(std::size_t) i].left);
    }

    std::vector<int> lengths;
    double excess = 0.0;
    std::size_t quietFrames = 0;
    for (std::size_t i = 1; i < heard.size(); ++i)
    {
        const double step = (double) heard[i] - (double) heard[i - 1] - 1.0;
        if (std::abs (step) > 1.0e-3)
        {
            excess += step;
            quietFrames = 0;
        }
        else if (++quietFrames == 2 && std::abs (excess) > 0.5)
        {
            lengths.push_back ((int) std::lround (excess));
            excess = 0.0;
        }
    }
    return lengths;
}
} // namespace

// The plain stretcher's splices search up to 200 x g frames past one fade
// length (160); above speed 1.2 the speed factor g shrinks (0.5 at speed 2).
// A rising high band always correlates best at the far end of the search.
TEST (HighBandSplicer, SpeedFactorsBoundThePlainSplicersSearch)
{
    struct Case
    {
        float speedFactor;
        int longestSplice;
    };
    for (const auto c : { Case { 1.0f, 160 + 196 }, Case { 0.5f, 160 + 96 } })
    {
        SCOPED_TRACE (c.speedFactor);
        const auto lengths = spliceLengthsOnARamp (dsp::HighBandSplicer::Variant::A, 1.25f, c.speedFactor);
        ASSERT_GT (lengths.size(), 20u);
        for (const int n : lengths)
            EXPECT_EQ (n, c.longestSplice);
    }
}

// The key-shift stretcher's splice lengths follow its stretch ratio: a drop
// waits for the minimum splice M and searches the row's range further, a
// repeat of a rising band keeps the nearest candidate (M frames back).
TEST (HighBandSplicer, KeyShiftSplicerTakesItsLengthsFromTheStretchRatio)
{
    struct Case
    {
        float ratio;
        int splice; // M + the far end of the search for drops, -M for repeats
    };
    for (const auto c : { Case { 1.35f, 160 + 596 }, Case { 1.1f, 240 + 196 }, Case { 0.75f, -400 }, Case { 0.6f, -160 } })
    {
        SCOPED_TRACE (c.ratio);
        const auto lengths = spliceLengthsOnARamp (dsp::HighBandSplicer::Variant::B, c.ratio);
        ASSERT_GT (lengths.size(), 10u);
        for (const int n : lengths)
            EXPECT_EQ (n, c.splice);
    }
}

// An attack marks a hold after it, and a splice that would drop, repeat or
// fade through marked frames waits (the plain splicer defers its drift, the
// key-shift splicer corrects just before the hold or keeps its candidate off
// it): every click comes out whole, sample for sample.
TEST (HighBandSplicer, SplicesLeaveEveryAttackWhole)
{
    constexpr std::size_t kClickFrames = 64;
    for (const auto variant : { dsp::HighBandSplicer::Variant::A, dsp::HighBandSplicer::Variant::B })
        for (const float ratio : { 0.8f, 1.1f, 1.25f })
        {
            SCOPED_TRACE (testing::Message() << "variant " << (int) variant << " ratio " << ratio);
            // Clicks every 200 ms, 50 in all, over a quiet 6 kHz tone. (Closer
            // than about 70 ms, the plain splicer's fast envelope, which falls
            // over 50 ms, has not dropped below three times the slow one when
            // the next click comes, so that click starts no hold.)
            auto input = testkit::clickTrack (300.0, 44100.0, 441000, 3000);
            const auto tone = testkit::sine (6000.0, 44100.0, input.size(), 0.02);
            for (std::size_t i = 0; i < input.size(); ++i)
                input[i] += tone[i];
            const auto run = splice (variant, input, ratio);
            const auto in = testkit::onsets (input, 0.5f, 1000);
            const auto out = testkit::onsets (run.output, 0.5f, 1000);
            ASSERT_GT (out.size(), 30u);
            std::size_t cut = 0;
            for (const auto o : out)
            {
                if (o + kClickFrames > run.output.size())
                    continue;
                // The click's source: the input click whose samples it starts with.
                float best = 1.0e9f;
                for (const auto i : in)
                {
                    float worst = 0.0f;
                    for (std::size_t k = 0; k < kClickFrames; ++k)
                        worst = std::max (worst, std::abs (run.output[o + k] - input[i + k]));
                    best = std::min (best, worst);
                }
                cut += best > 1.0e-3f ? 1 : 0;
            }
            EXPECT_EQ (cut, 0u);
        }
}
