#pragma once

#include "DeviceUnit.h"
#include "MidiMapRow.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstdint>

namespace djplay
{

class MidiData;

// What a controller does with its mapped elements besides their events: it
// feeds its jog chains, takes system-exclusive payloads, and sends the bytes
// of the commands its output elements answer.
//
// Threads: the jog and payload operations on whichever thread decodes (the
// controller's input thread or the message thread); the element commands on
// the thread that gives the command (a component's, or the thread that
// registers an element and so replays its connector's last command).
class MidiElementOwner
{
public:
    virtual ~MidiElementOwner() = default;
    // A jog element's count for the deck's scratch chain (search: the search
    // chain) with the message's time in milliseconds, or the platter's touch
    // sensor; false when the deck has no such chain (the element then raises
    // the value as an event).
    virtual bool jogCount (int /*deck*/, bool /*search*/, double /*count*/, double /*timeMs*/) { return false; }
    virtual bool jogTouch (int /*deck*/, bool /*touched*/, double /*timeMs*/) { return false; }
    virtual void systemExclusive (MidiData& /*element*/, const juce::MemoryBlock& /*payload*/) {}
    // Commands that reached an output element through its connector.
    virtual void elementOnOff (MidiData& /*element*/, bool /*on*/) {}
    virtual void elementBlink (MidiData& /*element*/, bool /*on*/, int /*periodMs*/, int /*repeat*/) {}
    // A value (outputValue, outputLongValue): a byte, a 14-bit value or a
    // jog ring position, as the element's type encodes it.
    virtual void elementValue (MidiData& /*element*/, std::int64_t /*value*/) {}
};

// The bytes of one encoded output: a three-byte short message or a six-byte
// 14-bit pair.
struct MidiBytes
{
    std::array<std::uint8_t, 6> bytes {};
    int size = 0;
};

// One mapped element of a controller's map: a unit registered under its
// row's deck and name with the device registry. Decoding an incoming message
// of its key raises an event through its connector to the components of that
// deck and name; an output element answers the commands its connector hands
// it by giving them to its owner, which sends its encoded bytes. Held by
// counted reference (the map's tables, a decoding thread while it decodes).
//
// Threads: an element decodes on one thread at a time (the controller's input
// thread or the message thread); encoding runs where commands are given. The
// last values are atomics so that the two may overlap.
class MidiData : public DeviceUnit, public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<MidiData>;

    // The element class for the row's type code, or null for a code no class
    // serves (1 to 8, 19, 31 and above; 9 to 11 are made only by the map).
    // The element is registered once it is whole, so the command its
    // connector replays to it reaches it, and leaves the registry before any
    // part of it is destroyed; only an output element (one of the map's
    // output table) answers commands.
    static Ptr create (const MidiMapRow& row, MidiElementOwner* owner, bool forOutput = false);

    ~MidiData() override = default;

    const MidiMapRow& getRow() const noexcept { return row; }
    std::uint16_t getKey() const noexcept { return row.key; }
    bool isOutputElement() const noexcept { return outputElement; }

    void outputOnOff (int deck, const juce::String& name, bool on) override;
    void outputBlink (int deck, const juce::String& name, bool on, int periodMs, int repeat, int start,
                      int end) override;
    void outputValue (int deck, const juce::String& name, std::uint8_t value) override;
    void outputLongValue (int deck, const juce::String& name, std::int64_t value) override;
    // The pads of one-colour and full-colour LEDs say which they are.
    void getProperty (int deck, const juce::String& name, const juce::String& key, DeviceVariant& value) override;

    // Decodes one message: data[0..size), its time stamp in seconds.
    virtual void decode (const std::uint8_t* data, int size, double timeSeconds) = 0;

    virtual std::uint8_t getOnLevel() const noexcept { return 127; }
    virtual std::uint8_t getOffLevel() const noexcept { return 0; }
    virtual MidiBytes encodeShort (int value);
    virtual MidiBytes encodeLong (std::int64_t value);

    int getLastValue() const noexcept { return lastValue.load (std::memory_order_relaxed); }
    std::int64_t getLastLongValue() const noexcept { return lastLongValue.load (std::memory_order_relaxed); }
    // The last values of the element this one replaces for the same key and
    // type (a reloaded map): the controller's controls stay where they were,
    // and a 14-bit pair's next low half still completes the high half that
    // came before the reload.
    void takeValuesOf (const MidiData& replaced) noexcept;

    // The two halves of a 14-bit pair: the low half holds the high half by
    // counted reference (it raises the pair's event through it), the high
    // half knows the low one by plain pointer while both are in the map.
    void setPartner (MidiData* other);
    MidiData* getPartner() const noexcept { return partner != nullptr ? partner.get() : lowHalf; }

protected:
    MidiData (const MidiMapRow& row, MidiElementOwner* owner);

    static int thirdByte (const std::uint8_t* data, int size) noexcept { return size >= 3 ? data[2] : 0; }
    MidiBytes shortMessage (int byte) const noexcept;
    MidiBytes longMessage (int value14) const noexcept;

    const MidiMapRow row;
    MidiElementOwner* const owner;
    bool outputElement = false;
    // Relaxed: lone values read for display, queries and the 14-bit combine
    // of the same decoding thread; nothing else is published through them.
    std::atomic<int> lastValue { 0 };
    std::atomic<std::int64_t> lastLongValue { 0 };
    Ptr partner;                 // set on a low half: its high half
    MidiData* lowHalf = nullptr; // set on a high half

    friend class MidiVariableLsb;

private:
    static MidiData* makeElement (const MidiMapRow& row, MidiElementOwner* owner);
};

} // namespace djplay
