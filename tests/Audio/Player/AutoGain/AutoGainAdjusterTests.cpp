/*
 * Drives AutoGainAdjuster from outside and checks both the gain it aims for and the samples it
 * writes. The target tests set parameters, a track's gain info or a manual gain and read
 * getTargetGain() without processing any audio. The ramp tests pass frames through process(),
 * which works in place, because the heard gain reaches the target only after a number of samples.
 * Every test builds its own adjuster, so no gain or mode carries over from one to the next.
 */
#include "Source/Audio/Player/AutoGain/AutoGainAdjuster.h"
#include "support/CheckLog.h"
#include "support/RealtimeGuard.h"
#include "support/Signals.h"
#include "support/SimulatedAudioThread.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using vqxfrm::AutoGainAdjuster;
using vqxfrm::Float2;
using vqxfrm::IAudioSourceGainInfo;
using vqxfrm::IAutoGainControl;

namespace
{
constexpr int kGainBlock = 128;

// The analysed level of a track, as the track loader hands it over.
class TrackGainInfo : public IAudioSourceGainInfo
{
public:
    TrackGainInfo (float gainIn, float peakIn) : gain (gainIn), peak (peakIn) {}
    float getGain (std::uint32_t) const override { return gain; }
    float getGainDb() const override { return 20.0f * std::log10 (gain); }
    float getPeak (std::uint32_t) const override { return peak; }

private:
    float gain, peak;
};

IAutoGainControl::GainInfoHolder trackGain (float gain, float peak)
{
    // The holder counts the new object, so a temporary passed to setGainInfo lives on only while
    // the adjuster keeps its own count.
    return IAutoGainControl::GainInfoHolder (new TrackGainInfo (gain, peak));
}

// An adjuster as the deck's factory makes it: enabled, gain 1.0.
struct EnabledAdjuster
{
    EnabledAdjuster() { adjuster.enable(); }
    AutoGainAdjuster adjuster;
};

std::vector<Float2> stereo (const std::vector<float>& mono)
{
    std::vector<Float2> frames;
    for (float s : mono)
        frames.emplace_back (s, s);
    return frames;
}

std::vector<float> leftOf (const std::vector<Float2>& frames)
{
    std::vector<float> left;
    for (const auto& f : frames)
        left.push_back (f.left);
    return left;
}

// Runs `frames` through the adjuster in deck-sized blocks.
void processInBlocks (AutoGainAdjuster& adjuster, std::vector<Float2>& frames)
{
    // The last block takes what is left: 44100 frames make 344 blocks of 128 and one of 68.
    for (std::size_t start = 0; start < frames.size(); start += kGainBlock)
        adjuster.process (frames.data() + start, int (std::min<std::size_t> (kGainBlock, frames.size() - start)));
}
} // namespace

TEST (AutoGainAdjusterTests, FreshAdjusterLeavesTheBlockUnchanged)
{
    EnabledAdjuster fresh;
    EXPECT_TRUE (fresh.adjuster.isEnabled());
    EXPECT_EQ (fresh.adjuster.getTargetGain(), 1.0f);
    EXPECT_EQ (fresh.adjuster.getSampleRate(), 44100);
    EXPECT_EQ (fresh.adjuster.getBlockSize(), 128);

    const auto signal = testkit::sine (1000.0, testkit::kInternalRate, 1024);
    auto frames = stereo (signal);
    processInBlocks (fresh.adjuster, frames);
    // Compared exactly: at a settled gain of 1.0 the samples must come back without any rounding.
    EXPECT_EQ (leftOf (frames), signal);
}

TEST (AutoGainAdjusterTests, TargetFollowsTrackGainScaleLimitAndClamp)
{
    struct Case
    {
        const char* name;
        float gain, peak, scale;
        bool limitPeak;
        float expected;
    };
    // The limit acts on gain times peak. 2.0 x 0.8 = 1.6 would pass full scale, so the gain drops
    // to just under 1 / 0.8 = 1.25, while 1.1 x 0.5 = 0.55 leaves it alone. The clamp holds
    // without the peak limit too: 20 becomes 10, which is +20 dB.
    const Case cases[] = {
        { "plain gain", 0.5f, 0.9f, 1.0f, false, 0.5f },
        { "scaled", 0.5f, 0.9f, 1.5f, false, 0.75f },
        { "limited peak", 2.0f, 0.8f, 1.0f, true, 0.9999999f / 0.8f },
        { "peak already under full scale", 1.1f, 0.5f, 1.0f, true, 1.1f },
        { "clamped to +20 dB", 20.0f, 0.1f, 1.0f, false, 10.0f },
        { "silent scale", 3.0f, 0.1f, 0.0f, false, 0.0f },
    };

    for (const auto& c : cases)
    {
        EnabledAdjuster deck;
        // The parameters go in before the gain info, so the target has to be worked out from the
        // stored scale and limit when the track arrives.
        deck.adjuster.setParameters ({ c.scale, c.limitPeak, 0 });
        deck.adjuster.setGainInfo (trackGain (c.gain, c.peak));
        EXPECT_FLOAT_EQ (deck.adjuster.getTargetGain(), c.expected) << c.name;
    }
}

TEST (AutoGainAdjusterTests, RefusedValuesChangeNothing)
{
    EnabledAdjuster deck;
    deck.adjuster.setGainInfo (trackGain (0.5f, 0.7f));
    // Holding a count here keeps the object alive, so the pointer comparison below cannot be
    // fooled by a new object at a reused address.
    const auto info = deck.adjuster.getGainInfo();

    // One bad value is enough to refuse a whole gain info: first a negative gain, then a NaN peak
    // beside a usable gain of 2.0.
    deck.adjuster.setGainInfo (trackGain (-1.0f, 0.7f));
    deck.adjuster.setGainInfo (trackGain (2.0f, std::nanf ("")));
    deck.adjuster.setParameters ({ -1.0f, false, 0 });
    deck.adjuster.setParameters ({ std::nanf (""), false, 0 });
    deck.adjuster.setManualGain (-0.5f);

    EXPECT_EQ (deck.adjuster.getGainInfo().get(), info.get());
    EXPECT_EQ (deck.adjuster.getParameters().scale, 1.0f);
    EXPECT_EQ (deck.adjuster.getManualGain(), 1.0f);
    EXPECT_EQ (deck.adjuster.getTargetGain(), 0.5f);
}

TEST (AutoGainAdjusterTests, ManualGainIsHeardOnlyInManualModeUntilTheNextTrack)
{
    EnabledAdjuster deck;
    deck.adjuster.setGainInfo (trackGain (0.8f, 0.5f));
    deck.adjuster.setManualGain (0.5f);
    EXPECT_FLOAT_EQ (deck.adjuster.getTargetGain(), 0.8f);

    deck.adjuster.useManualGain();
    EXPECT_TRUE (deck.adjuster.isManualGainUsed());
    EXPECT_FLOAT_EQ (deck.adjuster.getTargetGain(), 0.5f);

    // New gain info ends manual mode by itself, so a manual gain set for one track is not applied
    // to the next.
    deck.adjuster.setGainInfo (trackGain (0.25f, 0.5f));
    EXPECT_FALSE (deck.adjuster.isManualGainUsed());
    EXPECT_FLOAT_EQ (deck.adjuster.getTargetGain(), 0.25f);
}

TEST (AutoGainAdjusterTests, GainInfoIsSharedByCountedReference)
{
    EnabledAdjuster deck;
    // The raw pointer takes no count of its own, so the counts read below belong to the loader and
    // the adjuster alone.
    auto* info = new TrackGainInfo (0.5f, 0.5f);
    {
        const IAutoGainControl::GainInfoHolder loader (info);
        deck.adjuster.setGainInfo (loader);
        EXPECT_EQ (info->getReferenceCount(), 2);
    }
    EXPECT_EQ (info->getReferenceCount(), 1);
    EXPECT_EQ (deck.adjuster.getGainInfo().get(), info);

    // The replacement is created while the adjuster still holds the old object, so the two
    // addresses must differ. From here on info is only compared, not read.
    deck.adjuster.setGainInfo (trackGain (1.0f, 1.0f)); // releases the last count
    EXPECT_NE (deck.adjuster.getGainInfo().get(), info);
}

TEST (AutoGainAdjusterTests, PrepareWithNothingUsableTakesDefaultsAndA147SampleRamp)
{
    EnabledAdjuster deck;
    deck.adjuster.prepare (0.0, 0);
    EXPECT_EQ (deck.adjuster.getSampleRate(), 44100);
    EXPECT_EQ (deck.adjuster.getBlockSize(), 128);

    // Settle at silence, then measure how long a move to unity takes.
    deck.adjuster.setManualGain (0.0f);
    deck.adjuster.useManualGain();
    // With an input of constant ones, each output sample is the gain applied to it. 1024 frames
    // outlast the ramp, so the last one shows the settled gain.
    std::vector<Float2> ones (1024, Float2 (1.0f, 1.0f));
    processInBlocks (deck.adjuster, ones);
    EXPECT_EQ (ones.back().left, 0.0f);

    deck.adjuster.setManualGain (1.0f);
    std::vector<Float2> rise (1024, Float2 (1.0f, 1.0f));
    processInBlocks (deck.adjuster, rise);
    int firstAtUnity = 0;
    while (rise[std::size_t (firstAtUnity)].left < 1.0f)
        ++firstAtUnity;
    // 147 samples at 44100 Hz are 3.33 ms. One sample either way is allowed for where the ramp
    // starts counting.
    EXPECT_NEAR (firstAtUnity, 147, 1);
    // The first sample must already be on the ramp: an even rise over 147 samples starts near 1 /
    // 147 = 0.007, whereas a jump would give 1.0 at once.
    EXPECT_LT (rise[0].left, 0.01f);
}

TEST (AutoGainAdjusterTests, RampsToTrackGainWithoutAStepAndGlidesBackToUnityWhenDisabled)
{
    constexpr std::size_t kLength = 44100;
    const auto signal = testkit::sine (1000.0, testkit::kInternalRate, kLength, 0.9);
    auto frames = stereo (signal);

    EnabledAdjuster deck;
    deck.adjuster.prepare (44100.0, kGainBlock);

    testkit::SimulatedAudioThread audio;
    testkit::RealtimeGuard::resetViolations();

    // The track loader installs a gain of -6 dB while the deck plays; the
    // user switches auto gain off half-way through.
    int block = 0;
    for (std::size_t start = 0; start < kLength; start += kGainBlock, ++block)
    {
        // Block 40 starts at frame 5120, so the ramp is over well before the level is measured
        // from frame 8192. The call is made between blocks, outside the audio callback.
        if (block == 40)
            deck.adjuster.setGainInfo (trackGain (0.5f, 0.9f));
        // Block 200 starts at frame 25600. The glide back takes about 147 frames, which leaves
        // room before the exact comparison that begins at frame 26000.
        if (block == 200)
            deck.adjuster.disable();
        const int count = int (std::min<std::size_t> (kGainBlock, kLength - start));
        audio.renderBlock ([&] (int) { deck.adjuster.process (frames.data() + start, count); });
    }
    EXPECT_EQ (testkit::RealtimeGuard::violationCount(), 0u) << testkit::RealtimeGuard::describeViolations();

    const auto out = leftOf (frames);
    // A 3.3 ms glide adds little to the sine's own largest step; a jump of
    // the gain would add up to half the amplitude.
    EXPECT_LT (testkit::largestJump (out), testkit::largestJump (signal) + 0.01f);

    // Each window of 4096 frames lies wholly inside one settled stretch: 8192 to 12287 at half
    // gain, 30000 to 34095 after the switch-off. Half gain is -6.02 dB.
    const auto levelAt = [&] (std::size_t from) { return testkit::rmsDb (out.data() + from, 4096); };
    const auto inputLevel = testkit::rmsDb (signal.data() + 8192, 4096);
    EXPECT_NEAR (levelAt (8192) - inputLevel, 20.0 * std::log10 (0.5), 0.01);   // at the track's gain
    EXPECT_NEAR (levelAt (30000) - inputLevel, 0.0, 0.001);                      // back at unity

    // Settled and switched off: blocks are left exactly as they were.
    for (std::size_t i = 26000; i < kLength; ++i)
        ASSERT_EQ (out[i], signal[i]) << i;
}
