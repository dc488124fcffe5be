/*
 * Decodes an X window dump into an RGB image. The file overload loads the bytes and hands them to
 * the memory overload, which reads the header, refuses layouts it cannot decode, checks that the
 * pixel data is all there and only then converts pixel by pixel. Failures come back as text in
 * `error` with the image left invalid.
 */
#include "XwdReader.h"

namespace testkit
{
namespace
{
std::uint32_t bigEndian32 (const unsigned char* p)
{
    return (std::uint32_t) p[0] << 24 | (std::uint32_t) p[1] << 16 | (std::uint32_t) p[2] << 8 | p[3];
}

// Counts the zero bits below the mask: 0xff0000 gives 16. The test for zero matters, as an empty
// mask would otherwise shift forever.
int shiftOf (std::uint32_t mask)
{
    int shift = 0;
    while (mask != 0 && (mask & 1u) == 0)
    {
        mask >>= 1;
        ++shift;
    }
    return shift;
}
} // namespace

XwdImage readXwd (const juce::File& file)
{
    juce::MemoryBlock data;
    if (! file.loadFileAsData (data))
        {
        XwdImage failed;
        failed.error = "cannot read " + file.getFullPathName();
        return failed;
    }
    return readXwd (data);
}

XwdImage readXwd (const juce::MemoryBlock& data)
{
    XwdImage result;
    const auto* bytes = static_cast<const unsigned char*> (data.getData());
    const auto size = data.getSize();
    // The 25 header fields read below take 4 bytes each, 100 in all.
    if (size < 100)
    {
        result.error = "shorter than an XWD header";
        return result;
    }
    std::uint32_t h[25];
    for (int i = 0; i < 25; ++i)
        h[i] = bigEndian32 (bytes + i * 4);

    const auto headerSize = h[0], version = h[1], format = h[2], depth = h[3], width = h[4], height = h[5];
    const auto byteOrder = h[7], bitsPerPixel = h[11], bytesPerLine = h[12], visualClass = h[13];
    const auto redMask = h[14], greenMask = h[15], blueMask = h[16], colours = h[19];
    // Filled in before the checks, so a refused dump still reports its layout.
    result.bitsPerPixel = (int) bitsPerPixel;
    result.bytesPerLine = (int) bytesPerLine;
    result.depth = (int) depth;

    if (version != 7 || format != 2)
        result.error = "not a version-7 ZPixmap dump";
    else if (bitsPerPixel != 24 && bitsPerPixel != 32)
        result.error = "unsupported bits per pixel " + juce::String (bitsPerPixel);
    else if (visualClass != 4 && visualClass != 5)
        result.error = "not a TrueColor or DirectColor dump";
    else if ((std::uint64_t) bytesPerLine * 8 < (std::uint64_t) width * bitsPerPixel)
        result.error = "rows shorter than their pixels";
    if (result.error.isNotEmpty())
        return result;

    // The pixels follow the header and the colour map, whose entries take 12 bytes each. The sum
    // is done in 64 bits so that large header values do not wrap around and slip past the size
    // check.
    const auto pixelStart = (std::uint64_t) headerSize + (std::uint64_t) colours * 12;
    if (pixelStart + (std::uint64_t) bytesPerLine * height > size)
    {
        result.error = "pixel data cut short";
        return result;
    }

    // Pixels are packed at bits-per-pixel; rows may be longer than their
    // pixels (Xvfb writes 24-bit pixels in rows of 4 bytes a pixel).
    const int bytesPerPixel = (int) bitsPerPixel / 8;
    const int rs = shiftOf (redMask), gs = shiftOf (greenMask), bs = shiftOf (blueMask);
    // Created without clearing, since the loops below write every pixel.
    result.image = juce::Image (juce::Image::RGB, (int) width, (int) height, false, juce::SoftwareImageType());
    juce::Image::BitmapData out (result.image, juce::Image::BitmapData::writeOnly);
    for (std::uint32_t y = 0; y < height; ++y)
    {
        // Steps by the stored row length, not by width times pixel size, to skip any padding.
        const auto* row = bytes + pixelStart + (std::uint64_t) y * bytesPerLine;
        for (std::uint32_t x = 0; x < width; ++x)
        {
            const auto* p = row + x * (std::uint32_t) bytesPerPixel;
            // Puts the bytes together in the dump's own order: 11 22 33 (hex) becomes 0x332211
            // when byteOrder is 0 and 0x112233 otherwise.
            std::uint32_t value = 0;
            for (int b = 0; b < bytesPerPixel; ++b)
                value |= byteOrder == 0 ? (std::uint32_t) p[b] << (8 * b) : (std::uint32_t) p[b] << (8 * (bytesPerPixel - 1 - b));
            // Each mask picks out a channel and the shift brings it down to bit 0: 0x112233 with
            // mask 0xff00 gives 0x2200, then 0x22.
            out.setPixelColour ((int) x, (int) y,
                                juce::Colour ((juce::uint8) ((value & redMask) >> rs), (juce::uint8) ((value & greenMask) >> gs),
                                              (juce::uint8) ((value & blueMask) >> bs)));
        }
    }
    return result;
}

} // namespace testkit
