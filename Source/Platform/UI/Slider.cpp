/*
 * Turns tracked touches into a slider's value or a switch's state, and draws both. setValue() and
 * setOn() only store and request a redraw; valueChanged is sent from the tracking methods alone,
 * so a value set by code sends no action.
 */
#include "Slider.h"

namespace ui
{

void Slider::setValue (double newValue)
{
    const double low = minimumValue, high = maximumValue;
    // The limits are put in order first, so a reversed range works: with minimum 10 and maximum 0,
    // a value of 12 becomes 10.
    value = juce::jlimit (std::min (low, high), std::max (low, high), newValue);
    setNeedsDisplay();
}

bool Slider::beginTracking (const Touch& touch)
{
    lastX = touch.locationIn (this).x;
    changedWhileTracking = false;
    return true;
}

bool Slider::continueTracking (const Touch& touch)
{
    const auto x = touch.locationIn (this).x;
    const auto before = value;
    // A drag is relative to the last touch position: on a slider 128 wide the track is 100, so
    // moving 25 to the right adds a quarter of the range.
    setValue (value + (x - lastX) / trackLength() * (maximumValue - minimumValue));
    lastX = x;
    if (value != before)
    {
        changedWhileTracking = true;
        if (continuous)
            sendActions (valueChanged);
    }
    return true;
}

void Slider::endTracking (const Touch&)
{
    // Sent once at the lift if any move changed the value, even when the drag ended back where it
    // began.
    if (changedWhileTracking && ! continuous)
        sendActions (valueChanged);
}

void Slider::draw (juce::Graphics& g)
{
    const auto range = maximumValue - minimumValue;
    const auto fraction = range == 0.0 ? 0.0 : (value - minimumValue) / range;
    const auto cy = (float) height() * 0.5f;
    const auto x0 = (float) thumbDiameter * 0.5f;
    const auto thumbX = x0 + (float) (fraction * trackLength());
    g.setColour (maximumTrackColour);
    g.fillRoundedRectangle (x0, cy - 2.0f, (float) trackLength(), 4.0f, 2.0f);
    g.setColour (minimumTrackColour);
    g.fillRoundedRectangle (x0, cy - 2.0f, thumbX - x0, 4.0f, 2.0f);
    if (const auto& thumbImage = this->thumbImage.get())
    {
        // A taller image shrinks in proportion: 40 by 56 in a slider 28 high is drawn 20 by 28.
        const auto h = std::min (thumbImage.size().height, height());
        const auto w = thumbImage.size().height > 0.0 ? thumbImage.size().width * h / thumbImage.size().height : 0.0;
        thumbImage.drawIn (g, { thumbX - w * 0.5, cy - h * 0.5, w, h });
        return;
    }
    g.setColour (thumbColour);
    const auto d = (float) thumbDiameter;
    g.fillEllipse (thumbX - d * 0.5f, cy - d * 0.5f, d, d);
}

void Switch::setOn (bool value, bool)
{
    on = value;
    setNeedsDisplay();
}

void Switch::endTracking (const Touch& touch)
{
    // A lift outside the bounds leaves the switch as it was.
    if (pointInside (touch.locationIn (this)))
    {
        setOn (! on);
        sendActions (valueChanged);
    }
}

void Switch::draw (juce::Graphics& g)
{
    const auto b = getBounds().toFloat();
    const auto r = b.getHeight() * 0.5f;
    g.setColour (on ? onTintColour : juce::Colour (0xff606068));
    g.fillRoundedRectangle (b, r);
    g.setColour (juce::Colours::white);
    const auto knob = b.getHeight() - 4.0f;
    g.fillEllipse (on ? b.getRight() - 2.0f - knob : b.getX() + 2.0f, b.getY() + 2.0f, knob, knob);
}

} // namespace ui
