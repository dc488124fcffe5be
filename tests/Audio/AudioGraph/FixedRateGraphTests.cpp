// The engine graph at 44,100 Hz behind a device at any rate and block size:
// device -> render callback -> player -> fixed-rate wrapper -> graph.

#include "GraphTestSupport.h"
#include "Source/Audio/AudioDevice/MultiRouteAudioIODevice.h"
#include "Source/Audio/AudioDevice/MultiRouteAudioIODeviceType.h"
#include "Source/Audio/AudioGraph/FixedFsAudioProcessor.h"
#include "Source/Audio/AudioGraph/ProcessorPlayer.h"
#include "Source/Platform/AudioUnit/AudioPlatform.h"
#include "support/CheckLog.h"
#include "support/RealtimeGuard.h"
#include "support/Signals.h"
#include "support/SimulatedAudioThread.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

using namespace graphtest;
using vqxfrm::FixedFsAudioProcessor;
using vqxfrm::Float4;

namespace
{
// 0.5 / sqrt (2) = 0.35355, and 20 x log10 (0.35355) = -9.0309.
constexpr double kSineLevelDb = -9.0309; // RMS of a sine of amplitude 0.5

// Sets bits 0 to count - 1, so 2 gives binary 11: the left and right outputs.
juce::BigInteger firstChannels (int count)
{
    juce::BigInteger bits;
    bits.setRange (0, count, true);
    return bits;
}

// A stereo device at `rate` on the scripted session and offline unit, playing
// a graph with a 1 kHz sine through the wrapper.
struct DeviceRig
{
    // The order matters: the scripted session and the offline units are installed before the
    // device is created, and the player has its processor before the device starts. Starting is
    // what prepares the wrapper, so a test can ask isPrepared() as soon as the rig exists.
    DeviceRig (double rate, int bufferFrames)
    {
        session->setHardwareSampleRates ({ rate });
        session->setFixedIOBufferFrames (bufferFrames);
        platform::AudioPlatform::useOffline (session, units);

        // createDevice hands over a raw pointer that the caller owns. The cast gives null for any
        // other device class, and the next line would then dereference it.
        device.reset (dynamic_cast<vqxfrm::MultiRouteAudioIODevice*> (deviceType.createDevice ("iOS Audio", {})));
        device->open ({}, firstChannels (2), rate, bufferFrames);
        player.setProcessor (&wrapper);
        device->start (&player);
    }

    ~DeviceRig()
    {
        // Taken down in reverse: the device stops calling the player before it is deleted, the
        // player lets go of the wrapper while the wrapper still exists, and the process-wide
        // offline hooks go last.
        device->stop();
        device.reset();
        player.setProcessor (nullptr);
        platform::AudioPlatform::useOffline (nullptr, nullptr);
    }

    platform::OfflineAudioUnit& unit() { return *units->getCurrentUnit(); }

    std::shared_ptr<platform::ScriptedAudioSession> session = std::make_shared<platform::ScriptedAudioSession>();
    std::shared_ptr<platform::OfflineAudioUnitBackend> units = std::make_shared<platform::OfflineAudioUnitBackend>();
    vqxfrm::MultiRouteAudioIODeviceType deviceType;
    // Declared before the wrapper, which keeps a pointer to the inner graph. Members die in
    // reverse order, so the graph outlives both the wrapper and the player.
    TestGraph graph { 0, 2, true };
    FixedFsAudioProcessor<Float4> wrapper { &graph.graph };
    vqxfrm::ProcessorPlayer player;
    std::unique_ptr<vqxfrm::MultiRouteAudioIODevice> device;
};

// The left channel of interleaved 16-bit stereo, as floats.
std::vector<float> leftChannel (const std::vector<std::int16_t>& interleaved, size_t frames, size_t from)
{
    // `frames` and `from` count stereo frames, not samples: 48000 frames from 4800 on give 43200
    // values. If `from` is not below `frames`, the result is empty.
    std::vector<float> left;
    for (size_t f = from; f < frames; ++f)
        left.push_back (interleaved[2 * f] / 32767.0f);
    return left;
}

struct RateCase
{
    double rate;
    int blockSize; // 0: a size that changes on every call
};

std::string caseName (const ::testing::TestParamInfo<RateCase>& info)
{
    // GoogleTest wants unique names of letters, digits and underscores. The cast to int keeps the
    // decimal point out: 22050.0 with size 0 becomes "22050Hz_changing".
    return std::to_string ((int) info.param.rate) + "Hz_"
         + (info.param.blockSize > 0 ? std::to_string (info.param.blockSize) : std::string ("changing"));
}

class FixedRateGraph : public ::testing::TestWithParam<RateCase>
{
};
} // namespace

TEST_P (FixedRateGraph, GraphRunsAt44100AndTheSineLeavesTheDeviceUnchanged)
{
    const auto [rate, blockSize] = GetParam();
    // One round of the eight sizes is 4131 frames. At 22050 Hz the loop below makes five rounds
    // and five more blocks, 45 blocks and 22477 frames in all.
    const std::vector<int> changing { 17, 300, 64, 1000, 441, 5, 2048, 256 };
    DeviceRig rig (rate, blockSize > 0 ? blockSize : 256);
    ASSERT_TRUE (rig.wrapper.isPrepared());

    // One second of device time, in the block sizes of the case; blocks
    // longer than the device's buffer included.
    std::vector<int> sizes;
    std::int64_t total = 0;
    // Whole blocks only, so the total may pass one second: at 44100 Hz with 256 frames it is 173
    // blocks, or 44288 frames. The checks further down therefore use `total` and not `rate`.
    for (size_t i = 0; total < (std::int64_t) rate; ++i)
    {
        sizes.push_back (blockSize > 0 ? blockSize : changing[i % changing.size()]);
        total += sizes.back();
    }

    // Sized before the audio thread starts, so that pulling needs no memory. The fill value is not
    // zero, so samples that no pull writes would disturb the level measured at the end instead of
    // passing for silence.
    std::vector<std::int16_t> output ((size_t) total * 2, 12345);
    std::int64_t written = 0;
    int failures = 0;
    auto& unit = rig.unit();

    testkit::SimulatedAudioThread audioThread;
    size_t next = 0;
    // Called once for each entry of `sizes`: once by renderBlock and size - 1 times by
    // renderBlocks, so `next` stays in range. Errors are only counted here and are checked after
    // the last block.
    const auto pull = [&] (int)
    {
        const auto n = sizes[next++];
        if (unit.pull ((std::uint32_t) n, output.data() + written * 2) != platform::kAudioNoError)
            ++failures;
        written += n;
    };

    // The framework's graph sizes its output buffer in its first block after
    // each rebuild of its rendering; from then on nothing on the path
    // allocates, frees, sleeps or writes. (The graph takes each node's
    // uncontended callback lock.)
    audioThread.renderBlock (pull);
    testkit::RealtimeGuard::resetViolations();
    audioThread.renderBlocks ((int) sizes.size() - 1, pull);

    using Kind = testkit::RealtimeGuard::Kind;
    for (auto kind : { Kind::allocate, Kind::free, Kind::sleep, Kind::write })
        EXPECT_EQ (testkit::RealtimeGuard::violationCount (kind), 0u) << testkit::RealtimeGuard::describeViolations();

    EXPECT_EQ (failures, 0);
    EXPECT_EQ (written, total);

    // Example: 188 blocks of 256 frames at 48 kHz are 48128 device frames, or 44217.6 graph
    // frames. The graph renders a block at a time, so its count may differ from this by up to one
    // block.
    const auto expectedGraphFrames = 44100.0 * (double) total / rate;
    EXPECT_NEAR ((double) rig.graph.sine->framesRendered.load(), expectedGraphFrames, rig.wrapper.getGraphBlockSize());

    // Leaves out the first tenth of a second, 4800 frames at 48 kHz, so that the start of the
    // conversion does not count in the measurements.
    const auto left = leftChannel (output, (size_t) total, (size_t) (rate / 10));
    // Measured at the device's rate. Graph samples played at 48 kHz without conversion would put
    // the peak at 1000 x 48000 / 44100 = 1088.4 Hz, far outside the tolerance.
    EXPECT_NEAR (testkit::peakFrequency (left, rate), 1000.0, 0.5);
    EXPECT_NEAR (testkit::rmsDb (left), kSineLevelDb, 0.1);
}

INSTANTIATE_TEST_SUITE_P (Rates, FixedRateGraph,
                          ::testing::ValuesIn ([]
                          {
                              // Four rates by five sizes make 20 cases; size 0 selects the
                              // changing sizes.
                              std::vector<RateCase> cases;
                              for (double rate : { 22050.0, 44100.0, 48000.0, 96000.0 })
                                  for (int size : { 64, 256, 441, 1024, 0 })
                                      cases.push_back ({ rate, size });
                              return cases;
                          }()),
                          caseName);

TEST (FixedRateWrapper, RateNotAMultipleOf50IsRefusedAndLeavesBlocksAlone)
{
    TestGraph graph (0, 2, true);
    FixedFsAudioProcessor<Float4> wrapper (&graph.graph);
    // 44110 / 50 = 882.2, so this rate is refused, while 22050 / 50 = 441 is whole and passes in
    // the cases above.
    wrapper.setPlayConfigDetails (0, 2, 44110.0, 256);
    testkit::CheckLog log;

    wrapper.prepareToPlay (44110.0, 256);
    EXPECT_FALSE (wrapper.isPrepared());
    EXPECT_EQ (wrapper.getLastError(), "Sample rate should be multiples of 50");
    EXPECT_TRUE (log.contains ("FixedFsAudioProcessor - prepareToPlay"));

    juce::AudioBuffer<float> block (2, 256);
    block.clear();
    block.applyGain (0.0f);
    // Only the left channel gets a value that is neither silence nor full scale, so a block that
    // was cleared or rendered over would show at the check below.
    juce::FloatVectorOperations::fill (block.getWritePointer (0), 0.25f, 256);
    juce::MidiBuffer midi;
    wrapper.processBlock (block, midi);
    EXPECT_EQ (block.getSample (0, 100), 0.25f);
    EXPECT_EQ (graph.sine->framesRendered.load(), 0);

    // A supported rate afterwards prepares it.
    wrapper.prepareToPlay (48000.0, 256);
    EXPECT_TRUE (wrapper.isPrepared());
    // A successful prepare also clears the text that the refusal left behind.
    EXPECT_EQ (wrapper.getLastError(), "");
}

TEST (FixedRateWrapper, DeviceAtARefusedRateIsSilentAndTheGraphNeverRuns)
{
    // 11025 / 50 = 220.5, so the wrapper refuses the rate, yet the device opens and keeps asking
    // for blocks.
    DeviceRig rig (11025.0, 256);
    EXPECT_FALSE (rig.wrapper.isPrepared());
    const auto block = rig.unit().pull (256);
    // 256 frames of two interleaved channels.
    ASSERT_EQ (block.size(), 512u);
    for (auto s : block)
        EXPECT_EQ (s, 0);
    EXPECT_EQ (rig.graph.sine->framesRendered.load(), 0);
}

TEST (FixedRateWrapper, At48kEveryGraphBlockHasTheSameLength)
{
    DeviceRig rig (48000.0, 256);
    EXPECT_EQ (rig.wrapper.getGraphBlockSize(), 236); // ceil (44100 x 256 / 48000)

    for (int i = 0; i < 50; ++i)
        ASSERT_EQ (rig.unit().pull (256).size(), 512u);

    const auto& sine = *rig.graph.sine;
    EXPECT_EQ (sine.lastBlockSize.load(), 236);
    // 50 pulls take 12800 device frames, or 11760 graph frames, which is not a whole number of
    // 236-frame blocks. The surplus has to be carried over between calls; a single block cut short
    // would break this product.
    EXPECT_EQ (sine.framesRendered.load(), (std::int64_t) sine.blocksRendered.load() * 236);
}

TEST (FixedRateWrapper, At44100TheGraphRendersStraightIntoTheDeviceBuffer)
{
    DeviceRig rig (44100.0, 256);
    EXPECT_EQ (rig.wrapper.getGraphBlockSize(), 256);

    std::vector<std::int16_t> output;
    for (int i = 0; i < 4; ++i)
    {
        const auto block = rig.unit().pull (256);
        output.insert (output.end(), block.begin(), block.end());
    }

    EXPECT_EQ (rig.graph.sine->lastBlockSize.load(), 256);
    // No added delay: device frame f is graph frame f.
    for (int f = 0; f < 1024; ++f)
    {
        // The same scaling and truncation to 16 bits as expected of the device, with one step of
        // tolerance for rounding. Frame 1 should be 2326, so a delay of even one frame would fail
        // there.
        const auto expected = (std::int16_t) (int) (0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi
                                                                            * 1000.0 * f / 44100.0)
                                                    * 32767.0f);
        ASSERT_NEAR (output[(size_t) (2 * f)], expected, 1) << "frame " << f;
    }
}

namespace
{
// Feeds `input` (one signal per channel, at `rate`) through the wrapper of a
// pass-through graph in blocks of the given sizes; returns the output.
std::vector<std::vector<float>> passThrough (double rate, const std::vector<std::vector<float>>& input,
                                             const std::vector<int>& blockSizes, int preparedBlock)
{
    // Needs at least one channel, signals no shorter than the first one, and block sizes above
    // zero. A list holding nothing but zeros would never advance `done`.
    const int channels = (int) input.size();
    TestGraph graph (channels, channels, false);
    FixedFsAudioProcessor<Float4> wrapper (&graph.graph);
    wrapper.setPlayConfigDetails (channels, channels, rate, preparedBlock);
    wrapper.prepareToPlay (rate, preparedBlock);
    EXPECT_TRUE (wrapper.isPrepared());

    std::vector<std::vector<float>> output ((size_t) channels);
    juce::AudioBuffer<float> block (channels, 4096);
    juce::MidiBuffer midi;
    const size_t length = input.front().size();

    for (size_t done = 0, i = 0; done < length; ++i)
    {
        // The last block is cut to what is left: 48000 frames in the sizes 256, 100, 1000, 7, 441
        // end with a block of 740 instead of 1000.
        const int n = (int) std::min<size_t> ((size_t) blockSizes[i % blockSizes.size()], length - done);
        // Reuses the memory of the 4096-frame buffer and does not keep the old samples; the copies
        // below fill every channel again.
        block.setSize (channels, n, false, false, true);
        for (int c = 0; c < channels; ++c)
            block.copyFrom (c, 0, input[(size_t) c].data() + done, n);
        wrapper.processBlock (block, midi);
        for (int c = 0; c < channels; ++c)
            output[(size_t) c].insert (output[(size_t) c].end(), block.getReadPointer (c), block.getReadPointer (c) + n);
        done += (size_t) n;
    }
    return output;
}
} // namespace

TEST (FixedRateWrapper, DeviceInputReachesTheGraphAtTheInternalRate)
{
    const double rate = 48000.0;
    const auto sine = testkit::sine (1000.0, rate, 48000, 0.5);
    const auto output = passThrough (rate, { sine, sine }, { 256, 100, 1000, 7, 441 }, 256);

    // Drops 0.1 s at 48 kHz. The signal has been converted twice by then, down to the graph's rate
    // and back up.
    const std::vector<float> tail (output[1].begin() + 4800, output[1].end());
    EXPECT_NEAR (testkit::peakFrequency (tail, rate), 1000.0, 0.5);
    EXPECT_NEAR (testkit::rmsDb (tail), kSineLevelDb, 0.1);
}

TEST (FixedRateWrapper, FifthInputChannelUsesASecondConverter)
{
    const double rate = 96000.0;
    const std::vector<float> silence (48000, 0.0f);
    const auto sine = testkit::sine (2000.0, rate, 48000, 0.5);
    const auto output = passThrough (rate, { silence, silence, silence, silence, sine }, { 512 }, 512);

    const std::vector<float> channel4 (output[4].begin() + 9600, output[4].end());
    const std::vector<float> channel0 (output[0].begin() + 9600, output[0].end());
    EXPECT_NEAR (testkit::peakFrequency (channel4, rate), 2000.0, 0.5);
    EXPECT_NEAR (testkit::rmsDb (channel4), kSineLevelDb, 0.1);
    // Under -100 dB means an RMS below 0.00001, so the sine in the fifth channel must not leak
    // into the first.
    EXPECT_LT (testkit::rmsDb (channel0), -100.0);
}

TEST (FixedRateWrapper, WithoutAGraphNothingIsPreparedOrRendered)
{
    testkit::CheckLog log;
    // A null graph is a permitted argument: both calls below must return normally, each leaving
    // its own entry in the log.
    FixedFsAudioProcessor<Float4> wrapper (nullptr);
    wrapper.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> block (2, 64);
    juce::MidiBuffer midi;
    wrapper.processBlock (block, midi);
    EXPECT_FALSE (wrapper.isPrepared());
    EXPECT_TRUE (log.contains ("FixedFsAudioProcessor - prepareToPlay"));
    EXPECT_TRUE (log.contains ("FixedFsAudioProcessor - processBlock"));
}
