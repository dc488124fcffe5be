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

Image::Image (Size size, Recipe drawing) : pointSize (size), recipe (std::move (drawing)) {}

Image::Image (juce::Image image, double scale)
    : pointSize { image.getWidth() / scale, image.getHeight() / scale }, pixels (std::move (image)), pixelScale (scale)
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
    if (recipe != nullptr)
    {
        if (alpha < 1.0f)
            g.beginTransparencyLayer (alpha);
        recipe (g, area.toFloat());
        if (alpha < 1.0f)
            g.endTransparencyLayer();
        return;
    }
    g.setOpacity (alpha);
    g.drawImage (pixels, area.toFloat(), juce::RectanglePlacement::stretchToFit);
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
