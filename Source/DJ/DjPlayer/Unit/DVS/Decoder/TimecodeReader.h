#pragma once

#include "TimecodeFormat.h"

#include <cstdint>

namespace vqxfrm
{

// Reads the bits of a timecode side one at a time, in either direction,
// and answers a position once wordLength + extraValidCount bits in a row
// have followed the side's shift-register rule. The register keeps the
// last w bits in the side's order (the lowest bit is the earliest position)
// whichever way the record turns.
//
// Threads: the decoder's audio thread.
struct TimecodeReader
{
    static constexpr std::int32_t kNotFound = -999999;

    const TimecodeInfo* info = nullptr;
    std::uint32_t reg = 0;
    std::int32_t direction = 1; // 1 forward, 0 backward
    std::int32_t validCount = 0;
    std::int32_t extraValidCount = 3;

    void restart() noexcept
    {
        reg = 0;
        direction = 1;
        validCount = 0;
    }

    // Feeds one bit read in direction `forward`; true with the position of
    // the bit just read when the register holds a validated word of the side.
    bool feed (bool bit, bool forward, std::int32_t& position) noexcept;
};

} // namespace vqxfrm
