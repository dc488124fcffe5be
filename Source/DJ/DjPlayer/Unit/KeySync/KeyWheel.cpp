/*
 * Converts key codes between the packed word, the key number and mode pair, the chromatic position
 * and the display name. The pitch order is held in one table, and its inverse is derived at
 * compile time, so the two cannot disagree. The functions keep no state.
 */
#include "KeyWheel.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace vqxfrm
{

namespace
{
// The key numbers in semitone order.
constexpr std::array<int, 12> kWheelNumbersBySemitone { 8, 3, 10, 5, 12, 7, 2, 9, 4, 11, 6, 1 };

// Inverts the semitone table: number 8 gives 0, 3 gives 1, 1 gives 11. Index 0 holds -1 because no
// key has that number.
constexpr std::array<int, 13> makeSemitoneOfNumber()
{
    std::array<int, 13> semitones {};
    semitones[0] = -1;
    for (int s = 0; s < 12; ++s)
        semitones[static_cast<std::size_t> (kWheelNumbersBySemitone[static_cast<std::size_t> (s)])] = s;
    return semitones;
}

constexpr std::array<int, 13> kSemitoneOfNumber = makeSemitoneOfNumber();

constexpr const char* kKeyWheelNames[KeyWheel::kPositions] = { "1A", "1B", "2A",  "2B",  "3A",  "3B",  "4A",  "4B",
                                                              "5A", "5B", "6A",  "6B",  "7A",  "7B",  "8A",  "8B",
                                                              "9A", "9B", "10A", "10B", "11A", "11B", "12A", "12B" };
} // namespace

IKeyInfo::KeyCode KeyWheel::toKeyCode (std::uint16_t word) noexcept
{
    IKeyInfo::KeyCode key;
    key.number = static_cast<std::uint8_t> (numberOf (word));
    key.mode = static_cast<std::uint8_t> (modeOf (word));
    return key;
}

int KeyWheel::chromaticPosition (std::uint16_t c) noexcept
{
    const int number = numberOf (c);
    const int mode = modeOf (c);
    // This must precede the lookup, which has only 13 entries. For example, 3B gives 2 * 1 + 1 =
    // 3.
    if (! isKeyNumber (number) || mode > 1)
        return -1;
    return 2 * kSemitoneOfNumber[static_cast<std::size_t> (number)] + mode;
}

int KeyWheel::semitonesBetween (int from, int to) noexcept
{
    // For positions 0..23 the result stays within -6..5. From 0 to 22, d is 22, half is 11, and
    // less an octave that is -1; d = -13 truncates to -6 and is left alone.
    const int d = to - from;
    int s = d / 2;
    if (d >= 12)
        s -= 12;
    else if (d < -13)
        s += 12;
    return s;
}

int KeyWheel::shiftedNumber (int number, int semitones) noexcept
{
    if (number == 0)
        return 0;
    // The second modulo keeps downward shifts positive: number 1 down one semitone gives -7, then
    // 5, so number 6.
    const int steps = ((number - 1 + 7 * semitones) % 12 + 12) % 12;
    return steps + 1;
}

const char* KeyWheel::name (std::uint16_t c) noexcept
{
    const int number = numberOf (c);
    if (number == 0)
        return "";
    const int index = std::clamp (2 * number - 2 + modeOf (c), 0, kPositions - 1);
    return kKeyWheelNames[index];
}

bool KeyWheel::parse (std::string_view text, std::uint16_t& c) noexcept
{
    if (text == "none")
    {
        c = kNoKey;
        return true;
    }
    if (text.size() < 2 || text.size() > 3)
        return false;
    const char letter = static_cast<char> (std::toupper (static_cast<unsigned char> (text.back())));
    if (letter != 'A' && letter != 'B')
        return false;
    int number = 0;
    for (const char digit : text.substr (0, text.size() - 1))
    {
        if (digit < '0' || digit > '9')
            return false;
        number = number * 10 + (digit - '0');
    }
    // A leading zero is refused, so "08A" fails although "8A" passes. The output word is untouched
    // on every failure.
    if (! isKeyNumber (number) || (text.size() == 3 && text[0] == '0'))
        return false;
    c = code (number, letter == 'A' ? 0 : 1);
    return true;
}

} // namespace vqxfrm
