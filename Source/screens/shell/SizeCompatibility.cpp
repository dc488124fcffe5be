/*
 * Converts rectangles, sizes and font sizes from a 667 by 375 design space to screen points. There
 * are two families: getRect and the functions built on it measure the live screen and round down
 * to whole points, while RectMake_SafeArea and RectMake_XY scale by the stored ScreenGeometry and
 * keep fractions. Both take the safe-area insets from that geometry, which has to be installed
 * with useGeometry first; until then a default one stands in.
 */
#include "SizeCompatibility.h"

#include "Source/Platform/UI/Font.h"
#include "Source/Platform/UI/Screen.h"

#include <cmath>

namespace shell
{

namespace
{
constexpr double kInverseWidth = 1.0 / 667.0;
constexpr double kInverseHeight = 1.0 / 375.0;

// Not owned: the geometry passed to useGeometry must stay alive until another one, or null,
// replaces it.
const ScreenGeometry* current = nullptr;

double designWidthNow()
{
    return SizeCompatibility::geometry().safeArea ? SizeCompatibility::safeAreaDesignWidth : SizeCompatibility::designWidth;
}

// The view's rectangle scaled by (kx, ky): steps shared by the safe-area and
// expansion conversions (products in double precision rounded to floats).
struct Scaled
{
    float x, y, w, h, halfW, halfH;
};

Scaled scaled (double kx, double ky, float x, float y, float w, float h)
{
    Scaled s;
    s.x = (float) (kx * x);
    s.y = (float) (ky * y);
    s.w = (float) (kx * w);
    s.h = (float) (ky * h);
    s.halfW = s.w * 0.5f;
    s.halfH = s.h * 0.5f;
    return s;
}
} // namespace

void SizeCompatibility::useGeometry (const ScreenGeometry* geometry)
{
    current = geometry;
}

const ScreenGeometry& SizeCompatibility::geometry()
{
    static const ScreenGeometry none;
    return current != nullptr ? *current : none;
}

// The longer side is always reported as the width, so a portrait 375 by 667 screen gives 667 by
// 375.
ui::Size SizeCompatibility::GetScreenSize()
{
    const auto bounds = ui::Screen::mainBounds();
    if (bounds.getWidth() >= bounds.getHeight())
        return { bounds.getWidth(), bounds.getHeight() };
    return { bounds.getHeight(), bounds.getWidth() };
}

// Kinds 0 and 1 give a horizontal and a vertical value, kind 2 only the horizontal one, and any
// other kind an empty vector, so callers may index only what their kind returns. On a screen 414
// high, a b of 100 becomes 110.4 and is floored to 110.
std::vector<double> SizeCompatibility::getRect (double a, double b, long long kind)
{
    const auto screen = GetScreenSize();
    const double first = std::floor (screen.width * a / designWidthNow());
    if (kind == 0 || kind == 1)
        return { first, std::floor (b * kInverseHeight * screen.height) };
    if (kind == 2)
        return { first };
    return {};
}

// Position and size are floored separately, so edges can fall a point short of a neighbour's: on a
// screen 414 high, y 5 and h 5 give 5 + 5 = 10, while a y of 10 gives 11.
ui::Rect SizeCompatibility::RectMake (double x, double y, double w, double h)
{
    const auto position = getRect (x, y, 0);
    const auto size = getRect (w, h, 1);
    // The values pass through 32-bit floats on their way, which keeps whole points exact.
    return { (double) (float) position[0], (double) (float) position[1], (double) (float) size[0], (double) (float) size[1] };
}

ui::Size SizeCompatibility::SizeMake (double w, double h)
{
    const auto size = getRect (w, h, 1);
    return { (double) (float) size[0], (double) (float) size[1] };
}

// Fonts scale with the screen width alone and are floored like the rectangles; the 0.0 is a height
// that kind 2 ignores.
std::optional<juce::Font> SizeCompatibility::FontSize (const juce::String& name, float size)
{
    return ui::Font::named (name, getRect (size, 0.0, 2)[0]);
}

// The insets are already in screen points, so they are added after scaling and are not scaled
// themselves.
ui::Rect SizeCompatibility::RectMake_addSafeArea (double x, double y, double w, double h)
{
    const auto r = RectMake (x, y, w, h);
    return { geometry().safeAreaLeft + r.getX(), geometry().safeAreaTop + r.getY(), r.getWidth(), r.getHeight() };
}

ui::Point SizeCompatibility::PointMake_addSafeArea (double x, double y)
{
    const auto r = RectMake (x, y, 0.0, 0.0);
    return { geometry().safeAreaLeft + r.getX(), geometry().safeAreaTop + r.getY() };
}

ui::Rect SizeCompatibility::RectMake_baseEqual (double x, double y, double w, double h)
{
    auto r = RectMake_addSafeArea (x, y, w, h);
    const auto& g = geometry();
    // With a safe area, the insets just added are taken off again and x moves by baseEqualOffset
    // times the screen width instead. Without one, the rectangle is returned as it came.
    if (g.safeArea)
    {
        const double centred = std::fma (GetScreenSize().width, baseEqualOffset, r.getX());
        r.setX (centred - g.safeAreaLeft);
        r.setY (r.getY() - g.safeAreaTop);
    }
    return r;
}

ui::Rect SizeCompatibility::Rect_baseEqual (ui::Rect r)
{
    return RectMake_baseEqual (r.getX(), r.getY(), r.getWidth(), r.getHeight());
}

ui::Rect SizeCompatibility::RectMake_SafeArea (float x, float y, float w, float h, ui::Size)
{
    const auto& g = geometry();
    const double kx = g.screenSize.width * kInverseWidth;
    const double ky = g.screenSize.height * kInverseHeight;
    const auto s = scaled (kx, ky, x, y, w, h);
    const float centreX = s.halfW + s.x;
    const float centreY = s.halfH + s.y;
    // The half sizes cancel out, so the origin is the inset plus the scaled position: with kx at
    // 1, an inset of 44 and x of 10 give 54.
    return { (g.safeAreaLeft - s.halfW) + centreX, (g.safeAreaTop - s.halfH) + centreY, s.w, s.h };
}

ui::Rect SizeCompatibility::RectMake_XY (float x, float y, float w, float h, ui::Size base, bool selfExpansion,
                                         bool parentExpansion)
{
    const auto& g = geometry();
    // Before the deck screen's first layout pass there is nothing to scale
    // by; a zero rectangle rather than a division by zero.
    if (! g.isLaidOut() || base.width == 0.0 || base.height == 0.0)
        return {};
    // The self flag picks the dimensions that scale the rectangle's size, the parent flag those
    // that place its centre.
    const double selfW = selfExpansion ? g.screenSize.width : g.mainScreenWidth;
    const double selfH = selfExpansion ? g.screenSize.height : g.mainScreenHeight;
    const double parentW = parentExpansion ? g.screenSize.width : g.mainScreenWidth;
    const double parentH = parentExpansion ? g.screenSize.height : g.mainScreenHeight;
    const double kx = selfW * kInverseWidth;
    const double ky = selfH * kInverseHeight;
    const auto s = scaled (kx, ky, x, y, w, h);
    const float centreX = s.halfW + s.x;
    const float centreY = s.halfH + s.y;
    // The base width cancels apart from rounding, leaving centreX * parentW / selfW - halfW. With
    // selfW 667, parentW 1334, x 100 and w 50, the centre moves from 125 to 250, so the result
    // starts at 225 and stays 50 wide.
    const double outX = centreX * ((base.width * kInverseWidth) * parentW) / (kx * base.width) - s.halfW;
    const double outY = centreY * ((base.height * kInverseHeight) * parentH) / (ky * base.height) - s.halfH;
    return { outX, outY, s.w, s.h };
}

// With both flags set, self and parent dimensions are equal, so the centre stays put and this is a
// plain scaling to the geometry's screen size, with no insets added.
ui::Rect SizeCompatibility::RectMake_WAVE (float x, float y, float w, float h, ui::Size base)
{
    return RectMake_XY (x, y, w, h, base, true, true);
}

} // namespace shell
