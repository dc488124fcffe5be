#pragma once

#include "View.h"

namespace ui
{

// Read-only text of any length: wrapped by words (CJK text between any two
// characters, in the CJK font) inside an inset of 8 points above and below
// and 5 at the sides, drawn from the top, and scrolled by a drag when it is
// taller than the view.
//
// Threads: the main thread only.
class TextView : public View
{
public:
    static constexpr double insetY = 8.0, insetX = 5.0;

    explicit TextView (Rect frame = {});

    void setText (const juce::String& newText);
    const juce::String& getText() const { return text; }
    void setFont (const juce::Font& newFont);
    const juce::Font& getFont() const { return font; }
    void setTextColour (juce::Colour colour);
    juce::Colour getTextColour() const { return textColour; }

    // The wrapped text's height with its insets, at the view's width.
    double contentHeight() const;
    double contentOffset() const { return offset; }
    // Kept between 0 and the content height less the view's height.
    void setContentOffset (double newOffset);

    void setFrame (Rect newFrame) override;
    void draw (juce::Graphics& g) override;
    juce::String typeName() const override { return "TextView"; }
    juce::String describe() const override { return "\"" + text.substring (0, 40) + "\""; }

private:
    const juce::TextLayout& layout() const;
    void changed();

    juce::String text;
    juce::Font font { 12.0f };
    juce::Colour textColour = juce::Colours::black;
    double offset = 0.0;
    // The text laid out for laidOutWidth (0: not laid out).
    mutable juce::TextLayout laidOut;
    mutable double laidOutWidth = 0.0;
};

} // namespace ui
