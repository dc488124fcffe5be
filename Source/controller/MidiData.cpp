#include "MidiData.h"

#include "DeviceEventKeys.h"
#include "DeviceManager.h"

#include <cmath>

namespace djplay
{

MidiData::MidiData (const MidiMapRow& r, MidiElementOwner* o)
    : DeviceUnit (r.deck, r.name, (ConnectSystem*) nullptr, r.type), row (r), owner (o)
{
}

void MidiData::outputOnOff (int, const juce::String&, bool on)
{
    if (outputElement && owner != nullptr)
        owner->elementOnOff (*this, on);
}

void MidiData::outputBlink (int, const juce::String&, bool on, int periodMs, int repeat, int, int)
{
    if (outputElement && owner != nullptr)
        owner->elementBlink (*this, on, periodMs, repeat);
}

void MidiData::outputValue (int, const juce::String&, std::uint8_t value)
{
    if (outputElement && owner != nullptr)
        owner->elementValue (*this, value);
}

void MidiData::outputLongValue (int, const juce::String&, std::int64_t value)
{
    if (outputElement && owner != nullptr)
        owner->elementValue (*this, value);
}

void MidiData::getProperty (int deck, const juce::String& name, const juce::String& key, DeviceVariant& value)
{
    const bool monochrome = getType() == MidiType::kztLmPad;
    const bool fullColour = getType() == MidiType::kztPtPad || getType() == MidiType::kztPvPad;
    if (! monochrome && ! fullColour)
    {
        DeviceUnit::getProperty (deck, name, key, value);
        return;
    }
    // These pads answer only their own kind, and pass no query on.
    if (deck != getDeviceNumber() || name != getName())
        return;
    if ((monochrome && key == DeviceEventKeys::isMonochromePad.toString())
        || (fullColour && key == DeviceEventKeys::isFullColorPad.toString()))
        value = DeviceVariant::ofBool (true);
}

void MidiData::takeValuesOf (const MidiData& replaced) noexcept
{
    if (replaced.getType() != getType())
        return;
    lastValue.store (replaced.getLastValue(), std::memory_order_relaxed);
    lastLongValue.store (replaced.getLastLongValue(), std::memory_order_relaxed);
}

void MidiData::setPartner (MidiData* other)
{
    // Called by the map on the low half with its high half.
    partner = other;
    if (other != nullptr)
        other->lowHalf = this;
}

MidiBytes MidiData::shortMessage (int byte) const noexcept
{
    MidiBytes out;
    out.bytes = { (std::uint8_t) (row.key >> 8), (std::uint8_t) (row.key & 0xFF), (std::uint8_t) (byte & 0xFF) };
    out.size = 3;
    return out;
}

MidiBytes MidiData::longMessage (int value) const noexcept
{
    // The low half goes to the first data byte plus 16 on output.
    const int lowKey = (row.key + 16) & 0xFFFF;
    MidiBytes out;
    out.bytes = { (std::uint8_t) (row.key >> 8), (std::uint8_t) (row.key & 0xFF), (std::uint8_t) ((value / 128) % 128),
                  (std::uint8_t) (lowKey >> 8),  (std::uint8_t) (lowKey & 0xFF),  (std::uint8_t) (value % 128) };
    out.size = 6;
    return out;
}

MidiBytes MidiData::encodeShort (int value)
{
    lastValue.store (value & 0xFF, std::memory_order_relaxed);
    return shortMessage (value);
}

MidiBytes MidiData::encodeLong (std::int64_t value)
{
    lastLongValue.store (value, std::memory_order_relaxed);
    return longMessage ((int) (value & 0x3FFF));
}

namespace
{
// A level byte of the row's Min or Max option, or the default.
std::uint8_t levelOr (int option, int limit, int fallback) noexcept
{
    return (std::uint8_t) (option >= 0 && option < limit ? option : fallback);
}
} // namespace

// A note or control that is pressed at 127 and released at 0.
class MidiButton : public MidiData
{
public:
    MidiButton (const MidiMapRow& r, MidiElementOwner* t)
        : MidiData (r, t), offLevel (levelOr (r.min, 128, 0)), onLevel (levelOr (r.max, 128, 127))
    {
    }

    void decode (const std::uint8_t* data, int size, double) override
    {
        const int v = thirdByte (data, size);
        if (size >= 3 && v != 0 && v != 127)
            return;
        lastValue.store (v, std::memory_order_relaxed);
        eventBool (*this, v == 127);
    }

    std::uint8_t getOnLevel() const noexcept override { return onLevel; }
    std::uint8_t getOffLevel() const noexcept override { return offLevel; }

private:
    const std::uint8_t offLevel, onLevel;
};

// A 7-bit control spread over a range: the two halves of the travel meet
// exactly at 64.
class MidiRangeValue : public MidiData
{
public:
    MidiRangeValue (const MidiMapRow& r, MidiElementOwner* t, int defaultMax, int maxLimit)
        : MidiData (r, t), rangeMin (r.min >= 0 && r.min < 16384 ? r.min : 0),
          rangeMax (r.max >= 0 && r.max < maxLimit ? r.max : defaultMax),
          half ((std::int16_t) ((rangeMax - rangeMin + 1) / 2))
    {
    }

    void decode (const std::uint8_t* data, int size, double) override
    {
        const int v = thirdByte (data, size);
        double out = 0.0;
        if (v <= 63)
            out = rangeMin + (v / 64.0) * half;
        else if (v == 64)
            out = rangeMin + half;
        else
            out = rangeMin + half + ((v - 64) / 63.0) * (rangeMax - rangeMin - half);
        const int value = (int) out;
        lastValue.store (value, std::memory_order_relaxed);
        eventInt (*this, value);
    }

private:
    const int rangeMin, rangeMax;
    const int half;
};

// The high half of a 14-bit pair: stores its seven bits, raises nothing.
class MidiVariableMsb : public MidiData
{
public:
    using MidiData::MidiData;
    void decode (const std::uint8_t* data, int size, double) override
    {
        lastValue.store (thirdByte (data, size) * 128, std::memory_order_relaxed);
    }
};

// The low half of a 14-bit pair: combines the high half's stored bits with
// its own and raises the pair's value through the high half. A low half
// replaces the previous low bits, so a value can fall as well as rise.
class MidiVariableLsb : public MidiData
{
public:
    using MidiData::MidiData;
    void decode (const std::uint8_t* data, int size, double) override
    {
        if (partner == nullptr)
            return;
        const int high = partner->lastValue.load (std::memory_order_relaxed) & 0x3F80;
        const int combined = high | (thirdByte (data, size) & 0x7F);
        partner->lastValue.store (combined, std::memory_order_relaxed);
        partner->eventInt (*partner, shape (combined));
    }

protected:
    virtual int shape (int combined) const noexcept { return combined; }
};

// The low half of the LM2's trim pair: the combined value through the trim
// curve. The curve's pieces do not join, as the hardware expects.
class MidiLm2TrimVariableLsb : public MidiVariableLsb
{
public:
    using MidiVariableLsb::MidiVariableLsb;

    static double curve (double c) noexcept
    {
        if (c <= 3490.0)
            return std::pow (c, 1.1884) * 0.102;
        if (c <= 6220.0)
            return 5.3777 * c - 12190.0 - 0.00044 * c * c;
        if (c <= 9694.0)
            return -1.808 * c + 6073.0 + 0.00025 * c * c;
        return std::min (16383.0, 86.7356 * c - 311162.0 + 0.0000002356 * c * c * c - 0.00779 * c * c);
    }

private:
    int shape (int combined) const noexcept override { return (int) curve (combined); }
};

// An encoder sending signed steps in either of two encodings (1..30 up and
// 98..127 down, or 65..94 up and 34..63 down); the steps are accelerated.
class MidiRotary : public MidiData
{
public:
    using MidiData::MidiData;

    static int steps (int v) noexcept
    {
        if (v >= 1 && v <= 30)
            return v;
        if (v >= 98 && v <= 127)
            return v - 128;
        if ((v >= 65 && v <= 94) || (v >= 34 && v <= 63))
            return v - 64;
        // Outside both encodings (0, 31..33, 64, 95..97): no movement.
        return 0;
    }

    void decode (const std::uint8_t* data, int size, double) override
    {
        const int v = thirdByte (data, size);
        lastValue.store (v, std::memory_order_relaxed);
        const int s = steps (v);
        const double magnitude = std::pow (std::abs ((double) s), 1.5);
        eventDelta (*this, (int) (s < 0 ? -magnitude : magnitude));
    }
};

// A relative wheel (jog rotation, a difference control): the signed count
// around 64 goes to the deck's jog chain when it has one (the scratch chain
// for a jog rotation, the search chain for "JogSearch"), else it is raised
// as a step; either way its count unit raises it as a count, which the
// connector sums and hands over on the message thread.
class MidiCounter : public MidiData
{
public:
    MidiCounter (const MidiMapRow& r, MidiElementOwner* t, const char* countName)
        : MidiData (r, t), countUnit (r.deck, countName, true)
    {
    }

    void decode (const std::uint8_t* data, int size, double timeSeconds) override
    {
        const int v = thirdByte (data, size);
        lastValue.store (v, std::memory_order_relaxed);
        const int d = v - 64;
        const bool scratchJog = row.type == MidiType::jogRotate;
        const bool chained = owner != nullptr && (scratchJog || row.name.equalsIgnoreCase ("JogSearch"))
                             && owner->jogCount (row.deck, ! scratchJog, d, timeSeconds * 1000.0);
        if (! chained)
            eventDelta (*this, d);
        countUnit.eventCount (countUnit, d);
    }

private:
    DeviceUnit countUnit;
};

class MidiJogTouch : public MidiData
{
public:
    using MidiData::MidiData;
    void decode (const std::uint8_t* data, int size, double timeSeconds) override
    {
        const int v = thirdByte (data, size);
        lastValue.store (v, std::memory_order_relaxed);
        if (owner == nullptr || ! owner->jogTouch (row.deck, v == 127, timeSeconds * 1000.0))
            eventBool (*this, v == 127);
    }
};

// Output-only elements: messages at their key raise nothing.
class MidiOutputOnly : public MidiData
{
public:
    using MidiData::MidiData;
    void decode (const std::uint8_t*, int, double) override {}
};

// A jog ring position in degrees (0..359) shown as base + position × span /
// 360; positions above 359 show 0.
class MidiJogIndicator : public MidiOutputOnly
{
public:
    MidiJogIndicator (const MidiMapRow& r, MidiElementOwner* t, bool hiRes)
        : MidiOutputOnly (r, t), indicatorBase (r.min), indicatorSpan (r.max), longForm (hiRes)
    {
    }

    MidiBytes encodeLong (std::int64_t value) override
    {
        const std::int64_t b = value > 359 ? 0 : indicatorBase + (value * indicatorSpan) / 360;
        const int byte = (int) (((b % 256) + 256) % 256);
        if (! longForm)
        {
            lastValue.store (byte, std::memory_order_relaxed);
            return shortMessage (byte);
        }
        lastLongValue.store (byte, std::memory_order_relaxed);
        return longMessage (byte);
    }

private:
    const int indicatorBase, indicatorSpan;
    const bool longForm;
};

// A performance pad: 127 press, 0 release, anything else a velocity. The
// model pads replace the byte they are asked to send by their LED's own.
class MidiPad : public MidiData
{
public:
    MidiPad (const MidiMapRow& r, MidiElementOwner* t)
        : MidiData (r, t), offLevel (levelOr (r.min, 128, 0)), onLevel (levelOr (r.max, 127, 127))
    {
    }

    void decode (const std::uint8_t* data, int size, double) override
    {
        if (size < 3)
        {
            lastValue.store (0, std::memory_order_relaxed);
            eventBool (*this, false);
            return;
        }
        const int v = data[2];
        lastValue.store (v, std::memory_order_relaxed);
        if (v == 127 || v == 0)
            eventBool (*this, v == 127);
        else
            eventInt (*this, v);
    }

    MidiBytes encodeShort (int x) override { return MidiData::encodeShort (padByte (x)); }

    int padByte (int x) const noexcept
    {
        static constexpr int colours[11] = { 32, 34, 35, 36, 36, 37, 38, 39, 40, 42, 42 };
        switch (row.type)
        {
            case MidiType::kztLmPad: return x >= 1 && x <= 64 && x != 63 ? onLevel : offLevel;
            case MidiType::kztLm2Pad: return x > 64 ? 0 : (x >= 31 && x <= 41 ? colours[x - 31] : x);
            case MidiType::kztPtPad: return x >= 31 && x <= 41 ? colours[x - 31] : x;
            case MidiType::kztLnPad: return x <= 64 ? x : 0;
            case MidiType::kztPvPad: return x == 57 ? 64 : (x == 127 ? 121 : x);
            default: return x;
        }
    }

private:
    const std::uint8_t offLevel, onLevel;
};

// A system-exclusive message of the controller: F0, the maker's id, model,
// command byte at index 9, then the data; raised as a "SysEx" block.
class MidiSysEx : public MidiData
{
public:
    using MidiData::MidiData;
    void decode (const std::uint8_t* data, int n, double) override
    {
        if (n < 12)
            return;
        int from = 10, count = 0;
        if ((data[9] & 0x70) == 0x70)
            count = n - 1 - 10;
        else
        {
            const int length = data[10];
            if (length < 2)
                return;
            from = 11;
            count = std::min (n - 12, length - 2);
        }
        if (owner != nullptr)
            owner->systemExclusive (*this, juce::MemoryBlock (data + from, (size_t) count));
    }
};

// Each element class is made as the most-derived one that leaves the
// registry first: an element is released on whichever thread lets go of it
// last, while commands reach it from others.
MidiData* MidiData::makeElement (const MidiMapRow& row, MidiElementOwner* target)
{
    using namespace MidiType;
    switch (row.type)
    {
        case button: return new LeavesRegistryFirst<MidiButton> (row, target);
        case knobSlider: return new LeavesRegistryFirst<MidiRangeValue> (row, target, 16383, 16383);
        case value: return new LeavesRegistryFirst<MidiRangeValue> (row, target, 127, 16384);
        case variableMsb: return new LeavesRegistryFirst<MidiVariableMsb> (row, target);
        case variableLsb: return new LeavesRegistryFirst<MidiVariableLsb> (row, target);
        case trimVariableLsb: return new LeavesRegistryFirst<MidiLm2TrimVariableLsb> (row, target);
        case difference: return new LeavesRegistryFirst<MidiCounter> (row, target, "@JogDiffCount");
        case rotary: return new LeavesRegistryFirst<MidiRotary> (row, target);
        case indicator:
        case indicatorHiRes:
        case toggle:
        case parameter: return new LeavesRegistryFirst<MidiOutputOnly> (row, target);
        case jogIndicator: return new LeavesRegistryFirst<MidiJogIndicator> (row, target, false);
        case jogIndicatorHiRes: return new LeavesRegistryFirst<MidiJogIndicator> (row, target, true);
        case pad:
        case kztPvPad:
        case kztPtPad:
        case kztLnPad:
        case kztLm2Pad:
        case kztLmPad: return new LeavesRegistryFirst<MidiPad> (row, target);
        case jogRotate: return new LeavesRegistryFirst<MidiCounter> (row, target, "@JogCount");
        case jogTouch: return new LeavesRegistryFirst<MidiJogTouch> (row, target);
        case sysEx: return new LeavesRegistryFirst<MidiSysEx> (row, target);
        default: return nullptr;
    }
}

MidiData::Ptr MidiData::create (const MidiMapRow& row, MidiElementOwner* owner, bool forOutput)
{
    Ptr element = makeElement (row, owner);
    if (element != nullptr)
    {
        element->outputElement = forOutput;
        element->registerWith (DeviceManager::getInstance());
    }
    return element;
}

} // namespace djplay
