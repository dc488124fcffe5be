#pragma once

#include "ListPageView.h"

namespace browser
{

// The automix playlist picker's list: the four playlist groups, always in
// this order: "Qamo" (the application's playlists), "MyMusic" (the music
// folder's, by name), "Beatport" and "SoundCloud" (their cached playlists
// while logged in; the first load asks for a page when none is cached).
// Read only: the rows' menu buttons are disabled; a tap previews the list
// with its start button. No row creates a playlist.
//
// Threads: the main thread.
class AutomixSelectPlaylistView : public ListPageView
{
public:
    AutomixSelectPlaylistView()
    {
        tabType = 6;
        tableType = 2;
    }

    bool showBeatport = true, showSoundCloud = true;

    void createSubViews() override;
    void load() override;
    void selectRowAtIndexPath (ui::TableView::IndexPath path) override;
    juce::String typeName() const override { return "AutomixSelectPlaylistView"; }

private:
    std::shared_ptr<ui::TableViewCell> cellForRow (ui::TableView& table, ui::TableView::IndexPath path) override;
    // Appends the service's cached playlists, or asks for a page; clears
    // the flag when the service has none to give.
    void addStreamingPlaylists (int serviceID, bool& show, std::vector<db::BrowserItem>& items);
};

} // namespace browser
