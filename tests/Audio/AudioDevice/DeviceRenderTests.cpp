// What the device's render callback writes into the unit's 16-bit stream.

#include "DeviceTestSupport.h"
#include "support/RealtimeGuard.h"
#include "support/SimulatedAudioThread.h"

using namespace devicetest;

namespace
{
class DeviceRender : public ScriptedPlatformTest
{
protected:
    // Opens `numChannels` engine channels on `route` and installs `callback`.
    std::unique_ptr<vqxfrm::MultiRouteAudioIODevice> openDevice (const Route& route, int numChannels, bool split = false)
    {
        session->setRoute (route);
        auto device = makeDevice();
        device->audioSplitRequested = split;
        device->open ({}, channels (numChannels), 44100.0, 256);
        device->start (&callback);
        return device;
    }

    // Every engine channel c holds the constant values[c].
    void fillConstants (std::vector<float> values)
    {
        callback.fill = [values] (float* const* outputs, int numOutputs, int numSamples)
        {
            for (int c = 0; c < numOutputs; ++c)
                juce::FloatVectorOperations::fill (outputs[c], values[(size_t) c], numSamples);
        };
    }

    RecordingCallback callback;
};

Route speaker() { return routeOf ({ port ("Speaker", PortType::builtInSpeaker, 2) }); }
Route headphones() { return routeOf ({ port ("Headphones", PortType::headphones, 2) }); }
Route usb4() { return routeOf ({ port ("USB", PortType::usbAudio, 4) }); }
} // namespace

TEST_F (DeviceRender, FullScaleIsPlusMinus32767AndOverloadsClip)
{
    auto device = openDevice (speaker(), 2);

    fillConstants ({ 1.0f, -1.0f });
    auto block = unit()->pull (64);
    ASSERT_EQ (block.size(), 128u);
    EXPECT_EQ (block[0], 32767);
    EXPECT_EQ (block[1], -32767);

    fillConstants ({ 1.5f, -3.0f });
    block = unit()->pull (64);
    EXPECT_EQ (block[126], 32767);
    EXPECT_EQ (block[127], -32767);

    fillConstants ({ 0.5f, -0.25f });
    block = unit()->pull (64);
    EXPECT_EQ (block[0], 16383); // truncated toward zero
    EXPECT_EQ (block[1], -8191);
}

TEST_F (DeviceRender, AudioSplitFoldsMasterLeftAndCueRight)
{
    auto device = openDevice (headphones(), 4, true);
    ASSERT_EQ (unit()->getStreamChannels(), 2);

    struct Case
    {
        std::vector<float> engine;
        std::int16_t left, right;
    };
    const Case cases[] = {
        { { 1.0f, 1.0f, 0.0f, 0.0f }, 32766, 0 },
        { { 1.0f, -1.0f, 0.5f, 0.5f }, 0, 16382 },
        { { 0.0f, 0.0f, -1.0f, -1.0f }, 0, -32766 },
        { { 2.0f, 2.0f, -2.0f, 1.0f }, 32766, 0 },
    };

    for (const auto& c : cases)
    {
        fillConstants (c.engine);
        const auto block = unit()->pull (32);
        EXPECT_EQ (block[0], c.left);
        EXPECT_EQ (block[1], c.right);
        EXPECT_EQ (block[62], c.left);
        EXPECT_EQ (block[63], c.right);
    }
}

TEST_F (DeviceRender, FourChannelsWithoutTheFoldGoOutAsFour)
{
    auto device = openDevice (usb4(), 4);
    ASSERT_EQ (unit()->getStreamChannels(), 4);
    fillConstants ({ 1.0f, -0.5f, 0.25f, 2.0f });
    const auto block = unit()->pull (16);
    ASSERT_EQ (block.size(), 64u);
    EXPECT_EQ (std::vector<std::int16_t> (block.begin(), block.begin() + 4),
               (std::vector<std::int16_t> { 32767, -16383, 8191, 32767 }));
}

TEST_F (DeviceRender, OneChannelFillsBothSamplesOfTheFrame)
{
    auto device = openDevice (speaker(), 1);
    fillConstants ({ -0.5f });
    const auto block = unit()->pull (8);
    EXPECT_EQ (block[0], -16383);
    EXPECT_EQ (block[1], -16383);
}

TEST_F (DeviceRender, ThreeChannelsSendTheFirstTwoClipped)
{
    auto device = openDevice (usb4(), 3);
    ASSERT_EQ (unit()->getStreamChannels(), 2);
    fillConstants ({ 1.25f, -0.5f, 0.75f });
    const auto block = unit()->pull (8);
    EXPECT_EQ (block[0], 32767);
    EXPECT_EQ (block[1], -16383);
}

TEST_F (DeviceRender, WithoutACallbackEveryBlockIsSilent)
{
    auto device = openDevice (speaker(), 2);
    device->stop();
    auto block = unit()->pull (64);
    ASSERT_EQ (block.size(), 128u);
    for (auto s : block)
        EXPECT_EQ (s, 0);
}

TEST_F (DeviceRender, BlockLongerThanTheBufferIsRenderedInFull)
{
    auto device = openDevice (speaker(), 2);
    ASSERT_EQ (device->getCurrentBufferSizeSamples(), 256);

    // A ramp that continues across the callback's blocks.
    int position = 0;
    callback.fill = [&] (float* const* outputs, int numOutputs, int numSamples)
    {
        for (int f = 0; f < numSamples; ++f, ++position)
            for (int c = 0; c < numOutputs; ++c)
                outputs[c][f] = (float) position / 32767.0f;
    };

    const auto block = unit()->pull (700);
    ASSERT_EQ (block.size(), 1400u);
    for (int f = 0; f < 700; ++f)
        ASSERT_NEAR (block[(size_t) (2 * f)], f, 1) << "frame " << f;
}

TEST_F (DeviceRender, ZeroFramesWritesNothing)
{
    auto device = openDevice (speaker(), 2);
    fillConstants ({ 1.0f, 1.0f });
    std::int16_t guard = 1234;
    EXPECT_EQ (unit()->pull (0, &guard), platform::kAudioNoError);
    EXPECT_EQ (guard, 1234);
}

TEST_F (DeviceRender, BlockDuringARouteChangeIsSilent)
{
    auto device = openDevice (speaker(), 2);
    fillConstants ({ 0.5f, 0.5f });

    // While the route change holds the device's lock it tells the callback
    // of the change; a block rendered meanwhile must not wait for the lock.
    std::vector<std::int16_t> duringChange (128, 99);
    auto* unitDuringChange = unit();
    testkit::SimulatedAudioThread audioThread;
    callback.onError = [&]
    {
        audioThread.renderBlock ([&] (int) { unitDuringChange->pull (64, duringChange.data()); });
    };
    device->handleRouteChangeReason (platform::routeChangeOverride);
    callback.onError = nullptr;

    for (auto s : duringChange)
        EXPECT_EQ (s, 0);
}

TEST_F (DeviceRender, RenderPathIsRealtimeSafe)
{
    auto device = openDevice (headphones(), 4, true);
    fillConstants ({ 0.1f, 0.2f, 0.3f, 0.4f });
    std::vector<std::int16_t> block (2 * 1024);
    auto* offline = unit();

    testkit::RealtimeGuard::resetViolations();
    testkit::SimulatedAudioThread audioThread;
    const int sizes[] = { 64, 256, 441, 1024, 17, 300 };
    audioThread.renderBlocks (60, [&] (int i) { offline->pull ((std::uint32_t) sizes[i % 6], block.data()); });

    EXPECT_EQ (testkit::RealtimeGuard::violationCount(), 0u) << testkit::RealtimeGuard::describeViolations();
}
