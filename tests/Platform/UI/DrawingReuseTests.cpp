// What a paint may reuse from the last one: vector images keep their pixels
// for the size they are shown at, translucent views blend only the area
// their subtree covers, square clips stay exact, and a tinted image is
// drawn from the same pixels in any tint. And what a paint may leave out:
// an image's transparent parts, the separate blends of image views stacked
// on one frame, and what an opaque subview covers.

#include "Source/Platform/UI/Image.h"
#include "Source/Platform/UI/ShapeViews.h"
#include "support/ui/HeadlessScreen.h"
#include "support/ui/Snapshot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <vector>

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

// A thin ring with a mark at the top and a dot at the centre, in white: a
// picture that is transparent over most of its square. The mark crosses the
// ring, so the picture has no outline of separate fills: turned, it is
// resampled from its pixels.
ui::Image ringImage (int& draws)
{
    return ui::Image ({ 120.0, 120.0 }, [&draws] (juce::Graphics& g, juce::Rectangle<float> area) {
        ++draws;
        g.setColour (juce::Colours::white);
        g.drawEllipse (area.reduced (3.0f), 2.5f);
        g.fillRect (area.getCentreX() - 2.0f, area.getY(), 4.0f, 12.0f);
        g.fillEllipse (area.withSizeKeepingCentre (6.0f, 6.0f));
    });
}

// A background that shows any pixel drawn or left out: stripes of colour.
class Stripes : public ui::View
{
public:
    using ui::View::View;
    void draw (juce::Graphics& g) override
    {
        for (int x = 0; x < (int) width(); x += 6)
        {
            g.setColour (juce::Colour::fromHSV ((float) (x % 60) / 60.0f, 0.8f, 0.6f, 1.0f));
            g.fillRect ((float) x, 0.0f, 3.0f, (float) height());
        }
    }
};

// Whether the view's drawing could reach a point: records the clip.
class ClipProbe : public ui::View
{
public:
    using ui::View::View;
    juce::Rectangle<int> probe;
    bool reached = false;
    void draw (juce::Graphics& g) override { reached = g.clipRegionIntersects (probe); }
};
// A filled square that records whether it was drawn.
class DrawnFlag : public ui::View
{
public:
    using ui::View::View;
    bool drawn = false;
    void draw (juce::Graphics& g) override
    {
        drawn = true;
        g.setColour (juce::Colours::limegreen);
        g.fillRect (getBounds().toFloat());
    }
};

// Stripes that record, for each probe, whether their drawing could reach it.
class StripesProbe : public Stripes
{
public:
    using Stripes::Stripes;
    std::vector<juce::Rectangle<int>> probes;
    std::vector<bool> reached;
    void draw (juce::Graphics& g) override
    {
        reached.clear();
        for (const auto& p : probes)
            reached.push_back (g.clipRegionIntersects (p));
        Stripes::draw (g);
    }
};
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

// A view scaled and back (a beat pulse) is drawn once for each size it
// shows at: shown again at a size it had, it comes from the kept pixels and
// their kept tinted copy, and shows what a fresh drawing at that size shows.
// (Once more, turned: its outline is recorded and found not to show it.)
TEST (DrawingReuse, AnImagePulsingThroughSizesIsDrawnOnceForEachSize)
{
    testkit::HeadlessScreen screen (160, 140), fresh (160, 140);
    int draws = 0, freshDraws = 0;
    const auto ring = ringImage (draws);
    const auto tint = juce::Colours::cyan.withAlpha (0.8f);
    auto view = std::make_shared<ui::ImageView> (Rect (20, 10, 120, 120));
    auto freshView = std::make_shared<ui::ImageView> (Rect (20, 10, 120, 120));
    view->image = ring;
    for (auto* s : { &screen, &fresh })
    {
        auto& v = s == &screen ? view : freshView;
        v->tintColour = tint;
        s->rootView().addSubview (std::make_shared<Stripes> (Rect (0, 0, 160, 140)));
        s->rootView().addSubview (v);
    }
    const float scales[] = { 1.0f, 0.95f, 0.97f };
    for (int round = 0; round < 3; ++round)
        for (const float s : scales)
        {
            SCOPED_TRACE (juce::String (round) + " at " + juce::String (s));
            const auto t = juce::AffineTransform::rotation (0.3f + 0.2f * (float) round).scaled (s);
            view->setTransform (t);
            freshView->image = ringImage (freshDraws); // no kept pixels
            freshView->setTransform (t);
            const auto d = testkit::compareImages (screen.render(), fresh.render(), 0);
            EXPECT_EQ (d.pixelsOff, 0) << "largest difference " << d.largest;
        }
    EXPECT_EQ (draws, 4);

    // The tinted copy of a size is made once, whatever other sizes show between.
    const Rect area (0, 0, 120, 120);
    const auto* small = ring.shownPixels (area, 0.95, tint).getPixelData();
    ring.shownPixels (area, 1.0, tint);
    ring.shownPixels (area, 0.97, tint);
    EXPECT_EQ (ring.shownPixels (area, 0.95, tint).getPixelData(), small);
    EXPECT_EQ (draws, 4);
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

// Drawn only where its pixels hold anything (measured on its second paint),
// an image shows the same as drawn whole: at whole and fractional places,
// turned, and on a screen of another scale; a disc filling its square too,
// whose square's corners are all that is left out.
TEST (DrawingReuse, AnImageClippedToItsDrawnPartsShowsAsDrawnWhole)
{
    struct Case
    {
        const char* name;
        double scale;
        Rect frame;
        float turn;
        std::optional<juce::Colour> tint;
        bool disc = false;
    };
    const Case cases[] = {
        { "in place", 1.0, { 20, 10, 120, 120 }, 0.0f, std::nullopt },
        { "fractional, tinted", 1.0, { 20.3, 10.6, 119.7, 119.7 }, 0.0f, juce::Colours::hotpink },
        { "turned, tinted", 1.0, { 20, 10, 120, 120 }, 0.4f, juce::Colours::cyan.withAlpha (0.7f) },
        { "scale 1.5", 1.5, { 20.5, 10, 120, 120 }, 0.0f, juce::Colours::yellow },
        { "a disc in place", 1.0, { 20, 10, 120, 120 }, 0.0f, std::nullopt, true },
        { "a disc at scale 2", 2.0, { 20, 10, 120, 120 }, 0.0f, juce::Colours::hotpink, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        testkit::HeadlessScreen screen (160, 140, c.scale);
        screen.rootView().addSubview (std::make_shared<Stripes> (Rect (0, 0, 160, 140)));
        int draws = 0;
        auto view = std::make_shared<ui::ImageView> (c.frame);
        view->image = c.disc ? ui::Image ({ 120.0, 120.0 }, [&draws] (juce::Graphics& g, juce::Rectangle<float> area) {
                                   ++draws;
                                   g.setColour (juce::Colours::white);
                                   g.fillEllipse (area);
                               })
                             : ringImage (draws);
        view->tintColour = c.tint;
        view->setTransform (juce::AffineTransform::rotation (c.turn));
        screen.rootView().addSubview (view);

        const auto whole = screen.render();
        screen.render();
        const auto clipped = screen.render();
        EXPECT_EQ (draws, c.turn != 0.0f ? 2 : 1); // turned: its outline recorded too
        const auto d = testkit::compareImages (whole, clipped, 0);
        EXPECT_EQ (d.pixelsOff, 0) << "largest difference " << d.largest;
        // The ring itself shows.
        const auto top = view->convertPointTo ({ 60.0, 6.0 }, nullptr);
        EXPECT_NE (clipped.getPixelAt ((int) (top.x * c.scale), (int) (top.y * c.scale)),
                   whole.getPixelAt (2, (int) (top.y * c.scale)));
    }
}

// An image view's pixels drawn whole, resampled like an image view's draw
// but with no clip of its own.
class WholeImage : public ui::View
{
public:
    using ui::View::View;
    ui::Image image;
    juce::Colour tint;
    void draw (juce::Graphics& g) override
    {
        const auto area = getBounds();
        const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
        const auto size = ui::Image::pixelSize (area, scale);
        g.setOpacity (tint.getFloatAlpha());
        g.drawImageTransformed (image.shownPixels (area, scale, tint),
                                juce::AffineTransform::scale ((float) (area.getWidth() / size.x), (float) (area.getHeight() / size.y)),
                                false);
    }
};

// Resampled (turned, scaled, between device pixels), a tinted image view
// whose picture has no outline shows its kept tinted pixels drawn whole, to
// the sampling's rounding.
TEST (DrawingReuse, AResampledTintedImageShowsItsPixelsDrawnWhole)
{
    struct Case
    {
        const char* name;
        double scale;
        Rect frame;
        juce::AffineTransform transform;
    };
    const Case cases[] = {
        { "turned", 1.0, { 20, 10, 120, 120 }, juce::AffineTransform::rotation (0.4f) },
        { "turned and scaled", 1.0, { 20, 10, 120, 120 }, juce::AffineTransform::rotation (2.1f).scaled (0.93f) },
        { "between pixels", 1.0, { 20.3, 10.6, 119.7, 119.7 }, {} },
        { "turned, scale 1.5", 1.5, { 20.5, 10, 120, 120 }, juce::AffineTransform::rotation (-1.2f) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        int draws = 0;
        const auto ring = ringImage (draws);
        const auto tint = juce::Colours::yellow.withAlpha (0.9f);
        testkit::HeadlessScreen clipped (160, 140, c.scale), whole (160, 140, c.scale);
        auto view = std::make_shared<ui::ImageView> (c.frame);
        view->image = ring;
        view->tintColour = tint;
        auto reference = std::make_shared<WholeImage> (c.frame);
        reference->image = ring;
        reference->tint = tint;
        for (auto* s : { &clipped, &whole })
        {
            s->rootView().addSubview (std::make_shared<Stripes> (Rect (0, 0, 160, 140)));
            s->rootView().addSubview (s == &clipped ? std::static_pointer_cast<ui::View> (view) : reference);
        }
        view->setTransform (c.transform);
        reference->setTransform (c.transform);
        const auto shown = clipped.render();
        const auto d = testkit::compareImages (shown, whole.render(), 2);
        EXPECT_EQ (d.pixelsOff, 0) << "largest difference " << d.largest;
        EXPECT_EQ (draws, c.transform.mat01 != 0.0f ? 2 : 1); // turned: its outline recorded too
        // The ring itself shows.
        const auto top = view->convertPointTo ({ 60.0, 6.0 }, nullptr);
        EXPECT_NE (shown.getPixelAt ((int) (top.x * c.scale), (int) (top.y * c.scale)), shown.getPixelAt (2, (int) (top.y * c.scale)));
    }
}

// A ring of ticks inside a circle, none touching another: fills that do
// not overlap, in `colour`.
void tickedRing (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour)
{
    g.setColour (colour);
    g.drawEllipse (area.reduced (2.0f), 2.0f);
    const auto c = area.getCentre();
    for (int i = 0; i < 12; ++i)
    {
        const float angle = juce::MathConstants<float>::twoPi * (float) i / 12.0f;
        const juce::Point<float> direction { std::sin (angle), -std::cos (angle) };
        g.drawLine ({ c + direction * (area.getWidth() * 0.5f - 7.0f), c + direction * (area.getWidth() * 0.5f - 15.0f) }, 2.5f);
    }
}

// The recipe drawn in place, under the view's transform, straight into the
// screen: the picture as vector drawing shows it at any angle.
class RecipeDrawing : public ui::View
{
public:
    using ui::View::View;
    juce::Colour colour;
    void draw (juce::Graphics& g) override { tickedRing (g, getBounds().toFloat(), colour); }
};

// Turned, a picture of separate fills in one colour is filled as its
// outline: what the recipe itself draws at that angle, in the tint, with no
// pixels resampled and no drawing for each size the view pulses through.
TEST (DrawingReuse, ATurnedPictureOfSeparateFillsIsFilledAsItsOutline)
{
    struct Case
    {
        const char* name;
        double scale;
        Rect frame;
        juce::AffineTransform transform;
        juce::Colour tint;
    };
    const Case cases[] = {
        { "turned", 1.0, { 20, 10, 120, 120 }, juce::AffineTransform::rotation (0.4f), juce::Colours::yellow },
        { "turned, scaled, translucent", 1.0, { 20.3, 10.6, 119.7, 120 }, juce::AffineTransform::rotation (2.1f).scaled (0.93f),
          juce::Colours::cyan.withAlpha (0.7f) },
        { "mirrored", 1.0, { 20, 10, 120, 120 }, juce::AffineTransform::scale (-1.0f, 1.0f), juce::Colours::white },
        { "turned, scale 1.5", 1.5, { 20.5, 10, 120, 120 }, juce::AffineTransform::rotation (-1.2f), juce::Colours::hotpink },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        int draws = 0;
        const ui::Image ring ({ 60.0, 60.0 }, [&draws] (juce::Graphics& g, juce::Rectangle<float> area) {
            ++draws;
            tickedRing (g, area, juce::Colours::white);
        });
        testkit::HeadlessScreen outlined (160, 140, c.scale), drawn (160, 140, c.scale);
        auto view = std::make_shared<ui::ImageView> (c.frame);
        view->image = ring;
        view->tintColour = c.tint;
        auto reference = std::make_shared<RecipeDrawing> (c.frame);
        reference->colour = c.tint;
        for (auto* s : { &outlined, &drawn })
        {
            s->rootView().setBackgroundColour (juce::Colours::darkslategrey);
            s->rootView().addSubview (s == &outlined ? std::static_pointer_cast<ui::View> (view) : reference);
        }
        for (const float pulse : { 1.0f, 0.95f, 0.97f, 1.0f })
        {
            view->setTransform (c.transform.scaled (pulse));
            reference->setTransform (c.transform.scaled (pulse));
            const auto shown = outlined.render();
            const auto d = testkit::compareImages (shown, drawn.render(), 2);
            EXPECT_EQ (d.pixelsOff, 0) << "at " << pulse << ", largest difference " << d.largest;
            // A tick shows in the tint.
            const auto tick = view->convertPointTo ({ 60.0, 10.0 }, nullptr);
            EXPECT_NE (shown.getPixelAt ((int) (tick.x * c.scale), (int) (tick.y * c.scale)), shown.getPixelAt (1, 1));
        }
        EXPECT_EQ (draws, 2); // once recorded, once drawn to check the outline
    }
}

// Image views stacked on one frame are drawn as one picture blended once
// where their pixels are copied: what shows is what the views drawn one by
// one show (to a few levels where they overlap), after each change of image,
// tint, frame and turn (resampled, they are drawn one by one).
TEST (DrawingReuse, ImageViewsStackedOnOneFrameShowAsDrawnOneByOne)
{
    for (const double scale : { 1.0, 1.5 })
    {
        SCOPED_TRACE (scale);
        int draws = 0, dots = 0;
        const auto ring = ringImage (draws);
        const auto dot = countingDisc (dots);
        // The same views twice: stacked in a row, and kept apart by a view
        // between each two.
        testkit::HeadlessScreen stacked (160, 140, scale), apart (160, 140, scale);
        std::vector<std::shared_ptr<ui::ImageView>> rows[2];
        for (int s = 0; s < 2; ++s)
        {
            auto& screen = s == 0 ? stacked : apart;
            screen.rootView().addSubview (std::make_shared<Stripes> (Rect (0, 0, 160, 140)));
            for (int i = 0; i < 3; ++i)
            {
                auto view = std::make_shared<ui::ImageView> (Rect (20, 10, 120, 120));
                view->image = i == 1 ? dot : ring;
                rows[s].push_back (view);
                if (s == 1 && i > 0)
                    screen.rootView().addSubview (std::make_shared<ui::View> (Rect (0, 0, 1, 1)));
                screen.rootView().addSubview (view);
            }
        }
        const std::function<void (ui::ImageView&, int)> steps[] = {
            [] (ui::ImageView&, int) {},
            [] (ui::ImageView& v, int i) { v.tintColour = i == 0 ? juce::Colours::red : juce::Colours::lime.withAlpha (0.5f); },
            [&] (ui::ImageView& v, int i) { if (i == 2) v.image = dot; },
            [] (ui::ImageView& v, int) { v.setFrame ({ 15.0, 12.0, 100.0, 110.0 }); },
            [] (ui::ImageView& v, int) { v.setFrame ({ 15.4, 12.5, 100.0, 110.0 }); },
            [] (ui::ImageView& v, int) { v.setTransform (juce::AffineTransform::rotation (0.3f)); },
        };
        for (std::size_t step = 0; step < std::size (steps); ++step)
        {
            SCOPED_TRACE (step);
            for (auto& row : rows)
                for (int i = 0; i < 3; ++i)
                    steps[step] (*row[(std::size_t) i], i);
            const auto d = testkit::compareImages (stacked.render(), apart.render(), 3);
            EXPECT_EQ (d.pixelsOff, 0) << "largest difference " << d.largest;
        }
    }
}

// A view's background and drawing leave out the inside of an opaque
// subview, which covers them; its edges, on fractional places, and a
// turned tree keep everything.
TEST (DrawingReuse, WhatAnOpaqueSubviewCoversIsNotDrawnUnderIt)
{
    struct Case
    {
        const char* name;
        double scale;
        Rect child;
        float turn;
        bool leftOut;
    };
    const Case cases[] = {
        { "whole points", 1.0, { 20, 20, 80, 60 }, 0.0f, true },
        { "fractional", 1.0, { 20.4, 19.6, 80.3, 60.5 }, 0.0f, true },
        { "scale 1.5", 1.5, { 20.4, 20, 80, 60 }, 0.0f, true },
        { "turned parent", 1.0, { 20, 20, 80, 60 }, 0.2f, false },
        { "too small to clip", 1.0, { 20, 20, 20, 60 }, 0.0f, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        testkit::HeadlessScreen screen (160, 120, c.scale);
        screen.rootView().setBackgroundColour (juce::Colours::black);
        auto parent = std::make_shared<ClipProbe> (Rect (10, 10, 130, 100));
        parent->setBackgroundColour (juce::Colours::orange);
        parent->setTransform (juce::AffineTransform::rotation (c.turn));
        parent->probe = { (int) c.child.getCentreX() - 2, (int) c.child.getCentreY() - 2, 4, 4 };
        screen.rootView().addSubview (parent);
        auto child = filled (c.child, juce::Colours::steelblue);
        parent->addSubview (child);

        const auto shown = screen.render();
        // (The renderer tells a hole in the clip only without scaling.)
        if (c.scale == 1.0)
        {
            EXPECT_EQ (! parent->reached, c.leftOut);
        }

        // The same picture drawn straight.
        juce::Image direct (juce::Image::ARGB, shown.getWidth(), shown.getHeight(), true);
        {
            juce::Graphics g (direct);
            g.addTransform (juce::AffineTransform::scale ((float) c.scale));
            g.fillAll (juce::Colours::black);
            g.addTransform (juce::AffineTransform::translation (-65.0f, -50.0f)
                                .rotated (c.turn)
                                .translated (75.0f, 60.0f));
            g.setColour (juce::Colours::orange);
            g.fillRect (juce::Rectangle<float> (0.0f, 0.0f, 130.0f, 100.0f));
            g.setColour (juce::Colours::steelblue);
            g.fillRect (c.child.toFloat());
        }
        const auto d = testkit::compareImages (shown, direct, 0);
        EXPECT_EQ (d.pixelsOff, 0) << "largest difference " << d.largest;
    }
}

// A subview above others that covers its bounds opaque (by its background
// or by a subview filling it so) hides what the ones under it draw there;
// a translucent one, or one that does not cover its bounds, hides nothing.
// The picture stays as everything drawn in order draws it.
TEST (DrawingReuse, WhatAnOpaqueViewAboveCoversIsNotDrawnUnderIt)
{
    enum class Above { opaque, coveredBySubview, partlyCovered, translucent };
    struct Case
    {
        const char* name;
        Above above;
        bool leftOut;
    };
    const Case cases[] = {
        { "opaque background", Above::opaque, true },
        { "a subview covering it", Above::coveredBySubview, true },
        { "a subview covering part", Above::partlyCovered, false },
        { "translucent", Above::translucent, false },
    };
    const Rect over { 30, 20, 90, 70 };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        testkit::HeadlessScreen screen (160, 120);
        screen.rootView().setBackgroundColour (juce::Colours::black);
        auto under = std::make_shared<ClipProbe> (Rect (10, 10, 130, 100));
        under->setBackgroundColour (juce::Colours::orange);
        under->probe = { (int) over.getCentreX() - 2, (int) over.getCentreY() - 2, 4, 4 };
        screen.rootView().addSubview (under);
        auto stripes = std::make_shared<Stripes> (Rect (0, 0, 160, 120));
        screen.rootView().addSubview (stripes);

        std::shared_ptr<ui::View> top;
        if (c.above == Above::opaque || c.above == Above::translucent)
            top = filled (over, juce::Colours::steelblue.withAlpha (c.above == Above::opaque ? 1.0f : 0.6f));
        else
        {
            top = std::make_shared<ui::View> (over);
            const auto inner = c.above == Above::coveredBySubview ? Rect (0, 0, over.getWidth(), over.getHeight())
                                                                  : Rect (0, 0, over.getWidth(), over.getHeight() - 10);
            top->addSubview (filled (inner, juce::Colours::steelblue));
        }
        screen.rootView().addSubview (top);

        const auto shown = screen.render();
        EXPECT_EQ (! under->reached, c.leftOut);

        // The same picture drawn straight, in order.
        juce::Image direct (juce::Image::ARGB, shown.getWidth(), shown.getHeight(), true);
        {
            juce::Graphics g (direct);
            g.fillAll (juce::Colours::black);
            g.setColour (juce::Colours::orange);
            g.fillRect (juce::Rectangle<float> (10.0f, 10.0f, 130.0f, 100.0f));
            stripes->draw (g);
            g.setColour (juce::Colours::steelblue.withAlpha (c.above == Above::translucent ? 0.6f : 1.0f));
            g.fillRect (c.above == Above::partlyCovered ? over.withTrimmedBottom (10).toFloat() : over.toFloat());
        }
        const auto d = testkit::compareImages (shown, direct, 0);
        EXPECT_EQ (d.pixelsOff, 0) << "largest difference " << d.largest;
    }
}

// A page the window shows over the whole screen (as a presented page over
// the deck screen) hides the screen under it: nothing of it is drawn, its
// subviews' layers not even made; a translucent page, or one over part of
// the window, hides nothing. The picture stays as everything drawn in
// order draws it.
TEST (DrawingReuse, APageOverTheWholeWindowLeavesTheScreenUnderItUndrawn)
{
    struct Case
    {
        const char* name;
        Rect page;
        float alpha;
        bool leftOut;
    };
    const Case cases[] = {
        { "opaque over all", { 0, 0, 160, 120 }, 1.0f, true },
        { "translucent over all", { 0, 0, 160, 120 }, 0.6f, false },
        { "opaque over part", { 0, 0, 100, 120 }, 1.0f, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        testkit::HeadlessScreen screen (160, 120);
        screen.rootView().setBackgroundColour (juce::Colours::black);
        int draws = 0;
        auto under = std::make_shared<ui::View> (Rect (10, 10, 140, 100));
        under->setAlpha (0.8); // drawn through a layer
        auto disc = std::make_shared<ui::ImageView> (Rect (0, 0, 20, 20));
        disc->image = countingDisc (draws);
        under->addSubview (disc);
        auto stripes = std::make_shared<Stripes> (Rect (40, 0, 100, 100));
        under->addSubview (stripes);
        screen.rootView().addSubview (under);
        auto page = filled (c.page, juce::Colours::steelblue.withAlpha (c.alpha));
        screen.window().addSubview (page);

        const auto shown = screen.render();
        EXPECT_EQ (draws == 0, c.leftOut);

        // The same picture drawn straight, in order.
        juce::Image direct (juce::Image::ARGB, shown.getWidth(), shown.getHeight(), true);
        {
            juce::Graphics g (direct);
            g.fillAll (juce::Colours::black);
            {
                juce::Graphics::ScopedSaveState saved (g);
                g.reduceClipRegion (10, 10, 140, 100);
                g.beginTransparencyLayer (0.8f);
                g.setOrigin (10, 10);
                paintDisc (g, { 0.0f, 0.0f, 20.0f, 20.0f });
                g.setOrigin (40, 0);
                stripes->draw (g);
                g.endTransparencyLayer();
            }
            g.setColour (juce::Colours::steelblue.withAlpha (c.alpha));
            g.fillRect (c.page.toFloat());
        }
        const auto d = testkit::compareImages (shown, direct, 0);
        EXPECT_EQ (d.pixelsOff, 0) << "largest difference " << d.largest;
    }
}

// A view above others that covers its bounds opaque outside its rounded
// corners (its own background, a subview filling it inside a rounded clip,
// or a rounded subview filling a square view) hides what is under it in
// the cross between its corners' squares; in the corners what is under
// still shows. The picture stays as everything drawn in order draws it.
TEST (DrawingReuse, WhatARoundedOpaqueViewCoversBetweenItsCornersIsNotDrawnUnderIt)
{
    enum class Above { roundedBackground, roundedClipOfASquareSubview, roundedSubviewOfASquare, roundedTranslucent };
    struct Case
    {
        const char* name;
        Above above;
        double scale;
        Rect frame;
        double radius;
        bool leftOut;
    };
    const Case cases[] = {
        { "a rounded background", Above::roundedBackground, 1.0, { 30, 20, 120, 90 }, 12.0, true },
        { "a square subview in a rounded clip", Above::roundedClipOfASquareSubview, 1.0, { 30, 20, 120, 90 }, 12.0, true },
        { "a rounded subview filling a square", Above::roundedSubviewOfASquare, 1.0, { 30, 20, 120, 90 }, 12.0, true },
        { "fractional, radius not whole", Above::roundedBackground, 1.0, { 30.4, 19.6, 120.3, 90.5 }, 11.5, true },
        { "scale 2, half points", Above::roundedClipOfASquareSubview, 2.0, { 30.5, 20.5, 120, 90 }, 12.0, true },
        { "scale 1.5", Above::roundedBackground, 1.5, { 30.4, 20, 120, 90 }, 9.0, true },
        { "translucent", Above::roundedTranslucent, 1.0, { 30, 20, 120, 90 }, 12.0, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        testkit::HeadlessScreen screen (180, 130, c.scale);
        screen.rootView().setBackgroundColour (juce::Colours::black);
        auto under = std::make_shared<StripesProbe> (Rect (0, 0, 180, 130));
        const auto f = c.frame;
        // In the cross: the middle, the middles of the left and top edges;
        // outside the rounded outline: the top left and bottom right corners.
        under->probes = { { (int) f.getCentreX() - 2, (int) f.getCentreY() - 2, 4, 4 },
                          { (int) std::ceil (f.getX()) + 1, (int) f.getCentreY() - 2, 2, 4 },
                          { (int) f.getCentreX() - 2, (int) std::ceil (f.getY()) + 1, 4, 2 },
                          { (int) std::ceil (f.getX()), (int) std::ceil (f.getY()), 2, 2 },
                          { (int) std::floor (f.getRight()) - 2, (int) std::floor (f.getBottom()) - 2, 2, 2 } };
        screen.rootView().addSubview (under);
        // Under the view above: a square in the middle and one across its
        // top left corner, partly outside it.
        const Rect inMiddle (f.getCentreX() - 10.0, f.getCentreY() - 10.0, 20.0, 20.0), acrossCorner (f.getX() - 2.0, f.getY() - 2.0, 8.0, 8.0);
        auto middle = std::make_shared<DrawnFlag> (inMiddle), corner = std::make_shared<DrawnFlag> (acrossCorner);
        screen.rootView().addSubview (middle);
        screen.rootView().addSubview (corner);

        const auto colour = juce::Colours::steelblue.withAlpha (c.above == Above::roundedTranslucent ? 0.6f : 1.0f);
        std::shared_ptr<ui::View> top;
        if (c.above == Above::roundedBackground || c.above == Above::roundedTranslucent)
        {
            top = filled (f, colour);
            top->cornerRadius = c.radius;
        }
        else if (c.above == Above::roundedClipOfASquareSubview)
        {
            top = std::make_shared<ui::View> (f);
            top->cornerRadius = c.radius;
            top->clipsToBounds = true;
            top->addSubview (filled (Rect (-4, -4, f.getWidth() + 8, f.getHeight() + 8), colour));
        }
        else
        {
            top = std::make_shared<ui::View> (f);
            auto inner = filled (Rect (0, 0, f.getWidth(), f.getHeight()), colour);
            inner->cornerRadius = c.radius;
            top->addSubview (inner);
        }
        screen.rootView().addSubview (top);

        const auto shown = screen.render();
        EXPECT_EQ (! middle->drawn, c.leftOut);
        EXPECT_TRUE (corner->drawn);
        ASSERT_EQ (under->reached.size(), under->probes.size());
        // (The renderer tells a hole in the clip only without scaling.)
        if (c.scale == 1.0)
        {
            for (std::size_t k = 0; k < 3; ++k)
                EXPECT_EQ (! under->reached[k], c.leftOut) << "probe " << k;
            EXPECT_TRUE (under->reached[3]);
            EXPECT_TRUE (under->reached[4]);
        }

        // The same picture drawn straight, in order.
        juce::Image direct (juce::Image::ARGB, shown.getWidth(), shown.getHeight(), true);
        {
            juce::Graphics g (direct);
            g.addTransform (juce::AffineTransform::scale ((float) c.scale));
            g.fillAll (juce::Colours::black);
            under->Stripes::draw (g);
            g.setColour (juce::Colours::limegreen);
            g.fillRect (inMiddle.toFloat());
            g.fillRect (acrossCorner.toFloat());
            g.setColour (colour);
            if (c.above == Above::roundedClipOfASquareSubview)
            {
                juce::Path clip;
                clip.addRoundedRectangle (f.toFloat(), (float) c.radius);
                g.reduceClipRegion (clip);
                g.fillRect (f.expanded (4.0).toFloat());
            }
            else
                g.fillRoundedRectangle (f.toFloat(), (float) c.radius);
        }
        const auto d = testkit::compareImages (shown, direct, 0);
        EXPECT_EQ (d.pixelsOff, 0) << "largest difference " << d.largest;
    }
}

namespace
{
// The rounded plate drawn by hand: the same pixels as a view with that
// background, but a drawing the view layer cannot tell is opaque, so
// nothing under it is left out.
class PlainPlate : public ui::View
{
public:
    using ui::View::View;
    juce::Colour colour;
    void draw (juce::Graphics& g) override
    {
        g.setColour (colour);
        g.fillRoundedRectangle (getBounds().toFloat(), (float) cornerRadius);
    }
};

} // namespace

// A turned picture filled as its outline partly under an opaque view above
// leaves out the parts of its outline that lie wholly under it: the picture
// stays as everything drawn in order draws it, at any turn (with a copied
// picture and stripes under the same cover).
TEST (DrawingReuse, ATurnedOutlinePartlyUnderAnOpaqueViewShowsAsDrawnWhole)
{
    struct Case
    {
        const char* name;
        double scale;
        Rect plate;
    };
    const Case cases[] = {
        { "a strip left of the plate", 1.0, { 62, 4, 150, 150 } },
        { "a strip above the plate", 1.0, { 8, 40, 204, 112 } },
        { "scale 1.5, fractional", 1.5, { 61.5, 3.3, 150.2, 150 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        testkit::HeadlessScreen covered (220, 160, c.scale), inOrder (220, 160, c.scale);
        std::vector<std::shared_ptr<ui::ImageView>> turned;
        int draws = 0;
        for (auto* s : { &covered, &inOrder })
        {
            s->rootView().setBackgroundColour (juce::Colours::black);
            s->rootView().addSubview (std::make_shared<Stripes> (Rect (0, 0, 220, 160)));
            auto jog = std::make_shared<ui::View> (Rect (10, 10, 130, 130));
            const ui::Image ticked ({ 60.0, 60.0 }, [] (juce::Graphics& g, juce::Rectangle<float> area) { tickedRing (g, area, juce::Colours::white); });
            auto ring = std::make_shared<ui::ImageView> (Rect (5, 5, 120, 120));
            ring->image = ticked;
            ring->tintColour = juce::Colours::yellow;
            jog->addSubview (ring);
            turned.push_back (ring);
            auto disc = std::make_shared<ui::ImageView> (Rect (40, 0, 40, 40));
            disc->image = countingDisc (draws);
            jog->addSubview (disc);
            s->rootView().addSubview (jog);
            std::shared_ptr<ui::View> plate;
            if (s == &covered)
                plate = filled (c.plate, juce::Colours::steelblue);
            else
            {
                auto plain = std::make_shared<PlainPlate> (c.plate);
                plain->colour = juce::Colours::steelblue;
                plate = plain;
            }
            plate->cornerRadius = 6.0;
            s->rootView().addSubview (plate);
        }
        for (const float angle : { 0.3f, 1.7f, 4.0f })
        {
            for (auto& view : turned)
                view->setTransform (juce::AffineTransform::rotation (angle));
            const auto shown = covered.render();
            const auto d = testkit::compareImages (shown, inOrder.render(), 0);
            EXPECT_EQ (d.pixelsOff, 0) << "at " << angle << ", largest difference " << d.largest;
        }
    }
}

// Under an opaque view above, a subtree is left out only when all it draws
// lies under that view: a view inside the cover with a subview reaching out
// of it is drawn, subview and all; a view reaching out itself is drawn, and
// its subview inside is left out on its own; a view of no size whose
// subview lies inside is left out with it. The picture stays as everything
// drawn in order draws it.
TEST (DrawingReuse, ASubtreeUnderAnOpaqueViewIsLeftOutOnlyWhenAllItDrawsLiesUnderIt)
{
    struct Case
    {
        const char* name;
        Rect frame, subviewFrame; // the subview in the view's bounds coordinates
        bool viewLeftOut, subviewLeftOut;
    };
    const Rect over { 30, 20, 100, 80 };
    const Case cases[] = {
        { "inside, its subview inside", { 50, 40, 30, 30 }, { 5, 5, 10, 10 }, true, true },
        { "inside, its subview reaching out", { 50, 40, 30, 30 }, { 20, -30, 10, 10 }, false, false },
        { "reaching out, its subview inside", { 20, 40, 30, 30 }, { 20, 5, 8, 8 }, false, true },
        { "reaching out, its subview too", { 20, 40, 30, 30 }, { -5, 5, 8, 8 }, false, false },
        { "of no size, its subview inside", { 60, 50, 0, 0 }, { 5, 5, 10, 10 }, true, true },
        { "of no size, its subview reaching out", { 60, 50, 0, 0 }, { 5, -45, 10, 10 }, false, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        testkit::HeadlessScreen screen (160, 120);
        screen.rootView().setBackgroundColour (juce::Colours::black);
        auto view = std::make_shared<DrawnFlag> (c.frame);
        auto subview = std::make_shared<DrawnFlag> (c.subviewFrame);
        view->addSubview (subview);
        screen.rootView().addSubview (view);
        screen.rootView().addSubview (filled (over, juce::Colours::steelblue));

        const auto shown = screen.render();
        // (A view of no size is still asked to draw when it is painted.)
        EXPECT_EQ (! view->drawn, c.viewLeftOut);
        EXPECT_EQ (! subview->drawn, c.subviewLeftOut);

        juce::Image direct (juce::Image::ARGB, shown.getWidth(), shown.getHeight(), true);
        {
            juce::Graphics g (direct);
            g.fillAll (juce::Colours::black);
            g.setColour (juce::Colours::limegreen);
            g.fillRect (c.frame.toFloat());
            g.fillRect (c.subviewFrame.translated (c.frame.getX(), c.frame.getY()).toFloat());
            g.setColour (juce::Colours::steelblue);
            g.fillRect (over.toFloat());
        }
        const auto d = testkit::compareImages (shown, direct, 0);
        EXPECT_EQ (d.pixelsOff, 0) << "largest difference " << d.largest;
    }
}

namespace
{
// A turned ring that records the bounds of its clip (in its own turned
// coordinates: the bounds of the clip's bounds turned back); telling where
// it draws, or (drawn in order, the screen's clip) not.
class ClipRecordingRing : public ui::ImageView
{
public:
    explicit ClipRecordingRing (Rect frame, bool tellsItsArea) : ui::ImageView (frame), tellsArea (tellsItsArea) {}
    juce::Rectangle<int> clip;
    void draw (juce::Graphics& g) override
    {
        clip = g.getClipBounds();
        ui::ImageView::draw (g);
    }

protected:
    std::optional<ui::Rect> drawnAreaThrough (const juce::AffineTransform& toSuperview) const override
    {
        return tellsArea ? imageAreaThrough (toSuperview) : std::nullopt;
    }

private:
    bool tellsArea;
};
} // namespace

// Beside an opaque view above, a turned outline is clipped to where its
// outline reaches, not its turned bounds: the picture stays as everything
// drawn in order draws it where the ring runs on under the view above past
// its left, right or top edge (the renderer ends a fill a sub-pixel short at
// the clip's right edge), at fractional places and pulsed, with two views
// above; and a ring wholly beside the view above is clipped to its outline.
TEST (DrawingReuse, ATurnedOutlineBesideAnOpaqueViewIsClippedToItsOutline)
{
    struct Case
    {
        const char* name;
        Rect ring; // in the jog view, at (10, 10)
        std::vector<Rect> plates;
        float pulse;
        bool beside; // wholly clear of the plate
    };
    const Case cases[] = {
        { "running on past the plate's left edge", { 5, 5, 120, 120 }, { { 80, 4, 130, 150 } }, 1.0f, false },
        { "running on past the plate's right edge", { 60, 5, 120, 120 }, { { 4, 4, 110, 150 } }, 1.0f, false },
        { "running on past its top edge", { 40, 50, 100, 100 }, { { 8, 100, 204, 55 } }, 1.0f, false },
        { "fractional, pulsed, between two plates", { 50.3, 10.6, 99.7, 99.7 }, { { 4, 4, 100, 150 }, { 150, 4, 70, 150 } }, 0.95f,
          false },
        { "wholly beside the plate", { 0, 10, 100, 100 }, { { 160, 4, 55, 150 } }, 1.0f, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        testkit::HeadlessScreen covered (240, 180), inOrder (240, 180);
        std::vector<std::shared_ptr<ClipRecordingRing>> rings;
        for (auto* s : { &covered, &inOrder })
        {
            s->rootView().setBackgroundColour (juce::Colours::black);
            s->rootView().addSubview (std::make_shared<Stripes> (Rect (0, 0, 240, 180)));
            auto jog = std::make_shared<ui::View> (Rect (10, 10, 220, 160));
            const ui::Image ticked ({ 60.0, 60.0 }, [] (juce::Graphics& g, juce::Rectangle<float> area) { tickedRing (g, area, juce::Colours::white); });
            auto ring = std::make_shared<ClipRecordingRing> (c.ring, s == &covered);
            ring->image = ticked;
            ring->tintColour = juce::Colours::yellow;
            jog->addSubview (ring);
            rings.push_back (ring);
            s->rootView().addSubview (jog);
            for (const auto& frame : c.plates)
            {
                std::shared_ptr<ui::View> plate;
                if (s == &covered)
                    plate = filled (frame, juce::Colours::steelblue);
                else
                {
                    auto plain = std::make_shared<PlainPlate> (frame);
                    plain->colour = juce::Colours::steelblue;
                    plate = plain;
                }
                plate->cornerRadius = 6.0;
                s->rootView().addSubview (plate);
            }
        }
        for (const float angle : { 0.3f, 1.7f, 4.0f })
        {
            for (auto& ring : rings)
                ring->setTransform (juce::AffineTransform::rotation (angle).scaled (c.pulse));
            // Twice: the first draw of the outline keeps it.
            covered.render();
            const auto shown = covered.render();
            const auto d = testkit::compareImages (shown, inOrder.render(), 0);
            EXPECT_EQ (d.pixelsOff, 0) << "at " << angle << ", largest difference " << d.largest;
            // Beside the plate the clip is the outline's bounds, drawn in
            // order the screen's.
            const auto nearRing = rings[0]->getBounds().expanded (30.0);
            EXPECT_FALSE (nearRing.contains (rings[1]->clip.toDouble()));
            if (c.beside)
            {
                EXPECT_TRUE (nearRing.contains (rings[0]->clip.toDouble())) << "at " << angle << ", " << rings[0]->clip.toString();
            }
        }
    }
}

namespace
{
// What the renderer draws of a view in a holder that clips to its bounds
// (rounded where the holder has a corner), drawn through the holder's whole
// clip on black, step by step as the tree does: the view's drawing is given
// the view's area at its own origin.
juce::Image drawnInHolder (const juce::Image& like, double scale, Rect holder, double holderCorner, Rect view,
                           const std::function<void (juce::Graphics&, juce::Rectangle<float>)>& draw)
{
    juce::Image expected (juce::Image::ARGB, like.getWidth(), like.getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g (expected);
    g.fillAll (juce::Colours::black);
    g.addTransform (juce::AffineTransform::scale ((float) scale));
    g.addTransform (juce::AffineTransform::translation ((float) holder.getX(), (float) holder.getY()));
    const auto holderBounds = holder.withZeroOrigin().toFloat();
    if (holderCorner > 0.0)
    {
        juce::Path clip;
        clip.addRoundedRectangle (holderBounds, (float) holderCorner);
        g.reduceClipRegion (clip);
    }
    else
        g.reduceClipRegion (holderBounds.toNearestInt());
    g.addTransform (juce::AffineTransform::translation ((float) view.getX(), (float) view.getY()));
    draw (g, view.withZeroOrigin().toFloat());
    return expected;
}

} // namespace

// A rounded background is filled through a clip kept to the whole device
// pixels around it, a tall one as its rows between the corners' arcs and
// its path in the corners' rows: every pixel as the renderer fills it
// through the superview's whole clip, drawn here step by step as the tree
// does.
TEST (DrawingReuse, ARoundedBackgroundShowsAsFilledThroughTheWholeClip)
{
    struct Case
    {
        const char* name;
        double scale;
        Rect holder;         // in the root view
        double holderCorner; // with clipsToBounds
        Rect segment;        // in the holder
        double corner;
    };
    const Case cases[] = {
        { "a small segment on whole points", 1.0, { 10, 10, 180, 100 }, 0.0, { 20, 30, 20, 6 }, 3.0 },
        { "at a fractional place", 1.0, { 10.5, 10.25, 180, 100 }, 0.0, { 20.3, 30.6, 20.4, 6.2 }, 3.0 },
        { "cut by its holder's edge", 1.0, { 10, 10, 100, 60 }, 0.0, { 85, 50, 30, 20 }, 8.0 },
        { "cut by its holder's rounded clip", 1.0, { 10, 10, 100, 60 }, 12.0, { -5, -4, 40, 30 }, 6.0 },
        { "at twice the scale", 2.0, { 10, 10, 180, 100 }, 0.0, { 21, 31, 20, 6 }, 3.0 },
        { "a corner larger than half its height", 1.0, { 0, 0, 200, 120 }, 0.0, { 50, 40, 60, 10 }, 9.0 },
        { "a tall pad on whole points", 1.0, { 10, 10, 180, 100 }, 0.0, { 20, 15, 53, 55 }, 3.0 },
        { "a tall pad cut by its holder's edge", 1.0, { 10, 10, 100, 60 }, 0.0, { 70, 5, 40, 45 }, 4.0 },
        { "a tall pad cut by its holder's bottom", 1.0, { 10, 10, 100, 60 }, 0.0, { 20, 30, 40, 45 }, 4.0 },
        { "a tall pad in its holder's rounded clip", 1.0, { 10, 10, 100, 60 }, 12.0, { -2, 2, 40, 50 }, 5.0 },
        { "a tall pad at twice the scale", 2.0, { 10, 10, 180, 100 }, 0.0, { 21, 11, 50, 60 }, 3.0 },
        { "a tall pad with a fractional corner", 1.0, { 10, 10, 180, 100 }, 0.0, { 20, 15, 60, 40 }, 2.5 },
    };
    const auto colour = juce::Colours::limegreen.withAlpha (0.7f);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        testkit::HeadlessScreen screen (200, 120, c.scale);
        screen.rootView().setBackgroundColour (juce::Colours::black);
        auto holder = std::make_shared<ui::View> (c.holder);
        holder->clipsToBounds = true;
        holder->cornerRadius = c.holderCorner;
        auto segment = filled (c.segment, colour);
        segment->cornerRadius = c.corner;
        holder->addSubview (segment);
        screen.rootView().addSubview (holder);
        const auto shown = screen.render();

        const auto expected = drawnInHolder (shown, c.scale, c.holder, c.holderCorner, c.segment, [&] (juce::Graphics& g, juce::Rectangle<float> area) {
            g.setColour (colour);
            g.fillRoundedRectangle (area, (float) c.corner);
        });
        const auto d = testkit::compareImages (shown, expected, 0);
        EXPECT_EQ (d.pixelsOff, 0) << "largest difference " << d.largest;
    }
}

// A border is stroked through a clip kept to the whole device pixels
// around its view, as a rounded background is filled: every pixel as the
// renderer strokes it through the superview's whole clip, drawn here step
// by step as the tree does.
TEST (DrawingReuse, ABorderShowsAsStrokedThroughTheWholeClip)
{
    struct Case
    {
        const char* name;
        double scale;
        Rect holder;         // in the root view
        double holderCorner; // with clipsToBounds
        Rect framed;         // in the holder
        double corner, width;
    };
    const Case cases[] = {
        { "a rounded border on whole points", 1.0, { 10, 10, 180, 100 }, 0.0, { 20, 30, 120, 50 }, 5.0, 2.0 },
        { "a square border", 1.0, { 10, 10, 180, 100 }, 0.0, { 20, 30, 60, 40 }, 0.0, 1.0 },
        { "at a fractional place", 1.0, { 10.5, 10.25, 180, 100 }, 0.0, { 20.3, 30.6, 80.4, 40.2 }, 4.0, 1.5 },
        { "cut by its holder's edge", 1.0, { 10, 10, 100, 60 }, 0.0, { 70, 30, 60, 50 }, 6.0, 3.0 },
        { "cut by its holder's rounded clip", 1.0, { 10, 10, 100, 60 }, 12.0, { -5, -4, 60, 40 }, 6.0, 2.0 },
        { "at twice the scale", 2.0, { 10, 10, 180, 100 }, 0.0, { 21, 31, 90, 40 }, 5.0, 2.0 },
    };
    const auto colour = juce::Colours::deeppink.withAlpha (0.8f);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        testkit::HeadlessScreen screen (200, 120, c.scale);
        screen.rootView().setBackgroundColour (juce::Colours::black);
        auto holder = std::make_shared<ui::View> (c.holder);
        holder->clipsToBounds = true;
        holder->cornerRadius = c.holderCorner;
        auto framed = std::make_shared<ui::View> (c.framed);
        framed->cornerRadius = c.corner;
        framed->borderWidth = c.width;
        framed->borderColour = colour;
        holder->addSubview (framed);
        screen.rootView().addSubview (holder);
        const auto shown = screen.render();

        const auto expected = drawnInHolder (shown, c.scale, c.holder, c.holderCorner, c.framed, [&] (juce::Graphics& g, juce::Rectangle<float> area) {
            g.setColour (colour);
            const auto inset = (float) c.width * 0.5f;
            g.drawRoundedRectangle (area.reduced (inset), (float) c.corner, (float) c.width);
        });
        const auto d = testkit::compareImages (shown, expected, 0);
        EXPECT_EQ (d.pixelsOff, 0) << "largest difference " << d.largest;
    }
}
