#pragma once

#include "Source/Audio/AudioSource/AudioSourceInfo/IKeyInfo.h"

#include <cstdint>
#include <string_view>

namespace vqxfrm
{

// Key codes as key sync handles them: one 16-bit word, the key number 1..12
// on the key wheel in the low byte (0: no key) and the mode 0 ("A") or 1
// ("B") in the high byte. Number 0 with mode 1 (256) is "no key".
//
// The chromatic wheel orders the 24 codes by pitch: numbers 8, 3, 10, 5, 12,
// 7, 2, 9, 4, 11, 6, 1, each first in mode 0 and then in mode 1, so a code's
// position is 2 x semitone + mode, and one semitone up adds 7 to the number.
//
// Threads: any (pure functions over constant tables).
class KeyWheel
{
public:
    static constexpr std::uint16_t kNoKey = 0x0100;
    static constexpr int kPositions = 24;

    static constexpr std::uint16_t code (int number, int mode) noexcept
    {
        return static_cast<std::uint16_t> (((mode & 0xff) << 8) | (number & 0xff));
    }
    static constexpr int numberOf (std::uint16_t code) noexcept { return code & 0xff; }
    static constexpr int modeOf (std::uint16_t code) noexcept { return code >> 8; }
    // A key number on the wheel (1..12).
    static constexpr bool isKeyNumber (int number) noexcept { return number >= 1 && number <= 12; }

    static std::uint16_t toWord (IKeyInfo::KeyCode key) noexcept { return code (key.number, key.mode); }
    static IKeyInfo::KeyCode toKeyCode (std::uint16_t word) noexcept;

    // Position 0..23 on the chromatic wheel; -1 for a code not on it.
    static int chromaticPosition (std::uint16_t code) noexcept;

    // Semitones from wheel position `from` to `to`: half their difference d,
    // truncated, brought back by an octave when d >= 12 or d < -13.
    static int semitonesBetween (int from, int to) noexcept;

    // The key number `semitones` above `number` (7 numbers a semitone,
    // around 1..12); 0 (no key) stays 0.
    static int shiftedNumber (int number, int semitones) noexcept;

    // "1A" to "12B" by the key index 2 x number - 2 + mode (at most 23);
    // the empty name for number 0.
    static const char* name (std::uint16_t code) noexcept;

    // Reads "1A".."12B" (either case) or "none"; false for anything else.
    static bool parse (std::string_view text, std::uint16_t& code) noexcept;
};

} // namespace vqxfrm
