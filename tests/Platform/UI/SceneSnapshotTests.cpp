/*
 * Renders a demo scene twice on a headless screen and compares the two pictures with each other
 * and the first with a stored golden, then checks on two small hand-made images how much
 * difference the comparison tolerates.
 */
#include "support/ui/DemoScene.h"
#include "support/ui/HeadlessScreen.h"
#include "support/ui/Snapshot.h"

#include <gtest/gtest.h>

TEST (SceneSnapshot, RendersAreBitIdenticalAndMatchTheGolden)
{
    testkit::HeadlessScreen screen (testkit::DemoScene::width, testkit::DemoScene::height);
    testkit::DemoScene scene (screen.rootView());

    const auto first = screen.render();
    const auto second = screen.render();
    EXPECT_EQ (first.getWidth(), 1334);
    EXPECT_EQ (first.getHeight(), 750);
    // With a tolerance of 0 a pixel counts as off at the slightest difference.
    const auto d = testkit::compareImages (first, second, 0);
    EXPECT_EQ (d.pixelsOff, 0) << "largest difference " << d.largest;

    EXPECT_TRUE (testkit::matchesGolden (first, "scene"));
}

TEST (SceneSnapshot, TheComparisonToleratesAFewPixelsOnly)
{
    juce::Image a (juce::Image::ARGB, 100, 100, true), b (juce::Image::ARGB, 100, 100, true);
    a.clear (a.getBounds(), juce::Colours::black);
    b.clear (b.getBounds(), juce::Colours::black);
    b.setPixelAt (0, 0, juce::Colour (0xff002100)); // 33 levels off: counts
    b.setPixelAt (1, 0, juce::Colour (0xff202020)); // 32 levels: does not
    auto d = testkit::compareImages (a, b);
    EXPECT_EQ (d.pixelsOff, 1);
    EXPECT_EQ (d.largest, 33);
    // One pixel of 100 by 100 is 1 / 10000.
    EXPECT_NEAR (d.fractionOff(), 0.0001, 1e-12);
    EXPECT_TRUE (testkit::compareImages (a, juce::Image (juce::Image::ARGB, 10, 10, true)).sizesDiffer);
}
