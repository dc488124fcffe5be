/*
 * Carries bytes between the back-ends and their users, and holds the one back-end in use. Incoming
 * packets pass through receive to the parser, which calls back into the port's message and
 * partialSysex and so reaches the callback; outgoing messages are cut up by packetsFor and handed
 * to the back-end's sendPackets. Change texts are posted to the message thread and go to the
 * listeners registered when they run there. currentLock guards the back-end's holder.
 */
#include "MidiBackend.h"

#include "AlsaSequencerMidi.h"
#include "LoopbackMidi.h"

#include <iostream>

namespace platform
{

MidiInputPort::MidiInputPort (const juce::String& n, MidiInputCallback& c) : name (n), callback (c)
{
}

MidiInputPort::~MidiInputPort()
{
    stop();
}

void MidiInputPort::start()
{
    const std::lock_guard<std::mutex> held (lock);
    active = true;
}

void MidiInputPort::stop()
{
    // receive holds this mutex through its callbacks, so once stop returns none is running and
    // none follows until start. It is not recursive: a callback must not start or stop its own
    // port.
    const std::lock_guard<std::mutex> held (lock);
    active = false;
}

void MidiInputPort::receive (const MidiPacketList& packets, double timeSeconds)
{
    const std::lock_guard<std::mutex> held (lock);
    if (! active)
        return;
    for (const auto& packet : packets)
        parser.parse (packet.data(), (int) packet.size(), timeSeconds, *this);
}

std::uint64_t MidiInputPort::getDroppedSysexCount() const
{
    const std::lock_guard<std::mutex> held (lock);
    return parser.getDroppedSysexCount();
}

void MidiInputPort::message (const std::uint8_t* data, int size, double timeSeconds)
{
    callback.handleIncomingMidiMessage (*this, juce::MidiMessage (data, size, timeSeconds));
}

void MidiInputPort::partialSysex (const std::uint8_t* data, int size, double timeSeconds)
{
    // The bytes lie in the parser's buffer, so the callback must copy what it keeps. Each call
    // repeats the message from its F0: two unfinished packets of 100 bytes give sizes 100, then
    // 200.
    callback.handlePartialSysexMessage (*this, data, size, timeSeconds);
}

MidiOutputPort::MidiOutputPort (const juce::String& n) : name (n)
{
}

int MidiOutputPort::getMaxSysexPacketSize() const noexcept
{
    const int size = maxSysexPacketSize.load (std::memory_order_relaxed);
    return size > 0 ? size : kDefaultSysexPacketSize;
}

// An empty result means nothing to send: size is below 1, or a message not starting with F0 is
// longer than 65535 bytes.
MidiPacketList MidiOutputPort::packetsFor (const std::uint8_t* data, int size, int sysexPacketSize)
{
    MidiPacketList packets;
    if (size <= 0)
        return packets;
    if (data[0] == 0xF0)
    {
        const int step = sysexPacketSize > 0 ? sysexPacketSize : kDefaultSysexPacketSize;
        // 600 bytes at a step of 256 become packets of 256, 256 and 88.
        for (int from = 0; from < size; from += step)
            packets.emplace_back (data + from, data + std::min (size, from + step));
    }
    else if (size <= kMaxShortMessageBytes)
        packets.emplace_back (data, data + size);
    return packets;
}

void MidiOutputPort::sendMessageNow (const std::uint8_t* data, int size)
{
    if (isEndpointGone())
        return;
    const auto packets = packetsFor (data, size, getMaxSysexPacketSize());
    if (! packets.empty())
        sendPackets (packets);
}

void MidiBackend::addChangeListener (juce::ActionListener* listener)
{
    const std::lock_guard<std::mutex> held (listeners->lock);
    listeners->list.addIfNotAlreadyThere (listener);
}

void MidiBackend::removeChangeListener (juce::ActionListener* listener)
{
    const std::lock_guard<std::mutex> held (listeners->lock);
    listeners->list.removeAllInstancesOf (listener);
}

void MidiBackend::broadcast (const juce::String& text)
{
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return;
    // Captures the shared list instead of this, as the back-end may be destroyed before the
    // message thread gets here.
    juce::MessageManager::callAsync ([shared = listeners, text] {
        juce::Array<juce::ActionListener*> copy;
        {
            const std::lock_guard<std::mutex> held (shared->lock);
            copy = shared->list;
        }
        for (auto* listener : copy)
        {
            bool registered = false;
            {
                // Callbacks run unlocked and may change the list, so each pointer is looked up
                // again before use: an earlier callback may have removed that listener.
                const std::lock_guard<std::mutex> held (shared->lock);
                registered = shared->list.contains (listener);
            }
            if (registered)
                listener->actionListenerCallback (text);
        }
    });
}

namespace
{
std::mutex currentLock;
// Made on first use (after the framework's own statics, so it goes before
// them at exit) and emptied when destroyed, so that objects destroyed later
// find no back-end instead of a freed one.
struct CurrentBackend
{
    std::unique_ptr<MidiBackend> backend;
    ~CurrentBackend()
    {
        const std::lock_guard<std::mutex> held (currentLock);
        // backend is null before the object dies, but gone is destroyed ahead of held: a
        // back-end's destructor runs under currentLock and must not call get or set.
        auto gone = std::move (backend);
    }
};

CurrentBackend& currentHolder()
{
    static CurrentBackend holder;
    return holder;
}
} // namespace

std::unique_ptr<MidiBackend> MidiBackend::create (const juce::String& kind, juce::String& message)
{
    message.clear();
    if (kind == "loopback")
        return std::make_unique<LoopbackMidi>();
    // Reached for every kind but "loopback". message stays empty unless the fallback is taken,
    // which tells get whether to print it.
    auto alsa = std::make_unique<AlsaSequencerMidi>();
    if (alsa->isAvailable())
        return alsa;
    message = alsa->getOpenError() + "; MIDI runs on the in-process loopback";
    return std::make_unique<LoopbackMidi>();
}

MidiBackend& MidiBackend::get()
{
    const std::lock_guard<std::mutex> held (currentLock);
    if (currentHolder().backend == nullptr)
    {
        juce::String message;
        // Made under currentLock, so threads racing for the first use share one back-end.
        currentHolder().backend = create ("alsa", message);
        if (message.isNotEmpty())
            std::cerr << message << std::endl;
    }
    return *currentHolder().backend;
}

MidiBackend* MidiBackend::getWithoutCreating()
{
    const std::lock_guard<std::mutex> held (currentLock);
    return currentHolder().backend.get();
}

void MidiBackend::set (std::unique_ptr<MidiBackend> backend)
{
    // Declared before held, so the old back-end is destroyed only after currentLock is released.
    std::unique_ptr<MidiBackend> old;
    const std::lock_guard<std::mutex> held (currentLock);
    old = std::move (currentHolder().backend);
    currentHolder().backend = std::move (backend);
    if (old != nullptr && currentHolder().backend != nullptr)
    {
        const std::lock_guard<std::mutex> from (old->listeners->lock);
        const std::lock_guard<std::mutex> to (currentHolder().backend->listeners->lock);
        for (auto* listener : old->listeners->list)
            currentHolder().backend->listeners->list.addIfNotAlreadyThere (listener);
    }
}

} // namespace platform
