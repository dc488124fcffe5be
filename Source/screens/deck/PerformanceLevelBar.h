#pragma once

#include "Source/Platform/UI/ShapeViews.h"
#include "Source/Platform/UI/Slider.h"

#include <memory>

namespace deck
{

// What the performance panels' sliders share: a slider from -1 to +1 whose
// track is invisible (the level bar beside it shows the value), the turned
// (upright) placing of such a slider, and the level bar's fill.
//
// Threads: the main thread only.
class PerformanceLevelBar
{
public:
    // A -1..+1 slider at `value` with the knob image and clear tracks.
    static std::shared_ptr<ui::Slider> makeSlider (const juce::String& identifier, double value);
    // Turns the slider by -90 degrees (its minimum at the bottom) so that it
    // covers `rect` on screen.
    static void placeTurned (ui::Slider& slider, ui::Rect rect);
    // The fill of a level bar for a value (-1..+1): (v + 1) / 2 of the base,
    // from its bottom upward (vertical) or from its left edge rightward; an
    // empty fill keeps 0.1 point.
    static void sliderColorMeter (const ui::View& base, ui::View& fill, float value, bool vertical = true);
    // A level bar's base and fill (the accent colour), added to `parent`.
    static std::shared_ptr<ui::ImageView> makeBase (ui::View& parent);
    static std::shared_ptr<ui::ImageView> makeFill (ui::View& parent);
    // A reported slider value taken into -1..+1 (the nearest end; a value
    // that is not a number reads 0).
    static float reportedValue (const juce::var& value);
};

} // namespace deck
