/*
 * Builds new bitmaps from existing images: createDisableImage finds its source through
 * checkImageName and stops at a null image, while resizeImageToWidth fills the exact rectangle it
 * is given.
 */
#include "UIImageQLVEX.h"

#include "Source/Platform/UI/Screen.h"

namespace shell
{

ui::Image UIImageQLVEX::checkImageName (const juce::String& name)
{
    return name.isEmpty() ? ui::Image() : ui::Image::named (name);
}

ui::Image UIImageQLVEX::resizeImageToWidth (const ui::Image& image, double width, double height)
{
    const ui::Size size { width, height };
    return { ui::renderImage (size, 1.0, false, [&] (juce::Graphics& g) { image.drawIn (g, { 0.0, 0.0, width, height }); }), 1.0 };
}

ui::Image UIImageQLVEX::createDisableImage (const juce::String& name)
{
    const auto image = checkImageName (name);
    if (image.isNull())
        return {};
    const auto size = image.size();
    const double scale = ui::Screen::scale();
    // The renderer and the resulting image get the same scale, so the size in points matches the
    // source.
    return { ui::renderImage (size, scale, false,
                              [&] (juce::Graphics& g) { image.drawIn (g, { 0.0, 0.0, size.width, size.height }, 0.3f); }),
             scale };
}

} // namespace shell
