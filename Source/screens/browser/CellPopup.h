#pragma once

#include "Source/Audio/AudioSource/AudioSourceInfo/AudioID.h"
#include "Source/Platform/UI/ActivityIndicator.h"
#include "Source/Platform/UI/TableView.h"
#include "Source/Platform/UI/ViewController.h"

#include <functional>

namespace deck
{
class AutoMixManager;
}

namespace browser
{

// The menu of a browser row, shown as a popover beside the row's menu
// button: for a track, add it to a playlist and analyse it; for a
// playlist, start the automatic mix with it; for a recording, edit its
// title (which only closes the menu). A streamed playlist whose tracks are
// not fetched yet keeps the menu open, its indicator turning, until they
// arrive. Failures are caution alerts shown once the menu has closed: 1017
// a demo track cannot be analysed, 1022 the playlist gave the automix no
// tracks, 1024 and 1026 a Beatport or SoundCloud playlist while the mix is
// recorded.
//
// Threads: the main thread; the playlist's tracks are heard arriving on the
// facade's queue thread and move there.
class CellPopup : public ui::ViewController, private ui::TableView::DataSource
{
public:
    using IndexPath = ui::TableView::IndexPath;

    // Entry kinds (1 is not used).
    enum Menu
    {
        addToPlaylist = 0,
        analyzeTrack = 2,
        editTitleMenu = 3,
        startAutomixWithList = 4
    };
    static constexpr double kRowHeight = 44.0;

    // A track's menu.
    CellPopup (const AudioID& track, const juce::String& filePath, IndexPath path);
    // A playlist's menu; the section of `path` is the playlist's origin
    // (0 the library's, 1 the music folder's, 2 Beatport, 3 SoundCloud).
    CellPopup (std::int64_t playlistId, IndexPath path);
    ~CellPopup() override;

    AudioID audioID { 1, 0, 1 };
    juce::String filePath;
    IndexPath indexPath;
    std::int64_t playlistId = -1;
    std::vector<int> menus;
    // The row's wish to add the track to a playlist.
    std::function<void (const AudioID& track, const juce::String& filePath)> onAddToTagListSelected;

    // The entries for a list of that table type.
    void createMenus (int tableType);
    int numOfMenus() const { return (int) menus.size(); }
    // The localised title of an entry kind; empty for 1 and kinds above 4.
    static juce::String findTitle (int kind);

    bool addToTaglist();
    // Queues the track for analysis; false (nothing queued) for a demo track.
    bool analyze();
    // Where the analysis reads the track: an imported file by its name in
    // "Files", whatever folder its stored location names.
    juce::String analyzeLocation() const;
    void editTitle() {}
    void selectStartAutomix();
    // -1 when the mix started, else the caution code.
    int startAutomix();
    // The automix manager the menu starts: the one set here, else the
    // application's.
    static deck::AutoMixManager*& automixManager();

    // The menu of a track row, beside its menu button: "add to playlist"
    // opens the playlists page in add-track mode over the row's page.
    static void presentTrackMenu (ui::View& cell, ui::View& menuButton, int tableType, const AudioID& track, const juce::String& filePath,
                                  IndexPath path);

    // The entry of that row was chosen.
    void selectMenu (int row);

    std::shared_ptr<ui::TableView> tableView;
    // Turns while a streamed playlist's tracks are fetched.
    std::shared_ptr<ui::ActivityIndicator> indicator;

protected:
    std::shared_ptr<ui::View> loadView() override;

private:
    int numberOfRows (ui::TableView&, int) override { return numOfMenus(); }
    std::shared_ptr<ui::TableViewCell> cellForRow (ui::TableView&, IndexPath path) override;
    void didSelectRow (ui::TableView& table, IndexPath path) override;
    // Closes the menu, then runs `then`.
    void close (std::function<void()> then = {});
    // The streaming service of a playlist's section (2 Beatport, 3
    // SoundCloud); nothing for the library's and the music folder's.
    std::optional<int> streamingService() const;
    void onPlaylistTracksArrived();
};

} // namespace browser
