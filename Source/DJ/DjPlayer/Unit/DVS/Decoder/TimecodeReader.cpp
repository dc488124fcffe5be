/*
 * Shifts each bit into the register and compares the result with the word the feedback rule
 * predicts; only an unbroken run of matches opens the table lookup.
 */
#include "TimecodeReader.h"

namespace vqxfrm
{

namespace
{
inline std::uint32_t readerParity (std::uint32_t x) noexcept
{
    return static_cast<std::uint32_t> (__builtin_parity (x));
}
} // namespace

bool TimecodeReader::feed (bool bit, bool forward, std::int32_t& position) noexcept
{
    position = kNotFound;
    if (info == nullptr || info->wordLength < 2 || info->wordLength > 31 || info->positionTable == nullptr)
        return false;

    const std::int32_t dir = forward ? 1 : 0;
    if (dir != direction)
    {
        validCount = 0;
        direction = dir;
    }

    const int m = info->wordLength - 1;
    const std::uint32_t lowMask = (1u << m) - 1u;
    const std::uint32_t b = bit ? 1u : 0u;
    std::uint32_t next, expected;
    if (forward)
    {
        next = (b << m) | (reg >> 1);
        expected = (reg >> 1) | (readerParity (reg & info->taps) << m);
    }
    else
    {
        next = ((reg & lowMask) << 1) | b;
        // Solved for its oldest bit, the rule takes the newest bit and the remaining taps one
        // place lower: with 20 bits, taps 0x9 test bits 19 and 2.
        expected = ((reg & lowMask) << 1) | readerParity (reg & ((1u << m) | (info->taps >> 1)));
    }
    if (next == 0)
        expected = 1; // an all-zero register never validates

    validCount = next == expected ? validCount + 1 : 0;
    reg = next;

    if (validCount < info->wordLength + extraValidCount)
        return false;

    const std::int32_t g = info->positionTable[next];
    // Forward, the bit just read is the word's top one, so g 100 with 20 bits gives 119; backward
    // it is the lowest, 100.
    position = (forward && g >= 0) ? info->wordLength + g - 1 : g;
    return position >= 0;
}

} // namespace vqxfrm
