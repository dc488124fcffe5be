#pragma once

#include "Control.h"
#include "Image.h"

#include <map>
#include <optional>

namespace ui
{

// A control with a title, an image and a background per state. A state with
// nothing set shows the selected state's value (for a selected state), else
// the normal state's. The image sits left of the title, both centred; the
// background image fills the bounds.
//
// Threads: the main thread only.
class Button : public Control
{
public:
    using Control::Control;

    void setTitle (const juce::String& title, int forState = normal);
    void setTitleColour (juce::Colour colour, int forState = normal);
    void setImage (const Image& image, int forState = normal);
    void setBackgroundImage (const Image& image, int forState = normal);
    void setBackgroundColourForState (juce::Colour colour, int forState);
    void setFont (const juce::Font& font);
    const juce::Font& getFont() const { return font; }

    juce::String currentTitle() const;
    juce::Colour currentTitleColour() const;
    Image currentImage() const;
    Image currentBackgroundImage() const;

    // Space between the bounds and the content, in points.
    Drawn<juce::BorderSize<double>> contentInsets { this };
    Drawn<double> imageTitleSpacing { this, 4.0 };
    // Disabled buttons without a disabled look of their own are drawn dimmer.
    Drawn<bool> dimsWhenDisabled { this, true };

    void draw (juce::Graphics& g) override;
    juce::String typeName() const override { return "Button"; }
    juce::String describe() const override;

private:
    template <typename Value>
    static std::optional<Value> lookup (const std::map<int, Value>& values, int state);

    std::map<int, juce::String> titles;
    std::map<int, juce::Colour> titleColours;
    std::map<int, Image> images, backgroundImages;
    std::map<int, juce::Colour> backgrounds;
    juce::Font font = juce::Font (15.0f);
    bool fontSet = false;
};

} // namespace ui
