#pragma once

#include "Source/Platform/UI/ShapeViews.h"

#include <optional>

namespace deck
{

// The base plate of a performance panel: its image, shown as an image view
// shows it, cut to the view's rounded corners (cornerRadius) as a clip to
// its bounds would cut it; without clipsToBounds the cut is the plate's own
// and its subviews are not clipped. The plate covers most of the panel and
// is drawn on every frame, and the renderer blends an image's pixels one by
// one (through a clip of the whole rounded outline, line by line); so where
// the image is one opaque colour, off the rounded corners, that colour is
// filled instead, and the outline clips the corners' squares only (whole
// device pixels only, where the blend of an opaque pixel is that pixel: the
// frame is the same, pixel for pixel). Copied one pixel on one device pixel,
// with its image opaque outside the squares of its corners, it hides what
// is drawn under it there.
//
// Threads: the main thread only.
class PerformancePlateView : public ui::ImageView
{
public:
    using ui::ImageView::ImageView;

    void draw (juce::Graphics& g) override;

protected:
    bool drawsOpaque() const override;

private:
    // The rounded outline of the bounds, and the side (points) of the
    // squares of its corners, outside which it covers whole pixels.
    juce::Path outline() const;
    int cornerSide() const;
    // Where the image's pixels, drawn filling the bounds at `scale` device
    // pixels a point, are all one opaque colour: whole-point rectangles in
    // bounds coordinates, inside the rounded corners' squares; empty when
    // there is no such part or it does not land on whole device pixels.
    const juce::RectangleList<int>& flatPart (double scale);

    // The last check, kept while the pixels, the bounds and the scale stay.
    struct Flat
    {
        juce::Image pixels; // held, so that it stays the one compared
        ui::Rect bounds;
        double scale = 0.0, cornerRadius = 0.0;
        juce::RectangleList<int> area;
        juce::Colour colour;
    };
    std::optional<Flat> flat;
    // The last check of the image's opacity outside the corners' squares,
    // kept while the pixels, the bounds and the scale stay.
    struct Opacity
    {
        juce::Image pixels; // held, so that it stays the one compared
        ui::Rect bounds;
        double scale = 0.0, cornerRadius = 0.0;
        bool opaque = false;
    };
    mutable std::optional<Opacity> opacity;
};

} // namespace deck
