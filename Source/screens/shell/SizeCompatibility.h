#pragma once

#include "Source/Platform/UI/Geometry.h"

#include <optional>
#include <vector>

namespace shell
{

// The layout values the conversions scale by. The deck screen computes them
// in its first layout pass, before any of its views is laid out, and keeps
// them; until then every value is 0 and the safe-area and expansion
// conversions give no usable geometry.
struct ScreenGeometry
{
    ui::Size screenSize;          // the area inside the safe area, landscape
    double mainScreenWidth = 0.0; // the largest 16:9 box inside screenSize
    double mainScreenHeight = 0.0;
    bool safeArea = false;        // the screen has a safe area at the top or left
    double safeAreaLeft = 0.0, safeAreaTop = 0.0;

    bool isLaidOut() const { return screenSize.width > 0.0 && screenSize.height > 0.0 && mainScreenWidth > 0.0 && mainScreenHeight > 0.0; }
};

// Converts the screens' geometry, written for a landscape design space of
// 667 × 375 points, to the screen's points. Three conversions:
// - screen: scaled by the main screen's landscape size, every value rounded
//   down to whole points (design width 812 on a screen with a safe area);
// - safe area: scaled by the area inside the safe area, moved by the insets;
// - expansion: a view scaled by the safe-area size or the 16:9 box, centred
//   relative to a parent scaled by either.
//
// Threads: the main thread (the layout values are the deck screen's).
class SizeCompatibility
{
public:
    static constexpr double designWidth = 667.0;
    static constexpr double designHeight = 375.0;
    static constexpr double safeAreaDesignWidth = 812.0;
    static constexpr double baseEqualOffset = 72.5 / 812.0;

    // The layout values the conversions read (not owned; null: all 0).
    static void useGeometry (const ScreenGeometry* geometry);
    static const ScreenGeometry& geometry();

    // The main screen's size with the long side first, read afresh.
    static ui::Size GetScreenSize();

    // Kind 0 (position) and 1 (size): [⌊L·a/D⌋, ⌊b·S/375⌋]; kind 2 (font
    // size): [⌊L·a/D⌋]; any other kind: empty.
    static std::vector<double> getRect (double a, double b, long long kind);

    static ui::Rect RectMake (double x, double y, double w, double h);
    static ui::Size SizeMake (double w, double h);
    // The font of that name at the converted size; none for an unknown name.
    static std::optional<juce::Font> FontSize (const juce::String& name, float size);

    static ui::Rect RectMake_addSafeArea (double x, double y, double w, double h);
    static ui::Point PointMake_addSafeArea (double x, double y);
    static ui::Rect RectMake_baseEqual (double x, double y, double w, double h);
    static ui::Rect Rect_baseEqual (ui::Rect r);

    static ui::Rect RectMake_SafeArea (float x, float y, float w, float h, ui::Size base);
    // `base` is the parent's size in design points (never zero).
    static ui::Rect RectMake_XY (float x, float y, float w, float h, ui::Size base, bool selfExpansion, bool parentExpansion);
    static ui::Rect RectMake_WAVE (float x, float y, float w, float h, ui::Size base);
};

} // namespace shell
