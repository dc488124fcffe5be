#include "GraphicsEncoder.h"

#include "MetalTexture.h"

#include <cmath>

namespace render
{
namespace
{
juce::Colour colourOf (const ArrayVertex& v)
{
    auto channel = [] (float c) { return (juce::uint8) juce::jlimit (0, 255, (int) c); };
    return juce::Colour (channel (v.r), channel (v.g), channel (v.b), channel (v.a));
}

bool sameColour (const ArrayVertex& a, const ArrayVertex& b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// Colour difference between two vertices as a 4-vector.
struct Delta
{
    double c[4];
    explicit Delta (const ArrayVertex& from, const ArrayVertex& to)
        : c { to.r - from.r, to.g - from.g, to.b - from.b, to.a - (double) from.a } {}
    double dot (const Delta& o) const { return c[0] * o.c[0] + c[1] * o.c[1] + c[2] * o.c[2] + c[3] * o.c[3]; }
};
} // namespace

void GraphicsEncoder::setVertexBytes (const void* bytes, std::size_t length, int index)
{
    if (index == 0)
    {
        vertexBytes = bytes;
        vertexLength = length;
    }
}

void GraphicsEncoder::setFragmentTexture (const MetalTexture* newTexture, int index)
{
    if (index == 0)
        texture = newTexture;
}

void GraphicsEncoder::drawPrimitives (PrimitiveType type, int vertexStart, int vertexCount)
{
    if (vertexBytes == nullptr)
        return;
    if (current == Pipeline::array)
    {
        const auto available = (int) (vertexLength / sizeof (ArrayVertex));
        const auto* v = static_cast<const ArrayVertex*> (vertexBytes) + vertexStart;
        const int count = std::min (vertexCount, available - vertexStart);
        if (type == PrimitiveType::line)
            drawLines (v, count);
        else if (type == PrimitiveType::triangle)
            drawTriangles (v, count);
    }
    else if (type == PrimitiveType::triangleStrip && texture != nullptr
             && vertexLength >= (size_t) (vertexStart + 4) * sizeof (TextureVertex))
    {
        drawQuad (static_cast<const TextureVertex*> (vertexBytes) + vertexStart);
    }
}

bool GraphicsEncoder::blendAxisLine (const ArrayVertex& a, const ArrayVertex& b)
{
    // Solid lines are as quick through the graphics (a filled rectangle);
    // lines whose colour changes along them are blended here.
    const bool vertical = a.x == b.x;
    if (direct == nullptr || sameColour (a, b) || ! (vertical || a.y == b.y))
        return false;
    if (pixels == nullptr)
        pixels = std::make_unique<juce::Image::BitmapData> (*direct, juce::Image::BitmapData::readWrite);

    // Along the line: from p0 to p1 in pixels; across it: the pixel row or
    // column it runs in.
    const float p0 = vertical ? a.y : a.x, p1 = vertical ? b.y : b.x;
    const int across = (int) std::floor (vertical ? a.x : a.y);
    const int limitAcross = vertical ? pixels->width : pixels->height;
    const int limitAlong = vertical ? pixels->height : pixels->width;
    if (across < 0 || across >= limitAcross || p0 == p1)
        return true;

    const int first = std::max (0, (int) std::lround (std::min (p0, p1)));
    const int last = std::min (limitAlong, (int) std::lround (std::max (p0, p1)));
    const int step = vertical ? pixels->lineStride : pixels->pixelStride;
    auto* target = vertical ? pixels->getPixelPointer (across, first) : pixels->getPixelPointer (first, across);

    // Colour at each pixel centre, linear in position; premultiplied and
    // blended source-over in integers.
    const float span = p1 - p0;
    const float from[4] = { a.r, a.g, a.b, a.a }, to[4] = { b.r, b.g, b.b, b.a };
    float value[4], delta[4];
    const float t0 = ((float) first + 0.5f - p0) / span, dt = 1.0f / span;
    for (int c = 0; c < 4; ++c)
    {
        value[c] = from[c] + (to[c] - from[c]) * t0;
        delta[c] = (to[c] - from[c]) * dt;
    }
    const float lo[4] = { std::min (from[0], to[0]), std::min (from[1], to[1]), std::min (from[2], to[2]), std::min (from[3], to[3]) };
    const float hi[4] = { std::max (from[0], to[0]), std::max (from[1], to[1]), std::max (from[2], to[2]), std::max (from[3], to[3]) };
    const auto channel = [&] (int c) { return (std::uint32_t) juce::jlimit (lo[c], hi[c], value[c]); };
    if (lo[3] >= 255.0f)
    {
        // Opaque all along: each pixel takes the line's colour as it is.
        for (int i = first; i < last; ++i, target += step)
        {
            reinterpret_cast<juce::PixelARGB*> (target)->setARGB (255, (juce::uint8) std::min<std::uint32_t> (255, channel (0)),
                                                                 (juce::uint8) std::min<std::uint32_t> (255, channel (1)),
                                                                 (juce::uint8) std::min<std::uint32_t> (255, channel (2)));
            for (int c = 0; c < 3; ++c)
                value[c] += delta[c];
        }
        return true;
    }
    for (int i = first; i < last; ++i, target += step)
    {
        const std::uint32_t alpha = std::min<std::uint32_t> (255, channel (3));
        if (alpha != 0)
        {
            const std::uint32_t r = std::min<std::uint32_t> (255, channel (0)) * alpha / 255;
            const std::uint32_t g = std::min<std::uint32_t> (255, channel (1)) * alpha / 255;
            const std::uint32_t bl = std::min<std::uint32_t> (255, channel (2)) * alpha / 255;
            auto* pixel = reinterpret_cast<juce::PixelARGB*> (target);
            const std::uint32_t keep = 255 - alpha;
            pixel->setARGB ((juce::uint8) (alpha + pixel->getAlpha() * keep / 255), (juce::uint8) (r + pixel->getRed() * keep / 255),
                            (juce::uint8) (g + pixel->getGreen() * keep / 255), (juce::uint8) (bl + pixel->getBlue() * keep / 255));
        }
        for (int c = 0; c < 4; ++c)
            value[c] += delta[c];
    }
    return true;
}

void GraphicsEncoder::drawLines (const ArrayVertex* v, int count)
{
    for (int i = 0; i + 1 < count; i += 2)
    {
        const auto& a = v[i];
        const auto& b = v[i + 1];
        if (blendAxisLine (a, b))
            continue;
        pixels.reset(); // the graphics draws next: its writes must not be overwritten
        if (sameColour (a, b))
            g.setColour (colourOf (a));
        else
            g.setGradientFill (juce::ColourGradient (colourOf (a), a.x, a.y, colourOf (b), b.x, b.y, false));

        if (a.x == b.x)
            g.fillRect (juce::Rectangle<float> (std::floor (a.x), std::min (a.y, b.y), 1.0f, std::abs (b.y - a.y)));
        else if (a.y == b.y)
            g.fillRect (juce::Rectangle<float> (std::min (a.x, b.x), std::floor (a.y), std::abs (b.x - a.x), 1.0f));
        else
            g.drawLine (a.x, a.y, b.x, b.y, 1.0f);
    }
}

bool GraphicsEncoder::fillRectangleFrom (const ArrayVertex* v)
{
    // (x, y), (x1, y), (x1, y1) then (x, y), (x, y1), (x1, y1).
    const auto &a = v[0], &b = v[1], &c = v[2], &d = v[3], &e = v[4], &f = v[5];
    if (! (a.x == d.x && a.y == d.y && c.x == f.x && c.y == f.y && a.y == b.y && b.x == c.x && e.x == a.x && e.y == c.y))
        return false;
    if (! (sameColour (a, d) && sameColour (c, f)))
        return false;

    const juce::Rectangle<float> area (std::min (a.x, c.x), std::min (a.y, c.y), std::abs (c.x - a.x), std::abs (c.y - a.y));
    if (sameColour (a, b) && sameColour (a, c) && sameColour (a, e))
        g.setColour (colourOf (a));
    else if (sameColour (a, e) && sameColour (b, c)) // left to right
        g.setGradientFill (juce::ColourGradient (colourOf (a), a.x, 0.0f, colourOf (b), b.x, 0.0f, false));
    else if (sameColour (a, b) && sameColour (e, c)) // top to bottom
        g.setGradientFill (juce::ColourGradient (colourOf (a), 0.0f, a.y, colourOf (e), 0.0f, e.y, false));
    else
        return false;
    g.fillRect (area);
    return true;
}

void GraphicsEncoder::fillTriangle (const ArrayVertex* v)
{
    juce::Path path;
    path.addTriangle (v[0].x, v[0].y, v[1].x, v[1].y, v[2].x, v[2].y);

    if (sameColour (v[0], v[1]) && sameColour (v[0], v[2]))
    {
        g.setColour (colourOf (v[0]));
        g.fillPath (path);
        return;
    }

    // Colours on one line in colour space vary along one direction on
    // screen: t is affine in position with t(p0) = 0, t(p1) = 1, t(p2) = k.
    Delta d1 (v[0], v[1]), d2 (v[0], v[2]);
    const ArrayVertex* far = &v[1];
    if (d1.dot (d1) == 0.0)
    {
        std::swap (d1, d2);
        far = &v[2];
    }
    const double k = d2.dot (d1) / d1.dot (d1);
    bool collinear = true;
    for (int i = 0; i < 4; ++i)
        collinear = collinear && std::abs (d2.c[i] - k * d1.c[i]) < 0.5;

    if (collinear)
    {
        const auto* p1 = far;
        const auto* p2 = far == &v[1] ? &v[2] : &v[1];
        const double ax = p1->x - v[0].x, ay = p1->y - v[0].y, bx = p2->x - v[0].x, by = p2->y - v[0].y;
        const double det = ax * by - ay * bx;
        if (det != 0.0)
        {
            // Gradient vector gr with gr·a = 1 and gr·b = k.
            const double gx = (by - k * ay) / det, gy = (k * ax - bx) / det;
            const double len2 = gx * gx + gy * gy;
            if (len2 > 0.0)
            {
                g.setGradientFill (juce::ColourGradient (colourOf (v[0]), v[0].x, v[0].y, colourOf (*p1),
                                                         (float) (v[0].x + gx / len2), (float) (v[0].y + gy / len2), false));
                g.fillPath (path);
                return;
            }
        }
    }

    ArrayVertex mean = v[0];
    mean.r = (v[0].r + v[1].r + v[2].r) / 3.0f;
    mean.g = (v[0].g + v[1].g + v[2].g) / 3.0f;
    mean.b = (v[0].b + v[1].b + v[2].b) / 3.0f;
    mean.a = (v[0].a + v[1].a + v[2].a) / 3.0f;
    g.setColour (colourOf (mean));
    g.fillPath (path);
}

void GraphicsEncoder::drawTriangles (const ArrayVertex* v, int count)
{
    pixels.reset();
    int i = 0;
    while (i + 2 < count)
    {
        if (i + 5 < count && fillRectangleFrom (v + i))
        {
            i += 6;
            continue;
        }
        fillTriangle (v + i);
        i += 3;
    }
}

void GraphicsEncoder::drawQuad (const TextureVertex* v)
{
    pixels.reset();
    const auto& image = texture->getImage();
    const float w = (float) texture->getWidth(), h = (float) texture->getHeight();
    if (w <= 0 || h <= 0)
        return;

    // Unturned, unscaled, at whole pixels: a plain copy.
    if (v[0].x == std::floor (v[0].x) && v[0].y == std::floor (v[0].y) && v[1].x - v[0].x == w && v[1].y == v[0].y
        && v[2].x == v[0].x && v[2].y - v[0].y == h)
    {
        g.drawImageAt (image, (int) v[0].x, (int) v[0].y);
        return;
    }
    const auto transform = juce::AffineTransform::fromTargetPoints (0.0f, 0.0f, v[0].x, v[0].y,
                                                                    w, 0.0f, v[1].x, v[1].y,
                                                                    0.0f, h, v[2].x, v[2].y);
    g.drawImageTransformed (image, transform);
}

} // namespace render
