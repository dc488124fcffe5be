// The recorder's look-ahead limiter on signals: a lone over, close overs,
// random overs, a signal within full scale, and a fresh start after a drain.
#include "Source/recording/Compressor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace
{
using vqxfrm::Compressor;
using vqxfrm::Float2;

// Runs `input` (mono, both lanes) through a limiter prepared at `rate` and
// returns the left lane of everything it outputs, drain included.
std::vector<float> limit (Compressor& limiter, const std::vector<float>& input, std::size_t pushFrames = 4096)
{
    std::vector<float> out;
    std::vector<Float2> frames (pushFrames);
    std::vector<Float2> processed (Compressor::kMaxFramesPerProcess);
    for (std::size_t start = 0; start < input.size(); start += pushFrames)
    {
        const std::size_t n = std::min (pushFrames, input.size() - start);
        for (std::size_t i = 0; i < n; ++i)
            frames[i] = Float2 (input[start + i], input[start + i]);
        // Must succeed because the loop below empties the limiter of what it can give before the
        // next push.
        EXPECT_TRUE (limiter.push (frames.data(), (std::int64_t) n));
        // Zero means that the rest is held back as look-ahead, not that the signal has ended.
        for (std::int64_t m; (m = limiter.process (processed.data(), (std::int64_t) processed.size())) > 0;)
            for (std::int64_t i = 0; i < m; ++i)
                out.push_back (processed[(std::size_t) i].left);
    }
    // Brings out the held frames, so the output is as long as the input and index i means the same
    // frame in both.
    for (std::int64_t m; (m = limiter.drain (processed.data(), (std::int64_t) processed.size())) > 0;)
        for (std::int64_t i = 0; i < m; ++i)
            out.push_back (processed[(std::size_t) i].left);
    return out;
}

std::unique_ptr<Compressor> preparedLimiter (std::uint64_t rate)
{
    auto limiter = std::make_unique<Compressor>();
    limiter->setSampleRate (rate);
    limiter->prepare();
    return limiter;
}

TEST (Compressor, ALonePeakIsMetByALinearAttackAndReleased)
{
    // The attack is just under 4 ms at both rates, the release a quarter of a second.
    const struct
    {
        std::uint64_t rate;
        int attack;
        int release;
    } cases[] = { { 44100, 176, 11025 }, { 48000, 191, 12000 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rate);
        auto limiter = preparedLimiter (c.rate);
        EXPECT_EQ (limiter->getLookAhead(), c.attack);
        EXPECT_EQ (limiter->getReleaseLength(), c.release);

        const std::size_t peakAt = 20000;
        std::vector<float> input (60000, 0.25f);
        // Needs a gain of 0.5 to leave at exactly full scale.
        input[peakAt] = 2.0f;
        const auto out = limit (*limiter, input);
        ASSERT_EQ (out.size(), input.size());

        // Exact equality: at unity gain the samples must pass through without rounding.
        for (std::size_t i = 0; i < peakAt - (std::size_t) c.attack; ++i)
            ASSERT_EQ (out[i], input[i]) << i;
        // Down to 0.5 over the attack frames before the peak.
        for (int k = 0; k < c.attack; ++k)
        {
            const std::size_t i = peakAt - (std::size_t) c.attack + (std::size_t) k;
            // At 44.1 kHz the first attack frame, 19,824, has a gain of 1 - 0.5 / 176 = 0.997, and
            // frame 19,999 already has the full 0.5, just before the peak.
            const double expected = 1.0 - 0.5 * (k + 1) / c.attack;
            ASSERT_NEAR (out[i] / input[i], expected, 1e-4) << k;
        }
        EXPECT_EQ (out[peakAt], 1.0f);
        // Back to 1.0 over the release.
        for (int k = 1; k < c.release; k += 97)
        {
            const std::size_t i = peakAt + 1 + (std::size_t) k;
            ASSERT_NEAR (out[i] / input[i], 0.5 + 0.5 * k / c.release, 1e-4) << k;
        }
        // From frame 31,027 at 44.1 kHz the gain must be exactly 1 again, not just close to it.
        const std::size_t released = peakAt + 2 + (std::size_t) c.release;
        for (std::size_t i = released; i < input.size(); ++i)
            ASSERT_EQ (out[i], input[i]) << i;
    }
}

TEST (Compressor, AHigherPeakInsideTheLookAheadStillReducesTheEarlierOne)
{
    // 1.9 and then 2.0 a hundred frames later: each leaves at full scale or
    // below.
    auto limiter = preparedLimiter (44100);
    std::vector<float> input (30000, 0.1f);
    // The ramp towards the later peak has only reached 0.781 here, which would let 1.9 out at
    // 1.48. The earlier peak therefore needs its own 1 / 1.9 = 0.526.
    input[10000] = 1.9f;
    input[10100] = 2.0f;
    const auto out = limit (*limiter, input);
    ASSERT_EQ (out.size(), input.size());
    EXPECT_LE (out[10000], 1.0f);
    EXPECT_LE (out[10100], 1.0f);
    // The later peak is brought to full scale and not reduced twice.
    EXPECT_GT (out[10100], 0.999f);
    EXPECT_LE (*std::max_element (out.begin(), out.end()), 1.0f);
}

TEST (Compressor, RandomOversNeverExceedFullScale)
{
    std::mt19937 random (28);
    std::uniform_real_distribution<float> body (-0.9f, 0.9f);
    std::uniform_real_distribution<float> over (1.0f, 4.0f);
    std::uniform_int_distribution<int> gap (1, 3000);

    for (std::uint64_t rate : { 44100u, 48000u })
    {
        auto limiter = preparedLimiter (rate);
        std::vector<float> input (400000);
        for (auto& x : input)
            x = body (random);
        // Gaps of 1 to 3000 frames put overs inside the look-ahead and inside the release of
        // earlier ones.
        for (std::size_t i = 100; i < input.size(); i += (std::size_t) gap (random))
        {
            // Both signs, since the limiter has to judge by magnitude.
            input[i] = over (random) * (random() % 2 ? 1.0f : -1.0f);
            if (random() % 3 == 0 && i + 5 < input.size())
                input[i + 1 + random() % 4] = over (random); // a close pair
        }
        // Varying push sizes make peaks fall at different places relative to the push boundaries.
        const auto out = limit (*limiter, input, 1000 + (std::size_t) (random() % 5000));
        ASSERT_EQ (out.size(), input.size());
        float largest = 0.0f;
        for (float x : out)
            largest = std::max (largest, std::fabs (x));
        EXPECT_LE (largest, 1.0f) << rate;
        // Guards against passing by simply turning everything down.
        EXPECT_GT (largest, 0.99f);
    }
}

TEST (Compressor, ASignalWithinFullScaleIsUnchangedAndAllOfItComesOut)
{
    auto limiter = preparedLimiter (44100);
    std::vector<float> input (50000);
    // Every 1000th frame may come closer to full scale than its neighbours, but none exceeds 1.0,
    // so the gain must not move.
    for (std::size_t i = 0; i < input.size(); ++i)
        input[i] = (float) std::sin ((double) i * 0.05) * (i % 1000 == 0 ? 1.0f : 0.99f);
    // 777 doesn't divide 50,000; the last push has just 272 frames.
    const auto out = limit (*limiter, input, 777);
    EXPECT_EQ (out, input);
}

TEST (Compressor, AfterADrainTheNextRecordingStartsAtUnityGain)
{
    auto limiter = preparedLimiter (44100);
    std::vector<float> loud (2000, 0.5f);
    // Only nine frames follow the peak, while the release takes 11,025.
    loud[1990] = 3.0f; // the release would still run when the drain ends
    limit (*limiter, loud);
    EXPECT_EQ (limiter->getHeld(), 0);

    const std::vector<float> quiet (5000, 0.5f);
    // A gain of 1/3 left over from the peak would turn 0.5 into 0.167 at the start.
    EXPECT_EQ (limit (*limiter, quiet), quiet);
}

} // namespace
