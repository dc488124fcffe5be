/*
 * Connects MIDI inputs and outputs to the ALSA sequencer through one client. A reader thread runs
 * readLoop, which passes events to handleEvent: system announcements become broadcasts, and other
 * events are decoded and go to the open inputs with the same source. The inputs share one local
 * port, while each output gets its own. Callers own the Input and Output objects; the back-end
 * keeps raw pointers to them under lock, and their destructors take them out again, so they have
 * to be destroyed before the back-end.
 */
#include "AlsaSequencerMidi.h"

#include <algorithm>
#include <cstdarg>
#include <poll.h>

namespace platform
{
namespace
{
// alsa-lib prints its own line when the sequencer cannot be opened; the
// back-end reports the failure in its own words instead.
void silentAlsaError (const char*, int, const char*, int, const char*, ...)
{
}

// Both bits are needed: the plain one allows the access, the SUBS one lets other clients
// subscribe. Read and write are seen from the other side, so our own input port is a writable one.
constexpr unsigned int kSubsRead = SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ;
constexpr unsigned int kSubsWrite = SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;
} // namespace

// One subscription from a source port to the shared inputPort. client and port are the source's
// address, by which handleEvent finds the input.
class AlsaSequencerMidi::Input final : public MidiInputPort
{
public:
    Input (AlsaSequencerMidi& o, const juce::String& n, MidiInputCallback& c, int cl, int p)
        : MidiInputPort (n, c), owner (o), client (cl), port (p)
    {
    }
    // Runs before the base class part is destroyed. inputClosed waits for the lock, so once it
    // returns no receive is under way and none can start.
    ~Input() override { owner.inputClosed (this); }

    AlsaSequencerMidi& owner;
    const int client, port;
};

// One open output: localPort is the port made for it on our client, client and port are the
// address of its destination.
class AlsaSequencerMidi::Output final : public MidiOutputPort
{
public:
    Output (AlsaSequencerMidi& o, const juce::String& n, int ourPort, int cl, int p)
        : MidiOutputPort (n), owner (o), localPort (ourPort), client (cl), port (p)
    {
    }
    ~Output() override { owner.outputClosed (this); }

    AlsaSequencerMidi& owner;
    const int localPort, client, port;

private:
    void sendPackets (const MidiPacketList& packets) override
    {
        // The outputs share one sequencer handle, so a whole packet list goes out before another
        // output gets its turn.
        const std::lock_guard<std::mutex> held (owner.sendLock);
        for (const auto& packet : packets)
            codec.send (owner.seq, localPort, packet.data(), (int) packet.size());
    }

    // With a parser for each output, a message split over several calls cannot mix with another
    // output's bytes.
    AlsaMidiCodec codec;
};

AlsaSequencerMidi::AlsaSequencerMidi()
{
    // The handler is global to alsa-lib, so it is replaced only around the open; nullptr brings
    // the default one back.
    snd_lib_error_set_handler (silentAlsaError);
    const int result = snd_seq_open (&seq, "default", SND_SEQ_OPEN_DUPLEX, 0);
    snd_lib_error_set_handler (nullptr);
    if (result < 0)
    {
        seq = nullptr;
        openError = "ALSA sequencer unavailable (snd_seq_open: " + juce::String (snd_strerror (result)) + ")";
        return;
    }
    ownClient = snd_seq_client_id (seq);
    snd_seq_set_client_name (seq, ("Tessaloom_" + juce::String ((juce::int64) juce::Time::getMillisecondCounter()))
                                      .toRawUTF8());
    inputPort = snd_seq_create_simple_port (seq, "input", kSubsWrite, SND_SEQ_PORT_TYPE_MIDI_GENERIC
                                                                          | SND_SEQ_PORT_TYPE_APPLICATION);
    // With this subscription, port starts and exits reach inputPort and the reader like any other
    // event.
    if (inputPort >= 0)
        snd_seq_connect_from (seq, inputPort, SND_SEQ_CLIENT_SYSTEM, SND_SEQ_PORT_SYSTEM_ANNOUNCE);
    // Started last, because the loop uses seq at once and listPorts needs ownClient to leave out
    // our own ports.
    reader = std::thread ([this] { readLoop(); });
}

AlsaSequencerMidi::~AlsaSequencerMidi()
{
    // The reader uses seq, so it has to be joined before the handle is closed. Without incoming
    // events it sees the flag within about 100 ms.
    quitting.store (true, std::memory_order_relaxed);
    if (reader.joinable())
        reader.join();
    if (seq != nullptr)
        snd_seq_close (seq);
}

std::vector<AlsaSequencerMidi::PortInfo> AlsaSequencerMidi::listPorts()
{
    std::vector<PortInfo> ports;
    if (seq == nullptr)
        return ports;
    snd_seq_client_info_t* clientInfo = nullptr;
    snd_seq_port_info_t* portInfo = nullptr;
    snd_seq_client_info_alloca (&clientInfo);
    snd_seq_port_info_alloca (&portInfo);
    // -1 makes the query start before the first client; the port query below starts the same way
    // for each client.
    snd_seq_client_info_set_client (clientInfo, -1);
    while (snd_seq_query_next_client (seq, clientInfo) >= 0)
    {
        const int client = snd_seq_client_info_get_client (clientInfo);
        if (client == ownClient || client == SND_SEQ_CLIENT_SYSTEM)
            continue;
        snd_seq_port_info_set_client (portInfo, client);
        snd_seq_port_info_set_port (portInfo, -1);
        while (snd_seq_query_next_port (seq, portInfo) >= 0)
        {
            const unsigned int caps = snd_seq_port_info_get_capability (portInfo);
            if ((caps & SND_SEQ_PORT_CAP_NO_EXPORT) != 0)
                continue;
            PortInfo info;
            info.client = client;
            info.port = snd_seq_port_info_get_port (portInfo);
            info.clientName = juce::String::fromUTF8 (snd_seq_client_info_get_name (clientInfo));
            info.portName = juce::String::fromUTF8 (snd_seq_port_info_get_name (portInfo));
            info.readable = (caps & kSubsRead) == kSubsRead;
            info.writable = (caps & kSubsWrite) == kSubsWrite;
            ports.push_back (info);
        }
    }
    return ports;
}

// The count of siblings includes the port itself and covers one direction only. A client "Synth"
// whose single source is "Out" gives "Synth"; with the two sources "Synth A" and "B" it gives
// "Synth A" and "Synth B". Entries of matching are appended in step with the names, so an index
// fits both lists if matching came in empty.
juce::StringArray AlsaSequencerMidi::endpointNames (const std::vector<PortInfo>& ports, bool forInput,
                                                    std::vector<PortInfo>* matching)
{
    juce::StringArray names;
    for (const auto& port : ports)
    {
        if (! (forInput ? port.readable : port.writable))
            continue;
        const auto siblings = std::count_if (ports.begin(), ports.end(), [&] (const PortInfo& other) {
            return other.client == port.client && (forInput ? other.readable : other.writable);
        });
        juce::String name = port.portName;
        if (port.clientName.isNotEmpty())
        {
            if (siblings < 2)
                name = port.clientName;
            else if (! name.startsWithIgnoreCase (port.clientName))
                name = (port.clientName + " " + name).trimEnd();
        }
        names.add (name.isEmpty() ? juce::String (kErrorName) : name);
        if (matching != nullptr)
            matching->push_back (port);
    }
    return names;
}

juce::StringArray AlsaSequencerMidi::findDevices (bool forInput)
{
    if (seq == nullptr)
        return juce::StringArray (kErrorName);
    return endpointNames (listPorts(), forInput);
}

// Looks through the destinations first, then the sources, since a port's name can differ between
// the two. The result is empty for a port in neither list, such as one of our own.
juce::String AlsaSequencerMidi::nameOf (int client, int port)
{
    std::vector<PortInfo> matching;
    const auto ports = listPorts();
    for (const bool forInput : { false, true })
    {
        matching.clear();
        const auto names = endpointNames (ports, forInput, &matching);
        for (size_t i = 0; i < matching.size(); ++i)
            if (matching[i].client == client && matching[i].port == port)
                return names[(int) i];
    }
    return {};
}

bool AlsaSequencerMidi::endpointAt (bool forInput, int index, PortInfo& port, juce::String& name)
{
    if (seq == nullptr)
        return false;
    std::vector<PortInfo> matching;
    // The index is applied to a list taken now, so it has to come from an up-to-date findDevices.
    const auto names = endpointNames (listPorts(), forInput, &matching);
    if (index < 0 || index >= names.size())
        return false;
    port = matching[(size_t) index];
    name = names[index];
    return true;
}

std::unique_ptr<MidiInputPort> AlsaSequencerMidi::openInput (int index, MidiInputCallback& callback)
{
    PortInfo source;
    juce::String name;
    if (inputPort < 0 || ! endpointAt (true, index, source, name))
        return nullptr;
    // Events that arrive between this call and the push_back below match no input and are dropped.
    if (snd_seq_connect_from (seq, inputPort, source.client, source.port) < 0)
        return nullptr;
    auto input = std::make_unique<Input> (*this, name, callback, source.client, source.port);
    const std::lock_guard<std::mutex> held (lock);
    inputs.push_back (input.get());
    return input;
}

std::unique_ptr<MidiOutputPort> AlsaSequencerMidi::openOutput (int index)
{
    PortInfo destination;
    juce::String name;
    if (! endpointAt (false, index, destination, name))
        return nullptr;
    // The port is readable because the destination is fed by a subscription that reads from it.
    const int port = snd_seq_create_simple_port (seq, name.toRawUTF8(), kSubsRead,
                                                 SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    if (port < 0)
        return nullptr;
    if (snd_seq_connect_to (seq, port, destination.client, destination.port) < 0)
    {
        // No Output exists yet to delete the port in its destructor, so it is deleted here.
        snd_seq_delete_simple_port (seq, port);
        return nullptr;
    }
    auto output = std::make_unique<Output> (*this, name, port, destination.client, destination.port);
    const std::lock_guard<std::mutex> held (lock);
    outputs.push_back (output.get());
    return output;
}

std::unique_ptr<VirtualMidiDevice> AlsaSequencerMidi::makeVirtualDevice (const juce::String& name)
{
    // Owns its sequencer handle and refers to nothing in the back-end. The lock covers both the
    // parser and the handle, so play can be called from several threads.
    class Device final : public VirtualMidiDevice
    {
    public:
        Device (snd_seq_t* s, int p, const juce::String& n) : seq (s), port (p), name (n) {}
        ~Device() override { snd_seq_close (seq); }
        const juce::String& getName() const noexcept override { return name; }
        void play (const std::vector<std::uint8_t>& bytes) override
        {
            const std::lock_guard<std::mutex> held (lock);
            codec.send (seq, port, bytes.data(), (int) bytes.size());
        }

    private:
        snd_seq_t* const seq;
        const int port;
        const juce::String name;
        std::mutex lock;
        AlsaMidiCodec codec;
    };
    // Without a working sequencer this returns before the open below, which would let alsa-lib
    // print its error line.
    if (seq == nullptr)
        return nullptr;
    // A second client is needed for the device to show up in our own lists, as listPorts skips
    // ownClient. Its single port goes both ways, so it appears as a source and as a destination,
    // each under the client's name.
    snd_seq_t* device = nullptr;
    if (snd_seq_open (&device, "default", SND_SEQ_OPEN_DUPLEX, 0) < 0)
        return nullptr;
    snd_seq_set_client_name (device, name.toRawUTF8());
    const int port = snd_seq_create_simple_port (device, name.toRawUTF8(), kSubsRead | kSubsWrite,
                                                 SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_HARDWARE);
    if (port < 0)
    {
        snd_seq_close (device);
        return nullptr;
    }
    return std::make_unique<Device> (device, port, name);
}

void AlsaSequencerMidi::inputClosed (Input* input)
{
    {
        // Taken off the list first, so events that still arrive before the disconnect find no
        // input. The braces release the lock before the sequencer call.
        const std::lock_guard<std::mutex> held (lock);
        inputs.erase (std::remove (inputs.begin(), inputs.end(), input), inputs.end());
    }
    snd_seq_disconnect_from (seq, inputPort, input->client, input->port);
}

void AlsaSequencerMidi::outputClosed (Output* output)
{
    {
        const std::lock_guard<std::mutex> held (lock);
        outputs.erase (std::remove (outputs.begin(), outputs.end(), output), outputs.end());
    }
    // Deleting the port also ends its subscription to the destination.
    snd_seq_delete_simple_port (seq, output->localPort);
}

void AlsaSequencerMidi::readLoop()
{
    const int count = snd_seq_poll_descriptors_count (seq, POLLIN);
    std::vector<pollfd> fds ((size_t) std::max (count, 1));
    snd_seq_poll_descriptors (seq, fds.data(), (unsigned int) fds.size(), POLLIN);
    while (! quitting.load (std::memory_order_relaxed))
    {
        // Wakes every 100 ms to see whether the back-end is closing.
        if (poll (fds.data(), fds.size(), 100) <= 0)
            continue;
        snd_seq_event_t* event = nullptr;
        // One read can bring several events into alsa-lib's own buffer, where poll does not see
        // them, so they are used up here before the next wait.
        while (snd_seq_event_input (seq, &event) >= 0 && event != nullptr)
        {
            handleEvent (*event);
            // The handle is in blocking mode, so another read with nothing buffered could hang and
            // keep the thread from seeing quitting. The 0 asks only for events already buffered.
            if (snd_seq_event_input_pending (seq, 0) <= 0)
                break;
        }
    }
}

void AlsaSequencerMidi::handleEvent (const snd_seq_event_t& event)
{
    if (event.source.client == SND_SEQ_CLIENT_SYSTEM)
    {
        const int client = event.data.addr.client, port = event.data.addr.port;
        if (event.type == SND_SEQ_EVENT_PORT_START)
        {
            // The port exists by now, so its name can be looked up. Ports opened on our own client
            // are announced too, but get an empty name and no broadcast.
            const auto name = nameOf (client, port);
            if (name.isNotEmpty())
                broadcast ("connect," + name);
        }
        else if (event.type == SND_SEQ_EVENT_PORT_EXIT || event.type == SND_SEQ_EVENT_CLIENT_EXIT)
        {
            // A port that has gone can no longer be looked up, so the names come from the open
            // outputs; the exit of a port without one is not broadcast. They are collected under
            // the lock and broadcast after its release, so that no listener runs while it is held.
            juce::StringArray gone;
            {
                const std::lock_guard<std::mutex> held (lock);
                // A client exit covers all outputs to that client, a port exit only those to that
                // port. The isEndpointGone check keeps an output from being reported twice when
                // both events arrive.
                for (auto* output : outputs)
                    if (output->client == client && (event.type == SND_SEQ_EVENT_CLIENT_EXIT || output->port == port)
                        && ! output->isEndpointGone())
                    {
                        output->markEndpointGone();
                        gone.add (output->getName());
                    }
            }
            for (const auto& name : gone)
                broadcast ("disconnect," + name);
        }
        return;
    }
    // readCodec is used only on the reader thread and needs no lock. An event without MIDI bytes
    // ends here.
    const auto bytes = readCodec.decode (event);
    if (bytes.empty())
        return;
    // The time is that of arrival here, in seconds: a counter of 2500 ms gives 2.5.
    const double time = juce::Time::getMillisecondCounterHiRes() * 0.001;
    const MidiPacketList packets { bytes };
    // receive runs with the lock held, and the mutex is not recursive, so nothing it calls may
    // open or close a port of this back-end on this thread.
    const std::lock_guard<std::mutex> held (lock);
    for (auto* input : inputs)
        if (input->client == event.source.client && input->port == event.source.port)
            input->receive (packets, time);
}

} // namespace platform
