#pragma once

#include "MidiBackend.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <thread>

namespace platform
{

// An in-process MIDI back-end for tests and machines without a sequencer:
// virtual controllers appear and vanish by name, each with a source (what
// the system reads as an input) and a destination (what it opens as an
// output). What a controller plays is delivered to the open inputs of its
// source on the loopback's own delivery thread, as a platform thread
// delivers; what the system sends to a destination is recorded (while no
// watcher is set), packet list
// by packet list, and handed to a watcher when one is set.
//
// Threads: every operation from any thread but the audio thread. Inputs are
// fed only on the delivery thread; the record and the watcher are told on the
// sending thread.
class LoopbackMidi : public MidiBackend
{
public:
    LoopbackMidi();
    ~LoopbackMidi() override;

    juce::String getKind() const override { return "loopback"; }
    bool isAvailable() const override { return true; }
    juce::StringArray findDevices (bool forInput) override;
    std::unique_ptr<MidiInputPort> openInput (int index, MidiInputCallback& callback) override;
    std::unique_ptr<MidiOutputPort> openOutput (int index) override;
    std::unique_ptr<VirtualMidiDevice> makeVirtualDevice (const juce::String& name) override;

    // A controller with a source and a destination of that name; a source
    // appearing is broadcast as "connect,NAME".
    void addDevice (const juce::String& name);
    // Both endpoints go; an open output to it stops sending and
    // "disconnect,NAME" is broadcast.
    void removeDevice (const juce::String& name);
    // Only the destination goes.
    void removeDestination (const juce::String& name);

    // The controller sends one packet list (or one message as one packet).
    void play (const juce::String& name, const MidiPacketList& packets);
    void play (const juce::String& name, const std::vector<std::uint8_t>& bytes) { play (name, MidiPacketList { bytes }); }
    // Returns once everything played so far has been delivered.
    void flush();

    // The packet lists the system sent to a destination, oldest first; taken
    // lists are forgotten.
    std::vector<MidiPacketList> takeReceived (const juce::String& name);
    using Watcher = std::function<void (const juce::String& name, const MidiPacketList& packets)>;
    void setWatcher (Watcher watcher);

private:
    class Input;
    class Output;
    struct Played
    {
        juce::String name;
        MidiPacketList packets;
        double time = 0.0;
    };

    void deliveryLoop();
    void received (const juce::String& name, const MidiPacketList& packets);
    void inputClosed (Input* input);
    void outputClosed (Output* output);

    std::mutex lock; // guards the lists below, the record and the open ports
    juce::StringArray sources, destinations;
    std::map<juce::String, std::vector<MidiPacketList>> record;
    Watcher watcher;
    std::vector<Input*> inputs;
    std::vector<Output*> outputs;

    // Held while an input is fed: closing an input waits for a delivery.
    std::mutex deliveryLock;
    std::condition_variable wake, drained;
    std::deque<Played> queue;
    bool busy = false, quitting = false;
    std::thread deliveryThread;
};

} // namespace platform
