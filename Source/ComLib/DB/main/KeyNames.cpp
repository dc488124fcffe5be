/*
 * Converts musical keys between names, wheel indexes and the decks' key codes. One table, ordered
 * by wheel index, serves both directions for names: a search through it gives the index, and a
 * fixed slot in a row gives the classic name. The key codes are computed arithmetically, and input
 * outside the valid range gives the no-key value of the target form.
 */
#include "KeyNames.h"

#include "CollationRule.h"

namespace db
{
namespace
{
constexpr int kNamesPerRow = 4;

// Rows in wheel-index order; a row ends at its first null name.
constexpr const char* kKeyNameTable[24][kNamesPerRow] = {
    { "1A", "01A", "Abm", "G#m" }, { "1B", "01B", "B", "Cb" },    { "2A", "02A", "Ebm", "D#m" },
    { "2B", "02B", "F#", "Gb" },   { "3A", "03A", "Bbm", "A#m" }, { "3B", "03B", "Db", "C#" },
    { "4A", "04A", "Fm" },         { "4B", "04B", "Ab", "G#" },   { "5A", "05A", "Cm" },
    { "5B", "05B", "Eb", "D#" },   { "6A", "06A", "Gm" },         { "6B", "06B", "Bb", "A#" },
    { "7A", "07A", "Dm" },         { "7B", "07B", "F" },          { "8A", "08A", "Am" },
    { "8B", "08B", "C" },          { "9A", "09A", "Em" },         { "9B", "09B", "G" },
    { "10A", "Bm" },               { "10B", "D" },                { "11A", "F#m", "Gbm" },
    { "11B", "A" },                { "12A", "Dbm", "C#m" },       { "12B", "E" },
};

// Rows 0..17 carry the zero-padded code, so their classic names start one
// slot later.
constexpr int classicSlot (int index) noexcept { return index < 18 ? 2 : 1; }
} // namespace

std::int32_t keyNameToIndex (const juce::String& name)
{
    if (name.isEmpty())
        return -1;
    for (int index = 0; index < 24; ++index)
        for (const char* candidate : kKeyNameTable[index])
        {
            // Rows with fewer than four names are filled up with null pointers, which must not
            // reach the comparison.
            if (candidate == nullptr)
                break;
            // The whole name has to match, not a part of it: "F#m" skips "F#" in row 3 and is
            // found in row 20.
            if (CollationRule::compare (name, juce::String::fromUTF8 (candidate)) == 0)
                return index;
        }
    return -1;
}

std::int32_t keyNameToIndex (const char* name)
{
    return name == nullptr ? -1 : keyNameToIndex (juce::String::fromUTF8 (name));
}

std::uint16_t wheelIndexToOrientedKeyCode (std::int32_t index) noexcept
{
    if (index < 0 || index > 23)
        return noKeyOrientedKeyCode;
    // Even indexes are the "A" ring and odd ones the "B" ring. Index 7 ("4B") gives 1 x 256 + 3 +
    // 1 = 260.
    return static_cast<std::uint16_t> ((index % 2) * 256 + index / 2 + 1);
}

std::int32_t orientedKeyCodeToWheelIndex (std::uint16_t code) noexcept
{
    const int number = code & 0xff;
    // Also catches the no-key code 256, whose low byte is 0.
    if (number < 1 || number > 12)
        return -1;
    // Reverses the formula above: 260 has the low byte 4 and lies above 255, so 2 x 3 + 1 = 7.
    return 2 * (number - 1) + (code > 255 ? 1 : 0);
}

const char* classicKeyName (std::int32_t index) noexcept
{
    // Index 17 reads slot 2 of its row, "G", while index 18 has no padded code and reads slot 1,
    // "Bm".
    return index >= 0 && index < 24 ? kKeyNameTable[index][classicSlot (index)] : "";
}

const juce::StringArray& sortedKeyNames()
{
    // "#" sorts before the letters in byte order, which is why "A#m" stands ahead of "Ab". New
    // entries must keep that order.
    static const juce::StringArray names { "A",  "A#m", "Ab", "Abm", "Am", "B",  "Bb",  "Bbm", "Bm", "C",  "C#",
                                           "C#m", "Cb", "Cm", "D",   "D#m", "Db", "Dbm", "Dm",  "E",  "Eb", "Ebm",
                                           "Em", "F",  "F#", "F#m", "Fm",  "G",  "G#",  "G#m", "Gb", "Gm" };
    return names;
}

} // namespace db
