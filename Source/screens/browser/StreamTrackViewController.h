#pragma once

#include "StreamTrackView.h"
#include "TrackViewController.h"

namespace browser
{

// The track page of a streamed genre, chart or playlist (its content view a
// StreamTrackView): the genre's or the playlist's tracks arriving, a log-out
// and, on a genre page, a log-in each load the list again on the main
// queue.
//
// Threads: the main thread; the streaming notifications are heard on the
// facade's queue thread and move there.
class StreamTrackViewController : public TrackViewController
{
public:
    StreamTrackViewController();
    ~StreamTrackViewController() override;

    StreamTrackView& streamTrackView() const { return static_cast<StreamTrackView&> (*contentsView()); }
    void setStreamGenre (const db::StreamGenre& genre) { streamTrackView().streamGenre = genre; }
    void setStreamPlaylist (const db::StreamPlaylist& playlist) { streamTrackView().streamPlaylist = playlist; }

    void onGenreTrackUpdated (const platform::Notification& n) override;
    void onPlaylistTrackUpdated (const platform::Notification& n) override;
    void onLogOut (const platform::Notification& n) override;

protected:
    void viewDidLoad() override;

private:
    void reloadOnMainQueue();
};

} // namespace browser
