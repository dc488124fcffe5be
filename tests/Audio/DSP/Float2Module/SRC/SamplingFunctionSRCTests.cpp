// The converter's contract: counts and bounds, rate refusals and readiness,
// re-initialisation, shared tables and argument checks, for both frame widths.

#include "ConversionHelpers.h"

#include "support/CheckLog.h"
#include "support/RealtimeGuard.h"
#include "support/Signals.h"
#include "support/SimulatedAudioThread.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace srctest;

namespace
{
const std::string kInitCheck = "Float2_SamplingFunctionSRC - init";
const std::string kPushCheck = "Float2_SamplingFunctionSRC - convertSpecifyingInputNum";
const std::string kPullCheck = "Float2_SamplingFunctionSRC - convertSpecifyingOutputNum";
constexpr std::string_view kRateStepError = "Sample rate should be multiples of 50";

template <typename T>
std::vector<T> frames (const std::vector<float>& signal)
{
    std::vector<T> out (signal.size());
    for (std::size_t i = 0; i < signal.size(); ++i)
        out[i] = T (signal[i]);
    return out;
}

// A new fixture is made for each test and frame type, so every test starts with its own tone and
// check log. The tests reach both through this-> because the base class depends on the type
// parameter.
template <typename T>
class SamplingFunctionSRCContract : public ::testing::Test
{
protected:
    std::vector<T> tone = frames<T> (testkit::sine (1000.0, 44100.0, 3000, 0.5));
    testkit::CheckLog checks;
};

using FrameTypes = ::testing::Types<Float2, Float4>;
TYPED_TEST_SUITE (SamplingFunctionSRCContract, FrameTypes);

// Output frame k lies at input position k * 882 / 960, both rates being divided by 50. The last of
// n outputs therefore needs floor (882 * (n - 1) / 960) + 1 inputs, and n inputs yield ceil (960 *
// n / 882) outputs.
TYPED_TEST (SamplingFunctionSRCContract, CountsFromTheResetStateFollowTheRatio)
{
    SamplingFunctionSRC<TypeParam> src;
    ASSERT_TRUE (src.init (44100, 48000));
    EXPECT_EQ (src.calcInputNum (1), 1);
    EXPECT_EQ (src.calcOutputNum (1), 2);

    const int A = 882, B = 960;
    // 160 and 161 straddle the point where the ratio comes out whole: 160 outputs need 147 inputs,
    // and the 161st lies exactly on the 148th. At 100000 the products stay below 10^8, within an
    // int.
    for (const int n : { 2, 160, 161, 2048, 100000 })
    {
        EXPECT_EQ (src.calcInputNum (n), A * (n - 1) / B + 1) << n;
        EXPECT_EQ (src.calcOutputNum (n), (n * B + A - 1) / A) << n;
    }
}

// Bounds are expected to lie above the counts from the reset state. For 44100 to 48000 and 2048
// frames, those counts are 1881 in and 2230 out, against bounds of 1920 and 2238.
struct Bounds
{
    int input, output, maxInputFor2048, maxOutputFor2048;
};

TYPED_TEST (SamplingFunctionSRCContract, BoundsOfCommonPairs)
{
    for (const auto& b : { Bounds { 44100, 48000, 1920, 2238 }, Bounds { 48000, 44100, 2268, 1890 } })
    {
        SamplingFunctionSRC<TypeParam> src;
        ASSERT_TRUE (src.init (b.input, b.output));
        EXPECT_EQ (src.getMaxInputNum (2048), b.maxInputFor2048);
        EXPECT_EQ (src.getMaxOutputNum (2048), b.maxOutputFor2048);
    }
}

// Push and pull calls alternate on one converter with varying block sizes, so the counts are
// compared with the bounds at many stream positions and not just after a reset.
TYPED_TEST (SamplingFunctionSRCContract, BoundsHoldInEveryStateEvenAtExtremeRatios)
{
    const std::pair<int, int> pairs[] = { { 44100, 48000 }, { 8000, 200000 }, { 200000, 8000 }, { 11000, 96000 } };
    for (const auto& [in, out] : pairs)
    {
        SamplingFunctionSRC<TypeParam> src;
        ASSERT_TRUE (src.init (in, out));
        BlockSizes sizes (300, (std::uint32_t) in);
        // A pull from 200000 to 8000 takes about 25 input frames per output frame, so even 300
        // outputs need only some 7500 of these 20000.
        std::vector<TypeParam> input (20000, TypeParam (0.1f));

        for (int step = 0; step < 200; ++step)
        {
            const int count = sizes.next();
            // Asked before the conversion, which moves the stream position. On odd steps the pull
            // must then consume exactly this predicted number.
            const int neededInput = src.calcInputNum (count);
            ASSERT_LE (neededInput, src.getMaxInputNum (count)) << in << " to " << out;
            ASSERT_LE (src.calcOutputNum (count), src.getMaxOutputNum (count)) << in << " to " << out;

            // Sized by the bound alone, so an overrun shows under the address sanitizer.
            std::vector<TypeParam> output ((std::size_t) (step % 2 == 0 ? src.getMaxOutputNum (count) : count));
            if (step % 2 == 0)
                ASSERT_LE (src.convertSpecifyingInputNum (input.data(), output.data(), count), (int) output.size());
            else
                ASSERT_EQ (src.convertSpecifyingOutputNum (input.data(), output.data(), count), neededInput);
        }
    }
}

// Both ends of the range are included, and 8050 and 199950 are the first steps of 50 inside them.
TYPED_TEST (SamplingFunctionSRCContract, RatesFromEightToTwoHundredKilohertzAreAccepted)
{
    SamplingFunctionSRC<TypeParam> src;
    for (const auto& [in, out] : { std::pair { 8000, 200000 }, std::pair { 200000, 8000 }, std::pair { 8050, 199950 } })
    {
        EXPECT_TRUE (src.init (in, out)) << in << " to " << out;
        EXPECT_EQ (src.getInputSamplingRate(), in);
        EXPECT_EQ (src.getOutputSamplingRate(), out);
    }
    EXPECT_FALSE (this->checks.contains (kInitCheck));
}

// 11025 is within the range but leaves 25 when divided by 50. This refusal is reported through the
// error text alone, with no check message.
TYPED_TEST (SamplingFunctionSRCContract, RateNotAMultipleOfFiftyLeavesTheConverterUnready)
{
    SamplingFunctionSRC<TypeParam> src;
    EXPECT_FALSE (src.init (11025, 44100));
    EXPECT_EQ (src.getLastError(), kRateStepError);
    EXPECT_EQ (src.getInputSamplingRate(), 0);

    // A reset cannot make the converter ready here, because no init has yet left a configuration
    // to return to. Every count, bound and conversion must still answer 0.
    src.reset();
    std::vector<TypeParam> output (4096);
    EXPECT_EQ (src.convertSpecifyingInputNum (this->tone.data(), output.data(), 1000), 0);
    EXPECT_EQ (src.convertSpecifyingOutputNum (this->tone.data(), output.data(), 1000), 0);
    EXPECT_EQ (src.calcInputNum (100), 0);
    EXPECT_EQ (src.calcOutputNum (100), 0);
    EXPECT_EQ (src.getMaxInputNum (100), 0);
    EXPECT_EQ (src.getMaxOutputNum (100), 0);
    EXPECT_FALSE (this->checks.contains (kInitCheck));
}

// A step refusal discards the earlier configuration, unlike a range refusal, which keeps it. The
// reported rates therefore do not tell whether the converter can run.
TYPED_TEST (SamplingFunctionSRCContract, RefusedRateAfterASuccessDropsTheConfiguration)
{
    SamplingFunctionSRC<TypeParam> src;
    ASSERT_TRUE (src.init (44100, 48000));
    EXPECT_FALSE (src.init (44100, 11025));

    // The object goes on reporting the rates of its last success.
    EXPECT_EQ (src.getInputSamplingRate(), 44100);
    EXPECT_EQ (src.getOutputSamplingRate(), 48000);
    src.reset();
    EXPECT_EQ (src.calcOutputNum (100), 0);

    // A later valid init recovers fully: it clears the error text and starts from the reset state,
    // where one input frame again gives 2 outputs.
    EXPECT_TRUE (src.init (44100, 48000));
    EXPECT_TRUE (src.getLastError().empty());
    EXPECT_EQ (src.calcOutputNum (1), 2);
}

TYPED_TEST (SamplingFunctionSRCContract, RateOutsideTheRangeIsRefusedWithoutTouchingTheConfiguration)
{
    SamplingFunctionSRC<TypeParam> reference;
    ASSERT_TRUE (reference.init (48000, 44100));
    const auto expected = convertAtOnce (reference, this->tone);

    SamplingFunctionSRC<TypeParam> src;
    ASSERT_TRUE (src.init (48000, 44100));
    // The pairs break the lower limit, the upper limit and both at once. The last also has a rate
    // off the step of 50, yet it logs the range message, so the range is tested before the step.
    for (const auto& [in, out] : { std::pair { 7950, 44100 }, std::pair { 48000, 200050 }, std::pair { 0, -1 } })
    {
        // Clearing per pair makes the count below mean one message for each refusal, even when
        // both rates are out of range.
        this->checks.clear();
        EXPECT_FALSE (src.init (in, out));
        EXPECT_EQ (this->checks.count (kInitCheck), 1) << in << " to " << out;
    }
    EXPECT_EQ (src.getInputSamplingRate(), 48000);

    // Not ready until a reset brings back the kept configuration.
    std::vector<TypeParam> output (4096);
    EXPECT_EQ (src.convertSpecifyingInputNum (this->tone.data(), output.data(), 100), 0);
    src.reset();
    EXPECT_TRUE (convertAtOnce (src, this->tone) == expected);
}

// A range refusal writes only to the check log. The error text can thus belong to an older call,
// and must not be read as the reason for the latest failure.
TYPED_TEST (SamplingFunctionSRCContract, RangeRefusalKeepsTheLastErrorText)
{
    SamplingFunctionSRC<TypeParam> src;
    EXPECT_FALSE (src.init (11025, 44100));
    EXPECT_FALSE (src.init (7950, 44100));
    EXPECT_EQ (src.getLastError(), kRateStepError);
}

// Repeating an accepted pair must clear the stream position and the filter's past input, as reset
// does. Otherwise the second run would begin with the tail of the first and differ from it.
TYPED_TEST (SamplingFunctionSRCContract, InitWithTheSamePairRestartsTheStream)
{
    SamplingFunctionSRC<TypeParam> src;
    ASSERT_TRUE (src.init (44100, 48000));
    const auto first = convertAtOnce (src, this->tone);
    ASSERT_TRUE (src.init (44100, 48000));
    EXPECT_TRUE (convertAtOnce (src, this->tone) == first);
    src.reset();
    EXPECT_TRUE (convertAtOnce (src, this->tone) == first);
}

TYPED_TEST (SamplingFunctionSRCContract, MissingArraysAreRefusedWithACheckMessage)
{
    SamplingFunctionSRC<TypeParam> src;
    ASSERT_TRUE (src.init (44100, 48000));
    // The value 7 marks untouched frames, so the check after the refused calls can tell that
    // nothing was written, not even silence.
    std::vector<TypeParam> output (64, TypeParam (7.0f));

    EXPECT_EQ (src.convertSpecifyingInputNum (nullptr, output.data(), 10), 0);
    EXPECT_EQ (src.convertSpecifyingInputNum (this->tone.data(), nullptr, 10), 0);
    EXPECT_EQ (src.convertSpecifyingOutputNum (nullptr, output.data(), 10), 0);
    EXPECT_EQ (this->checks.count (kPushCheck), 2);
    EXPECT_EQ (this->checks.count (kPullCheck), 1);
    EXPECT_TRUE (std::all_of (output.begin(), output.end(), [] (const TypeParam& f) { return f == TypeParam (7.0f); }));

    // Counts below 1 are answered with 0 and no message.
    this->checks.clear();
    EXPECT_EQ (src.convertSpecifyingInputNum (this->tone.data(), output.data(), 0), 0);
    EXPECT_EQ (src.convertSpecifyingOutputNum (this->tone.data(), output.data(), -5), 0);
    EXPECT_TRUE (this->checks.read().empty());
    // Nothing was consumed by the refused calls.
    EXPECT_EQ (src.calcInputNum (1), 1);
}

// Equal rates still go through the filter. A plain copy would put the impulse at frame 0, whereas
// a delay of about 14.5 frames spreads its peak over frames 14 and 15.
TYPED_TEST (SamplingFunctionSRCContract, EqualRatesFilterAndDelayByAboutFourteenAndAHalfFrames)
{
    SamplingFunctionSRC<TypeParam> src;
    ASSERT_TRUE (src.init (44100, 44100));

    std::vector<float> impulse (64, 0.0f);
    impulse[0] = 1.0f;
    const auto input = frames<TypeParam> (impulse);
    std::vector<TypeParam> output (64);
    ASSERT_EQ (src.convertSpecifyingInputNum (input.data(), output.data(), 64), 64);
    // Equal rates log a message from the push call, yet the conversion goes ahead and delivers all
    // 64 frames.
    EXPECT_EQ (this->checks.count (kPushCheck), 1);

    std::vector<float> response (64);
    for (std::size_t i = 0; i < 64; ++i)
        response[i] = output[i].vector()[0];
    // max_element returns the first of equal maxima, so the result is 14 even if frames 14 and 15
    // come out the same.
    const auto peak = std::max_element (response.begin(), response.end()) - response.begin();
    EXPECT_EQ (peak, 14);
    EXPECT_LT (response[14], 1.0f);
    EXPECT_GT (response[15], 0.5f);
    EXPECT_LT (std::abs (response[0]), 1e-3f);
}

// The second init runs where allocations are counted. None may occur, which shows that it finds
// the existing table instead of designing another.
TYPED_TEST (SamplingFunctionSRCContract, SecondConverterOfAPairSharesTheFirstOnesTable)
{
    if (! testkit::RealtimeGuard::isAvailable())
        GTEST_SKIP() << "real-time guard not available in this build";

    SamplingFunctionSRC<TypeParam> first;
    // This init must come first and outside the guarded block, since it is the one that may have
    // to design the table.
    ASSERT_TRUE (first.init (32000, 44100));

    SamplingFunctionSRC<TypeParam> second;
    // The outcome is carried out in a flag and checked afterwards, which keeps the test's own
    // assertion work out of the allocation count.
    bool accepted = false;
    testkit::RealtimeGuard::resetViolations();
    {
        testkit::SimulatedAudioThread thread;
        thread.renderBlock ([&] (int) { accepted = second.init (32000, 44100); });
    }
    EXPECT_TRUE (accepted);
    EXPECT_EQ (testkit::RealtimeGuard::violationCount (testkit::RealtimeGuard::Kind::allocate), 0u)
        << testkit::RealtimeGuard::describeViolations();
    EXPECT_TRUE (convertAtOnce (second, this->tone) == convertAtOnce (first, this->tone));
}

} // namespace
