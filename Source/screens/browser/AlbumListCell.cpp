/*
 * Extends the list row with an artwork thumbnail that is reset and refilled each time the row is
 * given an album.
 */
#include "AlbumListCell.h"

#include "LoadableCell.h"

namespace browser
{

AlbumListCell::AlbumListCell (const juce::String& reuseIdentifier) : ListCell (reuseIdentifier)
{
    artwork = std::make_shared<ArtworkView>();
    artwork->clear();
    artwork->userInteractionEnabled = false;
    addSubview (artwork);
    createAndAddOverlayViews();
}

void AlbumListCell::setAlbum (const platform::MediaItem& item, int tableType)
{
    ListCell::setAlbum (item, tableType);
    // A reused cell may still show another album's picture, and setItem leaves the image alone
    // when the file has none that decodes, so the placeholder goes in first.
    artwork->clear();
    artwork->setItem (item, 1);
}

void AlbumListCell::layoutSubviews()
{
    ListCell::layoutSubviews();
    const double s = LoadableCell::usableWidth() / LoadableCell::kDesignWidth;
    artwork->setFrame ({ 49.0 * s, height() / 2.0 - 19.0, 38.0, 38.0 });
    layoutName (99.5, 536.5 * s);
}

} // namespace browser
