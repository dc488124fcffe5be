/*
 * Drives the in-memory MIDI backend in both directions without hardware. Messages played on a
 * named device pass to a started input on a delivery thread, and flush() lets a test wait for
 * them. Messages sent to an output are recorded by destination and collected with takeReceived().
 * Connecting and disconnecting is broadcast as text, which arrives once the test pumps the message
 * loop.
 */
#include "Source/Platform/Midi/LoopbackMidi.h"

#include "support/MessageThread.h"

#include <gtest/gtest.h>

using namespace platform;

namespace
{
using Bytes = std::vector<std::uint8_t>;

// Keeps a copy of each message and notes whether it came on the message thread. The lock is there
// because delivery runs on another thread than the test.
struct Received : MidiInputCallback
{
    std::mutex lock;
    std::vector<Bytes> messages;
    std::vector<juce::String> threads;
    void handleIncomingMidiMessage (MidiInputPort&, const juce::MidiMessage& message) override
    {
        const std::lock_guard<std::mutex> held (lock);
        messages.emplace_back (message.getRawData(), message.getRawData() + message.getRawDataSize());
        threads.push_back (juce::MessageManager::getInstance()->isThisTheMessageThread() ? "message" : "other");
    }
};

struct Broadcasts : juce::ActionListener
{
    juce::StringArray texts;
    void actionListenerCallback (const juce::String& text) override { texts.add (text); }
};
} // namespace

TEST (LoopbackMidi, PlayedMessagesReachAStartedInputOnTheDeliveryThread)
{
    LoopbackMidi midi;
    midi.addDevice ("KZT-Tiko4");
    EXPECT_EQ (midi.findDevices (true), juce::StringArray ("KZT-Tiko4"));
    EXPECT_EQ (midi.findDevices (false), juce::StringArray ("KZT-Tiko4"));

    Received received;
    auto input = midi.openInput (0, received);
    ASSERT_NE (input, nullptr);
    midi.play ("KZT-Tiko4", Bytes { 0x90, 0x0B, 0x7F }); // before start: not delivered
    midi.flush();
    input->start();
    // The second packet has no status byte, so the 0x90 of the packet before it carries over: 0B
    // 00 arrives as 90 0B 00.
    midi.play ("KZT-Tiko4", MidiPacketList { { 0x90, 0x0B, 0x7F }, { 0x0B, 0x00 } });
    midi.flush();
    EXPECT_EQ (received.messages, (std::vector<Bytes> { { 0x90, 0x0B, 0x7F }, { 0x90, 0x0B, 0x00 } }));
    EXPECT_EQ (received.threads, (std::vector<juce::String> { "other", "other" }));
    // With one device, index 1 is past the end and gives null.
    EXPECT_EQ (midi.openInput (1, received), nullptr);
}

TEST (LoopbackMidi, SentMessagesAreRecordedUntilTheDestinationGoes)
{
    LoopbackMidi midi;
    Broadcasts broadcasts;
    midi.addChangeListener (&broadcasts);
    midi.addDevice ("KZT-410");
    auto output = midi.openOutput (0);
    ASSERT_NE (output, nullptr);

    // A 600-byte system-exclusive message is too long for one packet; it is recorded as one list
    // of three: 256 + 256 + 88 bytes.
    Bytes sysex (600, 0x02);
    sysex.front() = 0xF0;
    sysex.back() = 0xF7;
    output->sendMessageNow (sysex.data(), (int) sysex.size());
    const auto lists = midi.takeReceived ("KZT-410");
    ASSERT_EQ (lists.size(), 1u);
    EXPECT_EQ (lists[0].size(), 3u);

    midi.removeDestination ("KZT-410");
    EXPECT_TRUE (output->isEndpointGone());
    const Bytes note { 0x90, 0x40, 0x7F };
    output->sendMessageNow (note.data(), 3);
    // The earlier take emptied the record, so an empty result here shows that the note sent after
    // the removal wasn't recorded.
    EXPECT_TRUE (midi.takeReceived ("KZT-410").empty());

    midi.addDevice ("Other");
    midi.removeDestination ("Other"); // no output open to it: not reported
    EXPECT_TRUE (testkit::pumpMessagesUntil ([&] { return broadcasts.texts.size() >= 3; }));
    // Pumps a little longer after the third text, so that an unwanted fourth one would still show
    // up in the comparison.
    testkit::pumpMessages (20);
    EXPECT_EQ (broadcasts.texts, juce::StringArray ({ "connect,KZT-410", "disconnect,KZT-410", "connect,Other" }));
    // The listener is destroyed before the backend, being declared later, so it has to be
    // unregistered first.
    midi.removeChangeListener (&broadcasts);
}
