#pragma once

#include "ListPageView.h"
#include "SectionHeaderView.h"

#include "Source/Platform/UI/AlertController.h"
#include "Source/Platform/UI/TextField.h"

namespace browser
{

// The playlists tab: every playlist the user can open, in four sections
// that open and close by their headers: the library's own playlists
// ("Qamo", open or closed as last left), the music folder's playlists
// ("MyMusic") and the playlists of the user's Beatport and SoundCloud
// accounts (shown while the service has a stored log-in). In browse mode
// the first row of the library's section makes a new playlist, and the
// library's playlists are renamed, deleted and reordered in the page's edit
// (inside the playlist file's savepoint: Done keeps, Cancel undoes). While
// another playlist is being filled (edit-track mode) nothing is edited and
// the playlist being filled cannot be opened; in add-track mode the page
// chooses the playlist that receives one track, and playlists holding it
// already are dimmed.
//
// Threads: the main thread.
class PlaylistView : public ListPageView, private SectionHeaderViewDelegate
{
public:
    using IndexPath = ui::TableView::IndexPath;

    enum Mode
    {
        browseMode = 0,
        editTrackMode = 1,
        addTrackMode = 2
    };
    static constexpr const char* kQamoOpenKey = "BrowseQamoPlayListOpen";
    static constexpr const char* kNewPlaylistName = "New Playlist";

    PlaylistView();
    ~PlaylistView() override;

    int mode = browseMode;
    AudioID addAudioID { 1, 0, 1 };
    juce::String addFilePath;
    bool showQamo = true, showMyMusic = false, showBeatport = false, showSoundCloud = false;
    std::optional<IndexPath> scrollIndexPath;
    // The new-playlist prompt on screen, and its name field.
    std::shared_ptr<ui::AlertController> newPlaylistAlert;
    std::shared_ptr<ui::TextField> newPlaylistName;

    void setShowQamo (bool show);
    static bool loadQamoPlaylistOpenState();
    static void saveQamoPlaylistOpenState (bool open);

    void setEditTrackMode() { mode = editTrackMode; }
    void setAddTrackMode (const AudioID& track, const juce::String& filePath);

    void createSubViews() override;
    void load() override;

    bool editing() const override { return tableEditing; }
    void startEdit() override;
    void endEdit() override;
    void cancelEdit() override;

    // The rows each section shows now (0 while it is closed).
    int rowsShown (int section) const;
    // The library playlist of a row of section 0 (not the create row).
    const db::TaglistInfoContainer* playlistAt (IndexPath path) const;
    bool hasCreateRow() const { return mode != editTrackMode; }

    // Asks for a new playlist's name; OK makes it.
    void showNewPlayListAlert();
    // Makes a playlist of that name ("New Playlist" for an empty one) at the
    // end of the list and scrolls to it.
    void createPlaylist (const juce::String& name);

    // Rows of section 0 but the create row can be deleted and moved, except
    // in edit-track mode.
    bool canEditRowAtIndexPath (IndexPath path) const;
    // Where a row dragged from `from` towards `proposed` lands: within
    // section 0 below the create row, else back where it came from.
    IndexPath targetIndexPathForMove (IndexPath from, IndexPath proposed) const;
    // The library's order follows the move; false when refused.
    bool moveRow (IndexPath from, IndexPath to);
    // Deletes the row's playlist (its entries, then itself); no question.
    void commitDeleteRow (IndexPath path);

    void onSectionButtonPressed (int section) override;
    // Opens a row (a playlist's tracks).
    void selectRowAtIndexPath (IndexPath path) override;

    // Keeps the playlist being renamed 132 points above the keyboard.
    void willShowKeyboard (ui::Rect keyboard);
    // The service's fetch failed: its header stops turning.
    void streamingError (const platform::Notification& n) override;

    juce::String typeName() const override { return "PlaylistView"; }

private:
    int numberOfSections (ui::TableView&) override;
    int numberOfRows (ui::TableView&, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRow (ui::TableView&, IndexPath path) override;
    double heightForHeader (ui::TableView&, int section) override;
    std::shared_ptr<ui::View> viewForHeader (ui::TableView&, int section) override;
    void didSelectRow (ui::TableView&, IndexPath path) override;

    bool& sectionOpen (int section);
    bool sectionOpenNow (int section) const;
    bool serviceHeaderShown (int section) const;
    void appendStreamingPlaylists (std::vector<db::BrowserItem>& items, int serviceID, bool& open);
    SectionHeaderView* headerOf (int section) const;

    bool tableEditing = false;
    std::map<int, std::shared_ptr<SectionHeaderView>> headers;
};

} // namespace browser
