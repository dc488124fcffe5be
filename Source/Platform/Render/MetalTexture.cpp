/*
 * Copies packed RGBA rows into a software image, reordering the channels and premultiplying each
 * pixel.
 */
#include "MetalTexture.h"

namespace render
{

MetalTexture::MetalTexture (const std::uint8_t* rgba, int w, int h)
    : width (std::max (0, w)), height (std::max (0, h)),
      image (juce::Image::ARGB, std::max (1, width), std::max (1, height), true, juce::SoftwareImageType())
{
    // Without pixels the image stays transparent; a zero width or height is still reported as 0
    // although the image is at least 1 by 1.
    if (rgba == nullptr || width == 0 || height == 0)
        return;
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < height; ++y)
    {
        const auto* row = rgba + (size_t) y * (size_t) width * 4;
        for (int x = 0; x < width; ++x)
        {
            auto* p = reinterpret_cast<juce::PixelARGB*> (pixels.getPixelPointer (x, y));
            p->setARGB (row[x * 4 + 3], row[x * 4], row[x * 4 + 1], row[x * 4 + 2]);
            p->premultiply();
        }
    }
}

} // namespace render
