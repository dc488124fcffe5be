#pragma once

#include "ArtistView.h"

namespace browser
{

// ALBUMS: the music folder's albums (grouped by title) in sections of their
// title's initial letter, each row with its artwork; a tap opens the album's
// tracks in a track page titled with the album and given its id.
//
// Threads: the main thread.
class AlbumView : public ArtistView
{
public:
    AlbumView() { tableType = 4; }
    juce::String typeName() const override { return "AlbumView"; }

protected:
    bool byAlbum() const override { return true; }
    juce::String cellIdentifier() const override { return "AlbumListCell"; }
};

} // namespace browser
