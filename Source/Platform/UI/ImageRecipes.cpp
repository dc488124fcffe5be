/*
 * Draws the button art as vector shapes and registers each drawing under a name with its size in
 * points. Shapes are placed by fractions of the area passed in, and every recipe sets its own
 * colour or gradient before painting, so none relies on the state of the graphics it gets.
 * Registration only hands the functions over; they run when an image is drawn or rasterized.
 */
#include "ImageRecipes.h"

#include "Image.h"

namespace ui
{
namespace
{
// Every recipe draws into `area` whatever its size, so the art is sharp at
// any screen scale.
void play (juce::Graphics& g, juce::Rectangle<float> a)
{
    juce::Path p;
    p.addTriangle (a.getX() + a.getWidth() * 0.25f, a.getY() + a.getHeight() * 0.15f,
                   a.getX() + a.getWidth() * 0.25f, a.getY() + a.getHeight() * 0.85f,
                   a.getX() + a.getWidth() * 0.85f, a.getCentreY());
    g.setColour (juce::Colours::white);
    g.fillPath (p);
}

// The bars span 0.25 to 0.45 and 0.55 to 0.75 of the width, so the pair stays centred: at 40 wide,
// 10 to 18 and 22 to 30.
void pause (juce::Graphics& g, juce::Rectangle<float> a)
{
    g.setColour (juce::Colours::white);
    const auto w = a.getWidth() * 0.2f;
    g.fillRect (a.getX() + a.getWidth() * 0.25f, a.getY() + a.getHeight() * 0.15f, w, a.getHeight() * 0.7f);
    g.fillRect (a.getX() + a.getWidth() * 0.55f, a.getY() + a.getHeight() * 0.15f, w, a.getHeight() * 0.7f);
}

void cue (juce::Graphics& g, juce::Rectangle<float> a)
{
    g.setColour (juce::Colour (0xffffa200));
    // The stroke straddles the ellipse's edge, so the inset must exceed half the line: at 40 wide
    // the radius is 15.2 and the 3.2 line reaches 16.8, inside the 20 available.
    g.drawEllipse (a.reduced (a.getWidth() * 0.12f), a.getWidth() * 0.08f);
    g.fillEllipse (a.reduced (a.getWidth() * 0.34f));
}

void sync (juce::Graphics& g, juce::Rectangle<float> a)
{
    juce::Path arcs;
    const auto r = a.reduced (a.getWidth() * 0.18f);
    // Angles are radians clockwise from the top. Each arc sweeps 2.5, leaving gaps of about 0.64
    // at the top and bottom; the final true starts a new subpath, without which a line would join
    // the arcs.
    arcs.addCentredArc (r.getCentreX(), r.getCentreY(), r.getWidth() * 0.5f, r.getHeight() * 0.5f, 0.0f, 0.3f, 2.8f, true);
    arcs.addCentredArc (r.getCentreX(), r.getCentreY(), r.getWidth() * 0.5f, r.getHeight() * 0.5f, 0.0f, 3.44f, 5.94f, true);
    g.setColour (juce::Colour (0xff3cc8ff));
    g.strokePath (arcs, juce::PathStrokeType (a.getWidth() * 0.08f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void gear (juce::Graphics& g, juce::Rectangle<float> a)
{
    juce::Path p;
    const auto c = a.getCentre();
    const auto outer = a.getWidth() * 0.45f, inner = a.getWidth() * 0.33f;
    // Sixteen points alternate between the outer and inner radius, giving eight teeth, the first
    // pointing straight up.
    for (int i = 0; i < 16; ++i)
    {
        const auto angle = juce::MathConstants<float>::twoPi * (float) i / 16.0f;
        const auto r = (i % 2 == 0) ? outer : inner;
        const juce::Point<float> point (c.x + r * std::sin (angle), c.y - r * std::cos (angle));
        if (i == 0)
            p.startNewSubPath (point);
        else
            p.lineTo (point);
    }
    p.closeSubPath();
    p.addEllipse (a.withSizeKeepingCentre (a.getWidth() * 0.3f, a.getHeight() * 0.3f));
    // Even-odd filling makes the ellipse a hole; both outlines run clockwise, so non-zero winding
    // would fill it.
    p.setUsingNonZeroWinding (false);
    g.setColour (juce::Colour (0xffd0d0d0));
    g.fillPath (p);
}

void buttonBase (juce::Graphics& g, juce::Rectangle<float> a)
{
    juce::ColourGradient fill (juce::Colour (0xff4a4a52), a.getX(), a.getY(), juce::Colour (0xff26262c), a.getX(), a.getBottom(), false);
    g.setGradientFill (fill);
    g.fillRoundedRectangle (a, a.getHeight() * 0.15f);
    g.setColour (juce::Colour (0xff70707a));
    // The half-unit inset keeps the 1-unit stroke inside the area.
    g.drawRoundedRectangle (a.reduced (0.5f), a.getHeight() * 0.15f, 1.0f);
}
} // namespace

// Has to run before these names are looked up, as an unknown name yields a null image.
void registerImageRecipes()
{
    Image::registerNamed ("btn_play", { 40.0, 40.0 }, play);
    Image::registerNamed ("btn_pause", { 40.0, 40.0 }, pause);
    Image::registerNamed ("btn_cue", { 40.0, 40.0 }, cue);
    Image::registerNamed ("btn_sync", { 40.0, 40.0 }, sync);
    Image::registerNamed ("btn_settings", { 32.0, 32.0 }, gear);
    Image::registerNamed ("btn_base", { 60.0, 31.0 }, buttonBase);
}

} // namespace ui
