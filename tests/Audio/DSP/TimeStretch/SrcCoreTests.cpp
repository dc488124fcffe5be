#include "Source/Audio/DSP/Float2Module/TimeStretch/FGPR/dsp_SrcCore.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <vector>

using vqxfrm::Float2;

namespace
{
// Appends the input in blocks and resamples it at `speed`.
std::vector<float> resample (const std::vector<float>& input, double speed, int block = 256)
{
    dsp::SrcCore src;
    std::vector<Float2> frames (block), out (dsp::SrcCore::kOutputSize);
    std::vector<float> result;
    for (std::size_t start = 0; start + (std::size_t) block <= input.size(); start += (std::size_t) block)
    {
        for (int i = 0; i < block; ++i)
            frames[(std::size_t) i] = Float2 (input[start + (std::size_t) i]);
        src.beginAppend();
        src.append (frames.data(), block);
        const int produced = src.operate (block, 4096, out.data(), speed);
        for (int i = 0; i < produced; ++i)
            result.push_back (out[(std::size_t) i].left);
    }
    return result;
}
} // namespace

TEST (SrcCore, UnitSpeedPassesTheFramesUnchanged)
{
    const auto input = testkit::sine (1000.0, 44100.0, 4096);
    const auto output = resample (input, 1.0);
    ASSERT_GE (output.size(), 4000u);
    for (std::size_t i = 0; i < output.size(); ++i)
        ASSERT_EQ (output[i], input[i]);
}

TEST (SrcCore, ProducesOnlyWhatTheWrittenFramesAllow)
{
    dsp::SrcCore src;
    std::vector<Float2> frames (101, Float2 (0.25f)), out (dsp::SrcCore::kOutputSize);
    src.beginAppend();
    src.append (frames.data(), 101);
    // At speed 2 the read position must keep base + 1 below the frames written.
    EXPECT_EQ (src.operate (101, 4096, out.data(), 2.0), 50);
}

TEST (SrcCore, ShiftsThePitchByTheSpeed)
{
    for (const double speed : { 0.5, 0.8409, 1.1892, 2.0 })
    {
        SCOPED_TRACE (speed);
        const auto input = testkit::sine (440.0, 44100.0, 65536);
        const auto output = resample (input, speed);
        const std::vector<float> steady (output.begin() + 2048, output.end());
        EXPECT_NEAR (testkit::cents (testkit::peakFrequency (steady, 44100.0), 440.0 * speed), 0.0, 1.0);
    }
}

TEST (SrcCore, FiltersAliasesWhenReadingFaster)
{
    // 20 kHz read at speed 2 would fold to 4.1 kHz; the low-pass at 11,025 Hz
    // (with its bilinear zero at the Nyquist frequency) removes most of it.
    const auto input = testkit::sine (20000.0, 44100.0, 32768);
    const auto output = resample (input, 2.0);
    const std::vector<float> steady (output.begin() + 1024, output.end());
    EXPECT_LT (testkit::rmsDb (steady), testkit::rmsDb (input) - 20.0);
}
