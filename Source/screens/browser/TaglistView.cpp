/*
 * Shows one playlist's tracks as a sectioned table, with a search and sort bar, an edit mode and a
 * mode for adding one given track. Rows come from ContentsLoader, go through fill into the table's
 * enumerator, and are looked up there by section and row when a cell is filled, a deck is loaded
 * or an entry is deleted. The flags tableEditing and addTrackMode decide what stands above the
 * table, so a change of either needs a new layout. An edit opens with startEdit and ends with
 * endEdit or cancelEdit, which close the database's playlist edit.
 */
#include "TaglistView.h"

#include "BrowseParams.h"
#include "BrowserListImages.h"
#include "EditStateManager.h"
#include "LoadTrackRequest.h"
#include "PageBaseViewController.h"
#include "RowButtonTap.h"

#include "Source/ComLib/DB/main/Browser/ContentsLoader.h"
#include "Source/ComLib/DB/main/Browser/SortState.h"
#include "Source/ComLib/DB/main/LBDBManager.h"
#include "Source/ComLib/DB/mediator/DatabaseIF.h"
#include "Source/Platform/Foundation/AppDirectory.h"
#include "Source/Platform/Foundation/LocalizedString.h"
#include "Source/Platform/Foundation/NotificationCenter.h"
#include "Source/Platform/UI/NavigationController.h"
#include "Source/screens/shell/AppFont.h"

namespace browser
{
namespace
{
const juce::String kTaglistCellIdentifier ("TrackCell");
// The sort kind that means the list's own order. Editing depends on it: startEdit switches to it,
// and moveRow refuses to work under any other sort.
constexpr int kTaglistListOwnOrder = db::SortState::none;
// Side insets are given for this width and scaled to the usable one: 12 stays 12 at 667 and
// becomes 24 at 1334.
constexpr double kTaglistDesignWidth = 667.0;
// The empty-list panel: its height, the message's and the button's place.
constexpr double kTaglistPanelHeight = 74.5, kTaglistPanelHalf = 37.25, kTaglistMessageHeight = 18.0;
// The button ends where the panel does: 38.5 + 36 = 74.5, the panel height. Change these together,
// or the button sticks out of its panel.
constexpr double kTaglistNewTrackButtonTop = 38.5, kTaglistNewTrackButtonWidth = 160.0, kTaglistNewTrackButtonHeight = 36.0;
const juce::Colour kTaglistRowText (230, 230, 230);
const juce::Colour kTaglistSeparator (46, 46, 50);
const juce::Colour kTaglistNewTrackButton (103, 92, 255);

// Sizes go through BrowseParams, so a design size such as 17 is scaled before the font is made.
juce::Font taglistScaledFont (int fontID, double designSize)
{
    return shell::AppFont::fontWithFontID (fontID, (float) BrowseParams::sharedInstance().scaledFontSize (designSize));
}

// Builds the row-shaped button used for both add actions. The separator is handed back through the
// reference so that layoutSubviews can place it later; the button itself starts hidden and is
// shown by startEdit or layoutTableView.
std::shared_ptr<ui::Button> taglistRowButton (const juce::String& key, std::shared_ptr<ui::View>& separator)
{
    auto button = std::make_shared<ui::Button>();
    button->setTitle (platform::LocalizedString::get (key));
    button->setTitleColour (kTaglistRowText);
    button->setFont (taglistScaledFont (1, 17.0));
    button->setImage (ui::Image::named ("icon_brws_playlist_add"));
    button->setHidden (true);
    separator = std::make_shared<ui::View>();
    separator->setBackgroundColour (kTaglistSeparator);
    button->addSubview (separator);
    return button;
}
} // namespace

TaglistView::TaglistView() { BrowserListImages::registerAll(); }

// The header and the table are shared objects that hold plain pointers to this view. They are
// cleared here, because another owner could keep either of them alive longer than this view.
TaglistView::~TaglistView()
{
    if (headerView != nullptr)
    {
        headerView->dataSource = nullptr;
        headerView->delegate = nullptr;
    }
    if (tableView != nullptr)
    {
        tableView->tableDelegate = nullptr;
        tableView->dataSource = nullptr;
    }
}

// Only stores the values. The row for adding appears at the next layoutTableView, and the track is
// used when that row is pressed.
void TaglistView::setAddTrackMode (bool mode, const AudioID& track, const juce::String& filePath)
{
    addTrackMode = mode;
    addAudioID = track;
    addFilePath = filePath;
}

//==============================================================================
void TaglistView::createSubViews()
{
    // An existing table means everything below exists too, so a second call adds no duplicate
    // views.
    if (tableView != nullptr)
        return;
    headerView = std::make_shared<HeaderView>();
    headerView->dataSource = this;
    headerView->delegate = this;
    addSubview (headerView);
    // The table takes tableType in its constructor, so the type has to be set before
    // createSubViews; a later change reaches the cells and section headers but not this table.
    tableView = std::make_shared<DeviceTableView> (tableType);
    tableView->identifier = "TaglistTable";
    tableView->tableDelegate = this;
    tableView->dataSource = this;
    addSubview (tableView);

    addTrackButton = taglistRowButton ("BrowseAddTracks", separator1);
    addTrackButton->identifier = "TaglistAddTracks";
    addTrackButton->addTarget (ui::Control::touchUpInside, [this] (ui::Control&, ui::Control::Event) { onAddTrackButtonPressed(); });
    addSubview (addTrackButton);

    noTrackView = std::make_shared<ui::View>();
    noTrackView->setHidden (true);
    noTrackLabel = std::make_shared<ui::Label>();
    noTrackLabel->setText (platform::LocalizedString::get ("Browse_NoTracksInThisPlaylist"));
    noTrackLabel->setTextColour (kTaglistRowText);
    noTrackLabel->setFont (taglistScaledFont (1, 16.0));
    noTrackLabel->setJustification (juce::Justification::centred);
    noTrackView->addSubview (noTrackLabel);
    newTrackButton = std::make_shared<ui::Button>();
    newTrackButton->identifier = "TaglistNewTrack";
    newTrackButton->setTitle (platform::LocalizedString::get ("BrowseAddTracks"));
    newTrackButton->setTitleColour (juce::Colours::white);
    newTrackButton->setFont (taglistScaledFont (2, 12.0));
    newTrackButton->setBackgroundColour (kTaglistNewTrackButton);
    newTrackButton->cornerRadius = 4.0;
    newTrackButton->addTarget (ui::Control::touchUpInside, [this] (ui::Control&, ui::Control::Event) { onAddTrackButtonPressed(); });
    noTrackView->addSubview (newTrackButton);
    addSubview (noTrackView);

    addToThisTagListButton = taglistRowButton ("Browse_AddToThisPlaylist", separator2);
    addToThisTagListButton->identifier = "TaglistAddToThis";
    addToThisTagListButton->addTarget (ui::Control::touchUpInside,
                                       [this] (ui::Control&, ui::Control::Event) { onAddToTagListButtonPressed(); });
    addSubview (addToThisTagListButton);
}

void TaglistView::layoutSubviews()
{
    // The subviews are made together, so the table stands for all of them; a layout that comes
    // before createSubViews does nothing.
    if (tableView == nullptr)
        return;
    auto& params = BrowseParams::sharedInstance();
    const double usable = params.usableWidth();
    const double inset = usable * 12.0 / kTaglistDesignWidth;
    // The add-tracks row is visible only while editing, and then it takes the place of the bar:
    // the header height becomes 0 and the row starts at the top.
    const double headerHeight = addTrackButton->isHidden() ? HeaderView::kHeight : 0.0;
    headerView->setHidden (! addTrackButton->isHidden());
    headerView->setFrame ({ 0.0, 0.0, width(), headerHeight });
    const double rowHeight = tableView->heightOfRow();
    const double rowWidth = std::max (0.0, width() - (params.safeAreaL + params.safeAreaR));
    // Both rows get the same frame, directly below the bar or at the top when the bar is gone.
    // This has to come before layoutTableView, which puts the table at the bottom edge of
    // whichever row is shown.
    for (auto* row : { addTrackButton.get(), addToThisTagListButton.get() })
    {
        row->setFrame ({ params.safeAreaL + inset, headerHeight, rowWidth, rowHeight });
        row->contentInsets.edit().setLeft (inset);
    }
    // The lines lie inside their buttons, so y counts from the button's top: the last half point
    // of the row height.
    for (auto* line : { separator1.get(), separator2.get() })
        line->setFrame ({ 0.0, rowHeight - 0.5, width(), 0.5 });
    layoutTableView();
    // Half the panel height is taken off the middle of the table. With a table 300 high, the panel
    // starts 150 - 37.25 = 112.75 below the header height. The table's frame must be set by then.
    noTrackView->setFrame ({ 0.0, headerHeight + tableView->height() / 2.0 - kTaglistPanelHalf, width(), kTaglistPanelHeight });
    newTrackButton->setFrame ({ width() / 2.0 - kTaglistNewTrackButtonWidth / 2.0, kTaglistNewTrackButtonTop, kTaglistNewTrackButtonWidth, kTaglistNewTrackButtonHeight });
    // This asks the shared EditStateManager, not this view's own tableEditing: the button also
    // goes while tracks are being picked for a list elsewhere in the browser.
    newTrackButton->setHidden (EditStateManager::sharedManager().isEditing());
    noTrackLabel->setFrame ({ 0.0, 0.0, noTrackView->width(), kTaglistMessageHeight });
    layoutNonTrackView();
}

void TaglistView::layoutTableView()
{
    if (tableView == nullptr)
        return;
    const double rowHeight = tableView->heightOfRow();
    // The bar stays in this mode and the confirm row sits under it, so the table loses both
    // heights. With a view 400 high, a bar of 40 and rows of 52, it would get 400 - 40 - 52 = 308.
    // The max keeps a very small view from giving a negative height.
    if (addTrackMode)
    {
        addToThisTagListButton->setHidden (false);
        const double top = addToThisTagListButton->getFrame().getBottom();
        tableView->setFrame ({ 0.0, top, width(), std::max (0.0, height() - HeaderView::kHeight - rowHeight) });
        return;
    }
    addToThisTagListButton->setHidden (true);
    // Without the add row the table begins under the bar. With it the bar has no height, so only
    // the row height is taken off.
    if (addTrackButton->isHidden())
        tableView->setFrame ({ 0.0, HeaderView::kHeight, width(), std::max (0.0, height() - HeaderView::kHeight) });
    else
        tableView->setFrame ({ 0.0, addTrackButton->getFrame().getBottom(), width(), std::max (0.0, height() - rowHeight) });
}

void TaglistView::layoutNonTrackView()
{
    // The panel needs three things at once: no rows, no edit and no add mode. Whatever changes one
    // of them has to call this again, as reloadTable, numberOfRows and layoutSubviews do.
    if (noTrackView != nullptr && tableView != nullptr)
        noTrackView->setHidden (! (tableView->numOfRows() == 0 && ! editing() && ! addTrackMode));
}

void TaglistView::hideNewTrackButton()
{
    if (newTrackButton != nullptr)
        newTrackButton->setHidden (true);
}

//==============================================================================
void TaglistView::fill (const std::vector<db::BrowserItem>& items)
{
    // The enumerator is refilled first and the table reloaded right after. In between, the table's
    // rows and the enumerator's sections may disagree, so nothing that asks for rows belongs
    // between the two.
    tableView->getEnumerator().enumerateTrackItem (items, tabType, tabMode);
    reloadTable();
}

void TaglistView::load()
{
    // A view that was given no list gets an empty record, so later code may read taglistInfo
    // without a check; the controller's observer does so.
    if (! taglistInfo.has_value())
        taglistInfo = db::TaglistInfoContainer();
    if (tableView == nullptr)
        return;
    // Reads the list with an empty search text, so a load always brings back the unfiltered
    // tracks.
    db::ContentsLoader contents (db::LBDBManager::sharedManager());
    fill (contents.taglist (listID(), {}));
}

void TaglistView::reloadTable()
{
    if (tableView != nullptr)
        tableView->reloadData();
    layoutNonTrackView();
}

void TaglistView::setPageTitle (const juce::String& text)
{
    // The page's title is always updated, but the bar's label only when this page is on top.
    // Otherwise a list that changes in the background would rename the page being shown.
    if (auto* page = dynamic_cast<PageBaseViewController*> (parentViewController()))
    {
        page->title = text;
        if (page->navigation != nullptr && page->navigation->topViewController() == page)
            page->navigation->titleLabel->setText (text);
    }
}

void TaglistView::searchTextChanged (const juce::String& text)
{
    // Clearing the search restores the playlist's name as the title and loads the whole list
    // again; any other text becomes the title and filters the rows.
    if (text.isEmpty())
    {
        setPageTitle (taglistInfo.has_value() ? taglistInfo->name : juce::String());
        load();
        return;
    }
    setPageTitle (text);
    if (tableView == nullptr)
        return;
    db::ContentsLoader contents (db::LBDBManager::sharedManager());
    fill (contents.taglist (listID(), text));
}

void TaglistView::didSortChange()
{
    // The edit has to end before the rows are read again, since an edit works on the list's own
    // order. When resetSortIfNeed calls this, the sort is already that order and endEditIfNeed
    // returns at once.
    endEditIfNeed();
    load();
}

int TaglistView::mediaGrouping (int tab) const
{
    return db::SortState::readCurrentSort (tab).kind == db::SortState::artist ? 2 : 0;
}

void TaglistView::loadedTrackChanged()
{
    // Reloading sends the visible rows through cellForRow again, where each cell works out its
    // playing or played colour anew.
    if (tableView != nullptr)
        tableView->reloadVisibleRowsAtIndexPaths();
}

void TaglistView::reloadVisibleRows()
{
    if (tableView != nullptr)
        tableView->reloadVisibleRowsAtIndexPaths();
}

void TaglistView::reloadAudioID (const AudioID& track)
{
    // Walks every section and row but looks only at rows that have a cell, which are those on
    // screen. The first match reloads all visible rows, so the search can stop there.
    if (tableView == nullptr)
        return;
    // Only when a row on screen shows the track; the selection stays.
    for (int s = 0; s < tableView->numOfSections(); ++s)
        for (int r = 0; r < tableView->numOfRowsInSection (s); ++r)
            if (tableView->cellForRow ({ s, r }) != nullptr && trackAudioIDRowAtIndexPath ({ s, r }).uniqueId == track.uniqueId)
            {
                tableView->reloadVisibleRowsAtIndexPaths();
                return;
            }
}

std::vector<db::BrowserItem> TaglistView::getListItem()
{
    return tableView != nullptr ? tableView->getEnumerator().getAllItems() : std::vector<db::BrowserItem>();
}

AudioID TaglistView::trackAudioIDRowAtIndexPath (IndexPath path) const
{
    // Library records bring their own id, while music-library items are given audio type 1 with
    // their persistent id. A path without a usable item yields unique id 0, which commitDeleteRow
    // takes to mean no track.
    const auto* item = tableView != nullptr ? tableView->getEnumerator().findObject (path.section, path.row) : nullptr;
    if (item != nullptr)
    {
        if (const auto* record = db::browserRecord<db::TrackInfoContainer> (*item))
            return record->audioID();
        if (const auto* media = db::browserRecord<platform::MediaItem> (*item))
            return { 1, (std::int64_t) media->persistentId, 1 };
    }
    return { 1, 0, 1 };
}

juce::String TaglistView::trackURLRowAtIndexPath (IndexPath path) const
{
    const auto* item = tableView != nullptr ? tableView->getEnumerator().findObject (path.section, path.row) : nullptr;
    if (item == nullptr)
        return {};
    if (const auto* record = db::browserRecord<db::TrackInfoContainer> (*item))
    {
        // Only the file name of the stored path is used, so a record still resolves when the
        // folder's location has changed: /a/b/song.mp3 becomes song.mp3 in the app's files folder.
        // A path without a slash is taken whole.
        const auto name = record->filePath().fromLastOccurrenceOf ("/", false, false);
        return juce::File (platform::DirectoryPath::directoryPath (platform::appDirFiles)).getChildFile (name).getFullPathName();
    }
    if (const auto* media = db::browserRecord<platform::MediaItem> (*item))
        return media->assetUrl;
    return {};
}

//==============================================================================
int TaglistView::numberOfSections (ui::TableView&) { return tableView->numOfSections(); }

int TaglistView::numberOfRows (ui::TableView&, int section)
{
    // The table asks for row counts when it reloads, so the empty-list panel is brought up to date
    // here as well.
    layoutNonTrackView();
    return tableView->numOfRowsInSection (section);
}

double TaglistView::heightForRow (ui::TableView&, IndexPath) { return tableView->heightOfRow(); }
double TaglistView::heightForHeader (ui::TableView&, int) { return tableView->heightOfSection(); }

std::shared_ptr<ui::View> TaglistView::viewForHeader (ui::TableView&, int section)
{
    return tableView->createViewForSection (section, tableType);
}

std::shared_ptr<ui::TableViewCell> TaglistView::cellForRow (ui::TableView& table, IndexPath path)
{
    auto cell = std::dynamic_pointer_cast<TrackCell> (table.dequeueReusableCell (kTaglistCellIdentifier));
    if (cell == nullptr)
    {
        cell = std::make_shared<TrackCell> (kTaglistCellIdentifier);
        // The table's cells live no longer than the table this view owns.
        RowButtonTap::attach (*cell->menu, *cell, [row = cell.get()] { row->onMenu(); });
        RowButtonTap::attach (*cell->tagButton, *cell, [row = cell.get()] { row->onTag(); });
    }
    // A reused cell still shows its former row. It is cleared before the item is looked up, so a
    // path without an item gives a blank cell and not a stale one.
    cell->clear();
    cell->setProperty (path.section, path.row, editing());
    // Rows are chosen only outside add-to-this-list mode and tag filling.
    cell->userInteractionEnabled = ! addTrackMode && ! EditStateManager::sharedManager().isEditing();
    const auto* item = tableView->getEnumerator().findObject (path.section, path.row);
    if (item == nullptr)
        return cell;
    if (const auto* record = db::browserRecord<db::TrackInfoContainer> (*item))
        cell->setItemRowAtIndexPath (path, editing(), *record, tableType);
    else if (const auto* media = db::browserRecord<platform::MediaItem> (*item))
        cell->setItemRowAtIndexPath (path, editing(), *media, tableType);
    // The selection is set after the fill, because the fill colours the cell by the selection
    // state it had before.
    if (const auto selected = table.indexPathForSelectedRow())
        cell->setSelected (*selected == path);
    return cell;
}

void TaglistView::didSelectRow (ui::TableView& table, IndexPath path)
{
    // The selection is dropped at once, so a tap leaves no highlighted row. The check for a button
    // tap comes first in the condition and therefore runs in every mode; no tap is left over for
    // the next selection.
    table.selectRow (std::nullopt);
    if (RowButtonTap::take (table, path) || addTrackMode || EditStateManager::sharedManager().isEditing() || editing())
        return;
    // Deck -1 names no particular deck, as the tap came from the list and not from a deck's own
    // controls.
    selectRowAtIndexPath (path, -1);
}

void TaglistView::selectRowAtIndexPath (IndexPath path, int deckNo)
{
    // When there is no table or no item at the path, the request is posted with a null item.
    LoadTrackRequest::post (tableView != nullptr ? tableView->getEnumerator().findObject (path.section, path.row) : nullptr, deckNo);
}

//==============================================================================
void TaglistView::deviceMidiRotaryValue (int value, int deckNo)
{
    // Knob and load events go to the table, which knows the current row. What they mean for this
    // list comes back through the device delegate methods below and in the header.
    if (tableView != nullptr)
        tableView->deviceMidiRotaryValue (value, deckNo);
}

void TaglistView::deviceMidiRotaryOn (bool on, int deckNo, bool forward)
{
    if (tableView != nullptr)
        tableView->deviceMidiRotaryOn (on, deckNo, forward);
}

void TaglistView::deviceMidiLoadOn (bool on, int deckNo)
{
    if (tableView != nullptr)
        tableView->deviceMidiLoadOn (on, deckNo);
}

void TaglistView::deviceRotaryOnRowAtIndexPath (IndexPath, int, bool forward)
{
    // Only the backward press does anything: it leaves the page. Tab type 0 is left out and stays
    // where it is.
    if (forward || tabType == 0)
        return;
    if (auto* page = dynamic_cast<PageBaseViewController*> (parentViewController()); page != nullptr && page->navigation != nullptr)
        page->navigation->popViewController (true);
}

//==============================================================================
void TaglistView::startEdit()
{
    // The sort is reset before the edit opens, so row numbers match positions in the list from the
    // start. Doing it before tableEditing is set also keeps the reload it causes outside the edit.
    resetSortIfNeed();
    // Shared with other code: moveRow renumbers this list, and the track cells' tag buttons add to
    // and remove from it.
    BrowseParams::sharedInstance().taglistID = listID();
    db::DatabaseIF::getInstance()->startPlaylistEdit();
    // Set before the rows are reloaded, because cellForRow passes editing() on to each cell.
    tableEditing = true;
    if (tableView != nullptr)
        tableView->reloadVisibleRowsAtIndexPaths();
    if (addTrackButton != nullptr)
        addTrackButton->setHidden (false);
    setNeedsLayout();
    layoutSubviews();
    setNeedsDisplay();
}

void TaglistView::leaveEditing()
{
    // The flag falls before the reload so that the cells come back in their normal columns; hiding
    // the add row before the layout then gives the bar its height back.
    tableEditing = false;
    if (tableView != nullptr)
        tableView->reloadVisibleRowsAtIndexPaths();
    if (addTrackButton != nullptr)
        addTrackButton->setHidden (true);
    if (tableView != nullptr)
        layoutSubviews();
    setNeedsDisplay();
}

void TaglistView::endEdit()
{
    db::DatabaseIF::getInstance()->commitPlaylistEdit();
    leaveEditing();
}

void TaglistView::cancelEdit()
{
    // The savepoint goes back whatever became of the table.
    db::DatabaseIF::getInstance()->rollbackPlaylistEdit();
    tableEditing = false;
    // The load has to follow the rollback to show the restored rows, and the flag is already down
    // so that the empty-list panel can appear if the list has none.
    load();
    leaveEditing();
}

void TaglistView::moveRow (IndexPath from, IndexPath to)
{
    // Row numbers are positions of the list's own order only.
    if (! editing() || db::SortState::readCurrentSort (tabType).kind != kTaglistListOwnOrder || from == to)
        return;
    // Table rows count from 0 and list positions from 1: moving the first row to the third place
    // renumbers 1 to 3.
    db::LBDBManager::sharedManager().renumberTagTrack (BrowseParams::sharedInstance().taglistID, from.row + 1, to.row + 1);
}

void TaglistView::commitDeleteRow (IndexPath path)
{
    const auto track = trackAudioIDRowAtIndexPath (path);
    if (track.uniqueId == 0)
        return;
    db::DatabaseIF::getInstance()->removeFromTagList (listID(), track);
}

void TaglistView::resetSortIfNeed()
{
    // Returns without a reload when the order is already the list's own, so starting an edit keeps
    // the rows as they are.
    if (db::SortState::readCurrentSort (tabType).kind == kTaglistListOwnOrder)
        return;
    db::SortState::writeCurrentSort ({ kTaglistListOwnOrder, 0 }, tabType);
    didSortChange();
}

void TaglistView::endEditIfNeed()
{
    if (db::SortState::readCurrentSort (tabType).kind == kTaglistListOwnOrder)
        return;
    // Ends the edit through the page and not by a direct endEdit, so that the page takes part as
    // it does for its own done button.
    if (auto* page = dynamic_cast<PageBaseViewController*> (parentViewController()); page != nullptr && editing())
        page->execDone();
}

//==============================================================================
void TaglistView::onAddTrackButtonPressed()
{
    if (delegate != nullptr)
        delegate->onAddTrack (listID());
}

void TaglistView::onAddToTagListButtonPressed()
{
    // Unique id 0 is the default of addAudioID and means that no track was given; the pages are
    // still closed.
    if (addAudioID.uniqueId != 0)
        db::DatabaseIF::getInstance()->addToTagList (listID(), addAudioID, addFilePath);
    auto* page = dynamic_cast<PageBaseViewController*> (parentViewController());
    auto* navigation = page != nullptr ? page->navigation : nullptr;
    if (navigation == nullptr)
        return;
    const auto stack = navigation->viewControllers();
    // With fewer than four pages the root is the target. With five, the loop below removes one
    // page without animation and the last pop another, which leaves the controller at index 2 on
    // top.
    if (stack.size() < 4)
    {
        navigation->popToRootViewController (true);
        return;
    }
    // Back to the controller at index (count - 3): the pages above it go,
    // the last one with the slide.
    while (navigation->viewControllers().size() > stack.size() - 1)
        navigation->popViewController (false);
    navigation->popViewController (true);
}

} // namespace browser
