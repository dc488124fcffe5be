/*
 * Keeps a button's titles, colours and images in maps keyed by state bits, and paints whichever
 * entries fit the state at the moment of drawing. The setters store a value and ask for a redraw;
 * draw() and the current getters then resolve it through lookup(), so a change of state moves no
 * values about. Painting goes from background colour to background image, image and title, each
 * over the one before.
 */
#include "Button.h"

#include "Font.h"
#include "Label.h"

namespace ui
{

template <typename Value>
std::optional<Value> Button::lookup (const std::map<int, Value>& values, int state)
{
    // The exact state comes first, then its selected bit alone, then normal. State 5 (selected and
    // highlighted) tries 5, 4 and 0; state 3 (highlighted and disabled) tries 3 and then 0, so an
    // entry for highlighted alone is passed over.
    for (int candidate : { state, state & selected, (int) normal })
        if (auto found = values.find (candidate); found != values.end())
            return found->second;
    return std::nullopt;
}

void Button::setTitle (const juce::String& title, int forState)
{
    // Compares with this state's own entry, not the one it falls back to: a title equal to the
    // normal one is still stored, and stays when the normal title changes.
    if (const auto found = titles.find (forState); found != titles.end() && found->second == title)
        return;
    titles[forState] = title;
    setNeedsDisplay();
}
void Button::setTitleColour (juce::Colour colour, int forState) { titleColours[forState] = colour; setNeedsDisplay(); }
void Button::setImage (const Image& image, int forState) { images[forState] = image; setNeedsDisplay(); }
void Button::setBackgroundImage (const Image& image, int forState) { backgroundImages[forState] = image; setNeedsDisplay(); }
void Button::setBackgroundColourForState (juce::Colour colour, int forState) { backgrounds[forState] = colour; setNeedsDisplay(); }

void Button::setFont (const juce::Font& newFont)
{
    font = newFont;
    fontSet = true;
    setNeedsDisplay();
}

juce::String Button::currentTitle() const { return lookup (titles, state()).value_or (juce::String()); }
juce::Colour Button::currentTitleColour() const { return lookup (titleColours, state()).value_or (juce::Colours::white); }
Image Button::currentImage() const { return lookup (images, state()).value_or (Image()); }
Image Button::currentBackgroundImage() const { return lookup (backgroundImages, state()).value_or (Image()); }

juce::String Button::describe() const
{
    juce::String text = "\"" + currentTitle() + "\" state " + juce::String (state());
    return text;
}

void Button::draw (juce::Graphics& g)
{
    // Only an entry for the exact state counts as a disabled look. A title or image set for
    // disabled (2) does not stop the dimming in state 6, disabled and selected.
    const bool dim = dimsWhenDisabled && ! isEnabled() && titles.count (state()) == 0 && images.count (state()) == 0;
    const float alpha = dim ? 0.4f : 1.0f;
    const auto bounds = getBounds();

    if (auto colour = lookup (backgrounds, state()))
    {
        g.setColour (colour->withMultipliedAlpha (alpha));
        if (cornerRadius > 0.0)
            fillRoundedNear (g, bounds, cornerRadius);
        else
            g.fillRect (bounds.toFloat());
    }
    // An image on whole device pixels is copied, and kept to where it holds
    // anything: a round button's ring leaves most of its square untouched.
    const double scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto placementOf = [this, scale] (Rect area) {
        return landsOnDevicePixels (area, Image::pixelSize (area, scale)) ? Image::Placement::onDevicePixels : Image::Placement::resampled;
    };
    if (auto background = currentBackgroundImage())
        background.drawIn (g, bounds, alpha, placementOf (bounds));

    const auto content = contentInsets->subtractedFrom (bounds);
    const auto image = currentImage();
    const auto title = currentTitle();
    // The system font is looked up (its file, its typeface) only for a
    // title to draw: most buttons show an image alone, on every frame.
    const auto usedFont = fontSet || title.isEmpty() ? font : Font::system (15.0);
    const double titleWidth = title.isEmpty() ? 0.0 : usedFont.getStringWidthFloat (title);
    const double imageWidth = image ? std::min (image.size().width, content.getWidth()) : 0.0;
    const double spacing = (image && title.isNotEmpty()) ? imageTitleSpacing : 0.0;
    // Image, gap and title are centred as one run. With content from 0 to 100, an image of 20, a
    // gap of 4 and a title of 40, x starts at 50 - 32 = 18 and the title at 42.
    double x = content.getCentreX() - (imageWidth + spacing + titleWidth) * 0.5;

    if (image)
    {
        // Width and height are capped separately, so an image too large on one side gets an area
        // of other proportions.
        const double h = std::min (image.size().height, content.getHeight());
        const Rect area { x, content.getCentreY() - h * 0.5, imageWidth, h };
        image.drawIn (g, area, alpha, placementOf (area));
        x += imageWidth + spacing;
    }
    if (title.isNotEmpty())
        drawText (g, title, usedFont, currentTitleColour().withMultipliedAlpha (alpha), juce::Justification::centred,
                  Rect (x, content.getY(), std::min (titleWidth + 1.0, content.getRight() - x), content.getHeight()).toFloat());
}

} // namespace ui
