/*
 * Keeps a label's text and style and paints them. The setters store a value and ask for a redraw;
 * draw then paints either the attributed string or the plain text, the latter through the free
 * function drawText, which takes everything as arguments and so also serves callers without a
 * Label.
 */
#include "Label.h"

#include "Font.h"

namespace ui
{

juce::Font Label::defaultFont() { return Font::system (17.0); }

void Label::setText (const juce::String& newText)
{
    // Setting the same text again costs no redraw.
    if (newText == text)
        return;
    text = newText;
    setNeedsDisplay();
}
void Label::setFont (const juce::Font& newFont) { font = newFont; setNeedsDisplay(); }
void Label::setTextColour (juce::Colour colour)
{
    if (colour == textColour)
        return;
    textColour = colour;
    setNeedsDisplay();
}
void Label::setJustification (juce::Justification j) { justification = j; setNeedsDisplay(); }
void Label::setNumberOfLines (int n) { lines = n; setNeedsDisplay(); }

void Label::setAttributedText (const juce::AttributedString& value)
{
    attributed = value;
    attributedSet = true;
    setNeedsDisplay();
}

void Label::clearAttributedText()
{
    // Only the flag is dropped: the plain text, font and colour were kept all along and show again
    // at the next draw.
    attributedSet = false;
    setNeedsDisplay();
}

void Label::setOutline (double width, juce::Colour colour)
{
    outlineWidth = width;
    outlineColour = colour;
    setNeedsDisplay();
}

Size Label::intrinsicSize() const
{
    // Measured from the plain text and font alone, whatever the line limit or outline.
    return { (double) font.getStringWidthFloat (text), (double) font.getHeight() };
}

void Label::draw (juce::Graphics& g)
{
    const auto area = getBounds().toFloat();
    if (attributedSet)
    {
        attributed.draw (g, area);
        return;
    }
    drawText (g, text, font, textColour, justification, area, lines, outlineWidth, outlineColour);
}

void drawText (juce::Graphics& g, const juce::String& text, const juce::Font& font, juce::Colour colour,
               juce::Justification justification, juce::Rectangle<float> area, int lines, double outlineWidth,
               juce::Colour outlineColour)
{
    if (text.isEmpty())
        return;
    if (outlineWidth <= 0.0)
    {
        g.setFont (font);
        g.setColour (colour);
        if (lines == 1)
            g.drawText (text, area, justification, true);
        else
            g.drawFittedText (text, area.toNearestInt(), justification, lines <= 0 ? 1000 : lines, 1.0f);
        return;
    }

    // Outlined text: the glyph outlines are stroked, then filled over.
    juce::GlyphArrangement glyphs;
    glyphs.addFittedText (font, text, area.getX(), area.getY(), area.getWidth(), area.getHeight(), justification,
                          lines <= 0 ? 1000 : lines, 1.0f);
    juce::Path path;
    glyphs.createPath (path);
    g.setColour (outlineColour);
    // A stroke is centred on the glyph edge and its inner half is covered by the fill, hence the
    // doubling: a width of 2 strokes 4 and shows 2 outside. The fill must come second, or the
    // stroke would eat into the letters.
    g.strokePath (path, juce::PathStrokeType ((float) outlineWidth * 2.0f, juce::PathStrokeType::curved,
                                              juce::PathStrokeType::rounded));
    g.setColour (colour);
    g.fillPath (path);
}

} // namespace ui
