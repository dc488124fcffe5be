#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

namespace render
{

// One texture: its size in pixels and its pixels (premultiplied ARGB, as
// JUCE draws them), made from RGBA rows, top row first.
//
// Threads: the main thread.
class MetalTexture
{
public:
    MetalTexture (const std::uint8_t* rgba, int width, int height);
    virtual ~MetalTexture() = default;

    int getWidth() const { return width; }
    int getHeight() const { return height; }
    const juce::Image& getImage() const { return image; }

private:
    int width, height;
    juce::Image image;
};

} // namespace render
