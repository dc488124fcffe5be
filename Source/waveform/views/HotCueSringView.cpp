#include "HotCueSringView.h"

#include "Source/Platform/UI/Font.h"

namespace waveform
{

namespace
{
// 10 points whatever the screen scale; the outline is 2 % of it, drawn
// over the filled glyphs' edges.
constexpr float kFontSize = 10.0f;
constexpr float kOutlineWidth = kFontSize * 0.02f;
} // namespace

void HotCueSringView::createHotCue (const juce::String& text, juce::Colour colour)
{
    setBackgroundColour (juce::Colours::transparentBlack);
    string = text;
    attrColor = colour;
    setNeedsDisplay();
}

void HotCueSringView::draw (juce::Graphics& g)
{
    if (string.isEmpty())
        return;
    const auto font = ui::Font::named ("HelveticaNeue-Medium", kFontSize).value_or (ui::Font::system (kFontSize));
    // Top-left: the first line's baseline one ascent down.
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, string, 0.0f, font.getAscent());
    juce::Path path;
    glyphs.createPath (path);
    g.setColour (attrColor);
    g.fillPath (path);
    g.setColour (juce::Colours::black);
    g.strokePath (path, juce::PathStrokeType (kOutlineWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

} // namespace waveform
