#pragma once

#include "BaseTableViewCell.h"
#include "CellLabel.h"

#include "Source/ComLib/DB/main/Browser/BrowserRecords.h"
#include "Source/Platform/MediaLibrary/MediaLibrary.h"
#include "Source/Platform/UI/Button.h"
#include "Source/Platform/UI/TableView.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace browser
{

// The one-line row of every list of named collections: an artist, an album,
// a playlist of the music folder, a streaming playlist or genre, a history
// day. It shows the name and, for a playlist, the menu button (hidden until
// a playlist is shown, and kept visible by clear until the cell is filled
// again); persistentID is the row's identity.
//
// Threads: the main thread.
class ListCell : public BaseTableViewCell
{
public:
    explicit ListCell (const juce::String& reuseIdentifier);

    std::shared_ptr<CellLabel> listName;
    std::shared_ptr<ui::Button> menuButton;
    std::optional<std::int64_t> persistentID;
    std::optional<db::StreamPlaylist> streamPlaylist;

    void clear();
    // By table type: 2 a playlist of the music folder, 3 an artist, 4 an
    // album (their representative item); any other leaves the row empty.
    void setItemRowAtIndexPath (ui::TableView::IndexPath path, bool editing, const db::BrowserItem& item, int tableType);
    void setPlaylist (const platform::MediaPlaylist& playlist, int tableType);
    void setArtist (const platform::MediaItem& item, int tableType);
    virtual void setAlbum (const platform::MediaItem& item, int tableType);
    void setHistoryRowAtIndexPath (ui::TableView::IndexPath path, bool editing, const db::HistoryListEntry& history, int tableType);
    void setStreamPlaylistRowAtIndexPath (ui::TableView::IndexPath path, bool editing, const db::StreamPlaylist& playlist, int tableType);

    void updateCellColor (bool flag) override;
    void enableMenu (bool enabled) { menuButton->setEnabled (enabled); }
    void onMenu();

    // The playlist menu the menu button shows for the row's playlist id and
    // position (unset: the button shows nothing).
    using MenuPresenter = std::function<void (ListCell& cell, std::int64_t playlistID, ui::TableView::IndexPath path)>;
    static MenuPresenter& menuPresenter();

    void layoutSubviews() override;
    juce::String typeName() const override { return "ListCell"; }

protected:
    // The name at design x (of 667) and `nameWidth` points wide (less the
    // menu button while it shows), with its fading edge.
    void layoutName (double designX, double nameWidth);
};

} // namespace browser
