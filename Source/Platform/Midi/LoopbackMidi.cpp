/*
 * Runs MIDI inside the process: lists played by a virtual controller wait in a queue until the
 * delivery thread hands them to the open inputs of that name, while lists sent to an output go, on
 * the sender's thread, to the record or the watcher. deliveryLock covers the queue, the inputs and
 * quitting; lock covers the name lists, the outputs, the record and the watcher. Where both are
 * held, deliveryLock is taken first. Ports and virtual devices refer back to the back-end, so it
 * must outlive them.
 */
#include "LoopbackMidi.h"

#include <algorithm>

namespace platform
{

class LoopbackMidi::Input final : public MidiInputPort
{
public:
    Input (LoopbackMidi& o, const juce::String& n, MidiInputCallback& c) : MidiInputPort (n, c), owner (o) {}
    // Unregisters while the base, with its parser, is still whole. This blocks until a running
    // delivery ends, so an input must not be destroyed from its own callback.
    ~Input() override { owner.inputClosed (this); }

private:
    LoopbackMidi& owner;
};

class LoopbackMidi::Output final : public MidiOutputPort
{
public:
    Output (LoopbackMidi& o, const juce::String& n) : MidiOutputPort (n), owner (o) {}
    ~Output() override { owner.outputClosed (this); }

private:
    void sendPackets (const MidiPacketList& packets) override { owner.received (getName(), packets); }
    LoopbackMidi& owner;
};

std::unique_ptr<VirtualMidiDevice> LoopbackMidi::makeVirtualDevice (const juce::String& name)
{
    class Device final : public VirtualMidiDevice
    {
    public:
        Device (LoopbackMidi& o, const juce::String& n) : owner (o), name (n) { owner.addDevice (name); }
        ~Device() override { owner.removeDevice (name); }
        const juce::String& getName() const noexcept override { return name; }
        void play (const std::vector<std::uint8_t>& bytes) override { owner.play (name, bytes); }

    private:
        LoopbackMidi& owner;
        const juce::String name;
    };
    return std::make_unique<Device> (*this, name);
}

LoopbackMidi::LoopbackMidi()
{
    deliveryThread = std::thread ([this] { deliveryLoop(); });
}

LoopbackMidi::~LoopbackMidi()
{
    {
        // Set under the mutex so that the loop cannot miss the wake-up between testing quitting
        // and going to sleep.
        const std::lock_guard<std::mutex> held (deliveryLock);
        quitting = true;
    }
    wake.notify_all();
    deliveryThread.join();
}

juce::StringArray LoopbackMidi::findDevices (bool forInput)
{
    const std::lock_guard<std::mutex> held (lock);
    return forInput ? sources : destinations;
}

std::unique_ptr<MidiInputPort> LoopbackMidi::openInput (int index, MidiInputCallback& callback)
{
    juce::String name;
    {
        const std::lock_guard<std::mutex> held (lock);
        if (index < 0 || index >= sources.size())
            return nullptr;
        name = sources[index];
    }
    auto input = std::make_unique<Input> (*this, name, callback);
    // lock is already released here: deliveryLoop takes lock inside deliveryLock, and nesting them
    // the other way round could deadlock.
    const std::lock_guard<std::mutex> delivering (deliveryLock);
    inputs.push_back (input.get());
    return input;
}

std::unique_ptr<MidiOutputPort> LoopbackMidi::openOutput (int index)
{
    const std::lock_guard<std::mutex> held (lock);
    if (index < 0 || index >= destinations.size())
        return nullptr;
    auto output = std::make_unique<Output> (*this, destinations[index]);
    outputs.push_back (output.get());
    return output;
}

void LoopbackMidi::inputClosed (Input* input)
{
    const std::lock_guard<std::mutex> delivering (deliveryLock);
    inputs.erase (std::remove (inputs.begin(), inputs.end(), input), inputs.end());
}

void LoopbackMidi::outputClosed (Output* output)
{
    const std::lock_guard<std::mutex> held (lock);
    outputs.erase (std::remove (outputs.begin(), outputs.end(), output), outputs.end());
}

void LoopbackMidi::addDevice (const juce::String& name)
{
    {
        const std::lock_guard<std::mutex> held (lock);
        sources.add (name);
        destinations.add (name);
    }
    broadcast ("connect," + name);
}

void LoopbackMidi::removeDestination (const juce::String& name)
{
    bool wasOpen = false;
    {
        const std::lock_guard<std::mutex> held (lock);
        const int index = destinations.indexOf (name);
        if (index < 0)
            return;
        destinations.remove (index);
        // A port marked gone stays in outputs until it is destroyed. If the name is added and
        // removed again meanwhile, that port is skipped and causes no second disconnect.
        for (auto* output : outputs)
            if (output->getName() == name && ! output->isEndpointGone())
            {
                output->markEndpointGone();
                wasOpen = true;
            }
    }
    // Only the destination of an open output is reported.
    if (wasOpen)
        broadcast ("disconnect," + name);
}

void LoopbackMidi::removeDevice (const juce::String& name)
{
    {
        const std::lock_guard<std::mutex> held (lock);
        sources.removeString (name);
    }
    removeDestination (name);
}

void LoopbackMidi::play (const juce::String& name, const MidiPacketList& packets)
{
    {
        const std::lock_guard<std::mutex> held (deliveryLock);
        // Stamped when played, not when delivered: a counter at 2500 ms gives 2.5 s, however long
        // the list waits.
        queue.push_back ({ name, packets, juce::Time::getMillisecondCounterHiRes() * 0.001 });
    }
    wake.notify_one();
}

void LoopbackMidi::flush()
{
    std::unique_lock<std::mutex> held (deliveryLock);
    // The loop pops and delivers under one hold of deliveryLock, so an empty queue seen here means
    // the last list has been through its callbacks.
    drained.wait (held, [this] { return queue.empty() && ! busy; });
}

void LoopbackMidi::deliveryLoop()
{
    std::unique_lock<std::mutex> held (deliveryLock);
    for (;;)
    {
        wake.wait (held, [this] { return quitting || ! queue.empty(); });
        // Tested ahead of the queue, so lists still waiting at destruction are discarded.
        if (quitting)
            return;
        auto played = std::move (queue.front());
        queue.pop_front();
        busy = true;
        // deliveryLock stays held: an input being closed waits for this.
        bool listed = false;
        {
            // The name is looked up at delivery, so a list whose source was never added, or went
            // while it waited, is dropped.
            const std::lock_guard<std::mutex> lists (lock);
            listed = sources.contains (played.name);
        }
        if (listed)
            for (auto* input : inputs)
                if (input->getName() == played.name)
                    input->receive (played.packets, played.time);
        busy = false;
        drained.notify_all();
    }
}

void LoopbackMidi::received (const juce::String& name, const MidiPacketList& packets)
{
    Watcher copy;
    {
        const std::lock_guard<std::mutex> held (lock);
        if (! destinations.contains (name))
            return;
        // With a watcher nobody takes the record: it is not kept.
        copy = watcher;
        if (! copy)
            record[name].push_back (packets);
    }
    // Called on a copy with lock released, so a watcher may itself call takeReceived or
    // setWatcher.
    if (copy)
        copy (name, packets);
}

std::vector<MidiPacketList> LoopbackMidi::takeReceived (const juce::String& name)
{
    const std::lock_guard<std::mutex> held (lock);
    auto taken = std::move (record[name]);
    record.erase (name);
    return taken;
}

void LoopbackMidi::setWatcher (Watcher newWatcher)
{
    const std::lock_guard<std::mutex> held (lock);
    // An empty function turns recording back on. A send that has already copied the old watcher
    // may still call it after this returns.
    watcher = std::move (newWatcher);
}

} // namespace platform
