// What a drawing's outline holds: its fills of one colour, placed as the
// drawing placed them; and which drawings have none.

#include "Source/Platform/UI/OutlineRecorder.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using Drawing = std::function<void (juce::Graphics&)>;

// The 40 by 30 area and the scale of 1 match the image in pixelsOf, so an outline and a picture of
// the same drawing share one set of coordinates. The result is empty when the recorder finds no
// outline.
std::optional<ui::OutlineRecorder::Outline> outlineOf (const Drawing& draw)
{
    ui::OutlineRecorder recorder ({ 0.0f, 0.0f, 40.0f, 30.0f }, 1.0f);
    juce::Graphics g (recorder);
    draw (g);
    return recorder.outline();
}

// The image starts out transparent, so a pixel's alpha afterwards comes from the drawing alone.
juce::Image pixelsOf (const Drawing& draw)
{
    juce::Image image (juce::Image::ARGB, 40, 30, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    draw (g);
    return image;
}
} // namespace

// Fills in one colour, under transforms and saved states, give the path
// that fills the same pixels in that colour.
TEST (OutlineRecorder, FillsOfOneColourGiveThePathThatFillsTheSamePixels)
{
    // The colour is partly transparent, so an overlap would blend twice in the drawing but once in
    // a single path. The fills within a case therefore have to stay apart.
    const juce::Colour colour = juce::Colours::orange.withAlpha (0.8f);
    const struct
    {
        const char* name;
        Drawing draw;
    } cases[] = {
        { "rectangles", [&] (juce::Graphics& g) {
             g.setColour (colour);
             g.fillRect (2, 3, 10, 6);
             // These edges lie off the pixel grid: column 20 is half covered and row 4 three
             // quarters covered.
             g.fillRect (juce::Rectangle<float> (20.5f, 4.25f, 8.0f, 9.0f));
         } },
        { "a stroked circle and a line inside it", [&] (juce::Graphics& g) {
             g.setColour (colour);
             g.drawEllipse ({ 5.0f, 2.0f, 26.0f, 26.0f }, 2.0f);
             g.drawLine ({ 12.0f, 15.0f, 24.0f, 15.0f }, 1.5f);
         } },
        { "a stroked ellipse, moved, turned and restored", [&] (juce::Graphics& g) {
             g.setColour (colour);
             {
                 juce::Graphics::ScopedSaveState saved (g);
                 g.setOrigin (3, 2);
                 // The turn applies inside the moved origin, so its pivot (15, 12) lands at (18,
                 // 14) on the image.
                 g.addTransform (juce::AffineTransform::rotation (0.3f, 15.0f, 12.0f));
                 g.drawEllipse ({ 4.0f, 6.0f, 24.0f, 12.0f }, 1.5f);
             }
             // The saved state is restored by now, so this ellipse takes neither the move nor the
             // turn.
             g.fillEllipse ({ 34.0f, 1.0f, 5.0f, 5.0f });
         } },
        { "opacity, which replaces the colour's alpha", [&] (juce::Graphics& g) {
             g.setColour (juce::Colours::orange.withAlpha (0.3f));
             // The alpha ends as 0.8; multiplying the two would give 0.24 and fail the colour
             // check below.
             g.setOpacity (0.8f);
             g.fillRoundedRectangle ({ 4.0f, 4.0f, 30.0f, 20.0f }, 5.0f);
         } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto outline = outlineOf (c.draw);
        // Asserted rather than expected, because the lines below dereference the outline.
        ASSERT_TRUE (outline.has_value());
        EXPECT_EQ (outline->colour, colour);
        const auto filled = pixelsOf ([&] (juce::Graphics& g) {
            g.setColour (outline->colour);
            g.fillPath (outline->path);
        });
        const auto drawn = pixelsOf (c.draw);
        int largest = 0;
        // Alpha alone is compared: the colour has been checked above, and with one colour on a
        // clear image the alpha carries the coverage.
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                largest = std::max (largest, std::abs ((int) filled.getPixelAt (x, y).getAlpha() - (int) drawn.getPixelAt (x, y).getAlpha()));
        EXPECT_LE (largest, 2); // a float rectangle's own fill rounds its edges apart
    }
}

// A drawing that shows anything a path in one colour cannot has no outline.
TEST (OutlineRecorder, ADrawingAPathCannotShowHasNone)
{
    // The picture is wholly transparent, yet drawing it still counts as something a path cannot
    // show.
    juce::Image picture (juce::Image::ARGB, 4, 4, true);
    const struct
    {
        const char* name;
        Drawing draw;
    } cases[] = {
        { "nothing", [] (juce::Graphics&) {} },
        { "two colours", [] (juce::Graphics& g) {
             g.setColour (juce::Colours::white);
             g.fillRect (0, 0, 10, 10);
             g.setColour (juce::Colours::red);
             g.fillRect (20, 0, 10, 10);
         } },
        { "a gradient", [] (juce::Graphics& g) {
             g.setGradientFill (juce::ColourGradient (juce::Colours::white, 0, 0, juce::Colours::black, 40, 0, false));
             g.fillRect (0, 0, 40, 30);
         } },
        { "text", [] (juce::Graphics& g) {
             g.setColour (juce::Colours::white);
             g.drawText ("A", 0, 0, 40, 30, juce::Justification::centred);
         } },
        { "an image", [&] (juce::Graphics& g) { g.drawImageAt (picture, 2, 2); } },
        { "a clip", [] (juce::Graphics& g) {
             g.setColour (juce::Colours::white);
             g.reduceClipRegion (0, 0, 20, 30);
             // The ellipse spans x 5 to 35 and the clip stops at 20, so a path of the whole
             // ellipse would fill pixels that the drawing leaves empty.
             g.fillEllipse ({ 5.0f, 5.0f, 30.0f, 20.0f });
         } },
        { "a layer", [] (juce::Graphics& g) {
             g.setColour (juce::Colours::white);
             g.beginTransparencyLayer (0.5f);
             g.fillRect (0, 0, 10, 10);
             g.endTransparencyLayer();
         } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_FALSE (outlineOf (c.draw).has_value());
    }
}

// A fill of the whole clip fills the drawing's area.
TEST (OutlineRecorder, FillingAllFillsTheDrawingsArea)
{
    // The clip starts as the area given to the recorder in outlineOf, which is why the path's
    // bounds come out as 40 by 30.
    const auto outline = outlineOf ([] (juce::Graphics& g) { g.fillAll (juce::Colours::white); });
    ASSERT_TRUE (outline.has_value());
    EXPECT_EQ (outline->path.getBounds(), juce::Rectangle<float> (0.0f, 0.0f, 40.0f, 30.0f));
}
