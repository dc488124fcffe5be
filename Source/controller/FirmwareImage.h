#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>

namespace djplay
{

// A controller firmware image: exactly 2 MiB, with a version text
// ("1.23"), a date stamp (binary-coded century, year, month, day) and a
// CRC-16/XMODEM of everything before it at fixed offsets. Only what the
// updater needs to accept or refuse an image is read here.
//
// Threads: any thread (pure functions).
struct FirmwareImage
{
    static constexpr std::size_t kSize = 0x200000;
    static constexpr std::size_t kVersionOffset = 0x1D0000;
    static constexpr std::size_t kDateStampOffset = 0x1DFFFC;
    static constexpr std::size_t kCrcOffset = 0x1FFFFE;

    // CRC-16/XMODEM: polynomial 0x1021, initial value `crc`, no reflection,
    // no final XOR. Feeding a block in pieces gives the CRC of the whole.
    static std::uint16_t crc16Xmodem (const void* data, std::size_t size, std::uint16_t crc = 0) noexcept;

    // "d.dd" as a number (1.23 -> 123), or -1 when the four bytes are not
    // digit, ".", digit, digit.
    static int parseVersionText (const std::uint8_t* text) noexcept;

    // Whether each date-stamp byte keeps its bound (0x20, 0x50, 0x12, 0x31:
    // up to 2050-12-31 in binary-coded decimal).
    static bool dateStampInBounds (const std::uint8_t* stamp) noexcept;
    static std::uint32_t readDateStamp (const std::uint8_t* stamp) noexcept;

    struct Check
    {
        bool accepted = false;
        int version = -1;
        std::uint32_t dateStamp = 0;
    };

    // Size, date stamp, version text and CRC (stored low byte first).
    static Check check (const juce::MemoryBlock& image) noexcept;
};

} // namespace djplay
