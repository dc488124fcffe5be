/*
 * Checks the conversion between JUCE's separate channels and Float4 frames, where lane k of frame
 * i carries sample i of channel start + k. Most tests build their source with channelsOfSines,
 * convert a range and compare sample by sample with exact equality, so even a rounding error
 * fails. Other cases cover requests that are refused with a logged check, a group too wide for one
 * frame, and a run on a simulated audio thread. Frames are often prefilled with 9, so a lane the
 * converter left alone shows up.
 */
#include "Source/Audio/Common/SimdAudioBufferConverter.h"

#include "support/CheckLog.h"
#include "support/RealtimeGuard.h"
#include "support/Signals.h"
#include "support/SimulatedAudioThread.h"

#include <gtest/gtest.h>

#include <vector>

using vqxfrm::Float4;
using vqxfrm::SimdAudioBufferConverter;

namespace
{
// CheckLog counts entries by these texts, so they must stay the same as the ones the converter's
// checks report.
const std::string kFromCheck = "SimdAudioBufferConverter - fromAudioSampleBuffer";
const std::string kToCheck = "SimdAudioBufferConverter - toAudioSampleBuffer";

// Channel c holds a sine of its own frequency, so lanes cannot be confused.
juce::AudioSampleBuffer channelsOfSines (int numChannels, int numSamples)
{
    juce::AudioSampleBuffer buffer (numChannels, numSamples);
    for (int c = 0; c < numChannels; ++c)
    {
        const auto signal = testkit::sine (300.0 * (c + 1), 44100.0, (std::size_t) numSamples, 0.2 * (c + 1));
        buffer.copyFrom (c, 0, signal.data(), numSamples);
    }
    return buffer;
}

TEST (SimdAudioBufferConverter, MonoGoesIntoEveryLaneAndComesBackUnchanged)
{
    const auto source = channelsOfSines (1, 512);
    std::vector<Float4> frames (512, Float4 (9.0f));
    SimdAudioBufferConverter::fromAudioSampleBuffer (frames.data(), source, 512, 0, 1);

    // A single channel is spread over all four lanes; with two or more, the spare lanes are zero
    // instead.
    for (int i = 0; i < 512; ++i)
        for (int lane = 0; lane < 4; ++lane)
            ASSERT_EQ (frames[(std::size_t) i][lane], source.getSample (0, i)) << i << " lane " << lane;

    juce::AudioSampleBuffer back (1, 512);
    back.clear();
    SimdAudioBufferConverter::toAudioSampleBuffer (back, frames.data(), 512, 0, 1);
    // JUCE treats a buffer flagged as cleared as silence and skips work on it, so writing samples
    // has to drop the flag.
    EXPECT_FALSE (back.hasBeenCleared());
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ (back.getSample (0, i), source.getSample (0, i)) << i;
}

TEST (SimdAudioBufferConverter, LanesAboveTheChannelsAreZero)
{
    // Six channels let the widest request, start 2 with 4 channels, end exactly at the last one.
    const auto source = channelsOfSines (6, 300);
    for (int channels = 2; channels <= 4; ++channels)
    {
        std::vector<Float4> frames (300, Float4 (9.0f));
        SimdAudioBufferConverter::fromAudioSampleBuffer (frames.data(), source, 300, 2, channels);
        for (int i = 0; i < 300; ++i)
            for (int lane = 0; lane < 4; ++lane)
                ASSERT_EQ (frames[(std::size_t) i][lane], lane < channels ? source.getSample (2 + lane, i) : 0.0f)
                    << channels << " channels, frame " << i << " lane " << lane;
    }
}

TEST (SimdAudioBufferConverter, GroupsOfFourRoundTripAFiveChannelBuffer)
{
    // The graph wrapper's layout: channels 0-3 in one group, channel 4 alone.
    const auto source = channelsOfSines (5, 256);
    std::vector<Float4> first (256);
    std::vector<Float4> second (256);
    SimdAudioBufferConverter::fromAudioSampleBuffer (first.data(), source, 256, 0, 4);
    // A count of 1 makes this a mono conversion, so every lane of second holds channel 4, and the
    // way back needs just one of them.
    SimdAudioBufferConverter::fromAudioSampleBuffer (second.data(), source, 256, 4, 1);

    juce::AudioSampleBuffer back (5, 256);
    back.clear();
    SimdAudioBufferConverter::toAudioSampleBuffer (back, first.data(), 256, 0, 4);
    SimdAudioBufferConverter::toAudioSampleBuffer (back, second.data(), 256, 4, 1);

    for (int c = 0; c < 5; ++c)
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ (back.getSample (c, i), source.getSample (c, i)) << "channel " << c << " frame " << i;
}

TEST (SimdAudioBufferConverter, WritesOnlyTheGivenChannelsAndFrames)
{
    juce::AudioSampleBuffer buffer (4, 100);
    buffer.clear();
    const std::vector<Float4> frames (60, Float4 (1.0f, 2.0f, 3.0f, 4.0f));
    SimdAudioBufferConverter::toAudioSampleBuffer (buffer, frames.data(), 60, 1, 2);

    for (int c = 0; c < 4; ++c)
        for (int i = 0; i < 100; ++i)
        {
            // Lane 0 (1.0) lands on channel 1 and lane 1 (2.0) on channel 2, so the expected value
            // equals the channel number. Lanes 2 and 3 are dropped.
            const float expected = (c == 1 || c == 2) && i < 60 ? (float) c : 0.0f;
            ASSERT_EQ (buffer.getSample (c, i), expected) << "channel " << c << " frame " << i;
        }
}

struct Refusal
{
    int numSamples, startChannel, numChannels;
};

TEST (SimdAudioBufferConverter, RequestsTheBufferCannotServeAreRefusedUntouched)
{
    juce::AudioSampleBuffer buffer (4, 64);
    buffer.clear();
    // Longer than the largest request, 65, so a request accepted by mistake would still stay
    // inside the vectors.
    const std::vector<Float4> source (128, Float4 (0.5f));

    // In order: no samples, a negative start, no channels, 65 samples of 64, channels 2 to 5 of 4,
    // and a start one past the last channel.
    for (const auto& r : { Refusal { 0, 0, 1 }, Refusal { 64, -1, 1 }, Refusal { 64, 0, 0 }, Refusal { 65, 0, 4 },
                           Refusal { 64, 2, 4 }, Refusal { 64, 4, 1 } })
    {
        // A new log for each request, so the expected count of 1 belongs to that request alone.
        testkit::CheckLog checks;
        std::vector<Float4> frames (128, Float4 (9.0f));
        SimdAudioBufferConverter::fromAudioSampleBuffer (frames.data(), buffer, r.numSamples, r.startChannel, r.numChannels);
        SimdAudioBufferConverter::toAudioSampleBuffer (buffer, source.data(), r.numSamples, r.startChannel, r.numChannels);

        EXPECT_EQ (checks.count (kFromCheck), 1) << r.numSamples << " " << r.startChannel << " " << r.numChannels;
        EXPECT_EQ (checks.count (kToCheck), 1) << r.numSamples << " " << r.startChannel << " " << r.numChannels;
        EXPECT_TRUE (frames[0] == Float4 (9.0f));
        // Asking JUCE for a write pointer already drops this flag, so a refusal has to come before
        // that.
        EXPECT_TRUE (buffer.hasBeenCleared());
    }
}

TEST (SimdAudioBufferConverter, MoreThanFourChannelsAreNotConverted)
{
    testkit::CheckLog checks;
    const auto source = channelsOfSines (6, 32);
    std::vector<Float4> frames (32, Float4 (9.0f));
    // Five channels fit this buffer, so no check is logged; the limit here is the four lanes of a
    // frame.
    SimdAudioBufferConverter::fromAudioSampleBuffer (frames.data(), source, 32, 0, 5);
    EXPECT_TRUE (frames[0] == Float4 (9.0f));

    juce::AudioSampleBuffer buffer (6, 32);
    buffer.clear();
    SimdAudioBufferConverter::toAudioSampleBuffer (buffer, frames.data(), 32, 0, 5);
    EXPECT_EQ (buffer.getMagnitude (0, 32), 0.0f);
    // The flag is gone although every sample is still zero, so the magnitude above was measured on
    // real samples.
    EXPECT_FALSE (buffer.hasBeenCleared());
    EXPECT_TRUE (checks.read().empty());
}

TEST (SimdAudioBufferConverter, ConvertsOnTheAudioThreadWithoutAllocating)
{
    // Without the guard, a violation count of zero would prove nothing.
    if (! testkit::RealtimeGuard::isAvailable())
        GTEST_SKIP() << "real-time guard not available in this build";

    // Buffer and frames are allocated before the count is reset, which leaves just the two
    // conversions inside the rendered blocks.
    auto buffer = channelsOfSines (4, 256);
    std::vector<Float4> frames (256);
    testkit::RealtimeGuard::resetViolations();
    testkit::SimulatedAudioThread audioThread;
    audioThread.renderBlocks (20, [&] (int)
    {
        SimdAudioBufferConverter::fromAudioSampleBuffer (frames.data(), buffer, 256, 0, 4);
        SimdAudioBufferConverter::toAudioSampleBuffer (buffer, frames.data(), 256, 0, 4);
    });
    EXPECT_EQ (testkit::RealtimeGuard::violationCount(), 0u) << testkit::RealtimeGuard::describeViolations();
}

} // namespace
