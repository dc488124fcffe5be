#pragma once

#include "MidiMapRow.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstdint>

namespace djplay
{

// Where mapped elements raise their events: the components registered under
// the element's deck and name. The map hands the device registry's delivery
// in; tests may hand in their own recorder.
//
// Threads: called on whichever thread decodes (the controller's input thread
// or the message thread).
class MidiEventTarget
{
public:
    virtual ~MidiEventTarget() = default;
    virtual void eventBool (int deck, const juce::String& name, bool value) = 0;
    // An absolute value: a knob, a fader, a pad's velocity, a 14-bit pair.
    virtual void eventInt (int deck, const juce::String& name, int value) = 0;
    // A signed relative value: encoder steps, jog counts.
    virtual void eventDelta (int deck, const juce::String& name, int value) = 0;
    // A relative count the receiver sums and takes later on the message
    // thread ("@JogCount", "@JogDiffCount").
    virtual void eventCount (int deck, const juce::String& name, int value) = 0;
    // A keyed byte block ("SysEx" payloads).
    virtual void eventBlock (int deck, const juce::String& name, const juce::String& key,
                             const juce::MemoryBlock& block) = 0;
    // A jog element's count for the deck's scratch chain (search: the search
    // chain) with the message's time in milliseconds, and the platter's
    // touch sensor; on the decoding thread, before the count is raised.
    virtual void jogCount (int /*deck*/, bool /*search*/, double /*count*/, double /*timeMs*/) {}
    virtual void jogTouch (int /*deck*/, bool /*touched*/, double /*timeMs*/) {}
};

// The bytes of one encoded output: a three-byte short message or a six-byte
// 14-bit pair.
struct MidiBytes
{
    std::array<std::uint8_t, 6> bytes {};
    int size = 0;
};

// One mapped element of a controller's map: decodes an incoming message of
// its key into an event for the components of its deck and name, and encodes
// output values into the bytes of its key. Held by counted reference (the
// map's tables, a decoding thread while it decodes).
//
// Threads: an element decodes on one thread at a time (the controller's input
// thread or the message thread); encoding runs on the message thread. The
// last values are atomics so that the two may overlap.
class MidiData : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<MidiData>;

    // The element class for the row's type code, or null for a code no class
    // serves (1 to 8, 19, 31 and above; 9 to 11 are made only by the map).
    static Ptr create (const MidiMapRow& row, MidiEventTarget* target);

    ~MidiData() override = default;

    const MidiMapRow& getRow() const noexcept { return row; }
    int getDeck() const noexcept { return row.deck; }
    const juce::String& getName() const noexcept { return row.name; }
    int getType() const noexcept { return row.type; }
    std::uint16_t getKey() const noexcept { return row.key; }

    // Decodes one message: data[0..size), its time stamp in seconds.
    virtual void decode (const std::uint8_t* data, int size, double timeSeconds) = 0;

    virtual std::uint8_t getOnLevel() const noexcept { return 127; }
    virtual std::uint8_t getOffLevel() const noexcept { return 0; }
    virtual MidiBytes encodeShort (int value);
    virtual MidiBytes encodeLong (std::int64_t value);

    int getLastValue() const noexcept { return lastValue.load (std::memory_order_relaxed); }
    std::int64_t getLastLongValue() const noexcept { return lastLongValue.load (std::memory_order_relaxed); }

    // The two halves of a 14-bit pair: the low half holds the high half by
    // counted reference (it raises the pair's event through it), the high
    // half knows the low one by plain pointer while both are in the map.
    void setPartner (MidiData* other);
    MidiData* getPartner() const noexcept { return partner != nullptr ? partner.get() : lowHalf; }

protected:
    MidiData (const MidiMapRow& row, MidiEventTarget* target);

    static int thirdByte (const std::uint8_t* data, int size) noexcept { return size >= 3 ? data[2] : 0; }
    MidiBytes shortMessage (int byte) const noexcept;
    MidiBytes longMessage (int value14) const noexcept;

    void raiseBool (bool value) const;
    void raiseInt (int value) const;
    void raiseDelta (int value) const;

    const MidiMapRow row;
    MidiEventTarget* const target;
    // Relaxed: lone values read for display, queries and the 14-bit combine
    // of the same decoding thread; nothing else is published through them.
    std::atomic<int> lastValue { 0 };
    std::atomic<std::int64_t> lastLongValue { 0 };
    Ptr partner;                 // set on a low half: its high half
    MidiData* lowHalf = nullptr; // set on a high half

    friend class MidiVariableLsb;
};

} // namespace djplay
