#pragma once

#include "Source/Platform/UI/ShapeViews.h"

#include <memory>

namespace shell
{

// The darkening that guides (the hint overlay, the tutorial) lay over a
// screen, with cut-outs left clear over the controls they talk about, and
// the search for those controls on the deck screen by name (a view's
// identifier).
//
// Each guide makes its own object and keeps it; the object holds the one
// shape it dims a view with.
//
// Threads: the main thread only.
class CommonDefinition
{
public:
    // Red, green and blue 20 at alpha 0.92.
    static juce::Colour dimmingColour();

    // Rectangles as text, "{{x, y}, {w, h}}" (what the guides keep their
    // cut-outs as); text that names no rectangle reads as the zero rectangle.
    static juce::String stringFromRect (ui::Rect r);
    static ui::Rect rectFromString (const juce::String& text);

    // Darkens `view` all over except the listed rectangles (in its bounds'
    // coordinates), filled under the even-odd rule: a point inside two of
    // them is dark again. The view's own subviews stay above the dimming.
    void dimViewWithPosition (const juce::StringArray& positions, ui::View& view);
    // Takes the dimming away and leaves `view` evenly dark (no cut-outs).
    void removeLayer (ui::View& view);
    // Brings each subview of `view` to the front, in order (the dimming
    // stays under them).
    void pickupSubview (ui::View& view);

    std::shared_ptr<ui::ShapeView> bgLayer;

    // Where the control named `name` is on the deck screen, in its root
    // view's coordinates; the zero rectangle when it is not there or hidden.
    static ui::Rect getRectTargetSearch (const juce::String& name);
    // getRectTargetSearch of "key_n".
    static ui::Rect getTargetKeyTagRect (const juce::String& key, long n);
    // Deck performance panel n ("PerformP_n").
    static ui::Rect getPerformancePanelRect (long n);
};

} // namespace shell
