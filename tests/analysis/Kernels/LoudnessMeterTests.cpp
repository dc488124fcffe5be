/*
 * Checks the loudness meter's gain and peak, and how sparsely it measures long tracks. noiseAt
 * uses libebur128 as an independent reference to build noise of a known loudness; measure then
 * feeds a signal to the meter in numbered chunks and returns its levels. The chunk number and the
 * track length go in with each chunk, and the meter itself decides which ones to measure.
 */
#include "Source/analysis/Kernels/LoudnessMeter.h"

#include <ebur128.h>
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{

constexpr int kRate = 44100;

// Stereo noise scaled so that libebur128 over the whole signal reads
// `targetLufs`.
std::vector<float> noiseAt (double targetLufs, double seconds, std::vector<float>& right)
{
    // The fixed seed gives the same noise on each run. Both channels draw from one generator in
    // turn, so they hold different samples.
    std::mt19937 random (11);
    std::normal_distribution<float> dist (0.0f, 0.1f);
    const auto n = (std::size_t) (seconds * kRate);
    std::vector<float> left (n);
    right.resize (n);
    for (std::size_t i = 0; i < n; ++i)
    {
        left[i] = dist (random);
        right[i] = dist (random);
    }
    auto measure = [&]
    {
        auto* state = ebur128_init (2, kRate, EBUR128_MODE_I);
        std::vector<float> interleaved (2 * n);
        for (std::size_t i = 0; i < n; ++i)
        {
            interleaved[2 * i] = left[i];
            interleaved[2 * i + 1] = right[i];
        }
        // The count is in frames, each one a left and right sample, so it is n although the buffer
        // holds 2 * n floats.
        ebur128_add_frames_float (state, interleaved.data(), n);
        double lufs = 0.0;
        ebur128_loudness_global (state, &lufs);
        ebur128_destroy (&state);
        return lufs;
    };
    // Turns the missing decibels into a factor: a reading of -20 LUFS with a target of -16 needs
    // +4 dB, which is 10^(4/20), about 1.585.
    const auto scale = (float) std::pow (10.0, (targetLufs - measure()) / 20.0);
    for (std::size_t i = 0; i < n; ++i)
    {
        left[i] *= scale;
        right[i] *= scale;
    }
    return left;
}

// Feeds a stereo signal in two-second chunks numbered from 0, on the 16-bit
// scale, over frames - 1 as the worker does.
LoudnessMeter::Levels measure (const std::vector<float>& left, const std::vector<float>& right,
                               std::uint32_t* chunksFed = nullptr)
{
    LoudnessMeter meter (kRate);
    const auto total = (std::int64_t) left.size() - 1;
    // Whole seconds, rounded down after the one frame is dropped: a 20 s signal counts as 881999 /
    // 44100 = 19.
    const auto seconds = (std::uint32_t) (total / kRate);
    std::vector<float> l, r;
    std::uint32_t chunk = 0;
    for (std::int64_t position = 0; position < total; ++chunk)
    {
        const auto n = (std::int32_t) std::min<std::int64_t> (2 * kRate, total - position);
        // Copies, because the scaling below would otherwise change the caller's signal.
        l.assign (left.begin() + position, left.begin() + position + n);
        r.assign (right.begin() + position, right.begin() + position + n);
        for (auto& v : l)
            v *= 32768.0f;
        for (auto& v : r)
            v *= 32768.0f;
        meter.feed (chunk, seconds, l.data(), r.data(), n);
        position += n;
    }
    if (chunksFed != nullptr)
        *chunksFed = meter.getChunksFed();
    return meter.results();
}

} // namespace

TEST (LoudnessMeter, GainBringsTheTrackToMinus10Lufs)
{
    struct Case
    {
        double lufs, gain;
    };
    // The expected gain is 10^((-10 - lufs) / 20): -16 LUFS needs +6 dB, a factor of 1.995, and -4
    // needs -6 dB, a factor of 0.501. The 1 % tolerance is a little under 0.1 dB.
    for (const auto& c : { Case { -16.0, 1.995 }, Case { -10.0, 1.000 }, Case { -4.0, 0.501 } })
    {
        std::vector<float> right;
        const auto left = noiseAt (c.lufs, 20.0, right);
        const auto levels = measure (left, right);
        EXPECT_NEAR (levels.gain, c.gain, 0.01 * c.gain) << c.lufs << " LUFS";
    }
}

TEST (LoudnessMeter, SquareWavePeakIsFullScale)
{
    std::vector<float> square ((std::size_t) kRate * 5);
    // 50 samples up and 50 down. The chunks reach the meter at plus and minus 32768, so a peak of
    // 1.0 shows that it is reported relative to that scale.
    for (std::size_t i = 0; i < square.size(); ++i)
        square[i] = (i / 50) % 2 == 0 ? 1.0f : -1.0f;
    EXPECT_FLOAT_EQ (measure (square, square).peak, 1.0f);
}

TEST (LoudnessMeter, MeasuresOneChunkInK)
{
    // These values fit seconds / 30 + 1 in whole numbers, held at 16: 179 gives 5 + 1 = 6, 180
    // gives 6 + 1 = 7, and 3600 would give 121.
    EXPECT_EQ (LoudnessMeter::chunkStride (29), 1u);
    EXPECT_EQ (LoudnessMeter::chunkStride (179), 6u);
    EXPECT_EQ (LoudnessMeter::chunkStride (180), 7u);
    EXPECT_EQ (LoudnessMeter::chunkStride (3600), 16u);

    // Exactly 3:00 counts 179 s (frames - 1) and measures every 6th of its
    // 90 chunks; 3:01 every 7th of 91.
    std::vector<float> quiet ((std::size_t) kRate * 180, 0.01f);
    std::uint32_t fed = 0;
    measure (quiet, quiet, &fed);
    EXPECT_EQ (fed, 15u);
    quiet.resize ((std::size_t) kRate * 181, 0.01f);
    measure (quiet, quiet, &fed);
    EXPECT_EQ (fed, 13u);
}

TEST (LoudnessMeter, SilenceHasNoGain)
{
    std::vector<float> silence ((std::size_t) kRate * 4, 0.0f);
    // Silence has no finite loudness to derive a gain from, so a marker value is returned. A meter
    // that was never fed gives the same result.
    const auto levels = measure (silence, silence);
    EXPECT_EQ (levels.gain, LoudnessMeter::kNoGain);
    EXPECT_EQ (levels.peak, 0.0f);

    LoudnessMeter unfed (kRate);
    EXPECT_EQ (unfed.results().gain, LoudnessMeter::kNoGain);
    EXPECT_EQ (unfed.results().peak, 0.0f);
}
