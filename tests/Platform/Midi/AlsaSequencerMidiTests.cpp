/*
 * Checks the ALSA sequencer backend from its byte codec up to a virtual device played through the
 * real sequencer. Machines differ in whether the sequencer can be opened, so a probe decides which
 * of two tests runs: the one for a failed open or the one that needs a working sequencer. The
 * codec and naming tests need no probe. Errors are checked by capturing what a call writes to
 * standard error.
 */
#include "Source/Platform/Midi/AlsaMidiCodec.h"
#include "Source/Platform/Midi/AlsaSequencerMidi.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

using namespace platform;

namespace
{
using Bytes = std::vector<std::uint8_t>;

// Has the signature of alsa-lib's error handler and drops the message, so that a failed probe
// doesn't clutter the test output.
void silent (const char*, int, const char*, int, const char*, ...)
{
}

// Opens the sequencer and closes it at once. Setting a null handler afterwards brings back
// alsa-lib's default one, so the silence ends with the probe.
bool sequencerOpens()
{
    snd_lib_error_set_handler (silent);
    snd_seq_t* seq = nullptr;
    const int result = snd_seq_open (&seq, "default", SND_SEQ_OPEN_DUPLEX, 0);
    snd_lib_error_set_handler (nullptr);
    if (result >= 0)
        snd_seq_close (seq);
    return result >= 0;
}

// What a piece of code writes to the standard error stream.
std::string stderrOf (const std::function<void()>& run)
{
    // Text still buffered from earlier goes out now, to the real stream; otherwise it would be
    // counted as written by run().
    std::fflush (stderr);
    // mkstemp() replaces the six X's in place, so the path must be a writable array.
    char path[] = "/tmp/alsa-stderr-XXXXXX";
    const int file = mkstemp (path);
    const int saved = dup (2);
    dup2 (file, 2);
    run();
    // Flushed before descriptor 2 is restored, or the captured text would end up on the real
    // stream.
    std::fflush (stderr);
    dup2 (saved, 2);
    close (saved);
    std::string text;
    // Descriptor 2 shared its offset with this file, which now stands behind the written text, so
    // reading has to start over at the front.
    lseek (file, 0, SEEK_SET);
    char buffer[512];
    for (ssize_t n; (n = read (file, buffer, sizeof (buffer))) > 0;)
        text.append (buffer, (size_t) n);
    close (file);
    unlink (path);
    return text;
}
} // namespace

// Covers messages of one, two and three bytes and a system-exclusive one. They share one codec,
// and each must come out as a single event, with its status byte, whatever was encoded before it.
TEST (AlsaMidiCodec, BytesBecomeEventsAndBackUnchanged)
{
    const std::vector<Bytes> messages {
        { 0x90, 0x40, 0x7F }, { 0x80, 0x40, 0x00 }, { 0xB3, 0x07, 0x64 }, { 0xC2, 0x05 },
        { 0xE0, 0x00, 0x40 }, { 0xF8 },             { 0xF0, 0x00, 0x4B, 0x5A, 0x03, 0x01, 0xF7 },
    };
    AlsaMidiCodec codec;
    ASSERT_TRUE (codec.isValid());
    for (const auto& message : messages)
    {
        std::vector<Bytes> decoded;
        codec.encode (message.data(), (int) message.size(),
                      [&] (const snd_seq_event_t& event) { decoded.push_back (codec.decode (event)); });
        ASSERT_EQ (decoded.size(), 1u) << (int) message[0];
        EXPECT_EQ (decoded[0], message);
    }
}

// A client with one port in the asked direction goes by the client's name. With several, the port
// names tell them apart, with the client's name put in front unless the port name already starts
// with it. Client 24 shows both: two names in the first list, one in the second. Empty names
// become "<error>".
TEST (AlsaSequencerMidi, EndpointsAreNamedFromThePortList)
{
    using Port = AlsaSequencerMidi::PortInfo;
    const std::vector<Port> ports {
        { 20, 0, "KZT-410 Bluetooth", "KZT-410 Bluetooth MIDI 1", true, true },
        { 24, 0, "BRENMAR", "KZT-Tiko4 MIDI 1", true, true },
        { 24, 1, "BRENMAR", "BRENMAR Pads", true, false },
        { 28, 0, "Synth", "Synth In", false, true },
        { 30, 0, "", "", true, true },
    };
    EXPECT_EQ (AlsaSequencerMidi::endpointNames (ports, true),
               juce::StringArray ({ "KZT-410 Bluetooth", "BRENMAR KZT-Tiko4 MIDI 1", "BRENMAR Pads", "<error>" }));
    EXPECT_EQ (AlsaSequencerMidi::endpointNames (ports, false),
               juce::StringArray ({ "KZT-410 Bluetooth", "BRENMAR", "Synth", "<error>" }));
}

TEST (AlsaSequencerMidi, FailedOpenSaysSoOnceAndListsNothing)
{
    if (sequencerOpens())
        GTEST_SKIP() << "ALSA sequencer available: the failed open is not reproducible here";
    std::unique_ptr<AlsaSequencerMidi> midi;
    const auto printed = stderrOf ([&] { midi = std::make_unique<AlsaSequencerMidi>(); });
    EXPECT_EQ (printed, ""); // alsa-lib's own line is silenced
    EXPECT_FALSE (midi->isAvailable());
    EXPECT_TRUE (midi->getOpenError().startsWith ("ALSA sequencer unavailable")) << midi->getOpenError();
    EXPECT_EQ (midi->findDevices (true), juce::StringArray ("<error>"));
    EXPECT_EQ (midi->findDevices (false), juce::StringArray ("<error>"));
    struct : MidiInputCallback
    {
        void handleIncomingMidiMessage (MidiInputPort&, const juce::MidiMessage&) override {}
    } callback;
    // The list has an entry at index 0, but it is the "<error>" text, so opening it must give
    // null.
    EXPECT_EQ (midi->openInput (0, callback), nullptr);
    EXPECT_EQ (midi->openOutput (0), nullptr);

    juce::String message;
    // Asking for ALSA by name still yields a usable backend: the loopback one, with a message that
    // says so.
    auto chosen = MidiBackend::create ("alsa", message);
    EXPECT_EQ (chosen->getKind(), "loopback");
    EXPECT_TRUE (message.contains ("loopback")) << message;
}

TEST (AlsaSequencerMidi, AVirtualControllerIsListedAndHeard)
{
    if (! sequencerOpens())
        GTEST_SKIP() << "ALSA sequencer unavailable: covered by the loopback run";
    AlsaSequencerMidi midi;
    auto device = midi.makeVirtualDevice ("KZT-Virtual");
    ASSERT_NE (device, nullptr);
    // The machine may have other MIDI devices, so the index is looked up by name.
    const int index = midi.findDevices (true).indexOf ("KZT-Virtual");
    ASSERT_GE (index, 0);
    EXPECT_TRUE (midi.findDevices (false).contains ("KZT-Virtual"));
    struct : MidiInputCallback
    {
        // Messages can arrive on another thread while the test polls, so both sides take this
        // lock.
        std::mutex lock;
        std::vector<Bytes> messages;
        void handleIncomingMidiMessage (MidiInputPort&, const juce::MidiMessage& m) override
        {
            const std::lock_guard<std::mutex> held (lock);
            messages.emplace_back (m.getRawData(), m.getRawData() + m.getRawDataSize());
        }
    } callback;
    // Declared after the callback and therefore destroyed before it, so the port doesn't outlive
    // the object it calls.
    auto input = midi.openInput (index, callback);
    ASSERT_NE (input, nullptr);
    input->start();
    const std::vector<Bytes> played { { 0x90, 0x40, 0x7F }, { 0xF0, 0x00, 0x4B, 0x5A, 0x03, 0x01, 0xF7 } };
    for (const auto& message : played)
        device->play (message);
    // Waits up to 500 times 10 ms, about 5 seconds, and stops as soon as both messages are in.
    for (int i = 0; i < 500; ++i)
    {
        {
            const std::lock_guard<std::mutex> held (callback.lock);
            if (callback.messages.size() >= played.size())
                break;
        }
        juce::Thread::sleep (10);
    }
    const std::lock_guard<std::mutex> held (callback.lock);
    EXPECT_EQ (callback.messages, played);
}
