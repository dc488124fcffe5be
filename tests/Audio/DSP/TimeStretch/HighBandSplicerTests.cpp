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
