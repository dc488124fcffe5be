/*
 * Draws one library row with its own icon and label in place of those of the base cell. A single
 * mode number drives the row: setTabModeType looks up icon and text through two static functions,
 * so a reused cell is fully switched by that one call.
 */
#include "TabListCell.h"

#include "Source/Platform/Foundation/LocalizedString.h"
#include "Source/Platform/UI/Image.h"

namespace browser
{

TabListCell::TabListCell (const juce::String& reuseIdentifier) : ui::TableViewCell (reuseIdentifier)
{
    setBackgroundColour (juce::Colours::white);
    // The base cell's labels stay in place but hidden, so they cannot show through behind this
    // cell's own label.
    textLabel->setHidden (true);
    detailLabel->setHidden (true);
    iconImageView = std::make_shared<ui::ImageView>();
    iconImageView->mode = ui::ImageView::Mode::aspectFit;
    iconImageView->userInteractionEnabled = false;
    addSubview (iconImageView);
    label = std::make_shared<ui::Label>();
    label->setTextColour (juce::Colours::black);
    label->userInteractionEnabled = false;
    addSubview (label);
}

juce::String TabListCell::textOf (int m)
{
    switch (m)
    {
        case 0: return platform::LocalizedString::get ("Browse_MyMusic");
        case 1: return platform::LocalizedString::get ("Browse_Beatport");
        // The service's name is the same in each language, so it is not looked up.
        case 2: return "SoundCloud";
        case 3: return platform::LocalizedString::get ("Browse_Files");
        default: return {};
    }
}

juce::String TabListCell::iconOf (int m)
{
    switch (m)
    {
        case 0: return "icon_brws_media_mymusic";
        case 1: return "icon_brws_media_beatport";
        case 2: return "icon_brws_media_SoundCloud2";
        case 3: return "icon_brws_media_file";
        default: return {};
    }
}

void TabListCell::setTabModeType (int m)
{
    mode = m;
    const auto icon = iconOf (m);
    // An unknown mode sets an empty image, which clears the icon a reused cell showed before.
    iconImageView->image = icon.isEmpty() ? ui::Image() : ui::Image::named (icon);
    iconImageView->setNeedsDisplay();
    label->setText (textOf (m));
}

void TabListCell::layoutSubviews()
{
    ui::TableViewCell::layoutSubviews();
    // Centred vertically: in a row 50 points high the icon runs from 10 to 40.
    const ui::Rect icon { 15.0, height() / 2.0 - 15.0, 30.0, 30.0 };
    iconImageView->setFrame (icon);
    // The icon ends at 45, so the text starts at 55; a row narrower than that gets a label of
    // width 0.
    const double x = std::floor (icon.getRight()) + 10.0;
    // The text centred on the whole row's height: a row of the pop-up under
    // its navigation bar is too low for a label 15 points in from each edge.
    label->setFrame ({ x, 0.0, std::max (0.0, width() - x), height() });
}

} // namespace browser
