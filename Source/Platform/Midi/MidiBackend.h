#pragma once

#include "MidiInputParser.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace platform
{

// The packets of one send: each packet a run of bytes delivered together.
using MidiPacketList = std::vector<std::vector<std::uint8_t>>;

class MidiInputPort;

// Receives the messages of an open input.
//
// Threads: called on the back-end's delivery thread, one message at a time,
// never after the input has been destroyed.
class MidiInputCallback
{
public:
    virtual ~MidiInputCallback() = default;
    // Time stamps are the arrival time in seconds on the high-resolution
    // millisecond counter.
    virtual void handleIncomingMidiMessage (MidiInputPort& source, const juce::MidiMessage& message) = 0;
    virtual void handlePartialSysexMessage (MidiInputPort&, const std::uint8_t*, int, double) {}
};

// One open input endpoint: the packets arriving from its source are parsed
// into messages and handed to its callback while it is started.
//
// Threads: start, stop and destruction on any thread (they wait for a
// delivery in progress); receive on the back-end's delivery thread.
class MidiInputPort : private MidiInputParser::Sink
{
public:
    MidiInputPort (const juce::String& name, MidiInputCallback& callback);
    // Back-ends stop delivering to the input before the base goes.
    ~MidiInputPort() override;

    const juce::String& getName() const noexcept { return name; }
    void start();
    void stop();

    // One packet list, arrived at timeSeconds.
    void receive (const MidiPacketList& packets, double timeSeconds);
    std::uint64_t getDroppedSysexCount() const;

private:
    void message (const std::uint8_t* data, int size, double timeSeconds) override;
    void partialSysex (const std::uint8_t* data, int size, double timeSeconds) override;

    const juce::String name;
    MidiInputCallback& callback;
    mutable std::mutex lock; // held while delivering
    bool active = false;
    MidiInputParser parser;
};

// One open output endpoint. Messages leave at once from the caller's thread;
// a system-exclusive message goes out as packets of at most
// getMaxSysexPacketSize() bytes. Once the back-end reports the destination
// gone, everything is dropped silently.
//
// Threads: sendMessageNow from any thread (one sender at a time); the flags
// are atomics.
class MidiOutputPort
{
public:
    static constexpr int kDefaultSysexPacketSize = 256;
    static constexpr int kMaxShortMessageBytes = 65535;

    explicit MidiOutputPort (const juce::String& name);
    virtual ~MidiOutputPort() = default;

    const juce::String& getName() const noexcept { return name; }

    void sendMessageNow (const std::uint8_t* data, int size);
    void sendMessageNow (const juce::MidiMessage& message) { sendMessageNow (message.getRawData(), message.getRawDataSize()); }

    // Below 1: the default 256.
    void setMaxSysexPacketSize (int bytes) noexcept { maxSysexPacketSize.store (bytes, std::memory_order_relaxed); }
    int getMaxSysexPacketSize() const noexcept;

    void markEndpointGone() noexcept { endpointGone.store (true, std::memory_order_relaxed); }
    bool isEndpointGone() const noexcept { return endpointGone.load (std::memory_order_relaxed); }

    // The packets a message is sent as.
    static MidiPacketList packetsFor (const std::uint8_t* data, int size, int sysexPacketSize);

protected:
    virtual void sendPackets (const MidiPacketList& packets) = 0;

private:
    const juce::String name;
    // Relaxed: lone flags; a send racing the change may go out or not.
    std::atomic<int> maxSysexPacketSize { -1 };
    std::atomic<bool> endpointGone { false };
};

// A controller of the system's own making, seen by the back-end as any
// plugged-in device of its name: it appears when made, plays MIDI bytes to
// the system, and vanishes when destroyed.
//
// Threads: any thread but the audio thread.
class VirtualMidiDevice
{
public:
    virtual ~VirtualMidiDevice() = default;
    virtual const juce::String& getName() const noexcept = 0;
    virtual void play (const std::vector<std::uint8_t>& bytes) = 0;
};

// The MIDI services of the platform: the lists of input and output
// endpoints by name, opening them by index, and change broadcasts
// ("connect,NAME" when a source appears, "disconnect,NAME" when the
// destination of an open output vanishes) delivered to action listeners on
// the message thread.
//
// One back-end is chosen at start-up and reached through get(); nothing
// above this layer knows which one runs.
//
// Threads: every operation from any thread but the audio thread.
class MidiBackend
{
public:
    static constexpr const char* kErrorName = "<error>";

    virtual ~MidiBackend() = default;

    // "alsa" or "loopback".
    virtual juce::String getKind() const = 0;
    // False when the platform's MIDI service could not be opened: the lists
    // then hold only "<error>" and every open fails.
    virtual bool isAvailable() const = 0;

    // The names of the sources (true) or destinations (false), in the
    // platform's order. Indices go stale: fetch the list right before opening.
    virtual juce::StringArray findDevices (bool forInput) = 0;
    virtual std::unique_ptr<MidiInputPort> openInput (int index, MidiInputCallback& callback) = 0;
    virtual std::unique_ptr<MidiOutputPort> openOutput (int index) = 0;
    // Null when the back-end cannot make one.
    virtual std::unique_ptr<VirtualMidiDevice> makeVirtualDevice (const juce::String& name) = 0;

    void addChangeListener (juce::ActionListener* listener);
    void removeChangeListener (juce::ActionListener* listener);

    // The back-end in use; made on first use when none was set: the ALSA
    // sequencer, or the loopback when the sequencer cannot be opened.
    static MidiBackend& get();
    // The back-end in use, or null when none was made yet.
    static MidiBackend* getWithoutCreating();
    // Installs the back-end (null: the next get() makes one); the previous
    // one is destroyed and its change listeners move to the new one. Called at start-up and by tests, never while a
    // controller is open.
    static void set (std::unique_ptr<MidiBackend> backend);
    // "alsa" or "loopback"; "alsa" falls back to the loopback when the
    // sequencer cannot be opened, with `message` saying so.
    static std::unique_ptr<MidiBackend> create (const juce::String& kind, juce::String& message);

protected:
    // Any thread: posted to the message thread.
    void broadcast (const juce::String& text);

private:
    // Shared with posted broadcasts, which re-check membership when they run.
    struct Listeners
    {
        std::mutex lock;
        juce::Array<juce::ActionListener*> list;
    };
    std::shared_ptr<Listeners> listeners = std::make_shared<Listeners>();
};

} // namespace platform
