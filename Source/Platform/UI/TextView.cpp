/*
 * Wraps text into a cached layout and draws it shifted up by the scroll offset. Setting the text,
 * font or colour drops the cache, and the offset is then clamped against the new height, which
 * builds the layout again at once. Line breaks for CJK text are put in beforehand, and the layout
 * itself does the word wrapping; both measure against the same width.
 */
#include "TextView.h"

#include "Font.h"
#include "GestureRecognizer.h"

namespace ui
{

TextView::TextView (Rect initialFrame) : View (initialFrame)
{
    clipsToBounds = true;
    addGestureRecognizer (makeScrollingPan (*this, [this] { return offset; },
                                            [this] (double newOffset) { setContentOffset (newOffset); }));
}

void TextView::setText (const juce::String& newText)
{
    text = newText;
    changed();
}

void TextView::setFont (const juce::Font& newFont)
{
    font = newFont;
    changed();
}

void TextView::setTextColour (juce::Colour colour)
{
    textColour = colour;
    changed();
}

void TextView::changed()
{
    // Zero never equals a wrap width, which is at least 1, so the next layout() call rebuilds. A
    // colour change needs this too, since the colours are stored in the laid-out text.
    laidOutWidth = 0.0;
    setContentOffset (offset);
    setNeedsDisplay();
}

void TextView::setFrame (Rect newFrame)
{
    View::setFrame (newFrame);
    // A wider view can make the text shorter, so the old offset may lie past the new end.
    setContentOffset (offset);
}

namespace
{
// `text` with line breaks where lines of CJK text (which has no spaces to
// break at) reach `width`: such text may break between any two characters,
// other text at spaces as the layout breaks it.
juce::String withCJKLineBreaks (const juce::String& text, const juce::Font& font, const juce::Font& cjkFont, double width)
{
    juce::String laid;
    double x = 0.0;
    juce::String word;
    const auto flushWord = [&]
    {
        if (word.isEmpty())
            return;
        const auto w = (double) font.getStringWidthFloat (word);
        // At width 100 with x at 80, a word of 30 moves to a new line and x becomes 30. A run of
        // spaces causes no break here, and a word too wide for a whole line is left to the layout.
        if (x > 0.0 && x + w > width && ! juce::CharacterFunctions::isWhitespace (word[0]))
        {
            laid += '\n';
            x = 0.0;
        }
        laid += word;
        x += w;
        word.clear();
    };
    for (auto c : text)
    {
        if (c == '\n')
        {
            flushWord();
            laid += c;
            x = 0.0;
        }
        else if (Font::isCJK (c))
        {
            flushWord();
            const auto w = (double) cjkFont.getStringWidthFloat (juce::String::charToString (c));
            // With characters 12 wide and a width of 50, four fit (48) and the fifth starts a
            // line. The test on x stops a break at the start of a line, however narrow the view.
            if (x > 0.0 && x + w > width)
            {
                laid += '\n';
                x = 0.0;
            }
            laid += c;
            x += w;
        }
        else
        {
            // A word ends where spaces begin and the reverse.
            if (word.isNotEmpty() && juce::CharacterFunctions::isWhitespace (c) != juce::CharacterFunctions::isWhitespace (word[0]))
                flushWord();
            word += c;
        }
    }
    flushWord();
    return laid;
}
} // namespace

const juce::TextLayout& TextView::layout() const
{
    const auto wrapWidth = std::max (1.0, width() - 2.0 * insetX);
    if (laidOutWidth != wrapWidth)
    {
        // CJK characters come from their own font.
        const auto cjkFont = Font::cjk (font.getHeightInPoints());
        juce::AttributedString attributed;
        juce::String run;
        bool runIsCJK = false;
        for (auto c : withCJKLineBreaks (text, font, cjkFont, wrapWidth))
        {
            const bool cjk = Font::isCJK (c);
            // One run holds one font, so it is appended wherever the text changes between CJK and
            // other characters.
            if (cjk != runIsCJK && run.isNotEmpty())
            {
                attributed.append (run, runIsCJK ? cjkFont : font, textColour);
                run.clear();
            }
            runIsCJK = cjk;
            run += c;
        }
        if (run.isNotEmpty())
            attributed.append (run, runIsCJK ? cjkFont : font, textColour);
        attributed.setWordWrap (juce::AttributedString::byWord);
        laidOut.createLayout (attributed, (float) wrapWidth);
        laidOutWidth = wrapWidth;
    }
    return laidOut;
}

double TextView::contentHeight() const
{
    return std::ceil ((double) layout().getHeight()) + 2.0 * insetY;
}

void TextView::setContentOffset (double newOffset)
{
    offset = juce::jlimit (0.0, std::max (0.0, contentHeight() - height()), newOffset);
    setNeedsDisplay();
}

void TextView::draw (juce::Graphics& g)
{
    const auto& wrapped = layout();
    wrapped.draw (g, juce::Rectangle<float> ((float) insetX, (float) (insetY - offset), (float) laidOutWidth,
                                             wrapped.getHeight()));
}

} // namespace ui
