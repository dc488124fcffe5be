/*
 * Runs MIDI decoding on a second thread while the test's own thread reloads the same map over and
 * over, and checks by exact totals that no message is lost. The first test looks elements up in a
 * MidiMap and decodes in them directly; the second goes through a MappedController, whose jog sums
 * arrive on the message thread, so the test has to pump messages. Both write a small mapping file
 * into a temporary folder and point the process-wide built-in folder at it before the map is read,
 * then reset that folder at the end.
 */
#include "Source/Platform/Foundation/DocumentsFolder.h"
#include "Source/controller/DeviceComponent.h"
#include "Source/controller/MappedController.h"
#include "Source/controller/MidiMap.h"

#include "support/MessageThread.h"

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace djplay;

namespace
{
// Counts what the elements of a deck and name raise, from whichever thread
// decodes.
struct CountingComponent : DeviceComponent
{
    // Deck 0 fits rows that give their key in the fourth field, the input that belongs to no deck.
    explicit CountingComponent (const juce::String& name) : DeviceComponent (0, name, true) {}
    // Relaxed: totals read after the decoding thread is joined.
    std::atomic<long> events { 0 };
    void eventBool (DeviceObject&, bool) override { events.fetch_add (1, std::memory_order_relaxed); }
    void eventInt (DeviceObject&, int) override { events.fetch_add (1, std::memory_order_relaxed); }
    void eventDelta (DeviceObject&, int) override { events.fetch_add (1, std::memory_order_relaxed); }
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
    CountingComponent play ("Play"), fader ("Fader"), jog ("Jog");
    MidiMap map ("KZT-Race", nullptr);
    ASSERT_TRUE (map.reload());

    constexpr int kMessages = 100000, kReloads = 1000;
    std::atomic<bool> started { false };
    std::thread input ([&] {
        const std::uint8_t messages[][3] = { { 0x90, 0x3C, 127 }, { 0xB0, 0x10, 5 }, { 0xB0, 0x30, 7 }, { 0xB0, 0x22, 66 } };
        // Set before the first lookup, so the reloads start while this thread is running and not
        // before it exists.
        started.store (true, std::memory_order_release);
        for (int i = 0; i < kMessages; ++i)
        {
            // Four messages in turn: a press, the fader's high and low halves (B010 and B030) and
            // a jog turn. A quarter of the 100000 are high halves, which leaves 75000 events.
            const auto* message = messages[i % 4];
            // A lookup that fell between the old rows and the new would give null, skip the decode
            // and leave the total short.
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
    EXPECT_EQ (play.events.load() + fader.events.load() + jog.events.load(), kMessages / 4 * 3);
}

namespace
{
// Presses arrive on the thread that decodes them; the jog's summed turns
// on the message thread.
struct PressCounter : DeviceComponent
{
    explicit PressCounter (const juce::String& name) : DeviceComponent (1, name, true) {}
    std::atomic<int> presses { 0 };
    double turns = 0.0;
    // Adds the bool itself, so a release adds 0 and the total counts presses.
    void eventBool (DeviceObject&, bool state) override { presses.fetch_add (state, std::memory_order_relaxed); }
    // Needs no atomic: the sum grows while the test's thread pumps messages, and the same thread
    // reads it.
    void eventDouble (DeviceObject&, double value) override { turns += value; }
};
} // namespace

TEST (MidiMapConcurrency, ControllerInputReachesTheComponentsWhileTheMapReloads)
{
    testkit::TemporaryFolder folder;
    MidiMap::setBuiltInFolder (folder.get());
    // Keeps a user mapping of the same name in the real documents folder from being laid over the
    // test's file.
    platform::DocumentsFolder::set (folder.file ("Documents").getFullPathName());
    folder.file ("KZT-Race.midi.csv")
        .replaceWithText ("@file,1,KZT-Race\n"
                          "Play,,Button,,903C,,,,,,,,,,\n"
                          "Jog,,JogRotate,,B022,,,,,,,,,,\n");
    // The row is called Jog, but its turns are received under @JogValue. Both components are of
    // deck 1, whose input key is the fifth field.
    PressCounter play ("Play"), jog ("@JogValue");
    {
        // Declared before the controller that takes it by reference, so it is destroyed after it.
        BlinkManager blinks;
        MappedController controller ("KZT-Race", nullptr, blinks);
        ASSERT_TRUE (controller.open());

        constexpr int kMessages = 20000, kReloads = 200;
        std::atomic<bool> done { false };
        std::thread input ([&] {
            const std::uint8_t press[] = { 0x90, 0x3C, 127 }, release[] = { 0x90, 0x3C, 0 }, turn[] = { 0xB0, 0x22, 64 + 21 };
            // 20000 messages make 6667 presses (i = 0, 3, up to 19998), 6667 releases and 6666
            // turns of 21 counts.
            for (int i = 0; i < kMessages; ++i)
                controller.handleMidi (i % 3 == 0 ? press : i % 3 == 1 ? release : turn, 3);
            done.store (true, std::memory_order_release);
        });
        for (int i = 0; i < kReloads; ++i)
        {
            EXPECT_TRUE (controller.getMap().reload());
            testkit::pumpMessages (1);
        }
        input.join();
        ASSERT_TRUE (done.load (std::memory_order_acquire));
        // Each press arrives, and each sum of jog counts on this thread.
        EXPECT_TRUE (testkit::pumpMessagesUntil ([&] { return play.presses == (kMessages + 2) / 3; }, 30000));
        // The presses can be complete while a last jog sum is still waiting, so messages are
        // pumped a little longer.
        testkit::pumpMessages (50);
        // 6666 turns of 21 counts, divided by 420, come to 333.3. The tolerance allows for
        // rounding, as the sum is built from many parts.
        EXPECT_NEAR (jog.turns, kMessages / 3 * 21 / 420.0, 1e-9);
    }
    MidiMap::setBuiltInFolder ({});
    platform::DocumentsFolder::set ({});
}
