#pragma once

#include "Source/Platform/UI/ShapeViews.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace deck
{

// What the two XY effect pads (the XY effect panel and the compact-
// controller panel) draw alike: the dot of a touch kept inside the pad's
// margins, the x and y it stands for, the four halos around the newest dot
// (tags -88, -87, -86, -85, largest first), the fading trail, the pad's
// fade after a release, and the gradient picture whose colour the halos
// take. Sizes are design points; W and H are the main screen's size.
//
// Threads: the main thread only.
struct XyPadDrawing
{
    using Trail = std::vector<std::shared_ptr<ui::View>>;
    static constexpr int kHaloTags[4] = { -88, -87, -86, -85 };

    // A white dot (alpha 0.85) of `size` centred on `p` kept inside the
    // pad: 15 design points from every edge, 56 from the left and 50 from
    // the top in edit mode; added to `pad`.
    static std::shared_ptr<ui::ImageView> addDot (ui::View& pad, ui::Point p, double size, bool edit, float W, float H);
    // x (-1 left .. +1 right) and y (+1 top .. -1 bottom) of a dot centre
    // on a pad frame of `frame` size; (0, 0) at its centre.
    static std::pair<float, float> valuesAt (ui::Point centre, ui::Size frame, float W, float H);
    // Takes the previous halos away and puts `sizes.size()` new ones of
    // `colour` at alpha(tag) around the dot, just below it.
    static void replaceHalos (ui::View& pad, ui::View& dot, const std::vector<double>& sizes, juce::Colour colour,
                              const std::function<float (int tag)>& alpha);
    // Every dot but the newest at 0.1 × its place (the oldest 0); the
    // list kept to its newest ten.
    static void fadeTrail (Trail& dots);
    // Fades the pad out over 0.5 s; when the fade ran to its end, the pad
    // is emptied and opaque again.
    static void fadePadOut (const std::shared_ptr<ui::ImageView>& pad);
    // A release while held: every dot but the newest leaves the pad, and
    // the two largest halos fade out (0.15 s) when `always` or the third
    // one is there.
    static void releaseHeld (ui::View& pad, const Trail& dots, bool always);
    // The pad's gradient picture (colour, beat, colour from top to bottom)
    // and the colour under a point of it (kept inside the picture; black
    // without one).
    static juce::Image gradient (ui::Size size, double scale, juce::Colour beat, juce::Colour colour);
    static juce::Colour colourAt (const juce::Image& image, double scale, ui::Point centre);
};

} // namespace deck
