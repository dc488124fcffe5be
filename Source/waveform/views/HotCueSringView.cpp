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
    // The glyphs and their outline are made once here, not at every paint.
    glyphs.clear();
    outline.clear();
    if (string.isNotEmpty())
    {
        const auto font = ui::Font::named ("HelveticaNeue-Medium", kFontSize).value_or (ui::Font::system (kFontSize));
        // Top-left: the first line's baseline one ascent down.
        juce::GlyphArrangement arrangement;
        arrangement.addLineOfText (font, string, 0.0f, font.getAscent());
        arrangement.createPath (glyphs);
        juce::PathStrokeType (kOutlineWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
            .createStrokedPath (outline, glyphs);
    }
    setNeedsDisplay();
}

void HotCueSringView::draw (juce::Graphics& g)
{
    if (glyphs.isEmpty())
        return;
    g.setColour (attrColor);
    g.fillPath (glyphs);
    g.setColour (juce::Colours::black);
    g.fillPath (outline);
}

} // namespace waveform
