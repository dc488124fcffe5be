/*
 * Builds a table row that consists of one wide button and, on each layout pass, places that button
 * in proportion to the usable width.
 */
#include "AddPlaylistCell.h"

#include "BrowseParams.h"
#include "BrowserListImages.h"
#include "LoadableCell.h"

#include "Source/Platform/Foundation/LocalizedString.h"
#include "Source/screens/shell/AppFont.h"

namespace browser
{

AddPlaylistCell::AddPlaylistCell (const juce::String& reuseIdentifier) : BaseTableViewCell (reuseIdentifier)
{
    BrowserListImages::registerAll();
    addButton = std::make_shared<ui::Button>();
    addButton->identifier = "BrowseCreatePlaylist";
    addButton->setTitle (platform::LocalizedString::get ("Browse_CreateNewPlaylist"));
    addButton->setTitleColour (juce::Colour (230, 230, 230));
    addButton->setFont (shell::AppFont::fontWithFontID (2, BrowseParams::sharedInstance().scaledFontSize (fontSizeLarge)));
    addButton->setImage (ui::Image::named ("icon_brws_playlist_add"));
    addButton->setImage (ui::Image::named ("icon_brws_playlist_add"), ui::Control::highlighted);
    addSubview (addButton);
    createAndAddOverlayViews();
}

void AddPlaylistCell::layoutSubviews()
{
    BaseTableViewCell::layoutSubviews();
    // Offsets below are in units of the design width: when the usable width is half of
    // kDesignWidth the scale is 0.5, and the left edge of 48 becomes 24.
    const double scale = LoadableCell::usableWidth() / LoadableCell::kDesignWidth;
    // The lower bound of 0 keeps the width from going negative while the cell is narrower than 18
    // scaled units.
    addButton->setFrame ({ 48.0 * scale, 0.0, std::max (0.0, width() - 18.0 * scale), height() });
    addButton->contentInsets.edit().setLeft (12.0 * scale);
}

} // namespace browser
