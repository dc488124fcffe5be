/*
 * Decides whether a block of bytes is an acceptable image and reads its version and date stamp.
 * check() tests the size first, because the later reads at fixed offsets rely on it, and leaves
 * the CRC over nearly the whole image until last. The result keeps its refused defaults until
 * every test has passed.
 */
#include "FirmwareImage.h"

#include <array>

namespace djplay
{

namespace
{
// Each entry is the register after one byte has been shifted through, highest bit first. For i =
// 1, seven shifts take 0x0100 to 0x8000 and the eighth gives 0x1021.
constexpr std::array<std::uint16_t, 256> makeCrcTable()
{
    std::array<std::uint16_t, 256> table {};
    for (unsigned i = 0; i < 256; ++i)
    {
        auto crc = static_cast<std::uint16_t> (i << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<std::uint16_t> ((crc & 0x8000) != 0 ? (crc << 1) ^ 0x1021 : crc << 1);
        table[i] = crc;
    }
    return table;
}

constexpr auto kCrcTable = makeCrcTable();

bool isDigit (std::uint8_t c) noexcept { return c >= '0' && c <= '9'; }
} // namespace

std::uint16_t FirmwareImage::crc16Xmodem (const void* data, std::size_t size, std::uint16_t crc) noexcept
{
    auto* bytes = static_cast<const std::uint8_t*> (data);
    // The register's high byte and the next data byte choose the entry; the cast drops the bits
    // that the shift moves above 16.
    for (std::size_t i = 0; i < size; ++i)
        crc = static_cast<std::uint16_t> ((crc << 8) ^ kCrcTable[((crc >> 8) ^ bytes[i]) & 0xFF]);
    return crc;
}

int FirmwareImage::parseVersionText (const std::uint8_t* text) noexcept
{
    if (! isDigit (text[0]) || text[1] != '.' || ! isDigit (text[2]) || ! isDigit (text[3]))
        return -1;
    return (text[0] - '0') * 100 + (text[2] - '0') * 10 + (text[3] - '0');
}

bool FirmwareImage::dateStampInBounds (const std::uint8_t* stamp) noexcept
{
    return stamp[0] <= 0x20 && stamp[1] <= 0x50 && stamp[2] <= 0x12 && stamp[3] <= 0x31;
}

std::uint32_t FirmwareImage::readDateStamp (const std::uint8_t* stamp) noexcept
{
    // The first byte ends up highest: 20 24 06 15 in hex becomes 0x20240615, so valid stamps
    // compare as integers in date order.
    return (std::uint32_t (stamp[0]) << 24) | (std::uint32_t (stamp[1]) << 16) | (std::uint32_t (stamp[2]) << 8)
           | std::uint32_t (stamp[3]);
}

FirmwareImage::Check FirmwareImage::check (const juce::MemoryBlock& image) noexcept
{
    Check result;
    if (image.getSize() != kSize)
        return result;
    auto* bytes = static_cast<const std::uint8_t*> (image.getData());
    if (! dateStampInBounds (bytes + kDateStampOffset))
        return result;
    const int version = parseVersionText (bytes + kVersionOffset);
    if (version < 0)
        return result;
    // Bytes 34 12 in hex read as 0x1234. The CRC below stops at kCrcOffset, so it does not cover
    // itself.
    const auto stored = static_cast<std::uint16_t> (bytes[kCrcOffset] | (bytes[kCrcOffset + 1] << 8));
    if (crc16Xmodem (bytes, kCrcOffset) != stored)
        return result;
    result.accepted = true;
    result.version = version;
    result.dateStamp = readDateStamp (bytes + kDateStampOffset);
    return result;
}

} // namespace djplay
