#pragma once

#include "Geometry.h"

#include <array>
#include <functional>
#include <memory>
#include <cstdint>
#include <optional>
#include <vector>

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

    // How a draw's pixels meet the device's, as the caller knows it.
    enum class Placement
    {
        resampled,      // between device pixels, or scaled
        onDevicePixels, // one pixel on one device pixel each: copied
        turned,         // turned (or mirrored) on the device
    };
    // Draws the image filling `area` (in the graphics' current coordinates).
    // A recipe, or pixels of another size, is drawn into pixels of the size
    // the area covers on the device the first time, and those pixels are
    // copied afterwards as long as the image (or a copy) keeps that size.
    // Copied pixels are kept to where they hold anything, which changes no
    // pixel. A turned recipe that fills its paths in one colour without
    // overlaps (checked on its pixels once) is filled as its outline:
    // resampling a turned image costs every pixel of its square, where the
    // outline costs its edges.
    void drawIn (juce::Graphics& g, Rect area, float alpha = 1.0f, Placement placement = Placement::resampled) const;
    // Draws the image as a template: its alpha channel filled with `tint`.
    // `covered`, if given, tells an area (the graphics' coordinates) that
    // nothing drawn in shows, as under opaque views above: a turned outline
    // leaves out its closed parts lying wholly in such an area (they add
    // nothing to the fill outside it), so the renderer builds its edges
    // for the rest only.
    void drawTintedIn (juce::Graphics& g, Rect area, juce::Colour tint, Placement placement = Placement::resampled,
                       const std::function<bool (Rect)>& covered = nullptr) const;
    // The size in pixels of a draw filling `area` at `scale` pixels a point.
    static juce::Point<int> pixelSize (Rect area, double scale);

    // The image as pixels at `scale` pixels per point, premultiplied ARGB.
    juce::Image rasterize (double scale) const;

    // The pixels a draw filling `area` copies on a device of `scale` pixels
    // per point (tinted when asked): what drawIn and drawTintedIn show, one
    // device pixel a pixel. Kept like the draws' own.
    const juce::Image& shownPixels (Rect area, double scale, std::optional<juce::Colour> tint) const;
    // The bounds, through `t` from the graphics' coordinates, of the outline
    // a turned draw filling `area` fills, once a draw of an area of that
    // size has kept it; none before, or when the image has no outline.
    std::optional<Rect> keptOutlineBounds (Rect area, const juce::AffineTransform& t) const;
    // The same outline's reach in a few rectangles rather than one: the rows
    // through `t` in bands `band` high (each starting at a whole multiple of
    // it), and in each band the runs of columns that the outline's edges or
    // its inside reach within `margin` of, widened by `margin`. A turned
    // ring's bands hold its two sides, not the square across it. None as
    // for keptOutlineBounds.
    std::optional<std::vector<Rect>> keptOutlineParts (Rect area, const juce::AffineTransform& t, double band, double margin) const;

private:
    // Pixels the image is shown from: its own pixels, or a drawing of the
    // recipe (or of the pixels at another size) for one device size, with
    // what is made from them: their tinted copies, kept for the few tints
    // they are shown in, and where they hold anything.
    struct Tinted
    {
        juce::Colour tint; // opaque: the tint's alpha is drawn as opacity
        juce::Image pixels;
    };
    // Where the pixels shown hold anything: rectangles (in pixels) outside
    // which every pixel is fully transparent, measured on the second draw
    // of the same pixels. Empty: not measured, or not worth a clip.
    struct Coverage
    {
        juce::RectangleList<int> drawn;
        int draws = 0;
        // The rectangles as a clip for the last area and device size drawn.
        juce::Path path;
        Rect pathArea;
        int pathWidth = 0, pathHeight = 0;
    };
    struct Shown
    {
        bool drawing = false; // a drawing at the size below, else the image's own pixels
        int width = 0, height = 0;
        Size points;
        juce::Image pixels;
        std::array<Tinted, 4> tinted;
        std::size_t nextTinted = 0;
        Coverage coverage;
        std::uint64_t lastUse = 0;
    };
    // The pixels shown at the device sizes last drawn, shared by the copies
    // of the image. A view whose size on the device changes frame by frame
    // (a beat pulse scaling it and back) is drawn from the kept pixels of
    // each size rather than drawn and tinted afresh on every frame.
    struct Raster
    {
        std::vector<Shown> shown; // at most kKeptSizes, the least recently used replaced
        std::uint64_t uses = 0;
        // The recipe's outline for an area of that size, once checked; none
        // when it has none or it does not show what the pixels show.
        struct Outline
        {
            bool checked = false;
            Size points;
            std::optional<juce::Path> path; // in the area's coordinates, even-odd
            juce::Colour colour;
            // The path's closed parts (each subpath) with their bounds.
            std::vector<std::pair<juce::Path, juce::Rectangle<float>>> parts;
            // Its reach through the transforms last asked for, each found
            // again (a turn asks for where it was and where it is, its paint
            // for the bounds): flattening the path costs more than the rest.
            struct Reach
            {
                bool inBands = false; // the parts below, else the bounds only
                Rect area;
                juce::AffineTransform t;
                double band = 0.0, margin = 0.0;
                Rect bounds;
                std::vector<Rect> parts;
            };
            std::array<Reach, 4> reaches;
            std::size_t nextReach = 0;
            // The path's edges flattened unturned (x1, y1, x2, y2), made
            // once for the parts: turned afterwards they lie within the
            // flattening's tolerance of the renderer's, inside the margin.
            std::vector<std::array<float, 4>> flatEdges;
        } outline;
    };
    static constexpr std::size_t kKeptSizes = 24;

    // The pixels a draw of `area` at that device size copies, untinted,
    // with what is kept for them.
    Shown& shownFor (Rect area, int width, int height) const;
    // The coverage of `shown` once measured, or null.
    static const juce::RectangleList<int>* coverageOf (Shown& shown);
    // The shown pixels with their colour replaced by `tint` (kept
    // premultiplied by their alpha), made once per pixels and tint.
    static const juce::Image& tintedCopy (Shown& shown, juce::Colour tint);
    void drawPixels (juce::Graphics& g, Rect area, std::optional<juce::Colour> tint, float alpha, Placement placement,
                     const std::function<bool (Rect)>& covered = nullptr) const;
    // The recipe's outline for `area`; checked, the first time, against
    // the recipe's drawing of `area` at that device size. Null when it has
    // none that shows the same.
    const juce::Path* outlineOf (Rect area, int width, int height) const;
    // The outline kept for an area of that size, or null.
    const juce::Path* keptOutline (Rect area) const;
    // Its reach as kept for that transform (and bands, when asked), or null.
    const Raster::Outline::Reach* keptReach (Rect area, const juce::AffineTransform& t, bool inBands, double band, double margin) const;
    Raster::Outline::Reach& newReach() const;
    // The bounds of `outline`'s edges placed in `area` and taken through `t`.
    static Rect flattenedBounds (const juce::Path& outline, Rect area, const juce::AffineTransform& t);

    Size pointSize;
    Recipe recipe;
    juce::Image pixels;
    std::shared_ptr<Raster> raster;
};

// Draws with `draw` into a fresh image of `size` points at `scale`: the image
// context of the screens; its pixels are read back from the returned image.
juce::Image renderImage (Size size, double scale, bool opaque, const std::function<void (juce::Graphics&)>& draw);

} // namespace ui
