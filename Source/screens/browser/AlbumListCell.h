#pragma once

#include "ArtworkView.h"
#include "ListCell.h"

namespace browser
{

// An album's row: the list row with the album's artwork in front of its
// title.
//
// Threads: the main thread.
class AlbumListCell : public ListCell
{
public:
    explicit AlbumListCell (const juce::String& reuseIdentifier);

    std::shared_ptr<ArtworkView> artwork;

    // The album's id and title, then its artwork from the item.
    void setAlbum (const platform::MediaItem& item, int tableType) override;
    void layoutSubviews() override;
    juce::String typeName() const override { return "AlbumListCell"; }
};

} // namespace browser
