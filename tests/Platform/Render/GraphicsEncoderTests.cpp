#include "Source/Platform/Render/GraphicsEncoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

using render::ArrayVertex;
using render::GraphicsEncoder;

namespace
{
constexpr int kWidth = 61, kHeight = 300;

ArrayVertex vertex (float x, float y, std::uint32_t argb)
{
    return { x, y, { 0.0f, 0.0f }, (float) (argb >> 16 & 255), (float) (argb >> 8 & 255), (float) (argb & 255), (float) (argb >> 24) };
}

// A drawable with a different colour in every pixel, some of them
// translucent, as frames blend over what is already there.
juce::Image background()
{
    juce::Image image (juce::Image::ARGB, kWidth, kHeight, false, juce::SoftwareImageType());
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            image.setPixelAt (x, y, juce::Colour ((juce::uint8) (x * 4), (juce::uint8) (y % 256), (juce::uint8) (x * y % 251),
                                                  (juce::uint8) (y % 3 == 0 ? 255 : 128 + x)));
    return image;
}

// Draws the vertices as one batch of lines or triangles into a copy of the
// background: through the encoder that writes straight into the drawable's
// pixels, or through the one that only has the graphics.
juce::Image drawn (const std::vector<ArrayVertex>& v, render::PrimitiveType type, bool straightIntoPixels)
{
    auto image = background().createCopy();
    {
        juce::Graphics g (image);
        auto encoder = straightIntoPixels ? GraphicsEncoder (g, image) : GraphicsEncoder (g);
        encoder.setPipeline (render::Pipeline::array);
        encoder.setVertexBytes (v.data(), v.size() * sizeof (ArrayVertex), 0);
        encoder.drawPrimitives (type, 0, (int) v.size());
    }
    return image;
}

bool samePixels (const juce::Image& a, const juce::Image& b)
{
    const juce::Image::BitmapData pa (a, juce::Image::BitmapData::readOnly), pb (b, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < kHeight; ++y)
        if (std::memcmp (pa.getLinePointer (y), pb.getLinePointer (y), (size_t) kWidth * 4) != 0)
            return false;
    return true;
}

// Solid colours: opaque, translucent, nearly clear.
const std::uint32_t kSolids[] = { 0xff3080c0, 0x80ff2010, 0x0b10ff80, 0xfe000000 };

// Lines in a column and in a row: fractional ends, ends beyond the drawable,
// shorter than a pixel, empty, and columns outside it.
const float kColumnLines[][3] = { { 3.0f, 0.0f, 299.0f },  { 3.7f, 10.25f, 250.5f }, { 4.0f, 260.9f, 5.1f }, { 5.5f, -20.0f, 40.75f },
                                  { 6.0f, 280.3f, 340.0f }, { 7.2f, 100.4f, 100.6f }, { 8.0f, 50.0f, 50.0f },  { -1.0f, 0.0f, 90.0f },
                                  { 61.0f, 0.0f, 90.0f },  { 60.99f, 0.5f, 299.5f }, { 9.0f, 0.0f, 1000.0f }, { 10.0f, -5.0f, -1.0f } };
const float kRowLines[][3] = { { 7.0f, 0.5f, 40.25f }, { 0.0f, -3.0f, 70.0f }, { 299.5f, 10.0f, 20.0f }, { 12.0f, 30.0f, 30.4f } };

// Each line in turn, pixel by pixel: the colour at the pixel's centre,
// stepped from the first, within the two end colours; premultiplied and
// blended source-over in integers (solid lines as the graphics fills).
void drawEachPixelAlone (juce::Image& expected, const std::vector<ArrayVertex>& v)
{
    for (size_t i = 0; i + 1 < v.size(); i += 2)
    {
        const auto &a = v[i], &b = v[i + 1];
        if (a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a)
        {
            juce::Graphics g (expected);
            GraphicsEncoder plain (g);
            plain.setPipeline (render::Pipeline::array);
            plain.setVertexBytes (&v[i], 2 * sizeof (ArrayVertex), 0);
            plain.drawPrimitives (render::PrimitiveType::line, 0, 2);
            continue;
        }
        const int x = (int) std::floor (a.x);
        if (x < 0 || x >= kWidth || a.y == b.y)
            continue;
        const int first = std::max (0, (int) std::lround (std::min (a.y, b.y)));
        const int last = std::min (kHeight, (int) std::lround (std::max (a.y, b.y)));
        const float from[4] = { a.r, a.g, a.b, a.a }, to[4] = { b.r, b.g, b.b, b.a };
        const float span = b.y - a.y, t0 = ((float) first + 0.5f - a.y) / span, dt = 1.0f / span;
        float value[4], step[4];
        for (int c = 0; c < 4; ++c)
        {
            value[c] = from[c] + (to[c] - from[c]) * t0;
            step[c] = (to[c] - from[c]) * dt;
        }
        juce::Image::BitmapData pixels (expected, juce::Image::BitmapData::readWrite);
        for (int y = first; y < last; ++y)
        {
            std::uint32_t ch[4];
            for (int c = 0; c < 4; ++c)
                ch[c] = (std::uint32_t) juce::jlimit (std::min (from[c], to[c]), std::max (from[c], to[c]), value[c]);
            auto* p = reinterpret_cast<juce::PixelARGB*> (pixels.getPixelPointer (x, y));
            if (std::min (from[3], to[3]) >= 255.0f)
                p->setARGB (255, (juce::uint8) ch[0], (juce::uint8) ch[1], (juce::uint8) ch[2]);
            else if (ch[3] != 0)
            {
                const std::uint32_t keep = 255 - ch[3];
                p->setARGB ((juce::uint8) (ch[3] + p->getAlpha() * keep / 255), (juce::uint8) (ch[0] * ch[3] / 255 + p->getRed() * keep / 255),
                            (juce::uint8) (ch[1] * ch[3] / 255 + p->getGreen() * keep / 255),
                            (juce::uint8) (ch[2] * ch[3] / 255 + p->getBlue() * keep / 255));
            }
            for (int c = 0; c < 4; ++c)
                value[c] += step[c];
        }
    }
}
} // namespace

TEST (GraphicsEncoder, SolidAxisLinesFillThePixelsTheGraphicsFills)
{
    // A batch of column lines (they overlap in a column, blending in their
    // order, and run in neighbouring columns over many rows), and one of row
    // lines.
    std::vector<ArrayVertex> columns, rows;
    for (const auto colour : kSolids)
    {
        for (const auto& l : kColumnLines)
        {
            columns.push_back (vertex (l[0], l[1], colour));
            columns.push_back (vertex (l[0], l[2], colour));
        }
        for (const auto& l : kRowLines)
        {
            rows.push_back (vertex (l[1], l[0], colour));
            rows.push_back (vertex (l[2], l[0], colour));
        }
    }
    for (const auto* v : { &columns, &rows })
        EXPECT_TRUE (samePixels (drawn (*v, render::PrimitiveType::line, true), drawn (*v, render::PrimitiveType::line, false)));
}

TEST (GraphicsEncoder, SolidRectanglesFillThePixelsTheGraphicsFills)
{
    const float rects[][4] = { { 1.0f, 60.0f, 30.0f, 40.0f },    { 0.3f, 0.7f, 20.45f, 1.2f },  { 10.5f, 100.25f, 0.5f, 30.0f },
                               { -4.0f, 250.5f, 90.0f, 80.0f }, { 40.0f, 20.1f, 3.0f, 0.3f }, { 12.6f, 200.2f, 7.9f, 1.0f },
                               { 2.0f, 5.0f, 1.0f, 290.0f },   { 20.0f, 3.3f, 1.0f, 50.6f },  { 70.0f, 10.0f, 5.0f, 5.0f },
                               { 30.0f, 30.0f, 0.0f, 10.0f } };
    std::vector<ArrayVertex> v;
    for (const auto colour : kSolids)
        for (const auto& r : rects)
        {
            // The two triangles of a rectangle as the drawers lay them down.
            const float x = r[0], y = r[1], x1 = r[0] + r[2], y1 = r[1] + r[3];
            for (const auto& p : { std::pair (x, y), std::pair (x1, y), std::pair (x1, y1), std::pair (x, y), std::pair (x, y1), std::pair (x1, y1) })
                v.push_back (vertex (p.first, p.second, colour));
        }
    EXPECT_TRUE (samePixels (drawn (v, render::PrimitiveType::triangle, true), drawn (v, render::PrimitiveType::triangle, false)));
}

TEST (GraphicsEncoder, ShadedColumnLinesBlendEachPixelCentresColour)
{
    // Shaded lines from one colour to another, either way up, in overlapping
    // and neighbouring columns, among solid ones.
    const std::uint32_t pairs[][2] = { { 0x80000000, 0x00ffffff }, { 0x00ffffff, 0x80000000 }, { 0xff102030, 0xfff0e0d0 },
                                       { 0x40ff0000, 0xc00000ff }, { 0x01020304, 0xfefdfcfb } };
    std::vector<ArrayVertex> v;
    for (const auto& pair : pairs)
        for (const auto& l : kColumnLines)
        {
            v.push_back (vertex (l[0], l[1], pair[0]));
            v.push_back (vertex (l[0], l[2], pair[1]));
            v.push_back (vertex (l[0] + 1.0f, l[1], kSolids[1]));
            v.push_back (vertex (l[0] + 1.0f, l[2], kSolids[1]));
        }

    auto expected = background().createCopy();
    drawEachPixelAlone (expected, v);
    EXPECT_TRUE (samePixels (drawn (v, render::PrimitiveType::line, true), expected));
}

TEST (GraphicsEncoder, ShadedColumnEndsOverSolidColumnsBlendAsEachPixelAlone)
{
    // The zoom waveform's column: a solid column line with a shaded line over
    // each end, in every column of the drawable (several batches of lines),
    // for end colours whose channels all differ and run either way, and ends
    // of an odd and an even number of rows, one row, and across the bands of
    // rows a batch is drawn in.
    struct ShadedEnds
    {
        std::uint32_t outer, inner;
        float top, length, end;
    };
    const ShadedEnds cases[] = { { 0x80000000, 0x00ffffff, 20.0f, 200.0f, 50.0f }, { 0x7f000000, 0x00ffffff, 3.3f, 180.6f, 45.15f },
                                 { 0x80204080, 0x10f0c060, 11.5f, 33.0f, 16.0f },  { 0x10f0c060, 0xd0306090, 0.75f, 295.0f, 17.4f },
                                 { 0xff102030, 0xfff0e0d0, 40.2f, 64.0f, 1.0f },   { 0x01fe8040, 0xfe0180c0, -6.0f, 310.0f, 33.5f },
                                 { 0xc0112233, 0x40ccbbaa, 150.5f, 3.0f, 1.5f } };
    for (const auto& c : cases)
    {
        std::vector<ArrayVertex> v;
        for (int x = 0; x < kWidth; ++x)
        {
            const float top = c.top + 0.37f * (float) (x % 7), bottom = top + c.length + 0.13f * (float) (x % 5);
            const std::uint32_t solid = 0xff000000 | (std::uint32_t) (x * 4) << 16 | (std::uint32_t) (255 - x * 3) << 8 | 0x40;
            v.push_back (vertex ((float) x, top, solid));
            v.push_back (vertex ((float) x, bottom, solid));
            v.push_back (vertex ((float) x, top, c.outer));
            v.push_back (vertex ((float) x, top + c.end, c.inner));
            v.push_back (vertex ((float) x, bottom - c.end, c.inner));
            v.push_back (vertex ((float) x, bottom, c.outer));
        }
        auto expected = background().createCopy();
        drawEachPixelAlone (expected, v);
        EXPECT_TRUE (samePixels (drawn (v, render::PrimitiveType::line, true), expected))
            << "ends from " << std::hex << c.outer << " to " << c.inner << std::dec << " over " << c.end << " rows";
    }
}
