#pragma once

#include <cstdint>

namespace db
{

// The key's position 0 to 23 in the key-wheel order "Abm", "B", "Ebm", "F#",
// "Bbm", "Db", "Fm", "Ab", "Cm", "Eb", "Gm", "Bb", "Dm", "F", "Am", "C",
// "Em", "G", "Bm", "D", "F#m", "A", "Dbm", "E"; -1 for a name it does not
// know (also null or empty). Accepted notations of one key: sharps or flats
// ("G#m" = "Abm"; "#", "♯", "b", "♭"), the minor written "m", "min" or
// "minor" and the major bare, "maj" or "major" (case of the suffix and of
// the root letter ignored, spaces around and between allowed), and the wheel
// codes "1A" .. "12A" (minor) and "1B" .. "12B" (major).
std::int32_t keyNameToIndex (const char* name);

} // namespace db
