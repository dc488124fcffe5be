/*
 * Checks how design coordinates, made for a 667 × 375 screen, are turned into rectangles and font
 * sizes for other screens. A helper sets the main screen and hands the layout code a geometry
 * worked out from the same size, then withdraws it when its scope ends. The conversions read that
 * shared geometry, so a helper object has to be alive while they are called. The last test takes
 * the geometry away and expects an empty rectangle.
 */
#include "Source/Platform/UI/Font.h"
#include "Source/Platform/UI/Screen.h"
#include "Source/screens/shell/SizeCompatibility.h"

#include <gtest/gtest.h>

using shell::SizeCompatibility;

namespace
{
// The main screen at a size, with the layout values a deck screen of that
// size would compute (no safe area unless given).
struct ScreenAt
{
    ScreenAt (double width, double height, double scale = 1.0, double insetLeft = 0.0, double insetRight = 0.0)
    {
        ui::Screen::setMain ({ 0.0, 0.0, width, height }, scale);
        ui::Screen::resetForTests();
        // Long and short side are used instead of width and height, so 414 × 896 yields the same
        // geometry as 896 × 414.
        const double longSide = std::max (width, height), shortSide = std::min (width, height);
        // The left inset alone decides whether the screen counts as having a safe area.
        geometry.safeArea = insetLeft > 0.0;
        geometry.safeAreaLeft = insetLeft;
        geometry.screenSize = { longSide - insetLeft - insetRight, shortSide };
        // The largest 16:9 area that fits. For 812 × 375 with insets of 44 the width left is 724,
        // but 375 * 16 / 9 is about 666.7, so the height sets the limit.
        geometry.mainScreenWidth = std::min (geometry.screenSize.width, geometry.screenSize.height * 16.0 / 9.0);
        geometry.mainScreenHeight = geometry.mainScreenWidth * 9.0 / 16.0;
        // Passes the address of a member, so the destructor must withdraw it before the geometry
        // is gone.
        SizeCompatibility::useGeometry (&geometry);
    }
    ~ScreenAt() { SizeCompatibility::useGeometry (nullptr); }

    shell::ScreenGeometry geometry;
};
} // namespace

TEST (SizeCompatibility, TheDesignScreenRoundsDownToWholePoints)
{
    ScreenAt screen (667.0, 375.0);
    EXPECT_EQ (SizeCompatibility::RectMake (100.6, 20.9, 50.99, 10.2), ui::Rect (100.0, 20.0, 50.0, 10.0));
    // The third argument selects the result: 3 gives an empty list, 2 a single value, which stays
    // 12 at the design size.
    EXPECT_EQ (SizeCompatibility::getRect (1.0, 2.0, 3).size(), 0u);
    EXPECT_EQ (SizeCompatibility::getRect (12.0, 0.0, 2), std::vector<double> { 12.0 });
}

TEST (SizeCompatibility, ASafeAreaScreenKeepsTheDesignWidthAndCentresTheBaseEqualRectangle)
{
    ScreenAt screen (812.0, 375.0, 1.0, 44.0, 44.0);
    EXPECT_EQ (SizeCompatibility::RectMake (0.0, 0.0, 667.0, 375.0), ui::Rect (0.0, 0.0, 667.0, 375.0));
    const auto centred = SizeCompatibility::RectMake_baseEqual (0.0, 0.0, 667.0, 375.0);
    // Half of what is left beside the design width: (812 - 667) / 2 = 72.5.
    EXPECT_DOUBLE_EQ (centred.getX(), 72.5);
    EXPECT_DOUBLE_EQ (centred.getY(), 0.0);
}

TEST (SizeCompatibility, FontSizesScaleWithTheLongSide)
{
    ScreenAt screen (896.0, 414.0);
    // 12 * 896 / 667 is about 16.12, cut to 16.
    EXPECT_EQ (SizeCompatibility::getRect (12.0, 0.0, 2)[0], 16.0);
    const auto font = SizeCompatibility::FontSize ("HelveticaNeue", 12.0f);
    ASSERT_TRUE (font.has_value());
    EXPECT_FLOAT_EQ (font->getHeight(), ui::Font::named ("HelveticaNeue", 16.0)->getHeight());
}

TEST (SizeCompatibility, PortraitGivesTheLandscapeResults)
{
    // The screens live in separate blocks, so the first geometry is withdrawn before the second is
    // installed.
    ui::Rect landscape, portrait;
    {
        ScreenAt screen (896.0, 414.0);
        landscape = SizeCompatibility::RectMake (33.3, 44.4, 55.5, 66.6);
    }
    {
        ScreenAt screen (414.0, 896.0);
        portrait = SizeCompatibility::RectMake (33.3, 44.4, 55.5, 66.6);
    }
    EXPECT_EQ (portrait, landscape);
}

TEST (SizeCompatibility, TheExpansionConversionDoesNotDependOnTheBaseSize)
{
    for (const double scale : { 1.0, 2.0 })
    {
        ScreenAt screen (1334.0, 750.0, scale);
        const auto withParent = SizeCompatibility::RectMake_XY (10.5f, 20.25f, 100.0f, 40.0f, { 667.0, 218.0 }, true, true);
        // A square, a common and an extreme base: a result that depended on the base would differ
        // widely between them.
        for (const auto base : { ui::Size { 1.0, 1.0 }, ui::Size { 300.0, 57.0 }, ui::Size { 9999.0, 0.5 } })
        {
            const auto r = SizeCompatibility::RectMake_XY (10.5f, 20.25f, 100.0f, 40.0f, base, true, true);
            EXPECT_NEAR (r.getX(), withParent.getX(), 1e-6) << scale;
            EXPECT_NEAR (r.getY(), withParent.getY(), 1e-6) << scale;
            EXPECT_EQ (r.getWidth(), withParent.getWidth());
        }
        // Both expansions on: scaled by the safe-area size (here the screen).
        EXPECT_NEAR (withParent.getX(), 21.0, 1e-5);
        // The screen is twice the design width, 1334 / 667, so 10.5 becomes 21 and 100 becomes
        // 200, at either screen scale.
        EXPECT_NEAR (withParent.getWidth(), 200.0, 1e-4);
        EXPECT_EQ (SizeCompatibility::RectMake_WAVE (10.5f, 20.25f, 100.0f, 40.0f, { 667.0, 218.0 }), withParent);
    }
}

TEST (SizeCompatibility, NothingIsScaledBeforeTheLayoutValuesExist)
{
    SizeCompatibility::useGeometry (nullptr);
    EXPECT_EQ (SizeCompatibility::RectMake_XY (10.0f, 10.0f, 100.0f, 40.0f, { 667.0, 218.0 }, true, true), ui::Rect());
}
