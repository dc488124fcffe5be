#pragma once

#include "PageBaseViewController.h"
#include "PlaylistView.h"

namespace browser
{

// The playlists tab's page: a PlaylistView. Its bar: nothing in add-track
// mode; Done and Cancel of a playlist being filled in edit-track mode; Done
// and Cancel while editing; else Close and Edit; the help after them. A
// change of the playlist table or of a service's playlists reloads the
// list; a page that goes while editing commits the edit.
//
// Threads: the main thread.
class PlaylistViewController : public PageBaseViewController
{
public:
    PlaylistViewController();
    ~PlaylistViewController() override;

    PlaylistView& playlistView() const { return static_cast<PlaylistView&> (*contentsView()); }
    std::vector<std::shared_ptr<ui::View>> navigationRightButtonItems() override;
    void execUpdateTagListDB (const platform::Notification& n) override;
    void onPlaylistUpdated (const platform::Notification& n) override;

    void setEditTrackMode() { playlistView().setEditTrackMode(); }
    void setAddTrackMode (const AudioID& track, const juce::String& filePath) { playlistView().setAddTrackMode (track, filePath); }

    // Opens the page in add-track mode for `track` over the page that owns
    // `from` (a row's "add to playlist").
    static void pushForTrack (ui::View& from, const AudioID& track, const juce::String& filePath);

protected:
    // While a playlist is filled from the tabs, a browsing page shows in
    // edit-track mode.
    void viewDidLoad() override;
};

} // namespace browser
