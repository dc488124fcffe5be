#include "GraphicsEncoder.h"

#include "MetalTexture.h"

#include <array>
#include <cmath>
#include <cstring>
#include <limits>

#if defined(__SSE2__) || defined(_M_X64)
 #define DJ_RENDER_SSE2 1
 #include <emmintrin.h>
#else
 #define DJ_RENDER_SSE2 0
#endif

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

// std::lround of a line's end, without the library call: below 2^23 a
// float less its truncation is exact, and a half rounds away from zero, as
// lround rounds it. Larger values and NaN go to lround itself.
long roundedEnd (float x)
{
    if (! (std::abs (x) < 8388608.0f))
        return std::lround (x);
    const long whole = (long) x;
    const float fraction = x - (float) whole;
    return fraction >= 0.5f ? whole + 1 : fraction <= -0.5f ? whole - 1 : whole;
}

// Colour difference between two vertices as a 4-vector.
struct Delta
{
    double c[4];
    explicit Delta (const ArrayVertex& from, const ArrayVertex& to)
        : c { to.r - from.r, to.g - from.g, to.b - from.b, to.a - (double) from.a } {}
    double dot (const Delta& o) const { return c[0] * o.c[0] + c[1] * o.c[1] + c[2] * o.c[2] + c[3] * o.c[3]; }
};
// Blends `count` pixels from `target`, `step` bytes apart, with a colour
// that starts at `value` (0 to 255 a channel, each kept within lo..hi) and
// moves by `delta` a pixel: premultiplied and blended source-over in
// integers, or set as it is where the colour is opaque all along. Leaves
// `value` at the colour after the last pixel; returns the pixel after it.
std::uint8_t* blendShadedPixels (std::uint8_t* target, int count, int step, float (&value)[4], const float (&delta)[4],
                                 const float (&lo)[4], const float (&hi)[4])
{
    const auto channel = [&] (int c) { return (std::uint32_t) juce::jlimit (lo[c], hi[c], value[c]); };
    if (lo[3] >= 255.0f)
    {
        for (int i = 0; i < count; ++i, target += step)
        {
            reinterpret_cast<juce::PixelARGB*> (target)->setARGB (255, (juce::uint8) std::min<std::uint32_t> (255, channel (0)),
                                                                 (juce::uint8) std::min<std::uint32_t> (255, channel (1)),
                                                                 (juce::uint8) std::min<std::uint32_t> (255, channel (2)));
            for (int c = 0; c < 3; ++c)
                value[c] += delta[c];
        }
        return target;
    }
    for (int i = 0; i < count; ++i, target += step)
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
    return target;
}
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

    const int first = std::max (0, (int) roundedEnd (std::min (p0, p1)));
    const int last = std::min (limitAlong, (int) roundedEnd (std::max (p0, p1)));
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
    blendShadedPixels (target, last - first, step, value, delta, lo, hi);
    return true;
}

void GraphicsEncoder::drawLines (const ArrayVertex* v, int count)
{
    for (int i = 0; i + 1 < count;)
    {
        const int n = std::min ((count - i) / 2, kColumnRunsAtOnce);
        if (drawColumnRuns (v + i, n))
        {
            i += 2 * n;
            continue;
        }
        for (const int end = i + 2 * n; i < end; i += 2)
            drawLine (v[i], v[i + 1]);
    }
}

void GraphicsEncoder::drawLine (const ArrayVertex& a, const ArrayVertex& b)
{
    if (blendAxisLine (a, b))
        return;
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

bool GraphicsEncoder::columnRunOf (const ArrayVertex& a, const ArrayVertex& b, ColumnRun& run)
{
    if (a.x != b.x)
        return false;
    run.pixel = nullptr;
    run.next = run.last = 0;
    const int width = pixels->width, height = pixels->height;
    run.shaded = ! sameColour (a, b);
    if (! run.shaded)
    {
        // What the graphics fills for a solid column line: the one-pixel-wide
        // rectangle, clipped to the drawable, its ends covered in 256ths.
        const juce::RenderingHelpers::FloatRectangleRasterisingInfo f (
            juce::Rectangle<float> (std::floor (a.x), std::min (a.y, b.y), 1.0f, std::abs (b.y - a.y)));
        if (! f.isOnePixelWide())
            return false;
        if (! (f.totalBottom > 0 && f.totalTop < height && f.totalRight > 0 && f.totalLeft < width))
            return true;
        run.colour = colourOf (a).getPixelARGB();
        run.full = run.colour;
        run.full.multiplyAlpha (255);
        run.topRow = f.topAlpha != 0 && f.totalTop >= 0 ? f.totalTop : -1;
        run.topAlpha = f.topAlpha;
        run.bottomRow = f.bottomAlpha != 0 && f.bottom < height ? f.bottom : -1;
        run.bottomAlpha = f.bottomAlpha;
        const int fullFrom = std::max (0, f.top), fullTo = std::min (f.bottom, height);
        run.next = run.topRow >= 0 ? run.topRow : fullFrom;
        run.last = run.bottomRow >= 0 ? run.bottomRow + 1 : fullTo;
        if (run.next < run.last)
            run.pixel = pixels->getPixelPointer (f.left, run.next);
        return true;
    }

    // The shaded column line as blendAxisLine draws it.
    const float p0 = a.y, p1 = b.y;
    const int across = (int) std::floor (a.x);
    if (across < 0 || across >= width || p0 == p1)
        return true;
    run.next = std::max (0, (int) roundedEnd (std::min (p0, p1)));
    run.last = std::min (height, (int) roundedEnd (std::max (p0, p1)));
    const float span = p1 - p0;
    const float from[4] = { a.r, a.g, a.b, a.a }, to[4] = { b.r, b.g, b.b, b.a };
    const float t0 = ((float) run.next + 0.5f - p0) / span, dt = 1.0f / span;
    for (int c = 0; c < 4; ++c)
    {
        run.value[c] = from[c] + (to[c] - from[c]) * t0;
        run.delta[c] = (to[c] - from[c]) * dt;
        run.lo[c] = std::min (from[c], to[c]);
        run.hi[c] = std::max (from[c], to[c]);
    }
    if (run.next < run.last)
        run.pixel = pixels->getPixelPointer (across, run.next);
#if DJ_RENDER_SSE2
    // Colours within 0 to 255 and finite steps: every clamped channel is then
    // a byte, as the vector blend takes it.
    run.vectorBlend = true;
    for (int c = 0; c < 4; ++c)
        run.vectorBlend = run.vectorBlend && run.lo[c] >= 0.0f && run.hi[c] <= 255.0f && std::isfinite (run.value[c]) && std::isfinite (run.delta[c]);
#endif
    return true;
}

bool GraphicsEncoder::drawColumnRuns (const ArrayVertex* v, int n)
{
    if (direct == nullptr)
        return false;
    if (pixels == nullptr)
        pixels = std::make_unique<juce::Image::BitmapData> (*direct, juce::Image::BitmapData::readWrite);
    std::array<ColumnRun, kColumnRunsAtOnce> runs;
    int top = std::numeric_limits<int>::max(), bottom = std::numeric_limits<int>::min();
    for (int i = 0; i < n; ++i)
    {
        auto& run = runs[(size_t) i];
        if (! columnRunOf (v[2 * i], v[2 * i + 1], run))
            return false;
        if (run.next < run.last)
        {
            top = std::min (top, run.next);
            bottom = std::max (bottom, run.last);
        }
    }
    // Each pixel takes its lines' operations in the lines' order, and lines
    // in other columns touch other pixels: drawn a band of rows at a time,
    // the runs visit each row's page of the drawable once a band, not once
    // a line, and give the same pixels.
    const int stride = pixels->lineStride;
    for (int from = top; from < bottom; from += kColumnRunBandRows)
    {
        const int to = std::min (bottom, from + kColumnRunBandRows);
        for (int i = 0; i < n; ++i)
        {
            auto& run = runs[(size_t) i];
            const int end = std::min (to, run.last);
            if (run.next >= end)
                continue;
            if (run.shaded)
                blendShadedRows (run, end, stride);
            else
                fillSolidRows (run, end, stride);
        }
    }
    return true;
}

// The row loops work on copies of the run's state, which the pixel stores
// could otherwise overwrite (as far as the compiler knows), and store it
// back once.
void GraphicsEncoder::fillSolidRows (ColumnRun& run, int end, int stride)
{
    auto* target = run.pixel;
    int row = run.next;
    const auto blendEdge = [&] (int edgeRow, int alpha)
    {
        if (row == edgeRow && row < end)
        {
            reinterpret_cast<juce::PixelARGB*> (target)->blend (run.colour, (juce::uint32) alpha);
            ++row;
            target += stride;
        }
    };
    blendEdge (run.topRow, run.topAlpha);
    const int fullEnd = std::min (end, run.bottomRow >= 0 ? run.bottomRow : end);
    const auto full = run.full;
    if (full.getAlpha() >= 0xff)
        for (; row < fullEnd; ++row, target += stride)
            reinterpret_cast<juce::PixelARGB*> (target)->set (full);
    else
        for (; row < fullEnd; ++row, target += stride)
            reinterpret_cast<juce::PixelARGB*> (target)->blend (full);
    blendEdge (run.bottomRow, run.bottomAlpha);
    run.next = row;
    run.pixel = target;
}

void GraphicsEncoder::blendShadedRows (ColumnRun& run, int end, int stride)
{
#if DJ_RENDER_SSE2
    if (run.vectorBlend)
    {
        blendShadedRowsVector (run, end, stride);
        return;
    }
#endif
    auto* target = run.pixel;
    const int count = end - run.next;
    float value[4], delta[4], lo[4], hi[4];
    for (int c = 0; c < 4; ++c)
    {
        value[c] = run.value[c];
        delta[c] = run.delta[c];
        lo[c] = run.lo[c];
        hi[c] = run.hi[c];
    }
    target = blendShadedPixels (target, count, stride, value, delta, lo, hi);
    for (int c = 0; c < 4; ++c)
        run.value[c] = value[c];
    run.next = end;
    run.pixel = target;
}

#if DJ_RENDER_SSE2
// The blend above for all four channels at once: the colour clamped and
// truncated as there, then in 16-bit lanes x * alpha / 255 as
// (x + 1 + (x >> 8)) >> 8, which is the quotient for every product of two
// bytes. A pixel under alpha 0 comes out as it was, as there.
//
// The colour's lanes are kept in the pixels' own order (b, g, r, a in
// memory), so the pixels are blended as loaded, without turning them to
// the colour's r, g, b, a and back: each lane still steps and clamps on its
// own, as each channel does above. The source's alpha lane is multiplied by
// 255 (whose quotient is the alpha itself) rather than kept aside.
void GraphicsEncoder::blendShadedRowsVector (ColumnRun& run, int end, int stride)
{
    auto* target = run.pixel;
    const int count = end - run.next;
    const auto toPixelOrder = [] (__m128 x) { return _mm_shuffle_ps (x, x, _MM_SHUFFLE (3, 0, 1, 2)); }; // r, g, b, a <-> b, g, r, a
    __m128 v = toPixelOrder (_mm_loadu_ps (run.value));
    const __m128 step = toPixelOrder (_mm_loadu_ps (run.delta)), low = toPixelOrder (_mm_loadu_ps (run.lo)),
                 high = toPixelOrder (_mm_loadu_ps (run.hi));
    const __m128i zero = _mm_setzero_si128(), one = _mm_set1_epi16 (1), full = _mm_set1_epi16 (255);
    const __m128i alphaLanes = _mm_set_epi16 (-1, 0, 0, 0, -1, 0, 0, 0), alphaLanesFull = _mm_set_epi16 (255, 0, 0, 0, 255, 0, 0, 0);
    const auto div255 = [&one] (__m128i x) { return _mm_srli_epi16 (_mm_add_epi16 (_mm_add_epi16 (x, one), _mm_srli_epi16 (x, 8)), 8); };
    // Two pixels at a time, lanes 0 to 3 and 4 to 7 (the second one row
    // on): b, g, r, a in each, as the two pixel words `under` hold them.
    const auto blend = [&] (__m128i c, __m128i under)
    {
        const __m128i alpha = _mm_shufflehi_epi16 (_mm_shufflelo_epi16 (c, _MM_SHUFFLE (3, 3, 3, 3)), _MM_SHUFFLE (3, 3, 3, 3));
        const __m128i source = div255 (_mm_mullo_epi16 (c, _mm_or_si128 (_mm_andnot_si128 (alphaLanes, alpha), alphaLanesFull)));
        const __m128i below = _mm_unpacklo_epi8 (under, zero);
        const __m128i out = _mm_add_epi16 (source, div255 (_mm_mullo_epi16 (below, _mm_sub_epi16 (full, alpha))));
        return _mm_packus_epi16 (out, zero);
    };
    const auto colour = [&]
    {
        const __m128i c = _mm_cvttps_epi32 (_mm_min_ps (_mm_max_ps (v, low), high));
        v = _mm_add_ps (v, step);
        return c;
    };
    const auto load = [] (const std::uint8_t* p)
    {
        std::int32_t word;
        std::memcpy (&word, p, sizeof word);
        return _mm_cvtsi32_si128 (word);
    };
    const auto store = [] (std::uint8_t* p, __m128i x)
    {
        const std::int32_t word = _mm_cvtsi128_si32 (x);
        std::memcpy (p, &word, sizeof word);
    };
    int i = 0;
    for (; i + 2 <= count; i += 2, target += 2 * stride)
    {
        const __m128i first = colour(), second = colour();
        const __m128i out = blend (_mm_packs_epi32 (first, second), _mm_unpacklo_epi32 (load (target), load (target + stride)));
        store (target, out);
        store (target + stride, _mm_srli_si128 (out, 4));
    }
    if (i < count)
    {
        const __m128i last = colour();
        store (target, blend (_mm_packs_epi32 (last, last), load (target)));
        target += stride;
    }
    _mm_storeu_ps (run.value, toPixelOrder (v));
    run.next = end;
    run.pixel = target;
}
#endif

bool GraphicsEncoder::fillRectangleFrom (const ArrayVertex* v)
{
    // (x, y), (x1, y), (x1, y1) then (x, y), (x, y1), (x1, y1).
    const auto &a = v[0], &b = v[1], &c = v[2], &d = v[3], &e = v[4], &f = v[5];
    if (! (a.x == d.x && a.y == d.y && c.x == f.x && c.y == f.y && a.y == b.y && b.x == c.x && e.x == a.x && e.y == c.y))
        return false;
    if (! (sameColour (a, d) && sameColour (c, f)))
        return false;

    const juce::Rectangle<float> area (std::min (a.x, c.x), std::min (a.y, c.y), std::abs (c.x - a.x), std::abs (c.y - a.y));
    const bool solid = sameColour (a, b) && sameColour (a, c) && sameColour (a, e);
    if (solid && direct != nullptr)
    {
        fillSolidRectangle (area, colourOf (a).getPixelARGB());
        return true;
    }
    pixels.reset(); // the graphics draws next: its writes must not be overwritten
    if (solid)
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

// PixelARGB::blend (c) over a row of pixels. Per channel that is
// c + (under * (256 - c's alpha) >> 8), at most 255: in 16-bit lanes, four
// pixels at a time, the same.
void GraphicsEncoder::blendRow (juce::PixelARGB* pixel, int w, juce::PixelARGB c)
{
    int i = 0;
#if DJ_RENDER_SSE2
    const __m128i zero = _mm_setzero_si128();
    const __m128i source = _mm_unpacklo_epi8 (_mm_set1_epi32 ((int) c.getNativeARGB()), zero);
    const __m128i keep = _mm_set1_epi16 ((short) (0x100 - c.getAlpha()));
    for (; i + 4 <= w; i += 4)
    {
        const __m128i under = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (pixel + i));
        const __m128i low = _mm_add_epi16 (source, _mm_srli_epi16 (_mm_mullo_epi16 (_mm_unpacklo_epi8 (under, zero), keep), 8));
        const __m128i high = _mm_add_epi16 (source, _mm_srli_epi16 (_mm_mullo_epi16 (_mm_unpackhi_epi8 (under, zero), keep), 8));
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (pixel + i), _mm_packus_epi16 (low, high));
    }
#endif
    for (; i < w; ++i)
        pixel[i].blend (c);
}

void GraphicsEncoder::fillSolidRectangle (juce::Rectangle<float> area, juce::PixelARGB colour)
{
    // What the graphics does for a solid rectangle through its clip (here
    // the whole drawable): the edges covered in 256ths, each run of pixels
    // blended (or, opaque, set) as its solid fill does, in the same order.
    if (pixels == nullptr)
        pixels = std::make_unique<juce::Image::BitmapData> (*direct, juce::Image::BitmapData::readWrite);
    const juce::RenderingHelpers::FloatRectangleRasterisingInfo f (area);
    const int clipRight = pixels->width, clipBottom = pixels->height;
    if (! (f.totalBottom > 0 && f.totalTop < clipBottom && f.totalRight > 0 && f.totalLeft < clipRight))
        return;

    auto& p = *pixels;
    const auto pixelRect = [&p, colour] (int x, int y, int w, int h, int alphaLevel)
    {
        auto c = colour;
        c.multiplyAlpha (alphaLevel);
        const int stride = p.lineStride;
        auto* line = p.getPixelPointer (x, y);
        for (int row = 0; row < h; ++row, line += stride)
        {
            auto* pixel = reinterpret_cast<juce::PixelARGB*> (line);
            if (c.getAlpha() >= 0xff)
                for (int i = 0; i < w; ++i)
                    pixel[i].set (c);
            else
                blendRow (pixel, w, c);
        }
    };
    const auto pixelAt = [&p, colour] (int x, int y, int alphaLevel)
    { reinterpret_cast<juce::PixelARGB*> (p.getPixelPointer (x, y))->blend (colour, (juce::uint32) alphaLevel); };

    const int y1 = std::max (0, f.top), y2 = std::min (f.bottom, clipBottom), h = y2 - y1;
    if (f.isOnePixelWide())
    {
        if (f.topAlpha != 0 && f.totalTop >= 0)
            pixelAt (f.left, f.totalTop, f.topAlpha);
        if (h > 0)
            pixelRect (f.left, y1, 1, h, 255);
        if (f.bottomAlpha != 0 && f.bottom < clipBottom)
            pixelAt (f.left, f.bottom, f.bottomAlpha);
        return;
    }

    const int clippedLeft = std::max (f.left, 0), clippedWidth = std::min (f.right, clipRight) - clippedLeft;
    const bool doLeftAlpha = f.leftAlpha != 0 && f.totalLeft >= 0, doRightAlpha = f.rightAlpha != 0 && f.right < clipRight;
    if (f.topAlpha != 0 && f.totalTop >= 0)
    {
        if (doLeftAlpha)
            pixelAt (f.totalLeft, f.totalTop, f.getTopLeftCornerAlpha());
        if (clippedWidth > 0)
            pixelRect (clippedLeft, f.totalTop, clippedWidth, 1, f.topAlpha);
        if (doRightAlpha)
            pixelAt (f.right, f.totalTop, f.getTopRightCornerAlpha());
    }
    if (h == 1)
    {
        if (doLeftAlpha)
            pixelAt (f.totalLeft, y1, f.leftAlpha);
        if (clippedWidth > 0)
            pixelRect (clippedLeft, y1, clippedWidth, 1, 255);
        if (doRightAlpha)
            pixelAt (f.right, y1, f.rightAlpha);
    }
    else if (h > 1)
    {
        if (doLeftAlpha)
            pixelRect (f.totalLeft, y1, 1, h, f.leftAlpha);
        if (clippedWidth > 0)
            pixelRect (clippedLeft, y1, clippedWidth, h, 255);
        if (doRightAlpha)
            pixelRect (f.right, y1, 1, h, f.rightAlpha);
    }
    if (f.bottomAlpha != 0 && f.bottom < clipBottom)
    {
        if (doLeftAlpha)
            pixelAt (f.totalLeft, f.bottom, f.getBottomLeftCornerAlpha());
        if (clippedWidth > 0)
            pixelRect (clippedLeft, f.bottom, clippedWidth, 1, f.bottomAlpha);
        if (doRightAlpha)
            pixelAt (f.right, f.bottom, f.getBottomRightCornerAlpha());
    }
}

void GraphicsEncoder::fillTriangle (const ArrayVertex* v)
{
    pixels.reset(); // the graphics draws next: its writes must not be overwritten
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
