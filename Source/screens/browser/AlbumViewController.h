#pragma once

#include "AlbumView.h"
#include "ArtistViewController.h"

namespace browser
{

// The ALBUMS page: its content view is an AlbumView; its bar is the
// artists page's.
//
// Threads: the main thread.
class AlbumViewController : public ArtistViewController
{
public:
    AlbumViewController() : ArtistViewController (std::make_shared<AlbumView>()) {}

protected:
    explicit AlbumViewController (std::shared_ptr<AlbumView> content) : ArtistViewController (std::move (content)) {}
};

} // namespace browser
