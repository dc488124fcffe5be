#pragma once

#include <cstdint>

namespace db
{

// One beat of a track's stored beat grid, 64 bits: the beat in its bar 1..4
// in bits 0-15, the tempo as BPM x 100 in bits 16-31 and the time of the
// beat in milliseconds in bits 32-63. The members lie in that order, so the
// record is the same 8 bytes in memory on a little-endian machine.
struct sBeatInfo
{
    std::uint16_t beatInBar = 0;
    std::uint16_t bpmX100 = 0;
    std::uint32_t timeMs = 0;

    constexpr std::uint64_t toWord() const noexcept
    {
        return static_cast<std::uint64_t> (beatInBar)
             | (static_cast<std::uint64_t> (bpmX100) << 16)
             | (static_cast<std::uint64_t> (timeMs) << 32);
    }

    static constexpr sBeatInfo fromWord (std::uint64_t word) noexcept
    {
        return { static_cast<std::uint16_t> (word & 0xFFFFu),
                 static_cast<std::uint16_t> ((word >> 16) & 0xFFFFu),
                 static_cast<std::uint32_t> (word >> 32) };
    }
};

static_assert (sizeof (sBeatInfo) == 8);

} // namespace db
