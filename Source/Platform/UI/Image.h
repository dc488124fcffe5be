#pragma once

#include "Geometry.h"

#include <functional>
#include <memory>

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
    void drawIn (juce::Graphics& g, Rect area, float alpha = 1.0f) const;

    // The image as pixels at `scale` pixels per point, premultiplied ARGB.
    juce::Image rasterize (double scale) const;

private:
    Size pointSize;
    Recipe recipe;
    juce::Image pixels;
    double pixelScale = 1.0;
};

// Draws with `draw` into a fresh image of `size` points at `scale`: the image
// context of the screens; its pixels are read back from the returned image.
juce::Image renderImage (Size size, double scale, bool opaque, const std::function<void (juce::Graphics&)>& draw);

} // namespace ui
