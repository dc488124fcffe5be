/*
 * Draws the jog wheels' rings, position marker, empty-deck discs and arrows as vector recipes and
 * puts them into the image registry under fixed names. Registration happens once per run behind a
 * static flag, and code that looks the images up by name has to come after it. The recipes take
 * their measures from the area they are handed, so one drawing function serves both the standard
 * and the "_tiko" sizes.
 */
#include "JogImages.h"

#include "Source/Platform/UI/Image.h"

#include <cmath>

namespace deck
{

namespace
{
using Area = juce::Rectangle<float>;
constexpr float kTurn = juce::MathConstants<float>::twoPi;

// A ring of `ticks` short marks inside a thin circle, the width of the area.
void ring (juce::Graphics& g, Area a, float thickness, int ticks, float tickLength)
{
    g.setColour (juce::Colours::white);
    // A stroke is centred on its outline, so the circle moves in by half the thickness to keep the
    // whole line inside the area.
    const float inset = thickness * 0.5f;
    g.drawEllipse (a.reduced (inset), thickness);
    const auto c = a.getCentre();
    // The circle takes one thickness, and half a thickness stays free before the ticks. At width
    // 195 and thickness 2.34 the ticks start at radius 97.5 - 3.51 = 93.99 and, being 3.9 long,
    // end at 90.09.
    const float outer = a.getWidth() * 0.5f - thickness * 1.5f;
    for (int i = 0; i < ticks; ++i)
    {
        // Angle 0 points up because y grows downwards, and the angles run clockwise: tick 9 of 36
        // is a quarter turn, direction (1, 0).
        const float angle = kTurn * (float) i / (float) ticks;
        const juce::Point<float> direction { std::sin (angle), -std::cos (angle) };
        g.drawLine ({ c + direction * outer, c + direction * (outer - tickLength) }, thickness * 0.6f);
    }
}

// The position mark at twelve o'clock of a ring the size of the area.
void marker (juce::Graphics& g, Area a, float widthShare)
{
    g.setColour (juce::Colours::white);
    const float w = a.getWidth() * widthShare;
    g.fillRoundedRectangle ({ a.getCentreX() - w * 0.5f, a.getY(), w, a.getHeight() * 0.09f }, w * 0.4f);
}

// A record with the product's initial: the empty deck's artwork.
void logo (juce::Graphics& g, Area a, juce::Colour colour)
{
    g.setColour (colour);
    const auto c = a.getCentre();
    for (const float share : { 0.62f, 0.5f, 0.38f })
        g.drawEllipse (Area (a.getWidth() * share, a.getHeight() * share).withCentre (c), a.getWidth() * 0.008f);
    g.fillEllipse (Area (a.getWidth() * 0.12f, a.getHeight() * 0.12f).withCentre (c));
}

void arrow (juce::Graphics& g, Area a, bool left)
{
    juce::Path p;
    // The flat side stands on x0 and the tip on x1, so swapping the two edges mirrors the arrow.
    const float x0 = left ? a.getRight() : a.getX(), x1 = left ? a.getX() : a.getRight();
    p.addTriangle (x0, a.getY(), x0, a.getBottom(), x1, a.getCentreY());
    g.setColour (juce::Colours::white.withAlpha (0.8f));
    g.fillPath (p);
}
} // namespace

void JogImages::registerAll()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    struct Sized
    {
        const char* suffix;
        double side;
    };
    // The suffix goes before the extension, as JogbView builds the names: "img_innerring_tiko.png"
    // at 205 points.
    for (const auto& s : { Sized { "", 195.0 }, Sized { "_tiko", 205.0 } })
    {
        const juce::String suffix (s.suffix);
        // Drawn 3.5% of the width in from each side (6.825 at 195), which keeps it within the
        // outer ring's circle although both images share one frame.
        ui::Image::registerNamed ("img_innerring" + suffix + ".png", { s.side, s.side },
                                  [] (juce::Graphics& g, Area a) { ring (g, a.reduced (a.getWidth() * 0.035f), a.getWidth() * 0.01f, 120, a.getWidth() * 0.012f); });
        ui::Image::registerNamed ("img_outerring" + suffix + ".png", { s.side, s.side },
                                  [] (juce::Graphics& g, Area a) { ring (g, a, a.getWidth() * 0.012f, 36, a.getWidth() * 0.02f); });
        ui::Image::registerNamed ("img_ringmarker" + suffix + ".png", { s.side, s.side },
                                  [] (juce::Graphics& g, Area a) { marker (g, a, 0.035f); });
    }
    // Ten points more on each side than the idle marker, matching JogbView's enlarged scratch
    // frames.
    for (const auto& s : { Sized { "", 215.0 }, Sized { "_tiko", 225.0 } })
        ui::Image::registerNamed ("img_ringmarker_scratch" + juce::String (s.suffix) + ".png", { s.side, s.side },
                                  [] (juce::Graphics& g, Area a) { marker (g, a, 0.06f); });

    const juce::Colour grey (89, 89, 89);
    ui::Image::registerNamed ("img_artwork_logo_gr", { 336.0, 336.0 }, [grey] (juce::Graphics& g, Area a) { logo (g, a, grey); });
    ui::Image::registerNamed ("img_artwork_logo_bk", { 336.0, 336.0 },
                              [] (juce::Graphics& g, Area a) { logo (g, a, juce::Colours::black.withAlpha (0.55f)); });
    ui::Image::registerNamed ("img_tiko_artwork_logo_gr", { 350.0, 350.0 }, [grey] (juce::Graphics& g, Area a) { logo (g, a, grey); });
    ui::Image::registerNamed ("p0161_performarrowl.png", { 12.0, 20.0 }, [] (juce::Graphics& g, Area a) { arrow (g, a, true); });
    ui::Image::registerNamed ("p0162_performarrowr.png", { 12.0, 20.0 }, [] (juce::Graphics& g, Area a) { arrow (g, a, false); });
}

} // namespace deck
