/*
 * Plugs named devices into a loopback MIDI system and checks how the registry connects, announces
 * and drops them, how their bytes are decoded, and how the sender orders what goes out. Most tests
 * wait for the listener to hear an announcement, then play bytes in as the controller would or
 * read back what was sent to it. Reading with sentTo also drains, so each call returns only what
 * came since the last. Buttons need the message thread to be pumped before a component hears them,
 * while jog counts are handled on the input thread. The MidiOutputHelper tests leave the registry
 * out and drive a sender against a port of their own.
 */
#include "LoopbackControllerFixture.h"

#include "Source/Common/Tools/LogSink.h"
#include "Source/Platform/BleMidi/ScriptedBleMidi.h"
#include "Source/Platform/Foundation/DocumentsFolder.h"
#include "Source/Platform/Midi/LoopbackMidi.h"
#include "Source/controller/DeviceComponent.h"
#include "Source/controller/DeviceManager.h"
#include "Source/controller/DeviceMidi.h"
#include "Source/controller/MidiFilterManager.h"
#include "Source/controller/MidiMap.h"
#include "Source/controller/jog/ControllerPerformanceProcessor.h"

#include "support/MessageThread.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>

using namespace djplay;
using controllertest::DeviceMidiTest;
using controllertest::RecordingListener;

namespace
{
using Bytes = std::vector<std::uint8_t>;

// Records the presses raised under its deck and name. Presses are kept as ints, 1 for down and 0
// for up, so that a test can compare the whole sequence.
struct RecordingComponent : DeviceComponent
{
    RecordingComponent (int deck, const juce::String& name) : DeviceComponent (deck, name, true) {}
    std::vector<int> presses;
    bool allOnMessageThread = true;
    void eventBool (DeviceObject&, bool state) override
    {
        presses.push_back (state);
        // Latches: one press on another thread leaves it false, whatever follows.
        allOnMessageThread = allOnMessageThread && juce::MessageManager::getInstance()->isThisTheMessageThread();
    }
};

// Matches whole messages, so a longer one that merely starts with the same bytes does not count.
bool contains (const std::vector<Bytes>& messages, const Bytes& message)
{
    return std::find (messages.begin(), messages.end(), message) != messages.end();
}
} // namespace

// A listener is held once however often it is added; a controller's ready
// report drops what follows the model name; a name's alias is
// the name itself, and the connection opens the ports of that name.
TEST_F (DeviceMidiTest, ListenersAreHeldOnceAndTheAliasOfANameIsTheName)
{
    RecordingListener other;
    // Two adds against one removal: were the listener held twice, one entry would be left and
    // would hear the report below.
    registry.addListener (&other);
    registry.addListener (&other);
    registry.removeListener (&other);
    registry.notifyDeviceConnected ("BRENMAR KZT-410 MIDI 1");
    // Waiting for the fixture's listener first shows that the report has gone round, so the empty
    // list of the removed one means something.
    ASSERT_TRUE (waitFor ("connected BRENMAR KZT-410"));
    EXPECT_TRUE (other.heard.empty());
    registry.removeListener (&other); // not there: nothing changes

    // A model name, a port name with its suffix and an empty name all come back unchanged.
    for (const auto* name : { "KZT-Tiko4", "BRENMAR KZT-410 MIDI 1", "" })
    {
        EXPECT_EQ (registry.getDeviceAlias (name), name);
        EXPECT_FALSE (registry.hasDeviceAlias (name));
    }
    plug ("KZT-Tiko4");
    ASSERT_TRUE (waitFor ("connected KZT-Tiko4"));
    EXPECT_TRUE (testkit::pumpMessagesUntil ([&] { return ! sentTo ("KZT-Tiko4").empty(); })); // its output is open
}

TEST_F (DeviceMidiTest, AControllerWithItsFileIsAnnouncedAfterThePollAndThenAskedForItsState)
{
    const auto dump = ControllerModel::forDevice ("KZT-Tiko4").dump;
    bool dumpBeforeAnnouncement = false;
    // Runs during the announcement itself, so a dump request found here would have gone out too
    // early. With none there, the wait further down still finds it.
    listener.onConnected = [&] { dumpBeforeAnnouncement = contains (sentTo ("KZT-Tiko4"), dump); };
    const double polledAt = juce::Time::getMillisecondCounterHiRes();
    plug ("KZT-Tiko4");
    // The connection is in the registry right after plugging in, while its announcement still has
    // to be waited for.
    ASSERT_NE (registry.getDeviceMidi ("KZT-Tiko4"), nullptr);
    ASSERT_TRUE (waitFor ("connected KZT-Tiko4"));
    // The delay goes into the test report and is not checked, so no time limit can fail the test.
    RecordProperty ("announcedAfterMs", juce::String (listener.heard[0].atMs - polledAt, 1).toStdString());
    EXPECT_FALSE (dumpBeforeAnnouncement);
    EXPECT_TRUE (testkit::pumpMessagesUntil ([&] { return contains (sentTo ("KZT-Tiko4"), dump); }));
    EXPECT_EQ (listener.list(), juce::StringArray ("connected KZT-Tiko4"));
}

TEST_F (DeviceMidiTest, HotPlugConnectsOneControllerWithAFileAndDropsItWhenItsDestinationGoes)
{
    plug ("Some Synth"); // no mapping file
    EXPECT_EQ (registry.getDeviceMidi ("Some Synth"), nullptr);

    plug ("KZT-410 Bluetooth");
    // The announced name is the model's, without the " Bluetooth" of the port.
    ASSERT_TRUE (waitFor ("connected KZT-410"));
    // Lookup takes the whole model name: neither the beginning "KZT-41" nor the ending "ZT-410"
    // finds the connection.
    EXPECT_NE (registry.getDeviceMidi ("KZT-410"), nullptr);
    EXPECT_EQ (registry.getDeviceMidi ("KZT-41"), nullptr);
    EXPECT_EQ (registry.getDeviceMidi ("ZT-410"), nullptr);

    // With one controller connected, a second one gets no connection even though it has a mapping
    // file; the listener hears it as "other".
    plug ("KZT-Tiko4");
    EXPECT_EQ (registry.getDeviceMidi ("KZT-Tiko4"), nullptr);

    // Its destination vanishing disconnects it at once, before any poll.
    midi->removeDestination ("KZT-410 Bluetooth");
    ASSERT_TRUE (waitFor ("disconnected KZT-410"));
    EXPECT_EQ (registry.getDeviceMidi ("KZT-410"), nullptr);
    EXPECT_EQ (listener.list(), juce::StringArray ({ "connected KZT-410", "other KZT-Tiko4", "disconnected KZT-410" }));
}

TEST_F (DeviceMidiTest, ButtonsDecodeOnTheMessageThreadOldestFirstAndJogOnTheInputThread)
{
    plug ("KZT-Tiko4");
    ASSERT_TRUE (waitFor ("connected KZT-Tiko4"));
    auto* connection = registry.getDeviceMidi ("KZT-Tiko4");
    ASSERT_NE (connection, nullptr);
    auto* jog = connection->getController().getModelMap().getJogProcessor (1, false);
    ASSERT_NE (jog, nullptr);
    // The first processor of deck 1's jog chain keeps a running total. Its growth is the trace
    // that shows a count got there, since no component hears the jog.
    const auto* timeStamps = dynamic_cast<const DjController::ControllerPerformanceProcessor*> (jog->getChain().getProcessor (0));
    ASSERT_NE (timeStamps, nullptr);
    const double totalBefore = timeStamps->getRunningTotal();

    RecordingComponent play (1, "PlayPause"), cue (1, "Cue");
    // Value 0x7F is the press and 0x00 the release of the same note, which gives the sequence 1,
    // 0.
    midi->play ("KZT-Tiko4", Bytes { 0x90, 0x0B, 0x7F });
    midi->play ("KZT-Tiko4", Bytes { 0x90, 0x0B, 0x00 });
    midi->play ("KZT-Tiko4", Bytes { 0xB0, 0x22, 0x41 }); // deck 1's jog, one count forwards
    // Handed to the message thread after the jog count went into the chain.
    midi->play ("KZT-Tiko4", Bytes { 0x90, 0x0C, 0x7F });
    EXPECT_TRUE (testkit::pumpMessagesUntil ([&] { return play.presses.size() == 2 && cue.presses.size() == 1; }));
    // The wait ends as soon as the counts fit; pumping a little longer brings out presses that
    // should not be there.
    testkit::pumpMessages (20);
    EXPECT_EQ (play.presses, (std::vector<int> { 1, 0 }));
    EXPECT_EQ (cue.presses, (std::vector<int> { 1 }));
    EXPECT_TRUE (play.allOnMessageThread && cue.allOnMessageThread);
    // The jog count reached the deck's scratch chain, not the message thread.
    EXPECT_GT (timeStamps->getRunningTotal(), totalBefore);
}

TEST_F (DeviceMidiTest, TheKeepAliveGoesOutInTheFirstCycle)
{
    plug ("KZT-410");
    const auto keepAlive = ControllerModel::forDevice ("KZT-410").keepAlive;
    std::vector<Bytes> sent;
    // Each read drains, so the messages are gathered across the polls and the very first one is
    // kept for the comparison.
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] {
        for (auto& message : sentTo ("KZT-410"))
            sent.push_back (message);
        return ! sent.empty();
    }));
    EXPECT_EQ (sent.front(), keepAlive);
}

TEST_F (DeviceMidiTest, TheSendIntervalFollowsTheOnLevelOfMidiOutInterval)
{
    const struct
    {
        // Levels 8 and 16 are taken as they are, while 0, 17 and 127 fall outside the range and
        // give an interval of 1.
        int level, interval;
    } cases[] = { { 8, 8 }, { 0, 1 }, { 17, 1 }, { 127, 1 }, { 16, 16 } };
    DeviceComponent setting (0, "MidiOutInterval", true);
    for (const auto& c : cases)
    {
        // The level is in place before the connection is made and opened, so the new sender starts
        // out with it.
        setting.setOutputLevel (true, c.level);
        // Made by the test and not by the registry, so the test has to open it and, at the end,
        // mark it as closing and close it.
        DeviceMidi connection ("KZT-Tiko4");
        midi->addDevice ("KZT-Tiko4");
        ASSERT_TRUE (connection.open());
        ASSERT_NE (connection.getSender(), nullptr);
        EXPECT_EQ (connection.getSender()->getInterval(), c.interval) << c.level;
        connection.setClosing();
        connection.close();
        midi->removeDevice ("KZT-Tiko4");
    }
    // The connector keeps its level after the component is gone. 127 is what a connector has until
    // it is set, and it gives the interval 1, so later tests find the usual state.
    setting.setOutputLevel (true, 127);
}

TEST_F (DeviceMidiTest, ClearingResetsEveryLampButRemovingSendsNothing)
{
    // Quiet: no keep-alive, nothing queued, nothing recorded.
    const auto quieten = [&] {
        auto* connection = registry.getDeviceMidi ("KZT-Tiko4");
        ASSERT_NE (connection, nullptr);
        // Goes first, since a keep-alive sent later would turn up among the messages the test
        // wants to see alone.
        connection->getSender()->setKeepAliveEnabled (false);
        ASSERT_TRUE (testkit::pumpMessagesUntil ([&] { return connection->getSender()->pending().empty(); }));
        testkit::pumpMessages (20);
        // Called for its draining; the result is not needed.
        sentTo ("KZT-Tiko4");
    };
    plug ("KZT-Tiko4");
    ASSERT_TRUE (waitFor ("connected KZT-Tiko4"));
    quieten();
    // Removal closes the connection without touching the lamps, so nothing may arrive.
    registry.removeDevice ("KZT-Tiko4");
    EXPECT_TRUE (sentTo ("KZT-Tiko4").empty());

    plug ("KZT-Tiko4"); // seen again only after it left the list
    midi->removeDevice ("KZT-Tiko4");
    DeviceServer::getInstance().pollNow();
    plug ("KZT-Tiko4");
    // The listener has already heard this name announced once, so the second announcement is read
    // from the connection itself.
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] {
        auto* connection = registry.getDeviceMidi ("KZT-Tiko4");
        return connection != nullptr && connection->isAnnounced();
    }));
    quieten();
    registry.clearDevices();
    const auto reset = sentTo ("KZT-Tiko4");
    ASSERT_FALSE (reset.empty());
    // Each reset is a short message whose third byte, the value, is 0; a system-exclusive message
    // among them would fail the size or the status check.
    for (const auto& message : reset)
    {
        ASSERT_EQ (message.size(), 3u);
        EXPECT_NE (message[0], 0xF0);
        EXPECT_EQ (message[2], 0);
    }
    EXPECT_TRUE (contains (reset, Bytes { 0x90, 0x0B, 0x00 })); // deck 1's PlayPause lamp
}

TEST (MidiOutputHelper, KeepsTheNewestMessagePerControlHighestPriorityFirst)
{
    platform::LoopbackMidi midi;
    midi.addDevice ("Lamps");
    auto output = midi.openOutput (0);
    ASSERT_NE (output, nullptr);
    {
        // The inner block ends the sender before the port's messages are read, so nothing is still
        // being sent by then.
        MidiOutputHelper sender (*output, {}, false, 200);
        const Bytes first { 0x90, 0x0B, 0x7F }, second { 0x90, 0x0B, 0x20 }, a { 0x90, 0x0C, 0x7F },
            b { 0x90, 0x0D, 0x7F }, urgent { 0xF0, 0x7D, 0x01, 0xF7 };
        // Both share status and note, so the second takes the first one's place: 0x20 goes out and
        // 0x7F never does. The place in the queue stays ahead of Cue.
        sender.enqueue (first.data(), 3, "PlayPause", 0);
        sender.enqueue (second.data(), 3, "PlayPause", 0);
        sender.enqueue (a.data(), 3, "Cue", 0);
        sender.enqueue (b.data(), 3, "Sync", 0);
        // Queued last but with priority 200 against 0, so it leaves first; those of equal priority
        // keep the order they were queued in.
        sender.enqueue (urgent.data(), 4, "@Connect", 200);
        // Started after everything is queued, so the order sent depends on the queue and not on
        // how quickly the thread runs.
        sender.start();
        ASSERT_TRUE (testkit::pumpMessagesUntil ([&] { return sender.pending().empty(); }));
    }
    std::vector<Bytes> sent;
    for (const auto& list : midi.takeReceived ("Lamps"))
        sent.push_back (list[0]);
    // Five messages were queued and four arrive.
    EXPECT_EQ (sent, (std::vector<Bytes> { { 0xF0, 0x7D, 0x01, 0xF7 }, { 0x90, 0x0B, 0x20 }, { 0x90, 0x0C, 0x7F },
                                           { 0x90, 0x0D, 0x7F } }));
}

namespace
{
// A port whose first send is held until the test lets it go.
class HeldPort : public platform::MidiOutputPort
{
public:
    HeldPort() : platform::MidiOutputPort ("Held") {}
    // The port sets the first promise once the sender thread is inside a send; the test sets the
    // second to let that send return.
    std::promise<void> entered, release;

protected:
    void sendPackets (const platform::MidiPacketList&) override
    {
        // The exchange gives true from the second send on, so those pass straight through. Setting
        // a promise or taking its future twice would throw.
        if (! held.exchange (true))
        {
            entered.set_value();
            release.get_future().wait();
        }
    }

private:
    std::atomic<bool> held { false };
};
} // namespace

// A message the sender thread has taken off the queue stays pending until
// the port has it: an owner that waits for an empty queue before it closes
// the sender loses nothing.
TEST (MidiOutputHelper, AMessageOnItsWayToThePortIsStillPending)
{
    // Declared before the sender and so destroyed after it: the sender's thread may use the port
    // until the sender is gone.
    HeldPort port;
    auto entered = port.entered.get_future();
    MidiOutputHelper sender (port, {}, false, 200);
    const Bytes lamp { 0x90, 0x0B, 0x7F };
    sender.enqueue (lamp.data(), 3, "PlayPause", 0);
    sender.start();
    // From here on the message is off the queue and held in the port. The time limit makes a
    // sender that never sends fail the test, not hang it.
    ASSERT_EQ (entered.wait_for (std::chrono::seconds (60)), std::future_status::ready);
    const auto pending = sender.pending();
    // Let go before the checks: a failed ASSERT leaves the test at once and would otherwise leave
    // the sender thread waiting in the port.
    port.release.set_value();
    ASSERT_EQ (pending.size(), 1u);
    EXPECT_EQ (pending[0].message, lamp);
    EXPECT_TRUE (testkit::pumpMessagesUntil ([&] { return sender.pending().empty(); }));
}

TEST (MidiOutputHelper, ALongerSysexReplacesAPendingShorterOneNotTheReverse)
{
    const Bytes shorter { 0xF0, 0x01, 0x02, 0xF7 }, longer { 0xF0, 0x01, 0x02, 0x03, 0xF7 };
    // The pending message comes first, the new one second. Here 5 bytes take the place of 4; the
    // other way round the longer one stays.
    EXPECT_TRUE (MidiOutputHelper::replaces (shorter, longer.data(), (int) longer.size()));
    EXPECT_FALSE (MidiOutputHelper::replaces (longer, shorter.data(), (int) shorter.size()));
    const Bytes note { 0x90, 0x01, 0x02 };
    // A note and a system-exclusive message do not replace each other in either direction.
    EXPECT_FALSE (MidiOutputHelper::replaces (shorter, note.data(), 3));
    EXPECT_FALSE (MidiOutputHelper::replaces (note, shorter.data(), 4));
}

TEST_F (DeviceMidiTest, ConnectsAndDisconnectsUnderTrafficBothWays)
{
    std::atomic<bool> stop { false };
    std::atomic<int> played { 0 }, commanded { 0 };
    // The controller plays about 1,000 messages a second; a component
    // commands its lamp as often from a thread of its own.
    std::thread controllerSide ([&] {
        for (int i = 0; ! stop.load(); ++i)
        {
            // Played whether or not the device is there at the moment, so messages also fall into
            // the middle of connecting and disconnecting.
            midi->play ("KZT-Tiko4", Bytes { 0x90, 0x0B, (std::uint8_t) (i % 2 == 0 ? 0x7F : 0x00) });
            midi->play ("KZT-Tiko4", Bytes { 0xB0, 0x22, 0x41 });
            played.fetch_add (2);
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    });
    DeviceComponent lamp (1, "PlayPause", true);
    std::thread componentSide ([&] {
        for (int i = 0; ! stop.load(); ++i)
        {
            lamp.outputOnOff (i % 2 == 0);
            commanded.fetch_add (1);
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    });
    RecordingComponent play (1, "PlayPause");
    // Cycles 0, 20, 40 and so on up to 180 pump for 120, the other 190 for 2, so most connections
    // are dropped again very early.
    for (int cycle = 0; cycle < 200; ++cycle)
    {
        plug ("KZT-Tiko4");
        testkit::pumpMessages (cycle % 20 == 0 ? 120 : 2); // now and then long enough to be announced
        midi->removeDevice ("KZT-Tiko4");
        // Polling right away makes the registry see the device gone before the next cycle plugs it
        // in again.
        DeviceServer::getInstance().pollNow();
        testkit::pumpMessages (1);
    }
    stop.store (true);
    // Both threads use locals of this test, and a std::thread destroyed before it is joined ends
    // the program.
    controllerSide.join();
    componentSide.join();
    testkit::pumpMessages (50);
    EXPECT_EQ (registry.getDeviceMidi ("KZT-Tiko4"), nullptr);
    // How much gets through depends on timing, so the checks ask only that there was traffic both
    // ways and that some presses were heard.
    EXPECT_GT (played.load(), 0);
    EXPECT_GT (commanded.load(), 0);
    EXPECT_FALSE (play.presses.empty());
    RecordProperty ("pressesHeard", (int) play.presses.size());
}

// The input settles once every message that came in is decoded: a button
// waits for the message thread (its component has it by then), a jog count
// and a message no element takes settle on the input thread.
TEST_F (DeviceMidiTest, TheInputSettlesOnceTheMessageThreadDecodedWhatWaitsForIt)
{
    plug ("KZT-Tiko4");
    ASSERT_TRUE (waitFor ("connected KZT-Tiko4"));
    auto* connection = registry.getDeviceMidi ("KZT-Tiko4");
    ASSERT_NE (connection, nullptr);
    // Starts from a settled input, so that what is seen below comes from the three messages played
    // here.
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] { return connection->isInputSettled(); }));
    RecordingComponent play (1, "PlayPause");
    midi->play ("KZT-Tiko4", Bytes { 0xB0, 0x22, 0x41 }); // deck 1's jog
    midi->play ("KZT-Tiko4", Bytes { 0x9F, 0x7E, 0x7F }); // no element
    midi->play ("KZT-Tiko4", Bytes { 0x90, 0x0B, 0x7F });
    // Brings the played bytes to the input first; without it the check could run before the button
    // had come in.
    midi->flush();
    EXPECT_FALSE (connection->isInputSettled()); // the button waits for the message thread
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] { return connection->isInputSettled(); }));
    EXPECT_EQ (play.presses, (std::vector<int> { 1 }));
}

TEST_F (DeviceMidiTest, AMessageThreadThatFallsBehindLosesWhatPassesTheCapCounted)
{
    plug ("KZT-Tiko4");
    // Its map is read off the message thread: announced once it is in.
    ASSERT_TRUE (waitFor ("connected KZT-Tiko4"));
    auto* connection = registry.getDeviceMidi ("KZT-Tiko4");
    ASSERT_NE (connection, nullptr);
    RecordingComponent play (1, "PlayPause");
    // 500 more than the queue holds, so exactly 500 have to be counted as dropped.
    const int sent = DeviceMidi::kMaxQueuedMessages + 500;
    // The message thread is not run meanwhile: every button waits for it.
    for (int i = 0; i < sent; ++i)
        midi->play ("KZT-Tiko4", Bytes { 0x90, 0x0B, (std::uint8_t) (i % 2 == 0 ? 0x7F : 0x00) });
    midi->flush();
    // Sleeps up to 2000 times 5 ms, about ten seconds, and does not pump: running the message
    // thread would empty the queue and make room for messages that should be lost.
    for (int i = 0; i < 2000 && connection->getDroppedMessageCount() < 500; ++i)
        juce::Thread::sleep (5);
    EXPECT_EQ (connection->getDroppedMessageCount(), 500u);
    EXPECT_TRUE (testkit::pumpMessagesUntil ([&] { return (int) play.presses.size() == DeviceMidi::kMaxQueuedMessages; }));
    testkit::pumpMessages (20);
    // Still the same number after more pumping: a dropped message does not come in late.
    EXPECT_EQ ((int) play.presses.size(), DeviceMidi::kMaxQueuedMessages);
}

TEST_F (DeviceMidiTest, TheLessonFilterReloadsTheConnectedMap)
{
    plug ("KZT-Tiko4");
    ASSERT_TRUE (waitFor ("connected KZT-Tiko4"));
    RecordingComponent play (1, "PlayPause"), cue (1, "Cue");
    auto& filter = MidiFilterManager::getInstance();
    // Only Cue on deck 1 is on the list. PlayPause is played before it, so Cue's press shows that
    // the message thread has got past the filtered one.
    filter.setEntries ({ { "Cue", 1 } });
    filter.setActive (true);
    midi->play ("KZT-Tiko4", Bytes { 0x90, 0x0B, 0x7F });
    midi->play ("KZT-Tiko4", Bytes { 0x90, 0x0C, 0x7F });
    EXPECT_TRUE (testkit::pumpMessagesUntil ([&] { return cue.presses.size() == 1; }));
    // Lifting the filter reloads the map again, so the bytes that did nothing before now reach
    // PlayPause.
    filter.setActive (false);
    midi->play ("KZT-Tiko4", Bytes { 0x90, 0x0B, 0x7F });
    EXPECT_TRUE (testkit::pumpMessagesUntil ([&] { return play.presses.size() == 1; }));
    // The filter manager is shared by the whole process; entries left in it would reach later
    // tests.
    filter.setEntries ({});
}

// A controller that comes while the filter holds acts on nothing, even on
// what the list allows, until the next refresh; the dump request reaches it.
TEST_F (DeviceMidiTest, AControllerConnectedWhileTheLessonFilterHoldsActsOnNothingUntilARefresh)
{
    auto& filter = MidiFilterManager::getInstance();
    filter.clearFilters();
    filter.addFilter ("PlayPause", 1);
    // Active before the controller is plugged in, which is the case tested: PlayPause is on the
    // list and still does nothing at first.
    filter.setActive (true);
    plug ("KZT-Tiko4");
    ASSERT_TRUE (waitFor ("connected KZT-Tiko4"));
    RecordingComponent play (1, "PlayPause");
    midi->play ("KZT-Tiko4", Bytes { 0x90, 0x0B, 0x7F });
    midi->flush();
    testkit::pumpMessages (20);
    EXPECT_TRUE (play.presses.empty());

    // Applies the list to the controller already connected, after which the same press comes
    // through.
    filter.refresh ("KZT-Tiko4");
    testkit::pumpMessages (5);
    midi->play ("KZT-Tiko4", Bytes { 0x90, 0x0B, 0x7F });
    EXPECT_TRUE (testkit::pumpMessagesUntil ([&] { return play.presses.size() == 1; }));

    const auto dump = ControllerModel::forDevice ("KZT-Tiko4").dump;
    // A running total, because each look drains the messages: a dump request counted in one poll
    // is gone in the next.
    std::ptrdiff_t dumps = 0;
    const auto dumpsSent = [&] {
        const auto sent = sentTo ("KZT-Tiko4"); // drains what came so far
        return dumps += std::count (sent.begin(), sent.end(), dump);
    };
    // The connection's own request has to be counted before another is asked for, or the two could
    // not be told apart.
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] { return dumpsSent() == 1; })); // the one after connecting
    filter.requestControlDump();
    EXPECT_TRUE (testkit::pumpMessagesUntil ([&] { return dumpsSent() == 2; }));
    filter.setActive (false);
    filter.clearFilters();
}

TEST_F (DeviceMidiTest, BadRowsOfTheUsersMappingFileAreReportedByLine)
{
    // Written before the device is plugged in, since the mapping is read when it connects.
    const auto user = MidiMap::getUserMappingFile ("KZT-Tiko4");
    ASSERT_TRUE (user.getParentDirectory().createDirectory());
    // Lines are counted from 1 and include the header and the comment, so the two bad rows are 3
    // and 4. The short row is dropped; the one with an unknown type is kept as a Button.
    ASSERT_TRUE (user.replaceWithText ("@file,1,KZT-Tiko4\n# a comment\nPlayPause,Play,Button,,900B\n"
                                       "Cue,Cue,Wobble,,900C,,,,,,,,,,\n"));
    std::vector<std::string> lines;
    // The map is read off the message thread, so lines can be logged from another thread than the
    // one this test runs on.
    std::mutex linesLock;
    vqxfrm::LogSink::setHandler ([&] (std::string_view line) {
        const std::lock_guard<std::mutex> held (linesLock);
        lines.emplace_back (line);
    });
    plug ("KZT-Tiko4");
    // Kept and checked further down: the log handler refers to locals of this test and has to be
    // taken out before an ASSERT can leave it.
    const bool connected = waitFor ("connected KZT-Tiko4");
    vqxfrm::LogSink::setHandler ({});
    ASSERT_TRUE (connected);
    const auto path = user.getFullPathName().toStdString();
    const std::vector<std::string> expected { path + ":3: too few fields (5 of 15): skipped",
                                              path + ":4: unknown type \"Wobble\": read as Button" };
    EXPECT_EQ (lines, expected);
}

// A Bluetooth LE MIDI device, once its connection ends, is a MIDI port like
// a plugged-in one: the registry connects it by its name, and its
// disconnection drops it again.
TEST_F (DeviceMidiTest, APairedBluetoothControllerConnectsAsAPluggedInOne)
{
    platform::ScriptedBleMidi central;
    // Plays the system's part: once a Bluetooth connection ends, a MIDI port of that name comes or
    // goes.
    central.connectionHook = [this] (const juce::String& name, bool connected) {
        if (connected)
            plug (name);
        else
            midi->removeDevice (name);
    };
    central.addDevice ("ble-1", "KZT-410 Bluetooth");
    std::vector<platform::BleMidiCentral::Result> results;
    const auto record = [&] (platform::BleMidiCentral::Result r) { results.push_back (r); };
    central.connect ("ble-1", record);
    // Asking for the connection is not enough: until finish completes it there is no port and so
    // no connected controller.
    EXPECT_EQ (registry.getConnectedDeviceName(), "");
    central.finish ("ble-1");
    ASSERT_TRUE (waitFor ("connected KZT-410"));
    EXPECT_EQ (registry.getConnectedDeviceName(), "KZT-410");
    central.disconnect ("ble-1", record);
    central.finish ("ble-1");
    ASSERT_TRUE (waitFor ("disconnected KZT-410"));
    // One result for the connect and one for the disconnect, each reported once.
    EXPECT_EQ (results, (std::vector<platform::BleMidiCentral::Result> { platform::BleMidiCentral::Result::done, platform::BleMidiCentral::Result::done }));
}
