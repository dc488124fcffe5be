#pragma once

#include "Control.h"
#include "Image.h"

namespace ui
{

// A value between a minimum and a maximum along the slider's own x axis: a
// drag moves the value by the distance moved along that axis (in the
// slider's coordinates, so a turned slider follows the turned axis). Sends
// valueChanged on every change while dragging (continuous) or at the lift.
//
// Threads: the main thread only.
class Slider : public Control
{
public:
    using Control::Control;

    double getValue() const { return value; }
    void setValue (double newValue);
    Drawn<double> minimumValue { this, 0.0 }, maximumValue { this, 1.0 };
    bool continuous = true;

    Drawn<juce::Colour> minimumTrackColour { this, juce::Colour (0xff3c8cff) };
    Drawn<juce::Colour> maximumTrackColour { this, juce::Colour (0xff505058) };
    Drawn<juce::Colour> thumbColour { this, juce::Colours::white };
    static constexpr double thumbDiameter = 28.0;
    // Drawn at its own size (no taller than the slider) in place of the
    // round thumb when set.
    Drawn<Image> thumbImage { this };

    void draw (juce::Graphics& g) override;
    juce::String typeName() const override { return "Slider"; }
    juce::String describe() const override { return "value " + juce::String (value); }

protected:
    bool beginTracking (const Touch& touch) override;
    bool continueTracking (const Touch& touch) override;
    void endTracking (const Touch& touch) override;

private:
    double trackLength() const { return std::max (1.0, width() - thumbDiameter); }
    double value = 0.0;
    double lastX = 0.0;
    bool changedWhileTracking = false;
};

// An on/off switch: a tap (touch-up inside) flips it and sends valueChanged.
class Switch : public Control
{
public:
    using Control::Control;

    bool isOn() const { return on; }
    void setOn (bool value, bool animated = false);
    Drawn<juce::Colour> onTintColour { this, juce::Colour (0xff34c759) };

    void draw (juce::Graphics& g) override;
    juce::String typeName() const override { return "Switch"; }
    juce::String describe() const override { return on ? "on" : "off"; }

protected:
    void endTracking (const Touch& touch) override;

private:
    bool on = false;
};

} // namespace ui
