/*
 * Builds small X window dumps in memory and passes them to readXwd, so the reader is checked
 * without a display or the xwd program. One test varies pixel size, row length, byte order and
 * colour-map size and expects the same picture back each time; the other expects an error text for
 * each malformed or unsupported dump.
 */
#include "support/ui/XwdReader.h"

#include <gtest/gtest.h>

namespace
{
// An X window dump of `pixels` (0xRRGGBB values, row by row) as xwd writes
// it: big-endian header with a window name, `colours` colour-map entries,
// then rows of `bytesPerLine` bytes.
juce::MemoryBlock makeDump (int width, int height, int bitsPerPixel, int bytesPerLine, bool msbFirst, int colours,
                            const std::vector<std::uint32_t>& pixels)
{
    const char name[] = "scene";
    // The size covers 25 four-byte fields plus the name with its terminating zero: 100 + 6 = 106.
    const std::uint32_t headerSize = 100 + sizeof (name);
    const std::uint32_t header[25] = { headerSize, 7, 2, 24, (std::uint32_t) width, (std::uint32_t) height, 0,
                                       msbFirst ? 1u : 0u, 32, 0, 32, (std::uint32_t) bitsPerPixel,
                                       (std::uint32_t) bytesPerLine, 4, 0xff0000, 0xff00, 0xff, 8,
                                       (std::uint32_t) colours, (std::uint32_t) colours, (std::uint32_t) width,
                                       (std::uint32_t) height, 0, 0, 0 };
    juce::MemoryOutputStream out;
    for (auto value : header)
        out.writeIntBigEndian ((int) value);
    out.write (name, sizeof (name));
    // Each colour-map entry takes 12 bytes. The non-zero filler would show up as wrong pixels if
    // the reader started inside the map.
    for (int i = 0; i < colours * 12; ++i)
        out.writeByte ((char) 0x5a);
    const int bytesPerPixel = bitsPerPixel / 8;
    for (int y = 0; y < height; ++y)
    {
        std::vector<unsigned char> row ((size_t) bytesPerLine, 0xee);
        for (int x = 0; x < width; ++x)
        {
            const auto value = pixels[(size_t) (y * width + x)];
            // For 0x123456 at 32 bits this gives 00 12 34 56 with msbFirst, else 56 34 12 00. The
            // second bound drops bytes beyond a row that is too short; unused row bytes keep 0xee.
            for (int b = 0; b < bytesPerPixel && x * bytesPerPixel + b < bytesPerLine; ++b)
                row[(size_t) (x * bytesPerPixel + b)] = (unsigned char) (value >> (8 * (msbFirst ? bytesPerPixel - 1 - b : b)));
        }
        out.write (row.data(), row.size());
    }
    return out.getMemoryBlock();
}
} // namespace

TEST (XwdReader, ReadsPixelsByTheHeader)
{
    const std::vector<std::uint32_t> pixels { 0xff0000, 0x00ff00, 0x0000ff, 0x123456, 0xffffff, 0x000000 };
    struct Case { const char* name; int bits, bytesPerLine; bool msb; int colours; };
    const Case cases[] = {
        { "24-bit pixels in 32-bit-wide rows", 24, 12, false, 256 },
        { "24-bit packed rows", 24, 9, false, 0 },
        { "32-bit little-endian", 32, 12, false, 2 },
        { "32-bit big-endian, padded rows", 32, 16, true, 0 },
    };
    for (auto& c : cases)
    {
        const auto dump = testkit::readXwd (makeDump (3, 2, c.bits, c.bytesPerLine, c.msb, c.colours, pixels));
        ASSERT_TRUE (dump.error.isEmpty()) << c.name << ": " << dump.error;
        ASSERT_EQ (dump.image.getWidth(), 3) << c.name;
        ASSERT_EQ (dump.image.getHeight(), 2) << c.name;
        EXPECT_EQ (dump.bytesPerLine, c.bytesPerLine) << c.name;
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ (dump.image.getPixelAt (i % 3, i / 3).getARGB() & 0xffffff, pixels[(size_t) i]) << c.name << " pixel " << i;
    }
}

TEST (XwdReader, RefusesWhatItCannotRead)
{
    // makeDump indexes width * height values unchecked, so 3 x 2 needs six.
    const std::vector<std::uint32_t> pixels (6, 0);
    EXPECT_FALSE (testkit::readXwd (juce::MemoryBlock (50, true)).error.isEmpty());
    // Three 16-bit pixels need 6 of the 8 bytes, so row length is not the reason for refusal.
    EXPECT_FALSE (testkit::readXwd (makeDump (3, 2, 16, 8, false, 0, pixels)).error.isEmpty());
    EXPECT_FALSE (testkit::readXwd (makeDump (3, 2, 32, 8, false, 0, pixels)).error.isEmpty()); // rows too short
    // 106 header bytes and two 12-byte rows make 130; at 129 the last row is incomplete.
    auto cut = makeDump (3, 2, 32, 12, false, 0, pixels);
    cut.setSize (cut.getSize() - 1);
    EXPECT_FALSE (testkit::readXwd (cut).error.isEmpty());
}
