/*
 * Joins an icon, a text field and a clear button into one search bar that reports its text through
 * a single callback. Typing arrives by the field's editingChanged event, while the clear button
 * and outside callers go through setText(). Both paths update the clear button's visibility before
 * they call textDidChange.
 */
#include "SearchFilter.h"

#include "BrowseParams.h"
#include "BrowserImages.h"

#include "Source/Platform/Foundation/LocalizedString.h"
#include "Source/Platform/UI/Image.h"
#include "Source/screens/shell/AppFont.h"

namespace browser
{

namespace
{
const juce::Colour kIdleText { 120, 120, 120 };
constexpr double kIconSide = 14.0, kClearSide = 20.0;
} // namespace

SearchFilter::SearchFilter()
{
    BrowserImages::registerAll();
    setBackgroundColour (juce::Colour (48, 48, 54));
    searchIcon = std::make_shared<ui::ImageView>();
    searchIcon->image = ui::Image::named ("icon_brws_search");
    searchIcon->mode = ui::ImageView::Mode::aspectFit;
    searchIcon->userInteractionEnabled = false;
    addSubview (searchIcon);
    // The field's editingChanged handler uses clearButton, which is made only below, so the
    // field's text must not change before the constructor is done.
    createAndAddTextField();
    clearButton = std::make_shared<ui::Button>();
    clearButton->identifier = "BrowseSearchClear";
    clearButton->setImage (ui::Image::named ("btn_brws_search_delete_1nrm"));
    clearButton->addTarget (ui::Control::touchUpInside, [this] (ui::Control&, ui::Control::Event) { setText ({}); });
    addSubview (clearButton);
}

void SearchFilter::createAndAddTextField()
{
    textField = std::make_shared<ui::TextField>();
    textField->identifier = "BrowseSearchField";
    textField->placeholder = platform::LocalizedString::get ("BrowseSearch");
    textField->textColour = kIdleText;
    textField->font = shell::AppFont::fontWithFontID (1, BrowseParams::sharedInstance().scaledFontSize (13.0));
    textField->addTarget (ui::Control::editingDidBegin, [this] (ui::Control&, ui::Control::Event) {
        textField->textColour = juce::Colours::white;
        textField->setNeedsDisplay();
    });
    textField->addTarget (ui::Control::editingDidEnd, [this] (ui::Control&, ui::Control::Event) {
        textField->textColour = kIdleText;
        textField->setNeedsDisplay();
    });
    textField->addTarget (ui::Control::editingChanged, [this] (ui::Control&, ui::Control::Event) {
        clearButton->setHidden (textField->getText().isEmpty());
        if (textDidChange)
            textDidChange (textField->getText());
    });
    addSubview (textField);
}

void SearchFilter::setText (const juce::String& newText)
{
    // Setting the text already shown tells nobody, so clearing an empty field does not start
    // another search.
    if (newText == textField->getText())
        return;
    textField->setText (newText);
    clearButton->setHidden (newText.isEmpty());
    if (textDidChange)
        textDidChange (newText);
}

void SearchFilter::layoutSubviews()
{
    const double h = height();
    searchIcon->setFrame ({ 6.0, (h - kIconSide) / 2.0, kIconSide, kIconSide });
    // The text field fills what lies between the icon and the clear button, even while that button
    // is hidden. At width 300 the button starts at 276 and the field at 26, which leaves it 246
    // wide.
    clearButton->setFrame ({ std::max (0.0, width() - kClearSide - 4.0), (h - kClearSide) / 2.0, kClearSide, kClearSide });
    const double x = 6.0 + kIconSide + 6.0;
    textField->setFrame ({ x, 0.0, std::max (0.0, clearButton->x() - x - 4.0), h });
    // The constructor leaves the button visible; the first layout hides it for an empty field.
    clearButton->setHidden (textField->getText().isEmpty());
}

} // namespace browser
