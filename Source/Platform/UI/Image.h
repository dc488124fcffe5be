#pragma once

#include "Geometry.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace ui
{

// A picture with a size in points: either a vector recipe, drawn afresh at
// whatever scale the screen has, or pixels with their scale. Images by name
// are the application's own art, registered as recipes (ImageRecipes).
//
// Threads: the main thread (the registry is not locked).
class Image
{
public:
    using Recipe = std::function<void (juce::Graphics& g, juce::Rectangle<float> area)>;

    Image() = default;
    Image (Size size, Recipe recipe);
    Image (juce::Image pixels, double scale);

    // The registered image of that name; a null image for an unknown name.
    static Image named (const juce::String& name);
    static void registerNamed (const juce::String& name, Size size, Recipe recipe);
    static juce::StringArray registeredNames();

    bool isNull() const { return recipe == nullptr && ! pixels.isValid(); }
    explicit operator bool() const { return ! isNull(); }
    Size size() const { return pointSize; }

    // Draws the image filling `area` (in the graphics' current coordinates).
    // A recipe, or pixels of another size, is drawn into pixels of the size
    // the area covers on the device the first time, and those pixels are
    // copied afterwards as long as the image (or a copy) keeps that size.
    void drawIn (juce::Graphics& g, Rect area, float alpha = 1.0f) const;
    // Draws the image as a template: its alpha channel filled with `tint`.
    void drawTintedIn (juce::Graphics& g, Rect area, juce::Colour tint) const;

    // The image as pixels at `scale` pixels per point, premultiplied ARGB.
    juce::Image rasterize (double scale) const;

private:
    // The last drawing of a recipe (or of pixels of another size) at the
    // device size it was shown at; shared by the copies of the image.
    // Tinted copies are kept for the few tints an image is shown in.
    struct Tinted
    {
        juce::Image source; // the pixels tinted (held, so they stay the ones compared)
        juce::Colour tint;             // opaque: the tint's alpha is drawn as opacity
        juce::Image pixels;
    };
    struct Raster
    {
        int width = 0, height = 0;
        Size points;
        juce::Image pixels;
        std::array<Tinted, 4> tinted;
        std::size_t nextTinted = 0;
    };
    const juce::Image& rasterFor (Rect area, int width, int height) const;
    // `source` with its colour replaced by `tint` (kept premultiplied by the
    // source's alpha), made once per source pixels and tint.
    const juce::Image& tintedCopy (const juce::Image& source, juce::Colour tint) const;
    void drawPixels (juce::Graphics& g, Rect area, std::optional<juce::Colour> tint) const;

    Size pointSize;
    Recipe recipe;
    juce::Image pixels;
    double pixelScale = 1.0;
    std::shared_ptr<Raster> raster;
};

// Draws with `draw` into a fresh image of `size` points at `scale`: the image
// context of the screens; its pixels are read back from the returned image.
juce::Image renderImage (Size size, double scale, bool opaque, const std::function<void (juce::Graphics&)>& draw);

} // namespace ui
