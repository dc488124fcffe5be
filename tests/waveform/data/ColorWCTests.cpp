/*
 * Checks the column converter on generated signals whose right answers can be worked out
 * separately: ramps that give away which samples a column holds, hashed noise, squares, sines and
 * silence. Each converter is asked for ranges of one-millisecond columns, and the result is
 * compared with values computed from the samples, with another converter's output, or with the
 * theoretical gain of the band filters. A converter carries filter history from one request to the
 * next, so tests that compare histories give each side its own converter. Peaks are in 16-bit
 * units, where a sample of 0.5 reads 16,384.
 */
#include "ColumnTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

using namespace wavetest;
using waveform::kNumWaveChannels;

namespace
{

// Sample i of the ramp is (i + 1) / 65,536, so a column's maximum x 32,768
// is (its last sample + 1) / 2 and its minimum (its first sample + 1) / 2.
FrameFunction rampFrames()
{
    // These values are exact in a float, being small integers over a power of two, so the tests
    // can compare with EXPECT_EQ. Starting at 1 keeps even sample 0 distinct from silence.
    return [] (std::int64_t i) {
        const float v = (float) (i + 1) / 65536.0f;
        return vqxfrm::Float2 { v, v };
    };
}

// A deterministic noise-like signal in [-0.5, 0.5), different left and right.
FrameFunction hashFrames()
{
    // Each frame depends on its index alone, so it reads the same in any order of requests. The
    // products need the 64-bit index: frame 600,000 x 104,729 is about 6.3e10.
    return [] (std::int64_t i) {
        const auto l = (float) ((i * 7919) % 20011) / 20011.0f - 0.5f;
        const auto r = (float) ((i * 104729 + 17) % 30011) / 30011.0f - 0.5f;
        return vqxfrm::Float2 { l, r };
    };
}

// Largest absolute value in columns from .. to - 1 of one channel; an empty range gives 0.
float peak (const Columns& c, int channel, int from, int to)
{
    float m = 0.0f;
    for (int i = from; i < to; ++i)
        m = std::max (m, std::fabs (c.at (channel, i)));
    return m;
}

// Compares with no tolerance, over all channels. The separate start columns let a partial request
// be matched against its place in a longer one.
bool sameColumns (const Columns& a, int aFrom, const Columns& b, int bFrom, int count)
{
    for (int ch = 0; ch < kNumWaveChannels; ++ch)
        for (int i = 0; i < count; ++i)
            if (a.at (ch, aFrom + i) != b.at (ch, bFrom + i))
                return false;
    return true;
}

} // namespace

// 10,000 frames at 44.1 kHz last 226.76 ms, which rounds up to 227 columns. Columns fills its
// arrays with -1 beforehand, so the zeros after the end must have been written by the converter.
TEST (WaveColumns, TenThousandFramesMake227ColumnsAndZerosAfter)
{
    GeneratedConverter g (44100, 10000, rampFrames());
    EXPECT_EQ (g.converter.getTotalColumns(), 227);
    const auto c = g.columns (0, 300);
    for (int ch = 0; ch < kNumWaveChannels; ++ch)
        for (int i = 227; i < 300; ++i)
            ASSERT_EQ (c.at (ch, i), 0.0f) << "channel " << ch << " column " << i;
    // Column 226 is only partly filled, from sample 9,967 to the last one, 9,999, and must still
    // be produced.
    EXPECT_GT (c.at (waveform::kChannelMaximum, 226), 0.0f);
}

TEST (WaveColumns, ColumnsCoverTheirSamples)
{
    struct Case
    {
        int rate, column, firstSample, lastSample;
    };
    // Column c starts at sample c x rate / 1,000, rounded up. At 44.1 kHz column 1 starts at 44.1,
    // so 45, and ends before 88.2, so at 88; its ramp minimum is 46 / 2 = 23 and its maximum 89 /
    // 2 = 44.5. Columns 511 and 512 at 48 kHz lie on either side of a block boundary.
    const Case cases[] = {
        { 44100, 0, 0, 44 },        { 44100, 1, 45, 88 },       { 44100, 9, 397, 440 },
        { 44100, 10, 441, 485 },    { 48000, 0, 0, 47 },        { 48000, 511, 24528, 24575 },
        { 48000, 512, 24576, 24623 },
    };
    for (const auto& k : cases)
    {
        GeneratedConverter g (k.rate, 40000, rampFrames());
        const auto c = g.columns (0, 600);
        EXPECT_EQ (c.at (waveform::kChannelMinimum, k.column), (float) (k.firstSample + 1) / 2.0f)
            << k.rate << " Hz column " << k.column;
        EXPECT_EQ (c.at (waveform::kChannelMaximum, k.column), (float) (k.lastSample + 1) / 2.0f)
            << k.rate << " Hz column " << k.column;
    }
}

TEST (WaveColumns, BlockGeometryFollowsTheRate)
{
    struct Case
    {
        int rate;
        std::int64_t blockColumns, blockSamples;
    };
    // In each case the block is the smallest count of at least 512 columns that covers a whole
    // number of samples. At 44.1 kHz 512 columns would be 22,579.2 samples, while 520 are exactly
    // 22,932.
    const Case cases[] = { { 44100, 520, 22932 }, { 48000, 512, 24576 }, { 192000, 512, 98304 },
                           { 190050, 520, 98826 }, { 200000, 512, 102400 } };
    for (const auto& k : cases)
    {
        GeneratedConverter g (k.rate, 1000, silentFrames());
        EXPECT_EQ (g.converter.getBlockColumns(), k.blockColumns) << k.rate;
        EXPECT_EQ (g.converter.getBlockSamples(), k.blockSamples) << k.rate;
    }
}

TEST (WaveColumns, FullScaleSquareAndSilence)
{
    GeneratedConverter square (44100, 44100, squareFrames (50.0, 44100, 1.0f));
    const auto s = square.columns (0, 1000);
    float largest = -1e9f, smallest = 1e9f;
    for (int i = 0; i < 1000; ++i)
    {
        largest = std::max (largest, s.at (waveform::kChannelMaximum, i));
        smallest = std::min (smallest, s.at (waveform::kChannelMinimum, i));
    }
    // The range is that of 16-bit samples and not symmetric: +1.0 x 32,768 is held at 32,767,
    // while -1.0 reaches -32,768.
    EXPECT_EQ (largest, 32767.0f);
    EXPECT_EQ (smallest, -32768.0f);

    GeneratedConverter silence (44100, 44100, silentFrames());
    const auto z = silence.columns (0, 1000);
    for (int ch = 0; ch < kNumWaveChannels; ++ch)
        for (int i = 0; i < 1000; ++i)
            ASSERT_EQ (z.at (ch, i), 0.0f) << "channel " << ch << " column " << i;
}

// At 44.1 kHz the second request starts at column 512, inside the first 520-column block, so
// filter history has to survive a request boundary that is not a block boundary. Both colour modes
// are tried because their filters differ.
TEST (WaveColumns, ConsecutiveRequestsEqualOnePassBitForBit)
{
    for (int mode : { 1, 0 })
    {
        GeneratedConverter whole (44100, 100000, hashFrames(), mode);
        const auto one = whole.columns (0, 1024);
        GeneratedConverter split (44100, 100000, hashFrames(), mode);
        const auto first = split.columns (0, 512);
        const auto second = split.columns (512, 512);
        EXPECT_TRUE (sameColumns (one, 0, first, 0, 512)) << "mode " << mode;
        EXPECT_TRUE (sameColumns (one, 512, second, 0, 512)) << "mode " << mode;
    }
}

TEST (WaveColumns, AJumpRestartsTheFiltersAtTheUnitBoundary)
{
    // Column 1,024 lies in unit 102 (columns 1,020.., samples 44,982..): a
    // cold request there equals a continuous pass over the signal silenced
    // before sample 44,982, and differs from one over the whole signal.
    const auto signal = hashFrames();
    // Filters fed only zeros stay at rest, so silence up to the unit's first sample, 1,020 x 44.1
    // = 44,982, stands in for a fresh start there.
    const auto fromUnit = [signal] (std::int64_t i) { return i < 44982 ? vqxfrm::Float2 {} : signal (i); };

    GeneratedConverter cold (44100, 100000, signal);
    const auto jumped = cold.columns (1024, 512);
    GeneratedConverter silencedBefore (44100, 100000, fromUnit);
    const auto reference = silencedBefore.columns (0, 1536);
    GeneratedConverter continuous (44100, 100000, signal);
    const auto unbroken = continuous.columns (0, 1536);

    EXPECT_TRUE (sameColumns (jumped, 0, reference, 1024, 512));
    // Shows that history does reach these columns; without this the equality above would hold even
    // if the restart had no effect.
    EXPECT_FALSE (sameColumns (jumped, 0, unbroken, 1024, 512));
    EXPECT_EQ (cold.converter.getNextColumn(), 1536);
}

TEST (WaveColumns, EveryColumnAtEveryRateHoldsItsOwnSamples)
{
    // Up to 200 kHz, where a converter block is 102,400 frames.
    for (int rate : { 8000, 22050, 44100, 48000, 88200, 96000, 190050, 192000, 200000 })
    {
        // The extra 77 frames leave the last column partly filled at each of these rates; at 48
        // kHz the track is 3,001.6 columns long.
        const auto frames = (std::uint32_t) (rate * 3 + 77);
        const auto signal = hashFrames();
        GeneratedConverter g (rate, frames, signal);
        const auto total = (int) (((std::int64_t) frames * 1000 + rate - 1) / rate);
        ASSERT_EQ (g.converter.getTotalColumns(), total) << rate;
        bool allMatch = true;
        // Runs on past the end, so the final request lies wholly after the track and must be all
        // zeros.
        for (int first = 0; first < total + 512 && allMatch; first += 512)
        {
            const auto c = g.columns (first, 512);
            for (int i = 0; i < 512 && allMatch; ++i)
            {
                const std::int64_t column = first + i;
                float largest = 0.0f, smallest = 0.0f;
                if (column < total)
                {
                    const auto begin = (column * rate + 999) / 1000, end = ((column + 1) * rate + 999) / 1000;
                    largest = -1e9f;
                    smallest = 1e9f;
                    for (auto k = begin; k < end; ++k)
                    {
                        // Frames after the end count as silence, so in the last column 0 takes
                        // part in both the maximum and the minimum.
                        const auto f = k < frames ? signal (k) : vqxfrm::Float2 {};
                        // The expected mono value is the mean of left and right, taken in double
                        // and rounded to float once. The scaling by 32,768 below is a power of two
                        // and adds no rounding, which makes exact comparison possible.
                        const auto v = (float) (((double) f.left + (double) f.right) * 0.5);
                        largest = std::max (largest, v);
                        smallest = std::min (smallest, v);
                    }
                    largest *= 32768.0f;
                    smallest *= 32768.0f;
                }
                allMatch = c.at (waveform::kChannelMaximum, i) == largest && c.at (waveform::kChannelMinimum, i) == smallest;
                // Once a column differs, allMatch ends the loops for this rate, so one failure is
                // reported instead of thousands.
                EXPECT_TRUE (allMatch) << rate << " Hz column " << column;
            }
        }
    }
}

TEST (WaveColumns, TenMinuteTrackHasEveryColumn)
{
    // 26,460,000 frames: length x 1,000 does not fit 32 bits.
    constexpr std::uint32_t frames = 44100u * 600u;
    // A 1,000 Hz period lasts exactly one column, so each column meets the positive half and peaks
    // at 0.5 x 32,768 = 16,384.
    GeneratedConverter g (44100, frames, squareFrames (1000.0, 44100, 0.5f));
    ASSERT_EQ (g.converter.getTotalColumns(), 600000);
    int silentColumns = 0;
    Columns c (512);
    int first = 0;
    // The condition amounts to first < 600,000. One buffer is reused to avoid holding all 600,000
    // columns of six channels.
    for (; first + 512 < 600000 + 512; first += 512)
    {
        g.converter.produceColumns (first, c.outputs(), 512);
        for (int i = 0; i < 512; ++i)
            if (first + i < 600000 && c.at (waveform::kChannelMaximum, i) != 16384.0f)
                ++silentColumns;
    }
    EXPECT_EQ (silentColumns, 0);
    // The last request held columns 599,552 .. 600,063.
    ASSERT_EQ (first - 512, 599552);
    EXPECT_EQ (c.at (waveform::kChannelMaximum, 599999 - 599552), 16384.0f);
    // The previous request left 16,384 in this slot, so a 0 here was written by the last one.
    EXPECT_EQ (c.at (waveform::kChannelMaximum, 600000 - 599552), 0.0f);
}

namespace
{

struct Section
{
    bool highPass;
    double frequency;
};

// |H(f)| of a Q = 1/sqrt 2 cookbook section.
double sectionGain (Section s, double f, double fs)
{
    const double w = 2.0 * M_PI * s.frequency / fs, cw = std::cos (w), alpha = std::sin (w) / std::sqrt (2.0);
    const double a0 = 1.0 + alpha;
    const double b0 = (s.highPass ? (1.0 + cw) / 2.0 : (1.0 - cw) / 2.0) / a0;
    const double b1 = (s.highPass ? -(1.0 + cw) : (1.0 - cw)) / a0;
    const double a1 = -2.0 * cw / a0, a2 = (1.0 - alpha) / a0;
    const auto z1 = std::polar (1.0, -2.0 * M_PI * f / fs);
    const auto h = (b0 + b1 * z1 + b0 * z1 * z1) / (1.0 + a1 * z1 + a2 * z1 * z1);
    return std::abs (h);
}

// Sections in series multiply their gains: two at the same frequency give about -6 dB there.
double chainGainDb (const std::vector<Section>& chain, double f, double fs)
{
    double g = 1.0;
    for (const auto& s : chain)
        g *= sectionGain (s, f, fs);
    return 20.0 * std::log10 (g);
}

} // namespace

TEST (WaveColumns, BandsFollowTheirSectionsAtThirdOctaves)
{
    constexpr double fs = 44100.0, amplitude = 0.5;
    struct Mode
    {
        int mode;
        std::vector<Section> low, mid, high;
    };
    // The filter chains each colour mode is expected to apply, in the order low, mid, high. Mode 1
    // uses single sections with overlapping bands; mode 0 doubles each section, for steeper slopes
    // that meet at 200 and 2,000 Hz.
    const Mode modes[] = {
        { 1, { { false, 100.0 } }, { { true, 300.0 }, { false, 3000.0 } }, { { true, 1500.0 } } },
        { 0, { { false, 200.0 }, { false, 200.0 } },
          { { true, 200.0 }, { true, 200.0 }, { false, 2000.0 }, { false, 2000.0 } },
          { { true, 2000.0 }, { true, 2000.0 } } },
    };
    for (const auto& m : modes)
    {
        const std::pair<int, const std::vector<Section>*> channels[] = {
            { waveform::kChannelLow, &m.low },
            { waveform::kChannelMid, &m.mid },
            { waveform::kChannelHigh, &m.high },
        };
        // The one-colour channel is expected to be the same in both modes, so its chain stands
        // outside the mode table.
        const std::vector<Section> oneColour { { false, 150.0 } };
        for (int band = -17; band <= 12; ++band)
        {
            // Steps of a tenth of a decade, from about 20 Hz to 15.8 kHz. Band -10 is 100 Hz,
            // where mode 1's low channel should read about -3 dB.
            const double f = 1000.0 * std::pow (10.0, band / 10.0);
            GeneratedConverter g (44100, 66150, sineFrames (f, 44100, amplitude), m.mode);
            const auto c = g.columns (0, 1500);
            // The first half second lets the filters settle.
            // Deep in a stop band the sections' 32-bit history shows: its
            // rounding, raised by up to 62 dB near DC by the 200 Hz high-pass
            // recursion, leaves a floor about 104 dB under the tone in mode
            // 0's mid band. Below -70 dB a band must just stay that far down.
            for (const auto& [channel, chain] : channels)
            {
                // Dividing by full scale and amplitude makes an unfiltered tone 0 dB. A 20 Hz
                // period spans 50 columns, so the crest is sought over a whole second of them.
                const double measured = 20.0 * std::log10 (peak (c, channel, 500, 1500) / 32768.0 / amplitude);
                const double expected = chainGainDb (*chain, f, fs);
                if (expected > -70.0)
                    EXPECT_NEAR (measured, expected, 0.1) << "mode " << m.mode << " channel " << channel << " at " << f << " Hz";
                else
                    EXPECT_LT (measured, -70.0) << "mode " << m.mode << " channel " << channel << " at " << f << " Hz";
            }
            const double one = 20.0 * std::log10 (peak (c, waveform::kChannelOneColour, 500, 1500) / 32768.0 / amplitude);
            EXPECT_NEAR (one, chainGainDb (oneColour, f, fs), 0.1) << "one-colour at " << f << " Hz";
        }
    }
}
