#pragma once

#include "AlsaMidiCodec.h"
#include "MidiBackend.h"

#include <thread>

namespace platform
{

// The MIDI back-end on the ALSA sequencer: a client is a device, a port an
// endpoint. The system's own client reads its input port and the system
// announce port on one reader thread, which feeds the open inputs and turns
// announcements into change broadcasts. Each open output is a port of ours
// subscribed to its destination; messages go out as direct events.
//
// When the sequencer cannot be opened (no /dev/snd/seq), the back-end is
// unavailable: alsa-lib's own error line is silenced, getOpenError() holds
// one line of ours, the lists hold only "<error>" and every open fails.
//
// Threads: every operation from any thread but the audio thread; inputs are
// fed on the reader thread.
class AlsaSequencerMidi : public MidiBackend
{
public:
    // One port of the sequencer's port list.
    struct PortInfo
    {
        int client = 0, port = 0;
        juce::String clientName, portName;
        bool readable = false, writable = false; // by subscription
    };

    AlsaSequencerMidi();
    ~AlsaSequencerMidi() override;

    juce::String getKind() const override { return "alsa"; }
    bool isAvailable() const override { return seq != nullptr; }
    const juce::String& getOpenError() const noexcept { return openError; }

    juce::StringArray findDevices (bool forInput) override;
    std::unique_ptr<MidiInputPort> openInput (int index, MidiInputCallback& callback) override;
    std::unique_ptr<MidiOutputPort> openOutput (int index) override;
    // A client of that name with one duplex port.
    std::unique_ptr<VirtualMidiDevice> makeVirtualDevice (const juce::String& name) override;

    // The endpoint names of a port list, sources (true) or destinations: a
    // port that is its client's only one in that direction is named after
    // the client; another is named by its own name when that begins with the
    // client's name, else by the client's name, a blank and its own name;
    // an endpoint without any name is "<error>".
    static juce::StringArray endpointNames (const std::vector<PortInfo>& ports, bool forInput,
                                            std::vector<PortInfo>* matching = nullptr);

private:
    class Input;
    class Output;

    std::vector<PortInfo> listPorts();
    // The port and name at an index of the source or destination list.
    bool endpointAt (bool forInput, int index, PortInfo& port, juce::String& name);
    void readLoop();
    void handleEvent (const snd_seq_event_t& event);
    void inputClosed (Input* input);
    void outputClosed (Output* output);
    juce::String nameOf (int client, int port);

    snd_seq_t* seq = nullptr;
    int ownClient = -1, inputPort = -1;
    juce::String openError;

    std::mutex lock; // guards the open ports; held while an input is fed
    std::vector<Input*> inputs;
    std::vector<Output*> outputs;
    std::mutex sendLock; // one event output at a time
    AlsaMidiCodec readCodec;

    std::atomic<bool> quitting { false }; // relaxed: polled by the reader between waits
    std::thread reader;
};

} // namespace platform
