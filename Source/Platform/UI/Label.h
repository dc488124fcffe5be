#pragma once

#include "View.h"

namespace ui
{

// Text in a box: one font and colour, or an attributed string; optionally
// outlined (the glyphs stroked in another colour under the fill).
//
// Threads: the main thread only.
class Label : public View
{
public:
    using View::View;

    void setText (const juce::String& newText);
    const juce::String& getText() const { return text; }
    void setFont (const juce::Font& newFont);
    const juce::Font& getFont() const { return font; }
    void setTextColour (juce::Colour colour);
    juce::Colour getTextColour() const { return textColour; }
    void setJustification (juce::Justification j);
    void setNumberOfLines (int lines);

    // When set, drawn instead of the text (each run with its own font and colour).
    void setAttributedText (const juce::AttributedString& attributed);
    void clearAttributedText();

    // An outline of this width (points) around the glyphs; 0 for none.
    void setOutline (double width, juce::Colour colour);

    // The size the text needs on one line.
    Size intrinsicSize() const;

    void draw (juce::Graphics& g) override;
    juce::String typeName() const override { return "Label"; }
    juce::String describe() const override { return "\"" + text + "\""; }

    static juce::Font defaultFont();

private:
    juce::String text;
    juce::Font font = defaultFont();
    juce::Colour textColour = juce::Colours::black;
    juce::Justification justification = juce::Justification::centredLeft;
    int lines = 1;
    bool attributedSet = false;
    juce::AttributedString attributed;
    double outlineWidth = 0.0;
    juce::Colour outlineColour = juce::Colours::black;
};

// Draws `text` in `area` with the font, colour and justification, on one line
// (shrinking nothing, truncating with an ellipsis), optionally outlined.
void drawText (juce::Graphics& g, const juce::String& text, const juce::Font& font, juce::Colour colour,
               juce::Justification justification, juce::Rectangle<float> area, int lines = 1,
               double outlineWidth = 0.0, juce::Colour outlineColour = {});

} // namespace ui
