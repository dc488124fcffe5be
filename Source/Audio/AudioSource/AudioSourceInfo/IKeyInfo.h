#pragma once

#include <cstdint>

namespace vqxfrm
{

// The musical key as the players carry it.
class IKeyInfo
{
public:
    // Two bytes compared member by member: the key number 1..12 on the key
    // wheel (0: no key) and the mode 0 or 1. The default, number 0 with mode
    // 1 (0x0100 read as a 16-bit word), means no key.
    struct KeyCode
    {
        std::uint8_t number = 0;
        std::uint8_t mode = 1;

        bool operator== (const KeyCode& other) const noexcept { return number == other.number && mode == other.mode; }
        bool operator!= (const KeyCode& other) const noexcept { return ! (*this == other); }
    };
};

} // namespace vqxfrm
