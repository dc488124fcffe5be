// Sample-rate conversion judged on audio: frequency and level of sines in the
// pass band, suppression of aliases and images, sample-exact timing over long
// runs, and independence from the block sizes and the frame width.

#include "ConversionHelpers.h"

#include "support/RealtimeGuard.h"
#include "support/Signals.h"
#include "support/SimulatedAudioThread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace srctest;

namespace
{
// Both rates have to be multiples of 50: the tests divide by 50 to get the integers A (input) and
// B (output), for example 882 and 960 for 44100 to 48000.
struct RatePair
{
    int input;
    int output;
};

std::ostream& operator<< (std::ostream& stream, const RatePair& pair)
{
    return stream << pair.input << " Hz to " << pair.output << " Hz";
}

// Input frames by which an output lags: outputs are centred on input time
// A n / B - D.
double delayInInputFrames (RatePair pair)
{
    const int B = pair.output / 50;
    // The filter has 29 B taps on a grid B times finer than the input. Output n reads from tap 29
    // B - 1 - A n, so the centre tap, 29 B / 2, is counted back from the last one. For B = 960
    // that is 27840 - 1 - 13920 = 13919 grid steps, about 14.499 input frames.
    return (double) (29 * B - 1 - (29 * B) / 2) / (double) B;
}

// Frames at the start of an output that still hold the filter's onset.
constexpr std::size_t kOnsetFrames = 64;

std::vector<float> withoutOnset (const std::vector<float>& signal)
{
    // The filter spans 29 input frames, or 29 B / A output frames: 58 when 22050 Hz is doubled,
    // the longest case among the callers. The signal must hold at least 64 frames.
    return std::vector<float> (signal.begin() + (std::ptrdiff_t) kOnsetFrames, signal.end());
}

std::vector<float> noise (std::size_t length, std::uint32_t seed, float amplitude = 0.3f)
{
    std::minstd_rand engine (seed);
    std::vector<float> out (length);
    // The remainder is 0 to 20000, which maps to -amplitude to +amplitude. The same seed repeats
    // the same signal.
    for (auto& sample : out)
        sample = amplitude * ((float) (engine() % 20001) / 10000.0f - 1.0f);
    return out;
}

//==============================================================================
struct PassBandCase
{
    RatePair pair;
    double frequency;
};

std::ostream& operator<< (std::ostream& stream, const PassBandCase& c)
{
    return stream << c.frequency << " Hz through " << c.pair;
}

class PassBandSine : public ::testing::TestWithParam<PassBandCase>
{
};

TEST_P (PassBandSine, KeepsItsFrequencyAndLevel)
{
    const auto [pair, frequency] = GetParam();
    const auto length = (std::size_t) pair.input * 3 / 2;
    const auto left = testkit::sine (frequency, pair.input, length, 0.5);
    // Half the level of the left lane, so swapped or mixed lanes would miss their expected levels.
    const auto right = testkit::sine (frequency, pair.input, length, 0.25, 1.0);

    SamplingFunctionSRC<Float2> src;
    ASSERT_TRUE (src.init (pair.input, pair.output));
    const auto output = convertAtOnce (src, stereo (left, right));

    const auto outLeft = withoutOnset (leftOf (output));
    const auto outRight = withoutOnset (rightOf (output));
    // The RMS of a sine is its amplitude over the square root of 2: about -9.03 dB on the left and
    // -15.05 dB on the right.
    const auto expectedLeftDb = 20.0 * std::log10 (0.5 / std::sqrt (2.0));
    const auto expectedRightDb = 20.0 * std::log10 (0.25 / std::sqrt (2.0));

    EXPECT_NEAR (testkit::peakFrequency (outLeft, pair.output), frequency, 0.05);
    EXPECT_NEAR (testkit::peakFrequency (outRight, pair.output), frequency, 0.05);
    EXPECT_NEAR (testkit::rmsDb (outLeft), expectedLeftDb, 0.1);
    EXPECT_NEAR (testkit::rmsDb (outRight), expectedRightDb, 0.1);
}

INSTANTIATE_TEST_SUITE_P (
    CommonRatePairs, PassBandSine,
    ::testing::Values (PassBandCase { { 44100, 48000 }, 200.0 }, PassBandCase { { 44100, 48000 }, 1000.0 },
                       PassBandCase { { 44100, 48000 }, 5000.0 }, PassBandCase { { 44100, 48000 }, 10000.0 },
                       PassBandCase { { 44100, 48000 }, 15000.0 }, PassBandCase { { 48000, 44100 }, 200.0 },
                       PassBandCase { { 48000, 44100 }, 1000.0 }, PassBandCase { { 48000, 44100 }, 5000.0 },
                       PassBandCase { { 48000, 44100 }, 12000.0 }, PassBandCase { { 48000, 44100 }, 18000.0 },
                       PassBandCase { { 22050, 44100 }, 200.0 }, PassBandCase { { 22050, 44100 }, 1000.0 },
                       PassBandCase { { 22050, 44100 }, 3000.0 }, PassBandCase { { 22050, 44100 }, 6000.0 },
                       PassBandCase { { 96000, 44100 }, 200.0 }, PassBandCase { { 96000, 44100 }, 1000.0 },
                       PassBandCase { { 96000, 44100 }, 5000.0 }, PassBandCase { { 96000, 44100 }, 10000.0 },
                       PassBandCase { { 96000, 44100 }, 17000.0 }));

//==============================================================================
struct StopBandCase
{
    RatePair pair;
    double frequency;
    double maxLevelDb; // output level relative to the input tone
};

std::ostream& operator<< (std::ostream& stream, const StopBandCase& c)
{
    return stream << c.frequency << " Hz through " << c.pair;
}

class ToneAboveTheNewNyquist : public ::testing::TestWithParam<StopBandCase>
{
};

TEST_P (ToneAboveTheNewNyquist, IsSuppressed)
{
    const auto [pair, frequency, maxLevelDb] = GetParam();
    const auto tone = testkit::sine (frequency, pair.input, (std::size_t) pair.input, 0.5);

    SamplingFunctionSRC<Float2> src;
    ASSERT_TRUE (src.init (pair.input, pair.output));
    const auto output = withoutOnset (leftOf (convertAtOnce (src, mono (tone))));

    // The whole output is measured because what leaks through appears at another frequency: at
    // 44.1 kHz a 30 kHz tone folds to 14.1 kHz. The difference is relative to the input, so -40 dB
    // allows a hundredth of its amplitude.
    EXPECT_LE (testkit::rmsDb (output) - testkit::rmsDb (tone), maxLevelDb);
}

// At 48 kHz to 44.1 kHz the filter's transition band is centred on 22.9 kHz,
// so tones between the new Nyquist and 24 kHz are only partly attenuated
// (about 9 dB at 23.9 kHz); at 96 kHz to 44.1 kHz the stop band starts near
// 31 kHz.
INSTANTIATE_TEST_SUITE_P (CommonRatePairs, ToneAboveTheNewNyquist,
                          ::testing::Values (StopBandCase { { 96000, 44100 }, 30000.0, -40.0 },
                                             StopBandCase { { 96000, 44100 }, 35000.0, -65.0 },
                                             StopBandCase { { 96000, 44100 }, 40000.0, -65.0 },
                                             StopBandCase { { 96000, 44100 }, 47000.0, -65.0 },
                                             StopBandCase { { 48000, 44100 }, 23900.0, -9.0 }));

//==============================================================================
struct ImageCase
{
    RatePair pair;
    double frequency;
    double maxImageDb; // energy away from the tone, relative to the whole output
};

std::ostream& operator<< (std::ostream& stream, const ImageCase& c)
{
    return stream << c.frequency << " Hz through " << c.pair;
}

class UpsampledTone : public ::testing::TestWithParam<ImageCase>
{
};

TEST_P (UpsampledTone, HasNoAudibleImage)
{
    const auto [pair, frequency, maxImageDb] = GetParam();
    const auto tone = testkit::sine (frequency, pair.input, (std::size_t) pair.input * 2, 0.5);

    SamplingFunctionSRC<Float2> src;
    ASSERT_TRUE (src.init (pair.input, pair.output));
    const auto output = withoutOnset (leftOf (convertAtOnce (src, mono (tone))));

    // Raising the rate leaves copies of the spectrum around multiples of the input rate unless the
    // filter removes them. For 1 kHz at 44.1 kHz the first copy lies at 43.1 kHz, which folds to
    // 4.9 kHz at 48 kHz.
    EXPECT_LE (testkit::outOfBandDb (output, pair.output, frequency, 100.0), maxImageDb);
}

INSTANTIATE_TEST_SUITE_P (CommonRatePairs, UpsampledTone,
                          ::testing::Values (ImageCase { { 44100, 48000 }, 1000.0, -80.0 },
                                             ImageCase { { 44100, 48000 }, 10000.0, -80.0 },
                                             ImageCase { { 44100, 48000 }, 15000.0, -80.0 },
                                             ImageCase { { 22050, 44100 }, 1000.0, -100.0 },
                                             ImageCase { { 22050, 44100 }, 5000.0, -100.0 }));

//==============================================================================
class AnyRatePair : public ::testing::TestWithParam<RatePair>
{
};

TEST_P (AnyRatePair, ClicksStayOnTheRatioOverALongRunOfVaryingBlocks)
{
    const auto pair = GetParam();
    const auto length = (std::size_t) pair.input * 12;
    // The clicks lie near the start, past five seconds and near the end, so an error repeated in
    // each block would move the later ones further off. The 3000 frames after the last click leave
    // room for its delayed peak and the search window.
    const std::size_t clicks[] = { 1000, (std::size_t) pair.input * 5 + 17, length - 3000 };

    std::vector<float> input (length, 0.0f);
    for (auto position : clicks)
        input[position] = 1.0f;

    SamplingFunctionSRC<Float2> src;
    ASSERT_TRUE (src.init (pair.input, pair.output));
    const auto output = leftOf (convertPushing (src, mono (input), BlockSizes (3000)));

    // Every input frame yields its share of output frames, none lost or added.
    const auto expectedLength = ((std::int64_t) length * pair.output + pair.input - 1) / pair.input;
    // The share is rounded up, because an input frame releases each output whose time it reaches.
    // Here it divides evenly: 529200 frames at 44100 Hz give 576000 at 48000 Hz. The product
    // exceeds 32 bits, hence the 64-bit type.
    ASSERT_EQ ((std::int64_t) output.size(), expectedLength);

    for (auto position : clicks)
    {
        // For the click at 1000 and 44100 to 48000 this is (1000 + 14.499) * 48000 / 44100, about
        // 1104.2. The search then covers frames 1004 to 1203.
        const auto expected = ((double) position + delayInInputFrames (pair)) * pair.output / pair.input;
        const auto from = (std::ptrdiff_t) expected - 100;
        const auto peak = std::max_element (output.begin() + from, output.begin() + from + 200) - output.begin();
        // A peak falls on a whole frame, up to half a frame from the true centre; the small term
        // absorbs rounding.
        EXPECT_NEAR ((double) peak, expected, 0.5 + 1e-6) << "click at input frame " << position;
    }
}

// The input used must depend only on the total output, however that is cut into blocks. With A =
// 882 and B = 960 the first two outputs need one input frame, since 882 / 960 rounds down to 0,
// and the third needs a second one, since 1764 / 960 rounds down to 1. Checking after each call
// catches a fraction lost between blocks.
TEST_P (AnyRatePair, PulledBlocksConsumeInputAtTheExactRatio)
{
    const auto pair = GetParam();
    const auto input = mono (noise ((std::size_t) pair.input * 6, 7));
    const int A = pair.input / 50;
    const int B = pair.output / 50;

    SamplingFunctionSRC<Float2> src;
    ASSERT_TRUE (src.init (pair.input, pair.output));

    BlockSizes sizes (4096, 99);
    std::int64_t produced = 0;
    std::int64_t consumed = 0;
    std::vector<Float2> block (4096);
    while (consumed + 6000 < (std::int64_t) input.size())
    {
        const int n = sizes.next();
        consumed += src.convertSpecifyingOutputNum (input.data() + consumed, block.data(), n);
        produced += n;
        // Output P - 1 is the first that needs input frame floor (A (P - 1) / B).
        ASSERT_EQ (consumed, (std::int64_t) A * (produced - 1) / B + 1) << "after " << produced << " outputs";
    }
}

TEST_P (AnyRatePair, BlockByBlockEqualsOneShot)
{
    const auto pair = GetParam();
    const auto left = noise ((std::size_t) pair.input / 2, 3);
    auto right = testkit::sine (997.0, pair.input, left.size(), 0.4);
    const auto input = stereo (left, right);

    SamplingFunctionSRC<Float2> whole;
    ASSERT_TRUE (whole.init (pair.input, pair.output));
    const auto reference = convertAtOnce (whole, input);

    // A limit of 1 makes each block a single frame. When the rate goes down, some pushes then
    // yield nothing: at 96000 to 44100 the first input frame gives one output and the second none.
    for (const auto maxBlock : { 1, 7, 300, 5000 })
    {
        SamplingFunctionSRC<Float2> pushed;
        SamplingFunctionSRC<Float2> pulled;
        ASSERT_TRUE (pushed.init (pair.input, pair.output));
        ASSERT_TRUE (pulled.init (pair.input, pair.output));
        const auto pushOutput = convertPushing (pushed, input, BlockSizes (maxBlock));
        const auto pullOutput = convertPulling (pulled, input, BlockSizes (maxBlock));

        ASSERT_EQ (pushOutput.size(), reference.size()) << "blocks up to " << maxBlock;
        ASSERT_LE (pullOutput.size(), reference.size());
        // Pulling stops at a block it cannot feed, so it falls short by less than that block; the
        // other 30 frames are slack.
        ASSERT_GT (pullOutput.size(), reference.size() - (std::size_t) maxBlock - 30);
        // Equality is exact, without tolerance: block borders must not alter the arithmetic behind
        // a sample.
        EXPECT_TRUE (pushOutput == reference) << "pushed in blocks up to " << maxBlock;
        EXPECT_TRUE (std::equal (pullOutput.begin(), pullOutput.end(), reference.begin()))
            << "pulled in blocks up to " << maxBlock;
    }
}

TEST_P (AnyRatePair, AlternatingPullAndPushContinueOneStream)
{
    const auto pair = GetParam();
    const auto input = mono (noise ((std::size_t) pair.input / 4, 11));

    SamplingFunctionSRC<Float2> whole;
    ASSERT_TRUE (whole.init (pair.input, pair.output));
    const auto reference = convertAtOnce (whole, input);

    SamplingFunctionSRC<Float2> src;
    ASSERT_TRUE (src.init (pair.input, pair.output));
    std::vector<Float2> output;
    std::size_t consumed = 0;
    BlockSizes sizes (700, 5);
    // Even calls pull and odd calls push on the same converter, so each direction must leave a
    // position from which the other can go on. Only a pull ends the loop, when the remaining input
    // is too short for it.
    for (int call = 0;; ++call)
    {
        const int count = sizes.next();
        std::vector<Float2> block;
        if (call % 2 == 0)
        {
            if (consumed + (std::size_t) src.calcInputNum (count) > input.size())
                break;
            block.resize ((std::size_t) count);
            consumed += (std::size_t) src.convertSpecifyingOutputNum (input.data() + consumed, block.data(), count);
        }
        else
        {
            const int m = (int) std::min<std::size_t> ((std::size_t) count, input.size() - consumed);
            block.resize ((std::size_t) src.calcOutputNum (m));
            block.resize ((std::size_t) src.convertSpecifyingInputNum (input.data() + consumed, block.data(), m));
            consumed += (std::size_t) m;
        }
        output.insert (output.end(), block.begin(), block.end());
    }

    // Without this minimum, a loop that ended early would pass the prefix comparison with hardly
    // anything compared.
    ASSERT_GT (output.size(), reference.size() / 2);
    EXPECT_TRUE (std::equal (output.begin(), output.end(), reference.begin()));
}

TEST_P (AnyRatePair, FourLanesEqualFourMonoConversions)
{
    const auto pair = GetParam();
    const auto length = (std::size_t) pair.input / 2;
    // The channels differ in content and level, so leakage between lanes or a wrong lane order
    // would show.
    const std::vector<float> channels[4] = { testkit::sine (440.0, pair.input, length, 0.7),
                                             noise (length, 21),
                                             testkit::sine (9000.0, pair.input, length, 0.2, 0.3),
                                             noise (length, 22, 0.05f) };

    std::vector<Float4> group (length);
    for (std::size_t i = 0; i < length; ++i)
        group[i] = Float4 (channels[0][i], channels[1][i], channels[2][i], channels[3][i]);

    SamplingFunctionSRC<Float4> four;
    ASSERT_TRUE (four.init (pair.input, pair.output));
    const auto converted = convertPulling (four, group, BlockSizes (512));

    for (int lane = 0; lane < 4; ++lane)
    {
        SamplingFunctionSRC<Float2> single;
        ASSERT_TRUE (single.init (pair.input, pair.output));
        // Both runs use the same default seed and so the same block sizes, which makes them stop
        // at the same point.
        const auto expected = leftOf (convertPulling (single, mono (channels[lane]), BlockSizes (512)));
        ASSERT_EQ (converted.size(), expected.size());

        std::size_t differing = 0;
        for (std::size_t i = 0; i < expected.size(); ++i)
            differing += converted[i][lane] != expected[i] ? 1 : 0;
        EXPECT_EQ (differing, 0u) << "lane " << lane;
    }
}

INSTANTIATE_TEST_SUITE_P (CommonRatePairs, AnyRatePair,
                          ::testing::Values (RatePair { 44100, 48000 }, RatePair { 48000, 44100 },
                                             RatePair { 22050, 44100 }, RatePair { 96000, 44100 }));

//==============================================================================
// The impulse response, read from the converter's output, is the Kaiser-
// windowed sinc of the rate pair: output n of an impulse at input 0 is
// B p (29 B - 1 - A n), with p computed here from the exact Bessel function.
struct DesignCase
{
    RatePair pair;
    // Cutoff of the sinc as a fraction of the lower of the two rates.
    double cutoff;
    // Kaiser window parameter; a larger one lowers the side lobes but widens the transition.
    double beta;
};

std::ostream& operator<< (std::ostream& stream, const DesignCase& c) { return stream << c.pair; }

class ImpulseResponse : public ::testing::TestWithParam<DesignCase>
{
};

TEST_P (ImpulseResponse, IsTheKaiserWindowedSincOfThePair)
{
    const auto& pair = GetParam().pair;
    const double cutoff = GetParam().cutoff;
    const double beta = GetParam().beta;
    const int A = pair.input / 50;
    const int B = pair.output / 50;
    const int J = 29 * B;
    // Cycles per tap on the fine grid, which runs at B times the input rate. For 48000 to 44100 it
    // is 0.52 / 960, which equals 0.52 * 44100 = 22932 Hz.
    const double w = cutoff / std::max (A, B);
    const double pi = 3.14159265358979323846;

    auto prototype = [&] (int j)
    {
        const int L = j - J / 2;
        // At the centre the quotient would be 0 / 0, so its limit, 2 w, is used.
        const double ideal = L == 0 ? 2.0 * w : std::sin (2.0 * pi * w * L) / (pi * L);
        // m runs from -1 at the first tap to 1 at the last. For even J the window is centred half
        // a tap before the sinc, whose centre is J / 2; moving either changes the reference.
        const double m = 2.0 * j / (J - 1) - 1.0;
        return ideal * std::cyl_bessel_i (0.0, beta * std::sqrt (std::max (0.0, 1.0 - m * m))) / std::cyl_bessel_i (0.0, beta);
    };

    // 64 frames are more than the 29 the filter spans, so the output also shows what follows the
    // response.
    std::vector<float> impulse (64, 0.0f);
    impulse[0] = 1.0f;
    SamplingFunctionSRC<Float2> src;
    ASSERT_TRUE (src.init (pair.input, pair.output));
    const auto output = leftOf (convertAtOnce (src, mono (impulse)));

    int checked = 0;
    // A n walks the taps backwards from the last one; 44100 to 48000 gives 32 outputs, for n = 0
    // to 31. The factor B restores the level, as each output uses only every B-th tap of a filter
    // whose taps sum to about 1. Afterwards checked is the index of the first output past the
    // response.
    for (int n = 0; (std::int64_t) A * n <= J - 1; ++n, ++checked)
        ASSERT_NEAR (output[(std::size_t) n], B * prototype (J - 1 - A * n), 2e-6) << "output " << n;
    // The response then ends: later outputs no longer reach the impulse.
    EXPECT_EQ (output[(std::size_t) checked], 0.0f);
}

INSTANTIATE_TEST_SUITE_P (TunedAndDefaultDesigns, ImpulseResponse,
                          ::testing::Values (DesignCase { { 44100, 48000 }, 0.54, 8.0 },
                                             DesignCase { { 48000, 44100 }, 0.52, 8.0 },
                                             DesignCase { { 96000, 44100 }, 0.55, 6.0 },
                                             DesignCase { { 44100, 192000 }, 0.48, 9.0 },
                                             DesignCase { { 22050, 44100 }, 0.45, 12.0 },
                                             DesignCase { { 32000, 8000 }, 0.45, 12.0 }));

//==============================================================================
TEST (SamplingFunctionSRCRealtime, ConversionOnTheAudioThreadNeitherAllocatesNorLocks)
{
    if (! testkit::RealtimeGuard::isAvailable())
        GTEST_SKIP() << "real-time guard not available in this build";

    constexpr int kDeviceBlock = 256;
    SamplingFunctionSRC<Float4> toDevice;
    SamplingFunctionSRC<Float4> fromDevice;
    SamplingFunctionSRC<Float2> reader;
    ASSERT_TRUE (toDevice.init (44100, 48000));
    ASSERT_TRUE (fromDevice.init (48000, 44100));
    ASSERT_TRUE (reader.init (96000, 44100));

    // The buffers get their full size here, before the guarded run, so the callback never has to
    // grow one.
    std::vector<Float4> internal ((std::size_t) toDevice.getMaxInputNum (kDeviceBlock), Float4 (0.25f));
    // Two blocks long, since the way back can need more than one: 236 frames at 44100 Hz can take
    // 257 at 48000 Hz.
    std::vector<Float4> device ((std::size_t) kDeviceBlock * 2, Float4 (-0.25f));
    std::vector<Float2> decoded (2048, Float2 (0.5f));
    std::vector<Float2> converted ((std::size_t) reader.getMaxOutputNum (2048));
    int written = 0;

    testkit::RealtimeGuard::resetViolations();
    testkit::SimulatedAudioThread audioThread;
    // The first two converters form a loop, each writing the buffer the other reads. Asking
    // fromDevice for just as many frames as toDevice used keeps the writes within internal.
    audioThread.renderBlocks (200, [&] (int block)
    {
        const int internalFrames = toDevice.calcInputNum (kDeviceBlock);
        toDevice.convertSpecifyingOutputNum (internal.data(), device.data(), kDeviceBlock);
        fromDevice.convertSpecifyingOutputNum (device.data(), internal.data(), internalFrames);
        written += reader.convertSpecifyingInputNum (decoded.data(), converted.data(), 2048);
        // Blocks 49, 99, 149 and 199 also reset one converter and initialise another again for its
        // old pair, which puts both calls under the same check.
        if (block % 50 == 49)
        {
            reader.reset();
            toDevice.init (44100, 48000);
        }
    });

    EXPECT_EQ (testkit::RealtimeGuard::violationCount(), 0u) << testkit::RealtimeGuard::describeViolations();
    EXPECT_GT (written, 0);
}

} // namespace
