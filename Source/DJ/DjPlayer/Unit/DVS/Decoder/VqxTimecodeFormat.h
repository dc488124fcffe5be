#pragma once

#include "TimecodeFormat.h"

#include <array>
#include <memory>
#include <vector>

namespace vqxfrm
{

// The system's own timecode record. Both channels carry a 1 kHz carrier in
// quadrature: forward play is (left, right) = (A sin phi, A cos phi), so the
// right channel's rising edges come three quarters of a cycle after the
// left's. Each carrier cycle carries one bit in its amplitude: a 1 cycle
// has the full amplitude, a 0 cycle kBitZeroAmplitude of it; the amplitude
// holds from the cycle's start through its second left zero crossing and
// glides (raised cosine) to the next cycle's in the last half cycle, so
// both left crossings of a cycle read its bit. The bits of a side are a
// 20-bit maximal-length shift-register sequence (period 2^20 - 1 cycles,
// 17.5 minutes): bit n = parity of the 20 bits before it masked by the
// side's taps (bit j of the mask takes bit n - 20 + j). The first 20 bits
// are the side's seed, bit i being bit i of the seed.
//
// Side A: taps kTapsA (x^20 + x^3 + 1); side B: kTapsB. A side's time 0 is
// its first cycle; its head zone is the first kHeadZoneSeconds and its
// end zone everything after kPlayableSeconds - kEndZoneSeconds.
//
// The position tables (4 MB per side) are built once per process and shared.
class VqxTimecodeFormat : public TimecodeFormat
{
public:
    static constexpr double kCarrierHz = 1000.0;
    static constexpr int kWordLength = 20;
    static constexpr std::uint32_t kTapsA = 0x9u;
    static constexpr std::uint32_t kTapsB = 0x53u;
    static constexpr std::uint32_t kSeedA = 0xA3C5Fu;
    static constexpr std::uint32_t kSeedB = 0x5E21Bu;
    static constexpr int kPeriod = (1 << kWordLength) - 1;
    static constexpr double kBitZeroAmplitude = 0.75;
    static constexpr double kPlayableSeconds = 900.0;
    static constexpr double kHeadZoneSeconds = 5.0;
    static constexpr double kEndZoneSeconds = 30.0;
    static constexpr double kRevolutionsPerMinute = 100.0 / 3.0;
    static constexpr std::int32_t kIdentity = 0x56515831; // "VQX1"

    VqxTimecodeFormat();
    ~VqxTimecodeFormat() override;

    TimecodeSide* getCurrentSide() override;
    std::string getName() const override { return "VQX 1k"; }
    int getNumSides() const override { return 2; }
    bool isAngular() const override { return false; }
    void selectSide (int index) override;
    TimecodeSide* getSide (int index) override;

    // The bits of side `side` (0 A, 1 B) from position 0, one period long.
    static const std::vector<std::uint8_t>& getBits (int side);

private:
    class Side;
    std::array<std::unique_ptr<Side>, 2> sides;
    int current = 0;
};

} // namespace vqxfrm
