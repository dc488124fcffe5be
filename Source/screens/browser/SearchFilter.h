#pragma once

#include "Source/Platform/UI/Button.h"
#include "Source/Platform/UI/ShapeViews.h"
#include "Source/Platform/UI/TextField.h"

#include <functional>

namespace browser
{

// The browser's search field: the search icon, a one-line text field with
// the "BrowseSearch" placeholder (grey text, white while typed in) and a
// clear button. Every change of the text is passed on, unchanged.
//
// Threads: the main thread.
class SearchFilter : public ui::View
{
public:
    SearchFilter();

    std::shared_ptr<ui::ImageView> searchIcon;
    std::shared_ptr<ui::TextField> textField;
    std::shared_ptr<ui::Button> clearButton;

    // Told the text after every change (typing, deleting, clearing).
    std::function<void (const juce::String& text)> textDidChange;

    const juce::String& text() const { return textField->getText(); }
    // Sets the text as typing would (the change is passed on).
    void setText (const juce::String& text);

    void layoutSubviews() override;
    juce::String typeName() const override { return "SearchFilter"; }

private:
    void createAndAddTextField();
};

} // namespace browser
