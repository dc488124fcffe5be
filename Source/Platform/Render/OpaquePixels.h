#pragma once

#include <juce_graphics/juce_graphics.h>

namespace render
{

// The pixels of an ARGB software image whose every pixel is opaque, seen as
// an RGB image (four bytes a pixel, the alpha byte skipped): drawn 1:1, the
// renderer copies its pixels instead of blending them, with the same
// result, since blending an opaque pixel gives that pixel.
//
// Shares the image's memory and keeps it alive; it reads only.
//
// Threads: whoever draws the image.
class OpaquePixels : public juce::ImagePixelData
{
public:
    // `image`: a software ARGB image.
    static juce::Image of (const juce::Image& image);

    std::unique_ptr<juce::LowLevelGraphicsContext> createLowLevelContext() override;
    juce::ImagePixelData::Ptr clone() override;
    std::unique_ptr<juce::ImageType> createType() const override;
    void initialiseBitmapData (juce::Image::BitmapData& bitmap, int x, int y, juce::Image::BitmapData::ReadWriteMode mode) override;

private:
    explicit OpaquePixels (const juce::Image& image);

    juce::Image source;
    juce::uint8* data = nullptr;
    int lineStride = 0;
};

} // namespace render
