/*
 * Feeds synthetic signals to the whole-track overview and checks its 1200 columns against values
 * that can be worked out by hand. Four of the tests go through one helper, which calls setup once
 * with the rate and the frame total, then append for each chunk in order, then toBytes. The
 * interim test makes those calls itself so that it can stop a third of the way through. The last
 * test needs no analyser object: it holds the static splitBands against nine filter sections
 * stepped one sample at a time.
 */
#include "Source/analysis/Kernels/WholeWaveAnalyzer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

namespace
{

// Runs a mono signal (full scale 1.0) through an analyser in two-second
// chunks as the worker does (or in chunks of `chunk` frames), over frames - 1.
std::vector<db::sWholeWaveInfo> overviewOf (const std::vector<double>& mono, int rate,
                                            std::vector<std::int64_t>* columnsAfterChunks = nullptr,
                                            std::int64_t chunk = 0)
{
    analyzer::WholeWaveAnalyzer overview;
    // The last sample is left out of the total, so rate + 1 samples make exactly one second. With
    // fewer than two samples append is not called at all.
    const auto total = (std::int64_t) mono.size() - 1;
    overview.setup (rate, total);
    for (std::int64_t position = 0; position < total;)
    {
        // The last chunk is cut to what remains. 180 s at 44100 are 7937999 frames after the
        // subtraction: 89 chunks of 88200 and one of 88199.
        const auto n = std::min<std::int64_t> (chunk > 0 ? chunk : 2 * rate, total - position);
        overview.append (mono.data() + position, n);
        position += n;
        if (columnsAfterChunks != nullptr)
            columnsAfterChunks->push_back (overview.getColumnsMade());
    }
    std::vector<db::sWholeWaveInfo> bytes (analyzer::WholeWaveAnalyzer::kColumns);
    overview.toBytes (bytes.data());
    return bytes;
}

} // namespace

TEST (WholeWaveAnalyzer, SilenceThenHalfScaleSquareWave)
{
    for (int rate : { 44100, 48000 })
    {
        std::vector<double> mono ((std::size_t) rate * 180, 0.0);
        // The step comes at 90 s of 180. Each column covers 180 / 1200 = 0.15 s, so the square
        // wave starts with column 600.
        for (std::size_t i = (std::size_t) rate * 90; i < mono.size(); ++i)
            mono[i] = (i / 100) % 2 == 0 ? 0.5 : -0.5;
        std::vector<std::int64_t> progress;
        const auto columns = overviewOf (mono, rate, &progress);

        // Column 599, which borders on the step, is checked by neither loop.
        for (int c = 0; c <= 598; ++c)
        {
            const auto& v = columns[(std::size_t) c];
            ASSERT_TRUE (v.maximum == 0 && v.minimum == 0 && v.colourMaximum == 0 && v.low == 0 && v.mid == 0
                         && v.high == 0)
                << "column " << c << " at " << rate;
        }
        for (int c = 600; c < 1200; ++c)
        {
            // Half scale is 0.5 * 128 = 64 on either side of zero.
            EXPECT_EQ (columns[(std::size_t) c].maximum, 64) << c;
            EXPECT_EQ (columns[(std::size_t) c].minimum, -64) << c;
            EXPECT_GT (columns[(std::size_t) c].colourMaximum, 0) << c;
        }
        // Columns appear as the track is read, all of them at its end.
        EXPECT_GT (progress[progress.size() / 2], 400);
        // Of 90 entries the middle one is index 45, taken after 46 chunks or 92 s. That is about
        // 92 / 180 * 1200 = 613 columns, well inside both limits even if some columns wait for
        // more input.
        EXPECT_LT (progress[progress.size() / 2], 800);
        EXPECT_EQ (progress.back(), 1200);
    }
}

TEST (WholeWaveAnalyzer, BandsFollowTheTonesFrequency)
{
    constexpr int rate = 44100;
    auto tone = [] (double frequency)
    {
        std::vector<double> mono ((std::size_t) rate * 10);
        for (std::size_t i = 0; i < mono.size(); ++i)
            mono[i] = 0.8 * std::sin (2.0 * M_PI * frequency * (double) i / rate);
        // Column 600 lies 5 s into the tone, far from its onset, so the filters' response to the
        // start does not count.
        return overviewOf (mono, rate)[600];
    };
    const auto low = tone (60.0), mid = tone (800.0), high = tone (8000.0);
    // The tone's own band must beat four times the larger of the other two: if those read 3 and 5,
    // it has to be above 20.
    EXPECT_GT (low.low, 4 * std::max<int> (low.mid, low.high));
    EXPECT_GT (mid.mid, 4 * std::max<int> (mid.low, mid.high));
    EXPECT_GT (high.high, 4 * std::max<int> (high.low, high.mid));
    // The 400 Hz low-pass level passes the bass and stops the treble.
    EXPECT_GT (low.colourMaximum, 80);
    EXPECT_LT (high.colourMaximum, 5);
}

TEST (WholeWaveAnalyzer, FullScaleSaturatesAndShortTracksFillEveryColumn)
{
    constexpr int rate = 48000;
    // One second: fewer milliseconds than columns, so items repeat.
    std::vector<double> mono ((std::size_t) rate + 1);
    // The wave changes sign every 24 frames, half a millisecond at 48000, so each millisecond
    // holds both extremes and no column can miss one of them.
    for (std::size_t i = 0; i < mono.size(); ++i)
        mono[i] = (i / 24) % 2 == 0 ? 1.0 : -1.0;
    const auto columns = overviewOf (mono, rate);
    for (int c = 0; c < 1200; ++c)
    {
        // 1.0 * 128 would be 128, so the top is held at 127, while -1.0 reaches -128 exactly.
        EXPECT_EQ (columns[(std::size_t) c].maximum, 127) << c;
        EXPECT_EQ (columns[(std::size_t) c].minimum, -128) << c;
    }
}

TEST (WholeWaveAnalyzer, InterimColumnsAndZerosForTheRest)
{
    constexpr int rate = 44100;
    analyzer::WholeWaveAnalyzer overview;
    const std::int64_t total = (std::int64_t) rate * 60;
    overview.setup (rate, total);
    std::vector<double> chunk ((std::size_t) 2 * rate, 0.25);
    // Ten chunks are 20 s of the 60 announced to setup, so no more than 20 / 60 * 1200 = 400
    // columns can be finished.
    for (int i = 0; i < 10; ++i)
        overview.append (chunk.data(), (std::int64_t) chunk.size());
    const auto made = overview.getColumnsMade();
    EXPECT_GT (made, 350);
    EXPECT_LE (made, 400);
    std::vector<db::sWholeWaveInfo> bytes (1200);
    overview.toBytes (bytes.data());
    EXPECT_EQ (bytes[10].maximum, 32);
    // The count of finished columns is also the index of the first unfinished one, which must read
    // zero and not a partial value.
    EXPECT_EQ (bytes[(std::size_t) made].maximum, 0);
    EXPECT_EQ (bytes[1199].maximum, 0);
}

TEST (WholeWaveAnalyzer, ChunksOfAnyLengthGiveTheSameOverview)
{
    for (const int rate : { 44100, 48000 })
    {
        // 7.3 s of a tone whose level and pitch move, so every column differs.
        std::vector<double> mono ((std::size_t) (rate * 73 / 10));
        for (std::size_t i = 0; i < mono.size(); ++i)
        {
            const double t = (double) i / rate;
            // The phase 100t + 400t² gives a pitch of 100 + 800t, from 100 Hz up to 5940 Hz at 7.3
            // s. The level ends at 0.93, below full scale, where saturation could hide a
            // difference.
            mono[i] = (0.2 + 0.1 * t) * std::sin (2.0 * M_PI * (100.0 + 400.0 * t) * t);
        }
        const auto byTwoSeconds = overviewOf (mono, rate);
        // Shorter than a block, a block and a bit, and several blocks at once.
        for (const std::int64_t chunk : { (std::int64_t) 1000, (std::int64_t) 2 * rate + 17, (std::int64_t) 5 * rate })
        {
            // 1000 frames at 44100 end 22.7 ms in, in the middle of a millisecond, so whatever is
            // half gathered there has to carry over to the next append.
            const auto other = overviewOf (mono, rate, nullptr, chunk);
            for (int c = 0; c < analyzer::WholeWaveAnalyzer::kColumns; ++c)
            {
                const auto& a = byTwoSeconds[(std::size_t) c];
                const auto& b = other[(std::size_t) c];
                ASSERT_TRUE (a.maximum == b.maximum && a.minimum == b.minimum && a.colourMaximum == b.colourMaximum
                             && a.low == b.low && a.mid == b.mid && a.high == b.high)
                    << "rate " << rate << ", chunk " << chunk << ", column " << c;
            }
        }
    }
}

TEST (WholeWaveAnalyzer, BandSplitEqualsItsSectionsRunOneAfterTheOther)
{
    // The overview's own designs and a set of sharper ones, each over a
    // signal from silence to full scale, in two calls so the carried state
    // counts too.
    struct Case
    {
        // The cut-offs are in radians per second: 2513.27 is 2π * 400, the 400 Hz of the level
        // low-pass.
        double rate, low, high, level;
    };
    for (const auto& c : { Case { 44100.0, 1256.6370614359173, 12566.370614359172, 2513.2741228718346 },
                           Case { 48000.0, 400.0, 30000.0, 9000.0 } })
    {
        analyzer::BandPassFilter split[9];
        // Sections 0 and 1 make the low band, 2 to 5 the mid band (two high-passes at the low
        // cut-off, then two low-passes at the high one), 6 and 7 the high band, and 8 the level.
        const double cutOffs[9] = { c.low, c.low, c.low, c.low, c.high, c.high, c.high, c.high, c.level };
        for (int s = 0; s < 9; ++s)
        {
            const bool lowPass = s < 2 || s == 4 || s == 5 || s == 8;
            if (lowPass)
                split[s].designLowPass (cutOffs[s], c.rate, balib::kButterworthAlpha);
            else
                split[s].designHighPass (cutOffs[s], c.rate, balib::kButterworthAlpha);
        }
        analyzer::BandPassFilter alone[9];
        // Copied after the design and before the first sample, so both sets start with the same
        // coefficients and the same state.
        std::copy (std::begin (split), std::end (split), std::begin (alone));

        const std::size_t n = 5000;
        std::vector<double> x (n), low (n), mid (n), high (n), level (n);
        for (std::size_t i = 0; i < n; ++i)
            x[i] = (double) i / n * std::sin (0.21 * (double) i) + 0.3 * std::cos (0.0031 * (double) i * (double) i);
        // The calls take 1733 and 3267 samples. The second one continues from the state that the
        // first left in split.
        analyzer::WholeWaveAnalyzer::splitBands (split, x.data(), low.data(), mid.data(), high.data(), level.data(), 1733);
        analyzer::WholeWaveAnalyzer::splitBands (split, x.data() + 1733, low.data() + 1733, mid.data() + 1733,
                                                 high.data() + 1733, level.data() + 1733, (std::int32_t) n - 1733);
        for (std::size_t i = 0; i < n; ++i)
        {
            ASSERT_EQ (low[i], alone[1].step (alone[0].step (x[i]))) << i;
            // The innermost call runs first, so the sample passes 2, 3, 4 and 5 in that order.
            // Another order would round differently and fail the exact comparison. Each step also
            // moves its section's state, so every section must be stepped once per sample.
            ASSERT_EQ (mid[i], alone[5].step (alone[4].step (alone[3].step (alone[2].step (x[i]))))) << i;
            ASSERT_EQ (high[i], alone[7].step (alone[6].step (x[i]))) << i;
            ASSERT_EQ (level[i], alone[8].step (x[i])) << i;
        }
        for (int s = 0; s < 9; ++s)
        {
            // Equal outputs are not enough: the state left behind must match too, or a third call
            // could drift apart.
            EXPECT_EQ (split[s].x1, alone[s].x1) << s;
            EXPECT_EQ (split[s].x2, alone[s].x2) << s;
            EXPECT_EQ (split[s].y1, alone[s].y1) << s;
            EXPECT_EQ (split[s].y2, alone[s].y2) << s;
        }
    }
}
