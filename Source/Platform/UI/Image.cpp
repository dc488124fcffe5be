#include "Image.h"

#include "ImageRecipes.h"

#include <map>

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

void Image::drawIn (juce::Graphics& g, Rect area, float alpha) const
{
    if (isNull() || area.isEmpty())
        return;
    juce::Graphics::ScopedSaveState saved (g);
    g.setOpacity (alpha);
    drawPixels (g, area, std::nullopt);
}

void Image::drawTintedIn (juce::Graphics& g, Rect area, juce::Colour tint) const
{
    if (isNull() || area.isEmpty())
        return;
    juce::Graphics::ScopedSaveState saved (g);
    g.setOpacity (tint.getFloatAlpha());
    drawPixels (g, area, tint.withAlpha ((juce::uint8) 255));
}

void Image::drawPixels (juce::Graphics& g, Rect area, std::optional<juce::Colour> tint) const
{
    const double scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const int w = std::max (1, juce::roundToInt (area.getWidth() * scale));
    const int h = std::max (1, juce::roundToInt (area.getHeight() * scale));
    const auto& shown = recipe == nullptr && pixels.getWidth() == w && pixels.getHeight() == h
                            ? pixels
                            : rasterFor (area.withZeroOrigin(), w, h);
    // Both callers save the state. The software renderer turns the whole
    // clip region into an edge table to draw a transformed or tinted image:
    // clipped to the image's own area first, that table is the image's size
    // rather than the window's.
    // A tint is drawn from a tinted copy of the pixels: filling the brush
    // through the image's alpha would make the renderer build an edge table
    // with an edge for every pixel of every line, on every paint.
    g.reduceClipRegion (area.getSmallestIntegerContainer().expanded (1));
    g.drawImageTransformed (tint.has_value() ? tintedCopy (shown, *tint) : shown,
                            juce::AffineTransform::scale ((float) (area.getWidth() / w), (float) (area.getHeight() / h))
                                .translated ((float) area.getX(), (float) area.getY()),
                            false);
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
