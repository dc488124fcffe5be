#pragma once

#include "TrackView.h"

#include "Source/Platform/UI/ActivityIndicator.h"

#include <optional>
#include <utility>

namespace browser
{

// A track page that can list a streamed genre's or chart's tracks (tab
// types 3 and 4 of Beatport or SoundCloud) or a streamed playlist's (tab 6,
// table type 9 Beatport or 10 SoundCloud); any other list is the track
// list's own. The tracks come from the streaming facade's cache; with
// nothing cached the page asks once, and the indicator turns until the
// tracks (or their failure) arrive. A service that cannot be used sends the
// user back ("BrowseNotificationRestore") from a playlist page. Pulled one
// and a quarter rows past its end, a streamed list asks for its next page
// (once while one is on its way); the rows stay while the page arrives.
//
// Threads: the main thread; a failure reported on the facade's queue
// thread moves there.
class StreamTrackView : public TrackView
{
public:
    StreamTrackView() = default;

    // The genre or chart of a genre page, the playlist of a playlist page.
    std::optional<db::StreamGenre> streamGenre;
    std::optional<db::StreamPlaylist> streamPlaylist;
    std::shared_ptr<ui::ActivityIndicator> indicator;
    // A further page was asked for by pulling past the end: the next load
    // keeps the rows until the grown list replaces them.
    bool updateList = false;

    // The service of the list (0 SoundCloud, 1 Beatport): table type 9 is
    // Beatport and 10 SoundCloud, otherwise tab mode 1 Beatport and 2
    // SoundCloud; nothing for a list that is not streamed.
    std::optional<int> serviceID() const;
    bool isStreamedPlaylist() const;
    bool isStreamedGenre() const;

    void createSubViews() override;
    void load() override;
    void streamingError (const platform::Notification& n) override;
    void layoutSubviews() override;
    juce::String typeName() const override { return "StreamTrackView"; }

    // The list was pulled `distance` points past its end: from one and a
    // quarter rows on, the next page of a streamed list that has more,
    // unless one is on its way.
    void pulledPastEnd (double distance);

private:
    // The search's target flag and list id: within the genre or chart on
    // their pages, else over the whole service.
    std::pair<int, std::int64_t> searchTarget() const;
    // Clears the rows, unless a further page is awaited (then only the
    // flag).
    void clearUnlessPaging();
    void loadPlaylist (int service);
    void loadGenre (int service);
    // Fills the list with the cached tracks when there are any; otherwise
    // asks for them when the service has more. Stops the indicator unless a
    // request is on its way.
    void fillOrRequest (const std::optional<std::vector<db::BrowserItem>>& cached, bool hasMore, const std::function<void()>& request);
    void showTracks (const std::vector<db::BrowserItem>& items);
};

} // namespace browser
