/*
 * Edits one string at its end and tracks the field in editing through a pointer shared by all
 * fields. Lifting a touch inside a field starts editing, which first ends it in the previous
 * field; typed text, deletes and return act only while editing.
 */
#include "TextField.h"

#include "Label.h"

namespace ui
{
namespace
{
TextField* current = nullptr;
}

TextField::~TextField()
{
    // Keeps editingField() from returning a destroyed field.
    if (current == this)
        current = nullptr;
}

TextField* TextField::editingField() { return current; }

void TextField::setText (const juce::String& newText)
{
    text = newText;
    setNeedsDisplay();
}

void TextField::beginEditing()
{
    if (editing)
        return;
    if (current != nullptr)
        current->endEditing();
    current = this;
    editing = true;
    setNeedsDisplay();
    sendActions (editingDidBegin);
}

void TextField::endEditing()
{
    if (! editing)
        return;
    // Cleared before the action goes out, so a handler that calls endEditing() again returns at
    // once.
    editing = false;
    if (current == this)
        current = nullptr;
    setNeedsDisplay();
    sendActions (editingDidEnd);
}

void TextField::insertText (const juce::String& typed)
{
    if (! editing || typed.isEmpty() || (shouldChangeCharacters && ! shouldChangeCharacters (typed)))
        return;
    text += typed;
    setNeedsDisplay();
    sendActions (editingChanged);
}

void TextField::deleteBackward()
{
    if (! editing || text.isEmpty())
        return;
    text = text.dropLastCharacters (1);
    setNeedsDisplay();
    sendActions (editingChanged);
}

void TextField::returnKey()
{
    if (! editing)
        return;
    // Sent while the field is still editing; if a handler ends editing itself, the call below does
    // nothing.
    sendActions (editingDidEndOnExit);
    endEditing();
}

void TextField::endTracking (const Touch& touch)
{
    if (pointInside (touch.locationIn (this)))
        beginEditing();
}

void TextField::draw (juce::Graphics& g)
{
    const auto area = getBounds().toFloat().reduced (6.0f, 0.0f);
    const juce::Font& font = this->font;
    const juce::Colour textColour = this->textColour;
    if (text.isEmpty())
        drawText (g, placeholder, font, textColour.withMultipliedAlpha (0.4f), juce::Justification::centredLeft, area);
    else
        drawText (g, text, font, textColour, juce::Justification::centredLeft, area);
    if (editing)
    {
        // The caret sits after the last character, where insertText() and deleteBackward() work;
        // with empty text it stays at the left edge, before the placeholder.
        const auto caretX = area.getX() + (text.isEmpty() ? 0.0f : font.getStringWidthFloat (text)) + 1.0f;
        g.setColour (juce::Colour (0xff3c8cff));
        g.fillRect (caretX, area.getCentreY() - font.getHeight() * 0.5f, 2.0f, font.getHeight());
    }
}

} // namespace ui
