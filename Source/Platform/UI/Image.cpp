#include "Image.h"

#include "ImageRecipes.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace ui
{
namespace
{
struct Entry
{
    Size size;
    Image::Recipe recipe;
};

std::map<juce::String, Entry>& registry()
{
    static std::map<juce::String, Entry> entries;
    static bool filled = false;
    if (! filled)
    {
        filled = true;
        registerImageRecipes();
    }
    return entries;
}
} // namespace

Image::Image (Size size, Recipe drawing)
    : pointSize (size), recipe (std::move (drawing)), raster (std::make_shared<Raster>())
{
}

Image::Image (juce::Image image, double scale)
    : pointSize { image.getWidth() / scale, image.getHeight() / scale }, pixels (std::move (image)), pixelScale (scale),
      raster (std::make_shared<Raster>())
{
}

Image Image::named (const juce::String& name)
{
    auto& entries = registry();
    auto found = entries.find (name);
    if (found == entries.end())
        return {};
    return Image (found->second.size, found->second.recipe);
}

void Image::registerNamed (const juce::String& name, Size size, Recipe drawing)
{
    registry()[name] = Entry { size, std::move (drawing) };
}

juce::StringArray Image::registeredNames()
{
    juce::StringArray names;
    for (auto& [name, entry] : registry())
        names.add (name);
    return names;
}

void Image::drawIn (juce::Graphics& g, Rect area, float alpha, bool onDevicePixels) const
{
    if (isNull() || area.isEmpty())
        return;
    juce::Graphics::ScopedSaveState saved (g);
    g.setOpacity (alpha);
    drawPixels (g, area, std::nullopt, onDevicePixels);
}

void Image::drawTintedIn (juce::Graphics& g, Rect area, juce::Colour tint, bool onDevicePixels) const
{
    if (isNull() || area.isEmpty())
        return;
    juce::Graphics::ScopedSaveState saved (g);
    g.setOpacity (tint.getFloatAlpha());
    drawPixels (g, area, tint.withAlpha ((juce::uint8) 255), onDevicePixels);
}

juce::Point<int> Image::pixelSize (Rect area, double scale)
{
    return { std::max (1, juce::roundToInt (area.getWidth() * scale)), std::max (1, juce::roundToInt (area.getHeight() * scale)) };
}

void Image::drawPixels (juce::Graphics& g, Rect area, std::optional<juce::Colour> tint, bool onDevicePixels) const
{
    const auto size = pixelSize (area, g.getInternalContext().getPhysicalPixelScaleFactor());
    const int w = size.x, h = size.y;
    const auto& base = basePixels (area, w, h);
    // Both callers save the state. The software renderer turns the whole
    // clip region into an edge table to draw a transformed or tinted image:
    // clipped to the image's own area first, that table is the image's size
    // rather than the window's.
    // A tint is drawn from a tinted copy of the pixels: filling the brush
    // through the image's alpha would make the renderer build an edge table
    // with an edge for every pixel of every line, on every paint.
    g.reduceClipRegion (area.getSmallestIntegerContainer().expanded (1));
    // The renderer blends every pixel of the image, transparent ones too:
    // clipped to where the pixels hold anything (with a margin of whole
    // pixels, so what is cut off is transparent), a ring or a round picture
    // costs its drawn part only. Only for a copy of the pixels: resampling
    // splits its lines where the clip does, which moves its rounding.
    if (const auto* drawn = onDevicePixels ? coverageOf (base) : nullptr)
    {
        // A path of whole-pixel rectangles: the renderer turns it into one
        // edge table, where a list of as many rectangles would be subtracted
        // from the image's area one by one.
        auto& coverage = raster->coverage;
        if (coverage.pathArea != area || coverage.pathWidth != w || coverage.pathHeight != h)
        {
            const double sx = area.getWidth() / w, sy = area.getHeight() / h;
            coverage.path.clear();
            for (const auto& r : *drawn)
                coverage.path.addRectangle ((float) (area.getX() + r.getX() * sx), (float) (area.getY() + r.getY() * sy),
                                            (float) (r.getWidth() * sx), (float) (r.getHeight() * sy));
            coverage.pathArea = area;
            coverage.pathWidth = w;
            coverage.pathHeight = h;
        }
        g.reduceClipRegion (coverage.path);
    }
    g.drawImageTransformed (tint.has_value() ? tintedCopy (base, *tint) : base,
                            juce::AffineTransform::scale ((float) (area.getWidth() / w), (float) (area.getHeight() / h))
                                .translated ((float) area.getX(), (float) area.getY()),
                            false);
}

const juce::Image& Image::basePixels (Rect area, int w, int h) const
{
    return recipe == nullptr && pixels.getWidth() == w && pixels.getHeight() == h ? pixels
                                                                                  : rasterFor (area.withZeroOrigin(), w, h);
}

const juce::Image& Image::shownPixels (Rect area, double scale, std::optional<juce::Colour> tint) const
{
    const auto size = pixelSize (area, scale);
    const auto& base = basePixels (area, size.x, size.y);
    return tint.has_value() ? tintedCopy (base, tint->withAlpha ((juce::uint8) 255)) : base;
}

namespace
{
// The rectangles outside which `image` is fully transparent: its rows in
// bands, each band's columns that hold a pixel other than zero (a
// premultiplied pixel of alpha 0 may still add colour), in runs
// (gaps of a few pixels kept), widened by a margin (past the image's edges
// too, so the clip never meets them). None when they would leave most of
// the image to draw anyway.
juce::RectangleList<int> measureCoverage (const juce::Image& image)
{
    constexpr int kBandRows = 8, kKeptGap = 16, kMargin = 3;
    const int w = image.getWidth(), h = image.getHeight();
    juce::RectangleList<int> drawn;
    if (image.getFormat() != juce::Image::ARGB || (std::int64_t) w * h < 64 * 64)
        return drawn;
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    std::vector<char> used ((size_t) w);
    for (int top = 0; top < h; top += kBandRows)
    {
        const int bottom = std::min (h, top + kBandRows);
        std::fill (used.begin(), used.end(), 0);
        for (int y = top; y < bottom; ++y)
        {
            const auto* line = data.getLinePointer (y);
            for (int x = 0; x < w; ++x)
                if (reinterpret_cast<const juce::PixelARGB*> (line + x * data.pixelStride)->getNativeARGB() != 0)
                    used[(size_t) x] = 1;
        }
        for (int x = 0; x < w;)
        {
            if (! used[(size_t) x])
            {
                ++x;
                continue;
            }
            int end = x + 1;
            for (int gap = 0; end < w && gap <= kKeptGap; ++end)
                gap = used[(size_t) end] ? 0 : gap + 1;
            while (! used[(size_t) (end - 1)])
                --end;
            drawn.add (juce::Rectangle<int> (x, top, end - x, bottom - top).expanded (kMargin));
            x = end;
        }
    }
    std::int64_t area = 0;
    for (const auto& r : drawn)
        area += (std::int64_t) r.getWidth() * r.getHeight();
    if (area * 4 > (std::int64_t) w * h * 3)
        drawn.clear();
    return drawn;
}
} // namespace

const juce::RectangleList<int>* Image::coverageOf (const juce::Image& base) const
{
    auto& coverage = raster->coverage;
    if (coverage.source.getPixelData() != base.getPixelData())
    {
        coverage = Coverage();
        coverage.source = base;
    }
    if (coverage.draws < 2 && ++coverage.draws == 2)
        coverage.drawn = measureCoverage (base);
    return coverage.drawn.isEmpty() ? nullptr : &coverage.drawn;
}

const juce::Image& Image::tintedCopy (const juce::Image& source, juce::Colour tint) const
{
    for (const auto& entry : raster->tinted)
        if (entry.source.getPixelData() == source.getPixelData() && entry.tint == tint && entry.pixels.isValid())
            return entry.pixels;

    juce::Image copy (juce::Image::ARGB, source.getWidth(), source.getHeight(), false, juce::SoftwareImageType());
    {
        const juce::Image::BitmapData from (source, juce::Image::BitmapData::readOnly);
        juce::Image::BitmapData to (copy, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < source.getHeight(); ++y)
            for (int x = 0; x < source.getWidth(); ++x)
                to.setPixelColour (x, y, tint.withAlpha (from.getPixelColour (x, y).getAlpha()));
    }
    auto& slot = raster->tinted[raster->nextTinted];
    raster->nextTinted = (raster->nextTinted + 1) % raster->tinted.size();
    slot = { source, tint, std::move (copy) };
    return slot.pixels;
}

const juce::Image& Image::rasterFor (Rect area, int width, int height) const
{
    if (raster->width != width || raster->height != height || raster->points != Size { area.getWidth(), area.getHeight() }
        || ! raster->pixels.isValid())
    {
        juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
        {
            juce::Graphics g (image);
            if (recipe == nullptr)
            {
                g.drawImage (pixels, image.getBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
            }
            else
            {
                g.addTransform (juce::AffineTransform::scale ((float) (width / area.getWidth()), (float) (height / area.getHeight())));
                recipe (g, area.toFloat());
            }
        }
        raster->width = width;
        raster->height = height;
        raster->points = { area.getWidth(), area.getHeight() };
        raster->pixels = image;
    }
    return raster->pixels;
}

juce::Image Image::rasterize (double scale) const
{
    return renderImage (pointSize, scale, false, [this] (juce::Graphics& g)
    {
        drawIn (g, { 0.0, 0.0, pointSize.width, pointSize.height });
    });
}

juce::Image renderImage (Size size, double scale, bool opaque, const std::function<void (juce::Graphics&)>& draw)
{
    const int w = std::max (1, (int) std::ceil (size.width * scale));
    const int h = std::max (1, (int) std::ceil (size.height * scale));
    juce::Image image (opaque ? juce::Image::RGB : juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale ((float) scale));
    draw (g);
    return image;
}

} // namespace ui
