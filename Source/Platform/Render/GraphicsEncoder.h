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
    // column end; solid axis-aligned lines and solid rectangles are filled
    // there with the graphics' own coverage and pixel operations, which
    // spares a fill per column; and a batch of column lines is drawn a band
    // of rows at a time (each pixel still takes its lines in their order).
    GraphicsEncoder (juce::Graphics& g, juce::Image& image) : g (g), direct (&image) {}

    void setPipeline (Pipeline pipeline) override { current = pipeline; }
    void setVertexBytes (const void* bytes, std::size_t length, int index) override;
    void setFragmentTexture (const MetalTexture* texture, int index) override;
    void drawPrimitives (PrimitiveType type, int vertexStart, int vertexCount) override;

private:
    // A vertical line's pixels in one column, drawn a stretch of rows at a
    // time: rows [next, last), each taking one operation, `pixel` at `next`.
    // columnRunOf sets every field a run's drawing reads (a solid run's or a
    // shaded one's); nothing zeroes a batch's runs beforehand, which took as
    // long as setting them.
    struct ColumnRun
    {
        std::uint8_t* pixel;
        int next, last;
        bool shaded;
        // Solid: the colour at the partly covered end rows (-1 none), and
        // as the fully covered rows take it.
        juce::PixelARGB colour, full;
        int topRow, topAlpha, bottomRow, bottomAlpha;
        // Shaded: the colour at row `next` (0 to 255), its step a row and
        // its bounds.
        float value[4], delta[4], lo[4], hi[4];
        bool vectorBlend;
    };
    static constexpr int kColumnRunsAtOnce = 64, kColumnRunBandRows = 16;

    void drawLines (const ArrayVertex* v, int count);
    void drawLine (const ArrayVertex& a, const ArrayVertex& b);
    bool blendAxisLine (const ArrayVertex& a, const ArrayVertex& b);
    // Draws n vertical lines straight into the pixels (false, drawing
    // nothing, when one of them is not such a line or there is no image).
    bool drawColumnRuns (const ArrayVertex* v, int n);
    bool columnRunOf (const ArrayVertex& a, const ArrayVertex& b, ColumnRun& run);
    // Draw a run's rows from `next` up to `end` (next < end).
    static void fillSolidRows (ColumnRun& run, int end, int stride);
    static void blendShadedRows (ColumnRun& run, int end, int stride);
    static void blendShadedRowsVector (ColumnRun& run, int end, int stride); // with SSE2 only
    void drawTriangles (const ArrayVertex* v, int count);
    bool fillRectangleFrom (const ArrayVertex* v);
    void fillSolidRectangle (juce::Rectangle<float> area, juce::PixelARGB colour);
    static void blendRow (juce::PixelARGB* pixel, int w, juce::PixelARGB c);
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
