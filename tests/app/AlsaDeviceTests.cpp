#include "Source/engine/TessaloomDjMobileSystem.h"

#include "Source/Platform/AudioUnit/AudioPlatform.h"

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace
{
// A source in the graph whose frame n is ((n mod 16384 + 1) / 32768,
// (n / 16384 + 1) / 32768): the device's 16-bit frame (it writes
// trunc(x * 32767)) is (n mod 16384, n / 16384), so a frame tells where it
// is. It keeps the 16-bit frames the device is to write for what it played.
class CountingSource : public vqxfrm::IAudioProcessUnit
{
public:
    static constexpr int kCapacity = 44100 * 4;

    CountingSource() : played ((size_t) kCapacity * 2, 0) { setPlayConfigDetails (0, 2, 44100.0, 256); }

    void prepareToPlay (double, int) override {}
    static std::int16_t deviceSample (float x) { return (std::int16_t) (int) (x * 32767.0f); }
    using vqxfrm::IAudioProcessUnit::processBlock;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const int n = count.load (std::memory_order_relaxed);
            const float left = (float) (n % 16384 + 1) / 32768.0f;
            const float right = (float) (n / 16384 + 1) / 32768.0f;
            buffer.setSample (0, i, left);
            buffer.setSample (1, i, right);
            if (n < kCapacity)
            {
                played[(size_t) (2 * n)] = deviceSample (left);
                played[(size_t) (2 * n + 1)] = deviceSample (right);
                count.store (n + 1, std::memory_order_release);
            }
        }
    }

    std::vector<std::int16_t> played;
    std::atomic<int> count { 0 };
};
} // namespace

// The real ALSA back-end on a device of the user's configuration (alsa-lib's
// file plug-in over its null device, from an asoundrc in a temporary home):
// the file holds the engine's output sample for sample.
TEST (AlsaDevice, PlaysOnTheNamedDeviceSampleForSample)
{
    testkit::TemporaryFolder home;
    const auto raw = home.file ("out.raw");
    home.file (".asoundrc")
        .replaceWithText ("pcm.djtest {\n    type file\n    slave.pcm \"null\"\n    file \"" + raw.getFullPathName()
                          + "\"\n    format \"raw\"\n}\n");
    // ALSA reads the configuration at the first open in this process.
    ::setenv ("HOME", home.get().getFullPathName().toRawUTF8(), 1);
    ::unsetenv ("XDG_CONFIG_HOME");

    juce::String whyNot;
    ASSERT_FALSE (platform::AudioPlatform::useAlsa ("nosuchdevice", &whyNot));
    EXPECT_TRUE (whyNot.contains ("ALSA device \"nosuchdevice\" does not open")) << whyNot;
    ASSERT_TRUE (platform::AudioPlatform::useAlsa ("djtest", &whyNot)) << whyNot;

    auto system = std::make_unique<vqxfrm::TessaloomDjMobileSystem>();
    system->setMasterChannels (0, 1);
    system->connectToDevice();
    auto* device = system->getDeviceManager()->getCurrentAudioDevice();
    ASSERT_NE (device, nullptr);
    ASSERT_EQ (device->getCurrentSampleRate(), 44100.0);
    system->reConnect();
    auto owned = std::make_unique<CountingSource>();
    auto* source = owned.get();
    system->addPreviewPlayer (std::move (owned));

    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds (30);
    while (source->count.load() < CountingSource::kCapacity && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    // Full: the source keeps nothing more, so its record may be read.
    const int played = source->count.load();
    const auto expected = source->played;
    system->releaseRendering(); // closes the device (and the file)
    ASSERT_EQ (played, CountingSource::kCapacity);

    juce::MemoryBlock bytes;
    ASSERT_TRUE (raw.loadFileAsData (bytes));
    const auto* frames = static_cast<const std::int16_t*> (bytes.getData());
    const auto samples = bytes.getSize() / sizeof (std::int16_t);
    // The source joined a running device: silence first, then its frames
    // from the one the connection first carried.
    std::size_t first = 0;
    while (first + 1 < samples && frames[first] == 0 && frames[first + 1] == 0)
        first += 2;
    // (Frame 0 is (0, 0) on the device too: the first frame told is n0 >= 1
    // unless the source was connected from its very first frame.)
    ASSERT_LT (first + 1, samples);
    const int n0 = frames[first + 1] * 16384 + frames[first];
    ASSERT_GE (n0, 0);
    ASSERT_LT (n0, 44100) << "the source was connected within a second";
    const auto compared = std::min ((samples - first) / 2, (std::size_t) (played - n0));
    EXPECT_GT (compared, (std::size_t) (played - n0 - 8192)) << "the device took what the source played";
    std::size_t differing = 0;
    for (std::size_t i = 0; i < compared * 2; ++i)
        differing += frames[first + i] != expected[(size_t) (2 * n0) + i] ? 1 : 0;
    EXPECT_EQ (differing, 0u);
}
