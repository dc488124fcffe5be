/*
 * Checks the image and title helpers of ImageMask on artworks built in memory and on plain labels.
 * The colour tests compare against the class's own palette tables through entry(), so an expected
 * colour is given as a palette index. Tests that measure or rasterize images first set the global
 * screen scale to 1, which makes points and pixels equal. The scrolling test puts the shared clock
 * in manual mode and moves time forward itself, so animations end at known moments.
 */
#include "Source/Platform/UI/Clock.h"
#include "Source/Platform/UI/Label.h"
#include "Source/Platform/UI/Screen.h"
#include "Source/Platform/UI/ShapeViews.h"
#include "Source/waveform/render/ImageMask.h"

#include <gtest/gtest.h>

using waveform::ImageMask;

namespace
{
// An artwork of solid colour, or with `spots` pixels of a second colour.
ui::Image artwork (int width, int height, juce::Colour fill, juce::Colour spot = {}, int spots = 0)
{
    // The pixel image is at least 1 x 1 even when a side of the artwork is zero; the zero goes
    // only into the size of the drawn image returned below.
    juce::Image pixels (juce::Image::RGB, std::max (width, 1), std::max (height, 1), true);
    pixels.clear (pixels.getBounds(), fill);
    // Spots fill the rows from the top left: 20 spots on a 32-pixel-wide artwork take the first 20
    // pixels of row 0, and the 33rd would start row 1.
    for (int i = 0; i < spots; ++i)
        pixels.setPixelAt (i % pixels.getWidth(), i / pixels.getWidth(), spot);
    if (width == 0 || height == 0)
        return ui::Image ({ (double) width, (double) height }, [pixels] (juce::Graphics& g, juce::Rectangle<float> area) {
            g.drawImage (pixels, area);
        });
    return ui::Image (pixels, 1.0);
}

// The palette is kept as three parallel float tables, one per channel, so the same index has to be
// used in all three.
juce::Colour entry (int index)
{
    return juce::Colour ((std::uint8_t) ImageMask::coverArtColorRed()[(size_t) index], (std::uint8_t) ImageMask::coverArtColorGreen()[(size_t) index],
                         (std::uint8_t) ImageMask::coverArtColorBlue()[(size_t) index]);
}

// The screen is global and is not put back on destruction, so the scale stays at 1 until something
// else sets it.
struct ScaleOne
{
    ScaleOne() { ui::Screen::setMain ({ 0.0, 0.0, 1334.0, 750.0 }, 1.0); }
};
} // namespace

TEST (ImageMask, ResizingMatchesTheShorterSide)
{
    ScaleOne scale;
    struct Row
    {
        int w, h;
        ui::Size target, result;
    };
    const Row rows[] = {
        { 400, 200, { 100, 100 }, { 200, 100 } },
        { 200, 400, { 100, 100 }, { 100, 200 } },
        { 300, 300, { 100, 50 }, { 100, 100 } },
        { 80, 60, { 100, 100 }, { 80, 60 } }, // fits: the image itself
    };
    // The larger of the two side ratios decides, so the result covers the target and may stick out
    // on one side. 400 x 200 into 100 x 100 has ratios 0.25 and 0.5, which gives 200 x 100.
    for (const auto& row : rows)
    {
        const auto resized = ImageMask::imageResize (artwork (row.w, row.h, juce::Colours::red), row.target);
        EXPECT_EQ (resized.size(), row.result) << row.w << " x " << row.h;
    }
}

TEST (ImageMask, NearestPaletteEntry)
{
    const std::pair<std::array<double, 3>, int> rows[] = {
        { { 220, 220, 220 }, 14 }, { { 0, 0, 0 }, 15 },   { { 10, 10, 10 }, 15 },
        { { 255, 0, 0 }, 0 },      { { 0, 0, 255 }, 10 }, { { 255, 255, 255 }, 14 },
    };
    for (const auto& [rgb, index] : rows)
        EXPECT_EQ (ImageMask::colorDistanceJudge (rgb[0], rgb[1], rgb[2]), index) << rgb[0] << " " << rgb[1] << " " << rgb[2];
    // Other expectations here name colours by index, so two table values are pinned as well.
    EXPECT_EQ (ImageMask::coverArtColorRed()[13], 255.0f);
    EXPECT_EQ (ImageMask::coverArtColorGreen()[9], 196.0f);
}

TEST (ImageMask, DominantColourOfArtworks)
{
    ScaleOne scale;
    struct Row
    {
        const char* what;
        ui::Image art;
        int expected;
    };
    // The result is not simply the palette entry nearest to the artwork: black gives 14 here,
    // though colorDistanceJudge puts black at 15. Colour also outranks grey, as 20 red pixels
    // among 1,024 are enough for entry 0.
    const Row rows[] = {
        { "black", artwork (64, 64, juce::Colours::black), 14 },
        { "grey", artwork (64, 48, juce::Colour (118, 121, 119)), 15 },
        { "grey with a few red pixels", artwork (32, 32, juce::Colour (120, 120, 120), juce::Colour (255, 0, 0), 20), 0 },
        // Half deck-2 blue, half pink: equal counts, the lower entry wins.
        { "a tie", [] {
              // Each half holds 16 x 32 = 512 pixels. Entry 13 is painted first and lies on the
              // left, so neither being met first nor having the higher index may decide the tie.
              juce::Image pixels (juce::Image::RGB, 32, 32, true);
              pixels.clear ({ 0, 0, 16, 32 }, entry (13));
              pixels.clear ({ 16, 0, 16, 32 }, entry (9));
              return ui::Image (pixels, 1.0);
          }(), 9 },
    };
    for (const auto& row : rows)
    {
        const auto colour = ImageMask::dominantColorExtraction (row.art);
        ASSERT_TRUE (colour.has_value()) << row.what;
        EXPECT_EQ (*colour, entry (row.expected)) << row.what;
    }
}

TEST (ImageMask, ArtworkWithAZeroSideHasNoColourAndNoMonochromeCopy)
{
    ScaleOne scale;
    // With no area there are no pixels to judge, so both optional results come back empty, while
    // the resize returns the size unchanged.
    const auto flat = artwork (0, 40, juce::Colours::red);
    EXPECT_FALSE (ImageMask::dominantColorExtraction (flat).has_value());
    EXPECT_FALSE (ImageMask::coverArtMonochrome (flat).has_value());
    EXPECT_EQ (ImageMask::imageResize (flat, { 20, 20 }).size(), (ui::Size { 0, 40 }));
}

TEST (ImageMask, MonochromeCopyAndEllipticMask)
{
    ScaleOne scale;
    const auto mono = ImageMask::coverArtMonochrome (artwork (400, 300, juce::Colour (200, 40, 40)));
    ASSERT_TRUE (mono.has_value());
    // The shorter side is brought to 200, so the width is 400 x 200 / 300 = 266.67, rounded to
    // 267.
    EXPECT_EQ (mono->size(), (ui::Size { 267.0, 200.0 })); // whole pixels at scale 1
    const auto pixels = mono->rasterize (1.0);
    const auto c = pixels.getPixelAt (100, 100);
    EXPECT_EQ (c.getRed(), c.getGreen());
    EXPECT_EQ (c.getGreen(), c.getBlue());
    // The grey is the weighted sum of the channels, 42.5 + 28.6 + 2.9 = 74.0; the margin of 2
    // absorbs rounding and resampling.
    EXPECT_NEAR (c.getRed(), 0.2126 * 200 + 0.7152 * 40 + 0.0722 * 40, 2.0);

    const auto round = ImageMask::maskImage (artwork (100, 100, juce::Colours::red), { 100, 100 }).rasterize (1.0);
    EXPECT_EQ (round.getPixelAt (50, 50).getAlpha(), 255);
    // The ellipse has its centre at 50 and a radius of 50. Pixel (2, 2) is about 68 away from the
    // centre, so it has to be fully transparent.
    EXPECT_EQ (round.getPixelAt (2, 2).getAlpha(), 0);
    EXPECT_EQ (round.getPixelAt (97, 97).getAlpha(), 0);
}

TEST (ImageMask, TitlesFadeOnlyWhenTheyOverflow)
{
    ui::Label label ({ 0, 0, 100, 20 });
    label.setFont (juce::Font (14.0f));
    label.setText ("Short");
    // A mask is set beforehand so that the null mask below proves a text that fits has its old
    // fade removed, not just that none was added.
    label.setMask (std::make_shared<ui::View>());
    ImageMask::textGradation (&label);
    EXPECT_EQ (label.getMask(), nullptr);

    label.setText ("A title much too long for a label of a hundred points");
    ImageMask::textGradation (&label);
    auto* fade = dynamic_cast<ui::GradientView*> (label.getMask());
    ASSERT_NE (fade, nullptr);
    ASSERT_EQ (fade->locations->size(), 2u);
    // The fade runs over the last 12 % of the width, from 88 to 100 points on this label.
    EXPECT_DOUBLE_EQ (fade->locations.get()[0], 0.88);
    EXPECT_DOUBLE_EQ (fade->locations.get()[1], 1.0);
    ImageMask::textGradation (nullptr);
}

TEST (ImageMask, TitleScrollsLastAndResume)
{
    // Time now passes only through advance(), so the durations can be checked just before and just
    // after their end.
    ui::Clock::shared().setManual (true);
    auto parent = std::make_shared<ui::View> (ui::Rect (0, 0, 400, 40));
    auto label = std::make_shared<ui::Label> (ui::Rect (10, 0, 100, 20));
    auto scroll = std::make_shared<ui::Label> (ui::Rect (10, 0, 150, 20));
    parent->addSubview (label);
    parent->addSubview (scroll);
    label->setText ("A title much too long for a label of a hundred points");
    scroll->setText (label->getText());

    double stored = 7.0;
    // The call returns the duration and writes to stored later, when the animation ends, so stored
    // has to outlive it. The scroll label travels from 10 to -190, 200 points in 5 s or 40 points
    // a second.
    EXPECT_DOUBLE_EQ (ImageMask::textRollGradation (*label, *scroll, stored, 0.0), 5.0);
    EXPECT_DOUBLE_EQ (label->getFrame().getX(), 10.0);   // the model at the end: home
    EXPECT_DOUBLE_EQ (scroll->getFrame().getX(), -190.0); // off to the left
    ui::Clock::shared().advance (4.9);
    EXPECT_TRUE (label->hasAnimations());
    ui::Clock::shared().advance (0.2);
    EXPECT_FALSE (label->hasAnimations());
    // A run that reaches its end resets the resume time to 0, replacing the 7.0 from before.
    EXPECT_EQ (stored, 0.0);
    EXPECT_TRUE (scroll->isHidden());

    // Two seconds in: starts 80 points further along and lasts 3 s.
    scroll->setX (10.0);
    EXPECT_DOUBLE_EQ (ImageMask::textRollGradation (*label, *scroll, stored, 2.0), 3.0);
    // The frame already holds the end position, so the place on screen has to be read from the
    // presentation frame: 10 - 2 x 40 = -70.
    EXPECT_DOUBLE_EQ (scroll->presentationFrame().getX(), -70.0);
    ui::Clock::shared().advance (1.0);
    label->removeAllAnimations();
    scroll->removeAllAnimations();
    // Breaking off stores the time since this call, 1 s, without the 2 s it was started with.
    EXPECT_NEAR (stored, 1.0, 1e-9);
    EXPECT_TRUE (scroll->isHidden());
}
