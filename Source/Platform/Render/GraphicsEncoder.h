#pragma once

#include "RenderEncoder.h"

#include <juce_graphics/juce_graphics.h>

#include <memory>

namespace render
{

// Draws the drawers' primitives with JUCE's software renderer into a
// juce::Graphics whose coordinates are drawable pixels.
//
// - Lines: axis-aligned lines fill a one-pixel-wide rectangle (the pixel
//   column or row the line runs in); others are drawn one pixel thick. Two
//   end colours make a gradient along the line. Drawing into a drawable, such
//   an axis-aligned line covers the whole pixels from its rounded start to
//   its rounded end, each pixel taking the colour at its centre.
// - Triangles: one colour fills the triangle; colours that vary in one
//   direction (every gradient rectangle) fill it with that linear gradient;
//   other mixes take the three colours' mean. A pair of triangles that makes
//   an axis-aligned rectangle (as the rectangle calls lay them down) is filled
//   as one rectangle.
// - Quads: the texture's pixels are mapped onto the quad's corners; a quad at
//   its texture's size, unturned and at whole pixels, is copied without
//   resampling.
//
// Blending is source-over, as the pipelines blend.
class GraphicsEncoder : public RenderEncoder
{
public:
    explicit GraphicsEncoder (juce::Graphics& g) : g (g) {}

    // `g` draws into `image` untransformed and unclipped (a view's drawable):
    // axis-aligned lines whose colour changes along them are then blended
    // straight into its pixels, which spares a gradient fill per shaded
    // column end.
    GraphicsEncoder (juce::Graphics& g, juce::Image& image) : g (g), direct (&image) {}

    void setPipeline (Pipeline pipeline) override { current = pipeline; }
    void setVertexBytes (const void* bytes, std::size_t length, int index) override;
    void setFragmentTexture (const MetalTexture* texture, int index) override;
    void drawPrimitives (PrimitiveType type, int vertexStart, int vertexCount) override;

private:
    void drawLines (const ArrayVertex* v, int count);
    bool blendAxisLine (const ArrayVertex& a, const ArrayVertex& b);
    void drawTriangles (const ArrayVertex* v, int count);
    bool fillRectangleFrom (const ArrayVertex* v);
    void fillTriangle (const ArrayVertex* v);
    void drawQuad (const TextureVertex* v);

    juce::Graphics& g;
    Pipeline current = Pipeline::array;
    const void* vertexBytes = nullptr;
    std::size_t vertexLength = 0;
    const MetalTexture* texture = nullptr;
    juce::Image* direct = nullptr;
    std::unique_ptr<juce::Image::BitmapData> pixels;
};

} // namespace render
