/*
 * Supplies the parts of a level control: a slider with clear tracks, its quarter turn, the bar's
 * base and fill, and the limiting of reported values. No state is kept between calls; a caller
 * places the base first, then has the fill sized from it whenever the value changes.
 */
#include "PerformanceLevelBar.h"

#include "Source/screens/shell/Palette.h"

#include <cmath>

namespace deck
{

std::shared_ptr<ui::Slider> PerformanceLevelBar::makeSlider (const juce::String& identifier, double value)
{
    auto slider = std::make_shared<ui::Slider>();
    slider->minimumValue = -1.0;
    slider->maximumValue = 1.0;
    slider->setValue (value);
    slider->identifier = identifier;
    slider->minimumTrackColour = slider->maximumTrackColour = juce::Colours::transparentBlack;
    slider->thumbImage = ui::Image::named ("img_slider_knob.png");
    return slider;
}

void PerformanceLevelBar::placeTurned (ui::Slider& slider, ui::Rect rect)
{
    // The frame is the unturned one: as long as the rectangle is high,
    // centred on it.
    slider.setTransform ({});
    // For a rectangle 30 wide and 200 high the frame is 200 by 30 around the same centre; the
    // quarter turn then makes it cover the rectangle.
    slider.setFrame (rect.withSizeKeepingCentre (rect.getHeight(), rect.getWidth()));
    slider.setTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi));
}

void PerformanceLevelBar::sliderColorMeter (const ui::View& base, ui::View& fill, float value, bool vertical)
{
    const auto b = base.getFrame();
    // A value of 0.5 gives 0.75, so 75 points of a base 100 high. Values are not limited here.
    const double share = (value + 1.0) / 2.0;
    if (vertical)
    {
        double h = share * b.getHeight();
        if (h <= 0.0)
            h = 0.1;
        // Uses the base's frame coordinates, so both views need the same parent.
        fill.setFrame ({ b.getX(), b.getBottom() - h, b.getWidth(), h });
    }
    else
    {
        double w = share * b.getWidth();
        if (w <= 0.0)
            w = 0.1;
        fill.setFrame ({ b.getX(), b.getY(), w, b.getHeight() });
    }
}

std::shared_ptr<ui::ImageView> PerformanceLevelBar::makeBase (ui::View& parent)
{
    auto base = std::make_shared<ui::ImageView>();
    base->userInteractionEnabled = false;
    parent.addSubview (base);
    return base;
}

std::shared_ptr<ui::ImageView> PerformanceLevelBar::makeFill (ui::View& parent)
{
    auto fill = makeBase (parent);
    fill->setBackgroundColour (shell::Palette::accent);
    return fill;
}

float PerformanceLevelBar::reportedValue (const juce::var& value)
{
    const auto number = (double) value;
    // Tested first because a NaN fails both of jlimit's comparisons and would pass through.
    return std::isnan (number) ? 0.0f : (float) juce::jlimit (-1.0, 1.0, number);
}

} // namespace deck
