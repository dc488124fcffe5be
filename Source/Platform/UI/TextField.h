#pragma once

#include "Control.h"

namespace ui
{

// One line of editable text. A tap makes it the window's text field in
// editing (the keys of the desktop window go to it); return ends editing.
//
// Threads: the main thread only.
class TextField : public Control
{
public:
    using Control::Control;
    ~TextField() override;

    const juce::String& getText() const { return text; }
    void setText (const juce::String& newText);
    Drawn<juce::String> placeholder { this };
    Drawn<juce::Font> font { this, juce::Font (17.0f) };
    Drawn<juce::Colour> textColour { this, juce::Colours::black };
    // Asked before typed text is inserted (the delegate's
    // shouldChangeCharacters); false refuses it. Unset accepts everything.
    std::function<bool (const juce::String& replacement)> shouldChangeCharacters;

    bool isEditing() const { return editing; }
    void beginEditing();
    void endEditing();

    // Keyboard input while editing.
    void insertText (const juce::String& typed);
    void deleteBackward();
    void returnKey();

    // The field being edited, if any.
    static TextField* editingField();

    void draw (juce::Graphics& g) override;
    juce::String typeName() const override { return "TextField"; }
    juce::String describe() const override { return "\"" + text + "\""; }

protected:
    void endTracking (const Touch& touch) override;

private:
    juce::String text;
    bool editing = false;
};

} // namespace ui
