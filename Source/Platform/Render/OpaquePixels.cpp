/*
 * Presents the pixels of an ARGB image as an RGB image without copying them, so that JUCE draws
 * them as opaque. The trick is to report the RGB format with a step of 4 bytes per pixel, which
 * passes over the alpha byte.
 */
#include "OpaquePixels.h"

namespace render
{

OpaquePixels::OpaquePixels (const juce::Image& image)
    : juce::ImagePixelData (juce::Image::RGB, image.getWidth(), image.getHeight()), source (image)
{
    jassert (image.getFormat() == juce::Image::ARGB);
    const juce::Image::BitmapData pixels (source, juce::Image::BitmapData::readOnly);
    // A software image keeps its pixels in one block, so the address stays usable after this
    // BitmapData is gone.
    data = pixels.data;
    lineStride = pixels.lineStride;
}

juce::Image OpaquePixels::of (const juce::Image& image)
{
    return juce::Image (juce::ImagePixelData::Ptr (new OpaquePixels (image)));
}

// Nothing draws into it: a context would draw into a copy.
std::unique_ptr<juce::LowLevelGraphicsContext> OpaquePixels::createLowLevelContext()
{
    return std::make_unique<juce::LowLevelGraphicsSoftwareRenderer> (juce::Image (clone()));
}

juce::ImagePixelData::Ptr OpaquePixels::clone()
{
    juce::Image copy (juce::Image::RGB, width, height, false, juce::SoftwareImageType());
    juce::Image::BitmapData to (copy, juce::Image::BitmapData::writeOnly);
    // Source and copy step differently from pixel to pixel, so rows cannot be copied whole.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            *reinterpret_cast<juce::PixelRGB*> (to.getPixelPointer (x, y))
                = *reinterpret_cast<const juce::PixelRGB*> (data + (size_t) y * (size_t) lineStride + (size_t) x * 4);
    return copy.getPixelData();
}

std::unique_ptr<juce::ImageType> OpaquePixels::createType() const { return std::make_unique<juce::SoftwareImageType>(); }

void OpaquePixels::initialiseBitmapData (juce::Image::BitmapData& bitmap, int x, int y, juce::Image::BitmapData::ReadWriteMode)
{
    // With a lineStride of 40, pixel (2, 3) starts at byte 8 + 120 = 128.
    const auto offset = (size_t) x * 4 + (size_t) y * (size_t) lineStride;
    bitmap.data = data + offset;
    bitmap.size = (size_t) height * (size_t) lineStride - offset;
    bitmap.pixelFormat = juce::Image::RGB;
    bitmap.lineStride = lineStride;
    bitmap.pixelStride = 4;
}

} // namespace render
