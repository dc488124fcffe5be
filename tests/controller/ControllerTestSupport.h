#pragma once

#include "Source/controller/MidiData.h"

#include <ostream>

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

// What mapped elements raised, in order: kind 'b' bool, 'i' int, 'd' delta,
// 'c' count, 'x' byte block.
struct RaisedEvent
{
    char kind = 0;
    int deck = 0;
    juce::String name;
    double value = 0.0;
    juce::MemoryBlock block;
};

class EventRecorder : public djplay::MidiEventTarget
{
public:
    std::vector<RaisedEvent> events;

    void eventBool (int deck, const juce::String& name, bool value) override { add ('b', deck, name, value); }
    void eventInt (int deck, const juce::String& name, int value) override { add ('i', deck, name, value); }
    void eventDelta (int deck, const juce::String& name, int value) override { add ('d', deck, name, value); }
    void eventCount (int deck, const juce::String& name, int value) override { add ('c', deck, name, value); }
    void eventBlock (int deck, const juce::String& name, const juce::String&, const juce::MemoryBlock& block) override
    {
        add ('x', deck, name, 0);
        events.back().block = block;
    }

private:
    void add (char kind, int deck, const juce::String& name, double value)
    {
        events.push_back ({ kind, deck, name, value, {} });
    }
};

inline std::vector<std::uint8_t> bytesOf (const djplay::MidiBytes& bytes)
{
    return { bytes.bytes.begin(), bytes.bytes.begin() + bytes.size };
}

} // namespace controllertest
