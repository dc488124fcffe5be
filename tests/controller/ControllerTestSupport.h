#pragma once

#include "Source/controller/DeviceComponent.h"
#include "Source/controller/MidiData.h"

#include <memory>
#include <ostream>
#include <utility>
#include <vector>

namespace djplay
{
inline void PrintTo (const MidiMapRow& row, std::ostream* out)
{
    *out << row.deck << "/" << row.name << "/" << row.function << "/t" << row.type << "/" << std::hex << row.key << "/"
         << row.pairKey << std::dec << "/ro" << row.readOnly << "/u" << row.userLayer << "/f" << row.fast << "/d"
         << row.dual << "/b" << row.blinkPeriodMs << "/v" << row.value << "/" << row.min << "/" << row.max << "/p"
         << row.priority << "/" << row.comment;
}
} // namespace djplay

namespace controllertest
{

// What reached the components of a deck and name, in order: kind 'b' bool,
// 'i' int, 'd' delta, 'c' a summed count (delivered on the message thread).
struct RaisedEvent
{
    char kind = 0;
    int deck = 0;
    juce::String name;
    double value = 0.0;
};

// Components registered with the device registry under the given decks and
// names, recording the events that mapped elements raise there.
class EventRecorder
{
public:
    explicit EventRecorder (const std::vector<std::pair<int, juce::String>>& names)
    {
        for (const auto& [deck, name] : names)
            listeners.push_back (std::make_unique<Listener> (*this, deck, name));
    }

    std::vector<RaisedEvent> events;

private:
    struct Listener : djplay::DeviceComponent
    {
        Listener (EventRecorder& r, int deck, const juce::String& name) : DeviceComponent (deck, name, true), recorder (r) {}
        void eventBool (djplay::DeviceObject&, bool value) override { add ('b', value); }
        void eventInt (djplay::DeviceObject&, int value) override { add ('i', value); }
        void eventDelta (djplay::DeviceObject&, int value) override { add ('d', value); }
        void eventCount (djplay::DeviceObject&, int value) override { add ('c', value); }
        void add (char kind, double value) { recorder.events.push_back ({ kind, getDeviceNumber(), getName(), value }); }
        EventRecorder& recorder;
    };
    std::vector<std::unique_ptr<Listener>> listeners;
};

// The system-exclusive payloads a controller's elements hand it, with the
// element's name.
struct PayloadRecorder : djplay::MidiElementOwner
{
    std::vector<std::pair<juce::String, juce::MemoryBlock>> payloads;

    void systemExclusive (djplay::MidiData& element, const juce::MemoryBlock& payload) override
    {
        payloads.emplace_back (element.getName(), payload);
    }
};

inline std::vector<std::uint8_t> bytesOf (const djplay::MidiBytes& bytes)
{
    return { bytes.bytes.begin(), bytes.bytes.begin() + bytes.size };
}

} // namespace controllertest
