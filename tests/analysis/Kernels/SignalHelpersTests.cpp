/*
 * Tests the low-level signal routines: biquad filter chains with decimation, the factor-8 low-pass
 * decimator, the radix-2 FFT and two small sorts. Most checks compare a fast form with a plain
 * one, such as several cascades run together against each alone, or eight lanes side by side
 * against single blocks, and demand identical values and not just close ones. Biquad sections
 * carry their state in z1 and z2 from block to block, so the filter tests compare those as well as
 * the output. The lane tests are skipped where the processor can't run them.
 */
#include "KernelTestSupport.h"
#include "Source/analysis/Kernels/SignalHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

namespace
{

// Each section has its cutoff at a tenth of the sampling rate and a Q of 1/sqrt(2), which is what
// alpha = sin(w) / sqrt(2) amounts to. The coefficients are divided by a0, so a section needs no
// field for it. The factor only says how many filtered samples go into one output.
BiquadCascade lowpassCascade (int factor)
{
    // Four identical Butterworth-like sections at a tenth of the rate.
    BiquadCascade cascade;
    const double w = 2.0 * M_PI * 0.1, cosW = std::cos (w), alpha = std::sin (w) / std::sqrt (2.0);
    const double a0 = 1.0 + alpha;
    for (auto& s : cascade.sections)
    {
        s.b0 = (1.0 - cosW) * 0.5 / a0;
        s.b1 = (1.0 - cosW) / a0;
        s.b2 = s.b0;
        s.a1 = -2.0 * cosW / a0;
        s.a2 = (1.0 - alpha) / a0;
    }
    cascade.factor = factor;
    return cascade;
}

// Some callers pass a temporary vector that is gone after the call, so the tests rely on assign
// copying the values into the array.
void fill (AnalysisDoubleArray& array, const std::vector<double>& values)
{
    AnalysisDoubleArray::assign (array, values.data(), (std::int32_t) values.size());
}

// Uniform values from -1 to 1. The same seed and length give the same signal, so failures can be
// reproduced.
std::vector<double> noise (std::size_t n, unsigned seed)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<double> dist (-1.0, 1.0);
    std::vector<double> v (n);
    for (auto& x : v)
        x = dist (random);
    return v;
}

} // namespace

TEST (BiquadCascadeRun, FactorBelowTwoLeavesOutputUntouched)
{
    for (int factor : { 1, 0, -3 })
    {
        auto cascade = lowpassCascade (factor);
        AnalysisDoubleArray input, output;
        fill (input, { 1.0, 2.0, 3.0 });
        // Known content makes it visible that a refused run touches neither the values nor the
        // count.
        fill (output, { 7.0, 8.0 });
        EXPECT_FALSE (biquadCascadeRun (cascade, input, output));
        ASSERT_EQ (output.count, 2);
        EXPECT_EQ (output.data[0], 7.0);
        EXPECT_EQ (output.data[1], 8.0);
    }
}

TEST (BiquadCascadeRun, EmptyInputAndInputWithoutStorage)
{
    auto cascade = lowpassCascade (2);
    AnalysisDoubleArray empty, output;
    // Sized to zero, this array counts as valid and empty, and the run succeeds with no output.
    // The default-constructed one below makes the run fail.
    AnalysisDoubleArray::setSize (empty, 0, false);
    EXPECT_TRUE (biquadCascadeRun (cascade, empty, output));
    EXPECT_EQ (output.count, 0);

    AnalysisDoubleArray none;
    // Filled beforehand so that the count of 0 proves the failing run cleared it, unlike a run
    // refused for its factor, which leaves the output as it was.
    fill (output, { 1.0, 2.0, 3.0 });
    EXPECT_FALSE (biquadCascadeRun (cascade, none, output));
    EXPECT_EQ (output.count, 0);
}

TEST (BiquadCascadeRun, ThreeTogetherEqualEachRunAlone)
{
    // Three cascades of different designs and factors over the same blocks,
    // the second block carrying the state of the first.
    auto designed = [] (int factor, double scale) {
        // Scales b0 up and b2 down along the chain, so the sections differ within a cascade as
        // well as between cascades. With scale 0.7, b0 is multiplied by 0.7, 0.8, 0.9 and 1.0, and
        // b2 by 0.7, 0.65, 0.6 and 0.55.
        auto cascade = lowpassCascade (factor);
        for (int s = 0; s < 4; ++s)
        {
            cascade.sections[s].b0 *= scale + 0.1 * s;
            cascade.sections[s].b2 *= scale - 0.05 * s;
        }
        return cascade;
    };
    BiquadCascade together[3] = { designed (2, 1.0), designed (8, 0.7), designed (32, 1.3) };
    // Copied before anything runs, so both sets start from the same coefficients and the same
    // state.
    BiquadCascade alone[3] = { together[0], together[1], together[2] };
    AnalysisDoubleArray outputs[3], expected[3];
    // 3001 is a multiple of none of the factors 2, 8 and 32, so in the first block each cascade
    // ends on an incomplete group; 1024 is a multiple of all three.
    for (const auto& [count, seed] : { std::pair<int, unsigned> { 3001, 5 }, std::pair<int, unsigned> { 1024, 6 } })
    {
        AnalysisDoubleArray input;
        fill (input, noise ((std::size_t) count, seed));
        ASSERT_TRUE (biquadCascadeRunThree ({ &together[0], &together[1], &together[2] }, input,
                                            { &outputs[0], &outputs[1], &outputs[2] }));
        for (int c = 0; c < 3; ++c)
        {
            ASSERT_TRUE (biquadCascadeRun (alone[c], input, expected[c]));
            ASSERT_EQ (outputs[c].count, expected[c].count) << c;
            for (std::int32_t i = 0; i < expected[c].count; ++i)
                ASSERT_EQ (outputs[c].data[i], expected[c].data[i]) << "cascade " << c << ", value " << i;
            // Equal outputs alone could hide a state that is already wrong, because the last
            // samples of a block may not reach an output. Such an error would show only in a later
            // block.
            for (int s = 0; s < 4; ++s)
            {
                EXPECT_EQ (together[c].sections[s].z1, alone[c].sections[s].z1);
                EXPECT_EQ (together[c].sections[s].z2, alone[c].sections[s].z2);
            }
        }
    }
}

TEST (BiquadCascadeRun, KeepsLastSampleOfEveryCompleteGroup)
{
    const auto signal = noise (10, 1);
    // The reference uses factor 2 because a factor of 1 is refused and would give no filtered
    // signal to compare with.
    auto reference = lowpassCascade (2);
    AnalysisDoubleArray input, full, decimated;
    fill (input, signal);
    // Factor 2 over 10 samples keeps every odd sample: the filtered signal
    // at those indices.
    ASSERT_TRUE (biquadCascadeRun (reference, input, full));
    auto cascade = lowpassCascade (4);
    ASSERT_TRUE (biquadCascadeRun (cascade, input, decimated));
    // The ten samples form the groups 0-3 and 4-7, and samples 8 and 9 are dropped. In the
    // factor-2 output, index i holds sample 2 * i + 1, so samples 3 and 7 are found at indices 1
    // and 3.
    ASSERT_EQ (decimated.count, 2);
    EXPECT_EQ (decimated.data[0], full.data[1]); // filtered sample 3
    EXPECT_EQ (decimated.data[1], full.data[3]); // filtered sample 7
    // The dropped tail still advanced the states.
    for (int s = 0; s < 4; ++s)
        EXPECT_EQ (cascade.sections[s].z1, reference.sections[s].z1);
}

TEST (BiquadCascadeRun, TwoHalvesFilterLikeOneRun)
{
    const auto signal = noise (4000, 2);
    auto whole = lowpassCascade (4), halves = lowpassCascade (4);
    AnalysisDoubleArray input, first, second, out, outA, outB;
    fill (input, signal);
    // 2000 is a multiple of the factor 4, so the cut falls between two groups and each half gives
    // exactly 500 outputs.
    fill (first, std::vector<double> (signal.begin(), signal.begin() + 2000));
    fill (second, std::vector<double> (signal.begin() + 2000, signal.end()));
    ASSERT_TRUE (biquadCascadeRun (whole, input, out));
    ASSERT_TRUE (biquadCascadeRun (halves, first, outA));
    ASSERT_TRUE (biquadCascadeRun (halves, second, outB));
    ASSERT_EQ (out.count, 1000);
    ASSERT_EQ (outA.count + outB.count, 1000);
    for (int i = 0; i < 500; ++i)
    {
        EXPECT_DOUBLE_EQ (out.data[i], outA.data[i]);
        EXPECT_DOUBLE_EQ (out.data[500 + i], outB.data[i]);
    }
}

TEST (BiquadCascadeRun, FiltersExactlyAsItsSectionsOneAfterTheOther)
{
    const auto signal = noise (3000, 4);
    auto cascade = lowpassCascade (3), sections = lowpassCascade (3);
    // Sections that differ, so their order counts.
    for (int s = 0; s < 4; ++s)
    {
        // In exact arithmetic, filters in series give the same result in any order. With different
        // sections, the states and the rounding depend on the order, and the exact comparisons
        // below catch that.
        cascade.sections[s].b0 *= 1.0 + 0.1 * s;
        sections.sections[s].b0 = cascade.sections[s].b0;
    }
    AnalysisDoubleArray input, out;
    fill (input, signal);
    ASSERT_TRUE (biquadCascadeRun (cascade, input, out));
    // Each section runs over the whole signal, in place, before the next one starts. Output i of
    // the cascade must then be filtered sample 3 * i + 2, the last of its group: 2, 5 and so on up
    // to 2999.
    auto expected = signal;
    for (auto& section : sections.sections)
        biquadSectionRun (section, expected.data(), expected.data(), (std::int32_t) expected.size());
    ASSERT_EQ (out.count, 1000);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ (out.data[i], expected[(std::size_t) (3 * i + 2)]) << i;
    for (int s = 0; s < 4; ++s)
    {
        EXPECT_EQ (cascade.sections[s].z1, sections.sections[s].z1);
        EXPECT_EQ (cascade.sections[s].z2, sections.sections[s].z2);
    }
}

TEST (BiquadCascadeRun, RunsInPlace)
{
    const auto signal = noise (64, 3);
    auto a = lowpassCascade (2), b = lowpassCascade (2);
    AnalysisDoubleArray input, separate, inPlace;
    fill (input, signal);
    fill (inPlace, signal);
    ASSERT_TRUE (biquadCascadeRun (a, input, separate));
    // Output i comes from input sample 2 * i + 1, so writes into the shared array can stay behind
    // the reads. The array shrinks from 64 values to 32.
    ASSERT_TRUE (biquadCascadeRun (b, inPlace, inPlace));
    ASSERT_EQ (inPlace.count, 32);
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ (inPlace.data[i], separate.data[i]);
}

TEST (BiquadSectionsRun, EqualsEachSectionInTurnBitForBit)
{
    // Sections that differ from one another, so that their order shows.
    const auto base = lowpassCascade (2);
    std::vector<BiquadCascade::Section> sections (9);
    for (std::size_t k = 0; k < sections.size(); ++k)
    {
        // Nine sections are made from the four base ones; the growing change to b0 and a2 keeps
        // sections 0, 4 and 8 apart, which would otherwise be equal.
        sections[k] = base.sections[k % 4];
        sections[k].b0 *= 1.0 + 0.01 * (double) k;
        sections[k].a2 *= 1.0 - 0.003 * (double) k;
    }
    // The counts start with the empty chain, which must leave the signal as it is, and go on
    // through short chains to nine sections. Length 0 checks that an empty block leaves the states
    // alone.
    for (int count : { 0, 1, 2, 3, 4, 5, 7, 9 })
        for (std::size_t length : { 0u, 1u, 37u, 1000u })
        {
            // Fresh copies for each combination, so no state leaks from one into the next. The
            // chain holds pointers into chained, which therefore must not be resized while the
            // chain is in use.
            auto chained = sections, oneByOne = sections;
            std::vector<BiquadCascade::Section*> chain;
            for (int k = 0; k < count; ++k)
                chain.push_back (&chained[(std::size_t) k]);
            // Two blocks: the state must carry from the first to the second.
            for (unsigned block = 0; block < 2; ++block)
            {
                auto signal = noise (length, 11u * (unsigned) count + block);
                auto expected = signal;
                // The plain form: one section over the whole block, then the next.
                // biquadSectionsRun must reach the same values and states for the chain as a
                // whole.
                for (int k = 0; k < count; ++k)
                    biquadSectionRun (oneByOne[(std::size_t) k], expected.data(), expected.data(),
                                      (std::int32_t) length);
                biquadSectionsRun (chain.data(), count, signal.data(), (std::int32_t) length);
                for (std::size_t i = 0; i < length; ++i)
                    ASSERT_EQ (signal[i], expected[i]) << "count " << count << " length " << length << " at " << i;
            }
            for (int k = 0; k < count; ++k)
            {
                EXPECT_EQ (chained[(std::size_t) k].z1, oneByOne[(std::size_t) k].z1);
                EXPECT_EQ (chained[(std::size_t) k].z2, oneByOne[(std::size_t) k].z2);
            }
        }
}

TEST (BiquadSectionsRun, FourSectionsOverShortBlocksEqualEachInTurn)
{
    // Blocks no longer than the chain and just past it, one after another:
    // the state must come out of each as the sections in turn leave it.
    const auto base = lowpassCascade (2);
    BiquadCascade::Section chained[4], oneByOne[4];
    for (int k = 0; k < 4; ++k)
    {
        // Both sets get the same altered coefficients and then keep their states across the whole
        // list of lengths; nothing is reset between blocks.
        chained[k] = base.sections[k];
        chained[k].b0 *= 1.0 + 0.02 * k;
        chained[k].a1 *= 1.0 - 0.004 * k;
        oneByOne[k] = chained[k];
    }
    BiquadCascade::Section* const chain[] = { &chained[0], &chained[1], &chained[2], &chained[3] };
    unsigned seed = 40;
    // Blocks of one to three samples are shorter than the chain of four. Returning to 2 and 1
    // after 6 checks that a short block also works from the state a longer one left behind.
    for (std::size_t length : { 1u, 2u, 3u, 4u, 5u, 6u, 2u, 1u })
    {
        auto signal = noise (length, seed++);
        auto expected = signal;
        for (auto& section : oneByOne)
            biquadSectionRun (section, expected.data(), expected.data(), (std::int32_t) length);
        biquadSectionsRun (chain, 4, signal.data(), (std::int32_t) length);
        for (std::size_t i = 0; i < length; ++i)
            ASSERT_EQ (signal[i], expected[i]) << "length " << length << " at " << i;
        for (int k = 0; k < 4; ++k)
        {
            ASSERT_EQ (chained[k].z1, oneByOne[k].z1) << "length " << length << " section " << k;
            ASSERT_EQ (chained[k].z2, oneByOne[k].z2) << "length " << length << " section " << k;
        }
    }
}

// The work buffer receives the whole filtered signal and out each eighth value of it, from index 7
// to index 3999. The second pass over the same input must start near zero and overshoot again, so
// unlike the biquad cascades this filter carries nothing from one call to the next. The step ends
// at about 1.04 and not at 1, a gain of roughly 0.3 dB for a constant input.
TEST (DecimateLowpass8, StepResponseOvershootsThenSettlesInEveryBlock)
{
    std::vector<float> ones (4000, 1.0f), work (4000), out (500);
    for (int block = 0; block < 2; ++block)
    {
        decimateLowpass8 (kerneltest::presentAnalyzer(), out.data(), 500, ones.data(), 4000, 8, 44100,
                          work.data());
        EXPECT_LT (std::fabs (work[0]), 1.0e-5f);
        const auto peak = std::max_element (work.begin(), work.end());
        EXPECT_NEAR (*peak, 1.17f, 0.01f);
        EXPECT_NEAR ((double) (peak - work.begin()), 27.0, 3.0);
        EXPECT_NEAR (work.back(), 1.04f, 0.005f);
        for (int i = 0; i < 500; ++i)
            EXPECT_EQ (out[(std::size_t) i], work[(std::size_t) (7 + 8 * i)]);
    }
}

TEST (DecimateLowpass8, ZerosGiveZerosAndNoAnalyzerWritesNothing)
{
    // The fives are markers: a null analyser must leave both buffers as they are, and the second
    // call must then replace every value in out.
    std::vector<float> zeros (800, 0.0f), work (800, 5.0f), out (100, 5.0f);
    decimateLowpass8 (nullptr, out.data(), 100, zeros.data(), 800, 8, 44100, work.data());
    EXPECT_TRUE (std::all_of (work.begin(), work.end(), [] (float v) { return v == 5.0f; }));
    EXPECT_TRUE (std::all_of (out.begin(), out.end(), [] (float v) { return v == 5.0f; }));
    decimateLowpass8 (kerneltest::presentAnalyzer(), out.data(), 100, zeros.data(), 800, 8, 44100, work.data());
    EXPECT_TRUE (std::all_of (out.begin(), out.end(), [] (float v) { return v == 0.0f; }));
}

TEST (DecimateLowpass8, PassesLowToneAndStopsHighTone)
{
    // 44100 / 8 gives 5512 outputs, so the last four samples don't make up a full group.
    const int n = 44100;
    std::vector<float> work ((std::size_t) n), out ((std::size_t) n / 8);
    auto levelOf = [&] (double frequency)
    {
        std::vector<float> tone ((std::size_t) n);
        for (int i = 0; i < n; ++i)
            tone[(std::size_t) i] = (float) std::sin (2.0 * M_PI * frequency * i / 44100.0);
        decimateLowpass8 (kerneltest::presentAnalyzer(), out.data(), n / 8, tone.data(), n, 8, 44100, work.data());
        float peak = 0.0f;
        // Only the second half is searched, because the overshoot at the start would otherwise set
        // the peak.
        for (int i = n / 2; i < n; ++i)
            peak = std::max (peak, std::fabs (work[(std::size_t) i]));
        return 20.0 * std::log10 (peak);
    };
    // The tone has amplitude 1, so 0 dB means it passes unchanged. 5512.5 Hz is exactly the
    // decimated rate and would fold down to a constant value, so it has to be nearly gone: -60 dB
    // is a thousandth.
    EXPECT_NEAR (levelOf (1000.0), 0.0, 0.5);
    EXPECT_LT (levelOf (5512.5), -60.0);
}

TEST (DecimateLowpass8, BlocksSideBySideEqualEachBlockAlone)
{
    if (! decimateLanesAvailable())
        GTEST_SKIP() << "the processor lacks AVX2 and FMA";
    // Blocks on the 16-bit scale as the key detector's chunks hold them:
    // tones with noise, full-scale clipping steps and silence, of equal and
    // of different lengths, some keeping fewer outputs than they could and
    // some lanes empty.
    auto block = [] (unsigned seed, std::int32_t n)
    {
        // The seed picks the kind of block by its remainder modulo 4: 3 is silence, 2 a step that
        // flips between the 16-bit limits every 3000 samples, and 0 or 1 a tone of 55 to 605 Hz
        // with noise, rounded to whole numbers like real 16-bit samples.
        std::mt19937 random (seed);
        std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
        std::vector<float> v ((std::size_t) n);
        const double frequency = 55.0 * (1 + seed % 11);
        for (std::int32_t i = 0; i < n; ++i)
        {
            const double tone = std::sin (2.0 * M_PI * frequency * i / 44100.0);
            const float step = (i / 3000) % 2 == 0 ? 32767.0f : -32768.0f;
            v[(std::size_t) i] = seed % 4 == 3 ? 0.0f
                               : seed % 4 == 2 ? step
                                               : std::round ((float) (20000.0 * tone) + 3000.0f * dist (random));
        }
        return v;
    };
    // One call to the lanes. Entries not listed in a case are zero, so lanes beyond the number of
    // blocks have no length and no outputs.
    struct Case
    {
        std::int32_t blocks;
        std::int32_t lengths[kDecimateLanes];
        std::int32_t counts[kDecimateLanes]; // -1: as many as the block gives
    };
    const Case cases[] = {
        { 8, { 88200, 88200, 88200, 88200, 88200, 88200, 88200, 88200 }, { -1, -1, -1, -1, -1, -1, -1, -1 } },
        { 3, { 88200, 88200, 12345 }, { -1, -1, -1 } },
        { 8, { 96000, 96000, 96000, 96000, 96000, 96000, 96000, 4000 }, { -1, -1, 7, -1, 0, -1, -1, 1 } },
        { 1, { 17 }, { -1 } },
        { 5, { 800, 8000, 80, 8, 88200 }, { -1, -1, -1, -1, 100 } },
    };
    for (const auto& t : cases)
    {
        SCOPED_TRACE (t.blocks);
        std::int32_t longest = 0;
        for (std::int32_t c = 0; c < t.blocks; ++c)
            longest = std::max (longest, t.lengths[c]);
        // Each block in its own row, silence after its end up to the eight
        // samples the lanes read at a time.
        const auto rowLength = (std::size_t) (longest + 7) / 8 * 8;
        // The outer vectors may grow while pointers to their rows are already stored. That works
        // because moving a vector keeps its heap buffer; fixed arrays as rows would leave the
        // pointers dangling.
        std::vector<std::vector<float>> rows, inputs, expected, got;
        const float* blocks[kDecimateLanes];
        std::int32_t counts[kDecimateLanes] = {};
        float* destinations[kDecimateLanes];
        for (std::int32_t c = 0; c < kDecimateLanes; ++c)
        {
            const std::int32_t n = c < t.blocks ? t.lengths[c] : 0;
            inputs.push_back (block ((unsigned) (c + 7 * t.blocks), n));
            // A count of -1 becomes the number of complete groups: 12345 samples give 1543 outputs
            // and 17 give 2. Other counts are used as listed, including 0.
            counts[c] = c >= t.blocks ? 0 : t.counts[c] < 0 ? n / 8 : t.counts[c];
            rows.emplace_back (rowLength, 0.0f);
            std::copy (inputs.back().begin(), inputs.back().end(), rows.back().begin());
            blocks[c] = rows.back().data();
            // One element more than the outputs, set to -1, stands as a guard behind them; the
            // comparison below covers it too. The work buffer has at least one element even for an
            // empty lane.
            std::vector<float> work ((std::size_t) std::max (n, 1)), out ((std::size_t) counts[c] + 1, -1.0f);
            decimateLowpass8 (kerneltest::presentAnalyzer(), out.data(), counts[c], inputs.back().data(), n, 8, 44100,
                              work.data());
            expected.push_back (out);
            got.emplace_back ((std::size_t) counts[c] + 1, -1.0f);
            destinations[c] = got.back().data();
        }
        // The lanes get one common length, the longest, while the reference ran each block at its
        // own length. A shorter block's outputs therefore must not depend on the silence after its
        // end.
        decimateLowpass8Lanes (destinations, counts, blocks, longest, 8);
        for (std::int32_t c = 0; c < kDecimateLanes; ++c)
        {
            SCOPED_TRACE (c);
            // Bit for bit, and nothing written past the block's outputs.
            ASSERT_EQ (got[(std::size_t) c].size(), expected[(std::size_t) c].size());
            EXPECT_EQ (std::memcmp (got[(std::size_t) c].data(), expected[(std::size_t) c].data(),
                                    got[(std::size_t) c].size() * sizeof (float)),
                       0);
        }
    }
}

TEST (FftRadix2, EightTransformsSideBySideEqualEachAlone)
{
    if (! decimateLanesAvailable())
        GTEST_SKIP() << "the processor lacks AVX2 and FMA";
    // Windowed noise and tones, a spectrum as the key's tonal filter builds
    // it (mirrored, with zeros and negative zeros), forward and inverse, at
    // every length from 1 to 2048 points.
    std::mt19937 random (11);
    std::uniform_real_distribution<float> dist (-20000.0f, 20000.0f);
    for (std::int32_t n = 1; n <= 2048; n *= 2)
        for (bool forward : { true, false })
        {
            SCOPED_TRACE (testing::Message() << n << (forward ? " forward" : " inverse"));
            // One sine period of n values plus a quarter, so that the cosine can be read from the
            // same table n / 4 further on.
            std::vector<float> sine ((std::size_t) (n + n / 4));
            std::vector<std::int32_t> bits ((std::size_t) n);
            fillFftTables (n, sine.data(), bits.data());
            // Lane layout: value i of block c is at i * kDecimateLanes + c, so the eight values
            // with the same index lie next to each other.
            std::vector<float> laneRe ((std::size_t) n * kDecimateLanes), laneIm (laneRe.size());
            std::vector<std::vector<float>> re, im;
            for (std::int32_t c = 0; c < kDecimateLanes; ++c)
            {
                re.emplace_back ((std::size_t) n);
                im.emplace_back ((std::size_t) n);
                for (std::int32_t i = 0; i < n; ++i)
                {
                    const float tone = (float) (8000.0 * std::sin (0.37 * (c + 1) * i));
                    // Lane 0 is zero throughout, with negative zeros among its imaginary values;
                    // lane 1 is a tone, lane 2 noise in the real part only, and the others noise
                    // in both parts.
                    re[(std::size_t) c][(std::size_t) i] = c == 0 ? 0.0f : c == 1 ? tone : dist (random);
                    im[(std::size_t) c][(std::size_t) i] = c < 3 ? (i % 3 == 0 ? -0.0f : 0.0f) : dist (random);
                    laneRe[(std::size_t) (i * kDecimateLanes + c)] = re[(std::size_t) c][(std::size_t) i];
                    laneIm[(std::size_t) (i * kDecimateLanes + c)] = im[(std::size_t) c][(std::size_t) i];
                }
                // The sign of the length selects the direction. The transform overwrites re and
                // im, so it has to come after the loop that copies them into the lanes.
                fftRadix2 (forward ? n : -n, re[(std::size_t) c].data(), im[(std::size_t) c].data(), sine.data(),
                           bits.data());
            }
            fftRadix2Lanes (forward ? n : -n, laneRe.data(), laneIm.data(), sine.data(), bits.data());
            for (std::int32_t c = 0; c < kDecimateLanes; ++c)
                for (std::int32_t i = 0; i < n; ++i)
                {
                    const float r = laneRe[(std::size_t) (i * kDecimateLanes + c)];
                    const float j = laneIm[(std::size_t) (i * kDecimateLanes + c)];
                    // Bit for bit, the signs of zeros included.
                    ASSERT_EQ (std::memcmp (&r, &re[(std::size_t) c][(std::size_t) i], sizeof r), 0) << c << " " << i;
                    ASSERT_EQ (std::memcmp (&j, &im[(std::size_t) c][(std::size_t) i], sizeof j), 0) << c << " " << i;
                }
        }
}

TEST (FftRadix2, RowsGoIntoLanesScaledAndComeBack)
{
    if (! decimateLanesAvailable())
        GTEST_SKIP() << "the processor lacks AVX2 and FMA";
    constexpr std::int32_t n = 64;
    std::mt19937 random (5);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    std::vector<std::vector<float>> rows (kDecimateLanes, std::vector<float> ((std::size_t) n));
    std::vector<float> scale ((std::size_t) n);
    for (auto& row : rows)
        for (auto& v : row)
            v = 32768.0f * dist (random);
    for (auto& v : scale)
        v = dist (random);
    const float* in[kDecimateLanes];
    for (std::int32_t c = 0; c < kDecimateLanes; ++c)
        in[c] = rows[(std::size_t) c].data();
    std::vector<float> lanes ((std::size_t) n * kDecimateLanes), plain (lanes.size());
    // With a scale, each value is multiplied by the factor for its index, the same in each row, as
    // a window would be applied. A null scale copies the values unchanged.
    rowsToLanes (in, scale.data(), n, lanes.data());
    rowsToLanes (in, nullptr, n, plain.data());
    for (std::int32_t c = 0; c < kDecimateLanes; ++c)
        for (std::int32_t i = 0; i < n; ++i)
        {
            const float value = rows[(std::size_t) c][(std::size_t) i];
            // Exact equality is fair here, since each value goes through a single multiplication.
            EXPECT_EQ (lanes[(std::size_t) (i * kDecimateLanes + c)], scale[(std::size_t) i] * value);
            EXPECT_EQ (plain[(std::size_t) (i * kDecimateLanes + c)], value);
        }
    std::vector<std::vector<float>> back (kDecimateLanes, std::vector<float> ((std::size_t) n));
    float* out[kDecimateLanes];
    for (std::int32_t c = 0; c < kDecimateLanes; ++c)
        out[c] = back[(std::size_t) c].data();
    // Takes the unscaled lanes, so the rows must come back exactly as they went in.
    lanesToRows (plain.data(), n, out);
    EXPECT_EQ (back, rows);
}

TEST (FftRadix2, ForwardThenInverseGivesInputTimesN)
{
    for (int n : { 4, 8, 512 })
    {
        std::vector<float> sine ((std::size_t) (n + n / 4));
        std::vector<std::int32_t> bits ((std::size_t) n);
        fillFftTables (n, sine.data(), bits.data());
        std::mt19937 random (7);
        std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
        std::vector<float> re ((std::size_t) n), im ((std::size_t) n);
        for (int i = 0; i < n; ++i)
        {
            re[(std::size_t) i] = dist (random);
            im[(std::size_t) i] = dist (random);
        }
        auto r = re, m = im;
        fftRadix2 (n, r.data(), m.data(), sine.data(), bits.data());
        fftRadix2 (-n, r.data(), m.data(), sine.data(), bits.data());
        // Neither direction divides by n, so the round trip multiplies the input by it. The
        // tolerance grows along with n: for 512 points it is 0.0512, still 0.0001 of the input
        // scale.
        for (int i = 0; i < n; ++i)
        {
            EXPECT_NEAR (r[(std::size_t) i], re[(std::size_t) i] * (float) n, 1.0e-4f * (float) n);
            EXPECT_NEAR (m[(std::size_t) i], im[(std::size_t) i] * (float) n, 1.0e-4f * (float) n);
        }
    }
}

TEST (FftRadix2, ForwardTransformOfCosineHasPeaksAtItsBins)
{
    constexpr int n = 64;
    std::vector<float> sine (n + n / 4), re (n), im (n, 0.0f);
    std::vector<std::int32_t> bits (n);
    fillFftTables (n, sine.data(), bits.data());
    // Index n / 8 is an eighth of a period, so the table must hold sin(45 degrees) there.
    EXPECT_NEAR (sine[n / 8], 0.70710677f, 1.0e-7f);
    for (int i = 0; i < n; ++i)
        re[(std::size_t) i] = (float) std::cos (2.0 * M_PI * 5.0 * i / n);
    fftRadix2 (n, re.data(), im.data(), sine.data(), bits.data());
    // Five whole periods fit into the 64 samples, so nothing leaks into other bins. A real cosine
    // splits evenly between bin 5 and its mirror image 59, with n / 2 = 32 in each.
    for (int k = 0; k < n; ++k)
    {
        const float magnitude = std::hypot (re[(std::size_t) k], im[(std::size_t) k]);
        EXPECT_NEAR (magnitude, (k == 5 || k == n - 5) ? n / 2.0f : 0.0f, 1.0e-3f) << k;
    }
}

TEST (FftRadix2, EqualsItsButterfliesRunPairByPair)
{
    // The transform as the textbook writes it, one pair at a time in twiddle
    // order, stage by stage: every value must be the same to the bit.
    auto pairByPair = [] (int n, std::vector<float>& re, std::vector<float>& im, const std::vector<float>& sine,
                          const std::vector<std::int32_t>& bits) {
        // First comes the reordering by the bits table. Swapping only where i < bits[i] handles
        // each pair once; without that test the second visit would undo the first.
        const int size = std::abs (n);
        for (int i = 0; i < size; ++i)
            if (i < bits[(std::size_t) i])
            {
                std::swap (re[(std::size_t) i], re[(std::size_t) bits[(std::size_t) i]]);
                std::swap (im[(std::size_t) i], im[(std::size_t) bits[(std::size_t) i]]);
            }
        for (int half = 1; half < size; half *= 2)
            for (int j = 0; j < half; ++j)
            {
                // The step through the table halves as the groups double. For 8 points and half =
                // 2 the step is 2, so j = 1 reads the sine at index 2, a quarter turn, and the
                // cosine at index 4.
                const float c = sine[(std::size_t) (j * (size / (2 * half)) + size / 4)];
                const float s = sine[(std::size_t) (j * (size / (2 * half)))];
                for (int i = j; i < size; i += 2 * half)
                {
                    const auto a = (std::size_t) i, b = (std::size_t) (i + half);
                    float dx, dy;
                    // Forward multiplies by c - i*s and inverse by its conjugate c + i*s; this is
                    // the only difference between the directions.
                    if (n > 0)
                    {
                        dx = re[b] * c + im[b] * s;
                        dy = im[b] * c - re[b] * s;
                    }
                    else
                    {
                        dx = re[b] * c - im[b] * s;
                        dy = im[b] * c + re[b] * s;
                    }
                    // The b values are written first because they need the old a values, and dx
                    // and dy were taken before either changed.
                    re[b] = re[a] - dx;
                    re[a] = re[a] + dx;
                    im[b] = im[a] - dy;
                    im[a] = im[a] + dy;
                }
            }
    };
    // Negative sizes run the inverse. The smallest size has a single stage of one pair; the
    // largest goes through twelve stages.
    for (int n : { 2, 8, 128, 512, 4096, -4, -512, -4096 })
    {
        const int size = std::abs (n);
        std::vector<float> sine ((std::size_t) (size + size / 4));
        std::vector<std::int32_t> bits ((std::size_t) size);
        fillFftTables (size, sine.data(), bits.data());
        std::mt19937 random ((unsigned) size);
        std::uniform_real_distribution<float> dist (-20000.0f, 20000.0f);
        std::vector<float> re ((std::size_t) size), im ((std::size_t) size);
        for (int i = 0; i < size; ++i)
        {
            re[(std::size_t) i] = dist (random);
            im[(std::size_t) i] = dist (random);
        }
        auto expectedRe = re, expectedIm = im;
        pairByPair (n, expectedRe, expectedIm, sine, bits);
        fftRadix2 (n, re.data(), im.data(), sine.data(), bits.data());
        for (int i = 0; i < size; ++i)
        {
            ASSERT_EQ (re[(std::size_t) i], expectedRe[(std::size_t) i]) << n << " points, bin " << i;
            ASSERT_EQ (im[(std::size_t) i], expectedIm[(std::size_t) i]) << n << " points, bin " << i;
        }
    }
}

TEST (FftRadix2, LengthOneOrZeroLeavesArrays)
{
    // Tables of a single point are enough, because lengths 1, -1 and 0 have no pairs to combine
    // and return the values as they are.
    float sine[2] = { 0.0f, 0.0f };
    std::int32_t bits[1] = { 0 };
    for (int n : { 1, -1, 0 })
    {
        float re = 3.0f, im = -2.0f;
        fftRadix2 (n, &re, &im, sine, bits);
        EXPECT_EQ (re, 3.0f);
        EXPECT_EQ (im, -2.0f);
    }
}

TEST (SmallSorts, DescendingFloatsCarryTheirCompanions)
{
    std::vector<float> values { 3.0f, 9.0f, -1.0f, 9.0f, 0.5f, 7.0f, 2.0f, 2.0f, 11.0f, -4.0f, 6.0f, 0.0f, 1.0f };
    std::vector<std::int32_t> companion (values.size());
    // Each companion starts as its value's index, so after the sort it tells where the value came
    // from. This checks the pairing without fixing an order for equal values, here the two 9s and
    // the two 2s.
    for (std::size_t i = 0; i < values.size(); ++i)
        companion[i] = (std::int32_t) i;
    const auto original = values;
    // The bounds are both inclusive: 0 to 12 covers the 13 values, and 0 to 0 below is a range of
    // one element that must stay unchanged.
    sortFloatsDescending (values.data(), companion.data(), 0, 12);
    EXPECT_TRUE (std::is_sorted (values.begin(), values.end(), std::greater<float>()));
    EXPECT_EQ (values[0], 11.0f);
    for (std::size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ (values[i], original[(std::size_t) companion[i]]);

    float single = 4.0f;
    std::int32_t tag = 9;
    sortFloatsDescending (&single, &tag, 0, 0);
    EXPECT_EQ (single, 4.0f);
    EXPECT_EQ (tag, 9);
}

TEST (SmallSorts, IntsAscendingAndEqualRunsTerminate)
{
    std::vector<std::int32_t> values { 5, -2, 9, 9, 0, 3, 3, 1, 100, -50 };
    // The upper bound is the last index and not the count; passing the size would read one element
    // past the end.
    sortIntsQuick (values.data(), 0, (std::int32_t) values.size() - 1);
    EXPECT_TRUE (std::is_sorted (values.begin(), values.end()));
    // With equal values no comparison separates the elements, a case in which a quicksort
    // partition can fail to advance. The test has to return at all, not only leave the values
    // intact.
    std::vector<std::int32_t> equal (17, 4);
    sortIntsQuick (equal.data(), 0, 16);
    EXPECT_TRUE (std::all_of (equal.begin(), equal.end(), [] (int v) { return v == 4; }));
}
