/*
 * Generates both sides' bit sequences and word-to-position tables, and answers time, angle and
 * zone questions by arithmetic on positions. The first Side built triggers the generation of both
 * codes, and later formats share the result. A position detector keeps a pointer to a Side's info,
 * so the format must outlive its use there.
 */
#include "VqxTimecodeFormat.h"

#include <cmath>
#include <mutex>

namespace vqxfrm
{

namespace
{
struct VqxSideCode
{
    std::vector<std::uint8_t> bits;
    std::vector<std::int32_t> table;
};

// Runs the side's shift register once round its period: the bits, and for
// every 20-bit word the position of its lowest bit.
VqxSideCode makeVqxSideCode (std::uint32_t taps, std::uint32_t seed)
{
    constexpr int w = VqxTimecodeFormat::kWordLength;
    constexpr int period = VqxTimecodeFormat::kPeriod;
    VqxSideCode code;
    code.bits.resize (static_cast<std::size_t> (period));
    code.table.assign (static_cast<std::size_t> (1) << w, -1);
    std::uint32_t reg = seed;
    for (int i = 0; i < w; ++i)
        code.bits[static_cast<std::size_t> (i)] = static_cast<std::uint8_t> ((seed >> i) & 1u);
    // reg holds bits n - 20 .. n - 1, bit n - 20 lowest.
    for (int n = w; n < period + w; ++n)
    {
        code.table[reg] = n - w;
        const auto bit = static_cast<std::uint32_t> (__builtin_parity (reg & taps));
        if (n < period)
            code.bits[static_cast<std::size_t> (n)] = static_cast<std::uint8_t> (bit);
        reg = (reg >> 1) | (bit << (w - 1));
    }
    return code;
}

const VqxSideCode& vqxSideCode (int side)
{
    // call_once lets formats be built on several threads. The vectors do not change afterwards, so
    // the table pointers the sides take stay valid.
    static std::once_flag once;
    static VqxSideCode codes[2];
    std::call_once (once, [] {
        codes[0] = makeVqxSideCode (VqxTimecodeFormat::kTapsA, VqxTimecodeFormat::kSeedA);
        codes[1] = makeVqxSideCode (VqxTimecodeFormat::kTapsB, VqxTimecodeFormat::kSeedB);
    });
    return codes[side == 0 ? 0 : 1];
}
} // namespace

class VqxTimecodeFormat::Side : public TimecodeSide
{
public:
    explicit Side (int indexIn) : index (indexIn)
    {
        sideIdentity = index;
        info.carrierFrequency = kCarrierHz;
        info.cyclePeriod = 1.0 / kCarrierHz;
        info.wordLength = kWordLength;
        info.taps = index == 0 ? kTapsA : kTapsB;
        // 20 log10 (1 / 0.75), about 2.5 dB.
        info.levelStep = -20.0 * std::log10 (kBitZeroAmplitude);
        info.positionTable = vqxSideCode (index).table.data();
    }

    std::string getName() const override { return index == 0 ? "A" : "B"; }
    bool isHeadZone (int position) const override
    {
        return position >= 0 && position < static_cast<int> (kHeadZoneSeconds * kCarrierHz);
    }
    bool isEndZone (int position) const override
    {
        // True from position 870000 on, with no upper limit.
        return position >= static_cast<int> ((kPlayableSeconds - kEndZoneSeconds) * kCarrierHz);
    }
    double getSecondsAt (int position, int) const override { return (position - getLeadIn()) / kCarrierHz; }
    int getLeadIn() const override { return 0; }
    double getAngleAt (int position) const override
    {
        const double turns = getSecondsAt (position, 0) * kRevolutionsPerMinute / 60.0;
        // floor rather than truncation keeps the angle within one turn for negative positions too.
        // Position 2000 is 2 s, or 1.11 turns: 40 degrees in revolution 1.
        return (turns - std::floor (turns)) * 360.0;
    }
    int getRevolutionAt (int position) const override
    {
        return static_cast<int> (std::floor (getSecondsAt (position, 0) * kRevolutionsPerMinute / 60.0));
    }
    double getAngularDistance (bool forward, double from, double to) const override
    {
        // Two added turns keep the dividend positive for angles in 0..360, as fmod takes its sign.
        // From 350 to 10 is 20 forward (380 mod 360) and 340 backward.
        const double d = std::fmod ((forward ? to - from : from - to) + 720.0, 360.0);
        return d < 0.0 ? d + 360.0 : d;
    }
    double cyclesToMs (double cycles) const override { return cycles * 1000.0 / kCarrierHz; }
    double angleToMs (double degrees, double revolutionsPerMinute) const override
    {
        // A full turn at 33 1/3 rpm gives 1800 ms; a stopped platter gives 0 instead of a division
        // by zero.
        return revolutionsPerMinute > 0.0 ? degrees / 360.0 * 60000.0 / revolutionsPerMinute : 0.0;
    }
    const TimecodeInfo& getTimecodeInfo() const override { return info; }

private:
    const int index;
    TimecodeInfo info;
};

VqxTimecodeFormat::VqxTimecodeFormat()
{
    formatIdentity = kIdentity;
    sides[0] = std::make_unique<Side> (0);
    sides[1] = std::make_unique<Side> (1);
}

// Defaulted here, where Side is complete, because unique_ptr needs the full type to delete it.
VqxTimecodeFormat::~VqxTimecodeFormat() = default;

TimecodeSide* VqxTimecodeFormat::getCurrentSide()
{
    return sides[static_cast<std::size_t> (current)].get();
}

void VqxTimecodeFormat::selectSide (int index)
{
    // An index out of range leaves the selection as it was, so current stays a valid index for
    // getCurrentSide.
    if (index >= 0 && index < getNumSides())
        current = index;
}

TimecodeSide* VqxTimecodeFormat::getSide (int index)
{
    return index >= 0 && index < getNumSides() ? sides[static_cast<std::size_t> (index)].get() : nullptr;
}

const std::vector<std::uint8_t>& VqxTimecodeFormat::getBits (int side)
{
    return vqxSideCode (side).bits;
}

} // namespace vqxfrm
