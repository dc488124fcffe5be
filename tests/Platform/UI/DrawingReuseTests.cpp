// What a paint may reuse from the last one: vector images keep their pixels
// for the size they are shown at, translucent views blend only the area
// their subtree covers, square clips stay exact, and a tinted image is
// drawn from the same pixels in any tint.

#include "Source/Platform/UI/Image.h"
#include "Source/Platform/UI/ShapeViews.h"
#include "support/ui/HeadlessScreen.h"
#include "support/ui/Snapshot.h"

#include <gtest/gtest.h>

using ui::Rect;

namespace
{
void paintDisc (juce::Graphics& g, juce::Rectangle<float> area)
{
    g.setColour (juce::Colours::orange);
    g.fillEllipse (area.reduced (2.0f));
}

// A disc in a square, counting how often it is drawn.
ui::Image countingDisc (int& draws)
{
    return ui::Image ({ 20.0, 20.0 }, [&draws] (juce::Graphics& g, juce::Rectangle<float> area) {
        ++draws;
        paintDisc (g, area);
    });
}

std::shared_ptr<ui::View> filled (Rect frame, juce::Colour colour)
{
    auto view = std::make_shared<ui::View> (frame);
    view->setBackgroundColour (colour);
    return view;
}
} // namespace

TEST (DrawingReuse, AVectorImageIsDrawnOnceForEachSizeItIsShownAt)
{
    for (const double scale : { 1.0, 1.5 })
    {
        SCOPED_TRACE (scale);
        testkit::HeadlessScreen screen (100, 60, scale);
        screen.rootView().setBackgroundColour (juce::Colours::black);
        int draws = 0;
        const auto disc = countingDisc (draws);
        auto view = std::make_shared<ui::ImageView> (Rect (10, 10, 20, 20));
        view->image = disc;
        screen.rootView().addSubview (view);

        const auto first = screen.render();
        screen.render();
        EXPECT_EQ (draws, 1);

        // The pixels are the recipe's own, drawn straight into the window.
        juce::Image direct (juce::Image::ARGB, first.getWidth(), first.getHeight(), true);
        {
            juce::Graphics g (direct);
            g.addTransform (juce::AffineTransform::scale ((float) scale));
            g.fillAll (juce::Colours::black);
            paintDisc (g, { 10.0f, 10.0f, 20.0f, 20.0f });
        }
        const auto d = testkit::compareImages (first, direct, 2);
        EXPECT_EQ (d.pixelsOff, 0) << "largest difference " << d.largest;

        // Another size draws afresh; a copy shares what was drawn.
        view->setFrame ({ 10, 10, 30, 30 });
        screen.render();
        EXPECT_EQ (draws, 2);
        auto twin = std::make_shared<ui::ImageView> (Rect (50, 10, 30, 30));
        twin->image = disc;
        screen.rootView().addSubview (twin);
        screen.render();
        EXPECT_EQ (draws, 2);
    }
}

TEST (DrawingReuse, ATranslucentViewBlendsItsBoundsAndItsSubviewsOnly)
{
    testkit::HeadlessScreen screen (200, 100);
    screen.rootView().setBackgroundColour (juce::Colours::black);
    auto clip = filled ({ 0, 0, 200, 100 }, juce::Colours::transparentBlack);
    clip->clipsToBounds = true;
    clip->cornerRadius = 8.0; // a path clip around it all
    screen.rootView().addSubview (clip);

    auto faded = filled ({ 20, 20, 40, 40 }, juce::Colours::white);
    faded->setAlpha (0.5);
    // A subview far outside its parent's bounds still shows, blended.
    faded->addSubview (filled ({ 100, 10, 20, 20 }, juce::Colours::white));
    clip->addSubview (faded);
    // A translucent view of no size with nothing in it draws nothing.
    auto empty = filled ({ 80, 80, 0, 10 }, juce::Colours::white);
    empty->setAlpha (0.6);
    clip->addSubview (empty);

    const auto image = screen.render();
    const auto grey = [&image] (int x, int y) { return (int) image.getPixelAt (x, y).getRed(); };
    EXPECT_NEAR (grey (40, 40), 128, 2);
    EXPECT_NEAR (grey (130, 40), 128, 2);
    EXPECT_EQ (grey (10, 10), 0);
    EXPECT_EQ (grey (170, 40), 0);
    EXPECT_EQ (grey (80, 85), 0);
    EXPECT_EQ (faded->drawnExtent(), Rect (0, 0, 120, 40));
}

TEST (DrawingReuse, ASquareClipCutsItsSubviewsAtItsEdges)
{
    for (const double scale : { 1.0, 1.5 })
    {
        SCOPED_TRACE (scale);
        testkit::HeadlessScreen screen (100, 100, scale);
        screen.rootView().setBackgroundColour (juce::Colours::black);
        auto box = filled ({ 10, 10, 40, 40 }, juce::Colours::transparentBlack);
        box->clipsToBounds = true;
        box->addSubview (filled ({ -10, -10, 100, 100 }, juce::Colours::white));
        screen.rootView().addSubview (box);

        const auto image = screen.render();
        const auto at = [&] (double x, double y) { return (int) image.getPixelAt ((int) (x * scale), (int) (y * scale)).getRed(); };
        EXPECT_EQ (at (11, 11), 255);
        EXPECT_EQ (at (49, 49), 255);
        EXPECT_EQ (at (9, 30), 0);
        EXPECT_EQ (at (51, 30), 0);
        EXPECT_EQ (at (30, 51), 0);
    }
}

// A tinted image view draws its image as a template: the image's shape in
// the tint colour, from the same kept pixels whatever the tint.
TEST (DrawingReuse, ATintedImageShowsItsShapeInTheTintFromTheSamePixels)
{
    testkit::HeadlessScreen screen (100, 60);
    screen.rootView().setBackgroundColour (juce::Colours::black);
    int draws = 0;
    auto view = std::make_shared<ui::ImageView> (Rect (10, 10, 20, 20));
    view->image = countingDisc (draws);
    view->tintColour = juce::Colours::cyan;
    screen.rootView().addSubview (view);

    auto shown = screen.render();
    EXPECT_EQ (shown.getPixelAt (20, 20), juce::Colours::cyan);
    EXPECT_EQ (shown.getPixelAt (11, 11), juce::Colours::black); // outside the disc
    view->tintColour = juce::Colours::magenta;
    view->setNeedsDisplay();
    shown = screen.render();
    EXPECT_EQ (shown.getPixelAt (20, 20), juce::Colours::magenta);
    EXPECT_EQ (draws, 1);
}
