/*
 * Fills and lays out a one-line browser row. The table's owner calls one of the ...RowAtIndexPath
 * setters, which records position and editing state and then puts the item's id into persistentID
 * and its name into the label; the playlist setters also reveal the menu button. layoutSubviews()
 * shortens the name while that button shows, and a tap on it hands the id and position to one
 * presenter shared by all rows.
 */
#include "ListCell.h"

#include "BrowseParams.h"
#include "LoadableCell.h"

#include "Source/screens/shell/UIImageQLVEX.h"

namespace browser
{

namespace
{
const juce::Colour kNameColour (230, 230, 230);
// In design units of 667, so it has to be scaled before use. It is both the button's side and the
// width the name gives up to it.
constexpr double kMenuSide = 52.0;
} // namespace

ListCell::ListCell (const juce::String& reuseIdentifier) : BaseTableViewCell (reuseIdentifier)
{
    listName = std::make_shared<CellLabel> (fontSizeLarge, juce::Justification::centredLeft);
    listName->setTextColour (kNameColour);
    listName->userInteractionEnabled = false;
    addSubview (listName);
    menuButton = std::make_shared<ui::Button>();
    menuButton->identifier = "BrowsePlaylistMenu";
    menuButton->setBackgroundColour (juce::Colours::transparentBlack);
    menuButton->setBackgroundImage (shell::UIImageQLVEX::checkImageName ("btn_brws_menu_2slc"));
    menuButton->setHidden (true);
    // The handler holds a plain `this`, so the button must not fire once the cell is gone.
    menuButton->addTarget (ui::Control::touchUpInside, [this] (ui::Control&, ui::Control::Event) { onMenu(); });
    addSubview (menuButton);
    createAndAddOverlayViews();
}

ListCell::MenuPresenter& ListCell::menuPresenter()
{
    // Returned by reference, so assigning to the result installs the presenter for every cell at
    // once.
    static MenuPresenter presenter;
    return presenter;
}

void ListCell::clear()
{
    BaseTableViewCell::clear();
    persistentID.reset();
    listName->setText ({});
}

void ListCell::setItemRowAtIndexPath (ui::TableView::IndexPath path, bool editing, const db::BrowserItem& item, int tableType)
{
    setProperty (path.section, path.row, editing);
    if (tableType == 2)
    {
        if (const auto* playlist = db::browserRecord<platform::MediaPlaylist> (item))
            setPlaylist (*playlist, tableType);
        return;
    }
    const auto* collection = db::browserRecord<platform::MediaItemCollection> (item);
    const auto* single = db::browserRecord<platform::MediaItem> (item);
    // An empty collection is not asked for its representative; the item then counts only if it is
    // itself a single media item.
    const auto* representative = collection != nullptr && ! collection->items.empty() ? &collection->representativeItem() : single;
    if (representative == nullptr)
        return;
    if (tableType == 3)
        setArtist (*representative, tableType);
    else if (tableType == 4)
        setAlbum (*representative, tableType);
}

void ListCell::setPlaylist (const platform::MediaPlaylist& playlist, int)
{
    menuButton->setHidden (false);
    // The id is held as a signed value here; ListPageView::openTracks() casts it back to unsigned
    // for the track list.
    persistentID = (std::int64_t) playlist.persistentId;
    listName->setText (playlist.name);
}

void ListCell::setArtist (const platform::MediaItem& item, int)
{
    persistentID = (std::int64_t) item.artistPersistentId;
    listName->setText (item.artist);
}

void ListCell::setAlbum (const platform::MediaItem& item, int)
{
    persistentID = (std::int64_t) item.albumPersistentId;
    listName->setText (item.album);
}

void ListCell::setHistoryRowAtIndexPath (ui::TableView::IndexPath path, bool editing, const db::HistoryListEntry& history, int)
{
    setProperty (path.section, path.row, editing);
    persistentID = history.nameID;
    listName->setText (history.name);
}

void ListCell::setStreamPlaylistRowAtIndexPath (ui::TableView::IndexPath path, bool editing, const db::StreamPlaylist& playlist, int)
{
    setProperty (path.section, path.row, editing);
    persistentID = playlist.playlistID;
    listName->setText (playlist.name);
    streamPlaylist = playlist;
    menuButton->setHidden (false);
}

void ListCell::updateCellColor (bool flag)
{
    BaseTableViewCell::updateCellColor (flag);
    listName->setTextColour (flag ? juce::Colours::white : kNameColour);
}

void ListCell::onMenu()
{
    // Tests whether an id is present, not its value, so an id of 0 still opens the menu.
    if (persistentID && menuPresenter())
        menuPresenter() (*this, *persistentID, { section, row });
}

void ListCell::layoutName (double designX, double nameWidth)
{
    const double s = LoadableCell::usableWidth() / LoadableCell::kDesignWidth;
    double w = nameWidth;
    // nameWidth is already in screen points while kMenuSide is in design units, hence the scaling
    // here only. With s = 2, a 600 point name shrinks to 496 beside a visible button.
    if (! menuButton->isHidden())
        w -= kMenuSide * s;
    const double textHeight = std::min (height(), listName->intrinsicSize().height);
    // The left edge scales with the screen but the top stays at 16 points. A row too narrow for
    // the name gets width 0 instead of a negative one.
    listName->setFrame ({ designX * s, 16.0, std::max (0.0, w), textHeight });
    listName->addGradientMask();
}

void ListCell::layoutSubviews()
{
    BaseTableViewCell::layoutSubviews();
    const double s = LoadableCell::usableWidth() / LoadableCell::kDesignWidth;
    const double side = kMenuSide * s;
    menuButton->setFrame ({ width() - side - BrowseParams::sharedInstance().safeAreaR, 0.0, side, side });
    layoutName (48.0, width() - 96.0 * s);
}

} // namespace browser
