#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

namespace db
{

// The three forms of a musical key:
// - a key name in one of the notations of the name table below;
// - the wheel index 0..23: 2 x (wheel number - 1) + ring, the ring 0 for
//   "A" (minor) and 1 for "B" (major); -1 for no key;
// - the oriented key code of the decks (vqxfrm::KeyWheel): the wheel number
//   1..12 in the low byte, the ring in the high byte, 256 for no key.
//
// Name table, by wheel index (rows 18 to 23 have no zero-padded code):
//   0 "1A" "01A" "Abm" "G#m"    1 "1B" "01B" "B" "Cb"     2 "2A" "02A" "Ebm" "D#m"
//   3 "2B" "02B" "F#" "Gb"      4 "3A" "03A" "Bbm" "A#m"  5 "3B" "03B" "Db" "C#"
//   6 "4A" "04A" "Fm"           7 "4B" "04B" "Ab" "G#"    8 "5A" "05A" "Cm"
//   9 "5B" "05B" "Eb" "D#"     10 "6A" "06A" "Gm"        11 "6B" "06B" "Bb" "A#"
//  12 "7A" "07A" "Dm"          13 "7B" "07B" "F"         14 "8A" "08A" "Am"
//  15 "8B" "08B" "C"           16 "9A" "09A" "Em"        17 "9B" "09B" "G"
//  18 "10A" "Bm"  19 "10B" "D"  20 "11A" "F#m" "Gbm"  21 "11B" "A"  22 "12A" "Dbm" "C#m"
//  23 "12B" "E"
//
// Threads: any thread; the tables are constant.

constexpr std::uint16_t noKeyOrientedKeyCode = 0x0100;

// The row of the name table holding a name equal to `name` under
// CollationRule::compare (case, diacritics and character width ignored;
// blanks count); -1 for an empty or unknown name.
std::int32_t keyNameToIndex (const juce::String& name);
std::int32_t keyNameToIndex (const char* name);

// (index mod 2) x 256 + index / 2 + 1 for 0..23; 256 for any other index.
std::uint16_t wheelIndexToOrientedKeyCode (std::int32_t index) noexcept;

// 2 x (n - 1) + ring for a code whose low byte n is 1..12 (ring 1 when the
// code is above 255); -1 (no key) otherwise.
std::int32_t orientedKeyCodeToWheelIndex (std::uint16_t code) noexcept;

// The first classic name of the row ("Abm" for 0 ... "E" for 23); the empty
// text outside 0..23.
const char* classicKeyName (std::int32_t index) noexcept;

// The 32 key texts by which the browser groups tracks, in byte order: "A",
// "A#m", "Ab", ..., "Gm". A track's key text that equals one of them
// exactly is a section of its own; any other text goes to "-".
const juce::StringArray& sortedKeyNames();

} // namespace db
