#include "Source/controller/MidiMap.h"

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace djplay;

namespace
{
// Counts what the elements raise, from whichever thread decodes.
struct CountingTarget : MidiEventTarget
{
    // Relaxed: totals read after the decoding thread is joined.
    std::atomic<long> events { 0 };
    void eventBool (int, const juce::String&, bool) override { events.fetch_add (1, std::memory_order_relaxed); }
    void eventInt (int, const juce::String&, int) override { events.fetch_add (1, std::memory_order_relaxed); }
    void eventDelta (int, const juce::String&, int) override { events.fetch_add (1, std::memory_order_relaxed); }
    void eventCount (int, const juce::String&, int) override {}
    void eventBlock (int, const juce::String&, const juce::String&, const juce::MemoryBlock&) override {}
};
} // namespace

TEST (MidiMapConcurrency, MessagesDecodeWhileTheMapReloads)
{
    testkit::TemporaryFolder folder;
    MidiMap::setBuiltInFolder (folder.get());
    folder.file ("KZT-Race.midi.csv")
        .replaceWithText ("@file,1,KZT-Race\n"
                          "Play,,Button,903C,,,,,,,,,,,\n"
                          "Fader,,Slider,B010,,,,,,,,,,,\n"
                          "Jog,,JogRotate,B022,,,,,,,,,,,\n");
    CountingTarget target;
    MidiMap map ("KZT-Race", &target);
    ASSERT_TRUE (map.reload());

    constexpr int kMessages = 100000, kReloads = 1000;
    std::atomic<bool> started { false };
    std::thread input ([&] {
        const std::uint8_t messages[][3] = { { 0x90, 0x3C, 127 }, { 0xB0, 0x10, 5 }, { 0xB0, 0x30, 7 }, { 0xB0, 0x22, 66 } };
        started.store (true, std::memory_order_release);
        for (int i = 0; i < kMessages; ++i)
        {
            const auto* message = messages[i % 4];
            if (auto element = map.findElement (message, 3))
                element->decode (message, 3, 0.0);
        }
    });
    while (! started.load (std::memory_order_acquire))
        std::this_thread::yield();
    for (int i = 0; i < kReloads; ++i)
        EXPECT_TRUE (map.reload());
    input.join();
    MidiMap::setBuiltInFolder ({});

    // Every message found an element, of this map's reload or the previous:
    // all but the fader's high halves, which raise nothing, raised an event.
    EXPECT_EQ (target.events.load(), kMessages / 4 * 3);
}
