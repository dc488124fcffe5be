/*
 * Fills the playlists tab, a table of up to four collapsible sections: the database's lists, the
 * media library's playlists, and those of Beatport and SoundCloud. load() gathers the records,
 * hands them to the table's enumerator and reloads; the row and selection methods then read them
 * back by section and row. A streaming section opens by asking its service for playlists, and a
 * later load() shows what has been cached. Selecting a playlist pushes a track page. Edits run
 * between startEdit and endEdit or cancelEdit, which commit or roll back the database edit.
 */
#include "PlaylistView.h"

#include "AddPlaylistCell.h"
#include "ListCell.h"
#include "BrowseParams.h"
#include "EditStateManager.h"
#include "QamoPlaylistCell.h"
#include "RowButtonTap.h"
#include "SwipeToDelete.h"
#include "TaglistViewController.h"
#include "StreamTrackViewController.h"

#include "Source/ComLib/DB/main/Browser/ContentsLoader.h"
#include "Source/ComLib/DB/main/LBDBManager.h"
#include "Source/ComLib/DB/mediator/DatabaseIF.h"
#include "Source/Platform/Foundation/LocalizedString.h"
#include "Source/Platform/Foundation/UserDefaults.h"
#include "Source/streaming/Facade/YvqStreamingManager.h"

#include <juce_events/juce_events.h>

namespace browser
{
namespace
{
const juce::String kPlListCellIdentifier ("ListCell"), kPlAddCellIdentifier ("AddPlaylistCell"), kPlQamoCellIdentifier ("QamoPlaylistCell");
// These are the table's section numbers. The two streaming sections have to stay last, because the
// header methods test for them with section >= kPlBeatportSection.
constexpr int kPlQamoSection = 0, kPlMyMusicSection = 1, kPlBeatportSection = 2, kPlSoundCloudSection = 3;
constexpr int kPlBeatportService = 1, kPlSoundCloudService = 0;
constexpr int kPlTaglistTrackTable = 0, kPlTrackTable = 1, kPlBeatportPlaylistTable = 9, kPlSoundCloudPlaylistTable = 10;
constexpr int kPlSilentLogIn = 2;
constexpr double kPlKeyboardClearance = 132.0;

int playlistServiceOfSection (int section) { return section == kPlBeatportSection ? kPlBeatportService : kPlSoundCloudService; }
} // namespace

PlaylistView::PlaylistView() : showQamo (loadQamoPlaylistOpenState()) {}

PlaylistView::~PlaylistView()
{
    // Headers are shared with the table, so one may outlive this map; without a delegate it cannot
    // call back into the destroyed view.
    for (auto& header : headers)
        header.second->delegate = nullptr;
}

bool PlaylistView::loadQamoPlaylistOpenState()
{
    auto& defaults = platform::UserDefaults::standard();
    // A key that was never stored reads as open; boolForKey alone could not tell that from a
    // stored false.
    return defaults.objectForKey (kQamoOpenKey).isVoid() ? true : defaults.boolForKey (kQamoOpenKey);
}

void PlaylistView::saveQamoPlaylistOpenState (bool open) { platform::UserDefaults::standard().setBool (open, kQamoOpenKey); }

void PlaylistView::setShowQamo (bool show)
{
    showQamo = show;
    saveQamoPlaylistOpenState (show);
}

void PlaylistView::setAddTrackMode (const AudioID& track, const juce::String& filePath)
{
    // In this mode only section 0 is shown, lists that already hold the track are locked, and the
    // track is passed on to the page a selection opens.
    mode = addTrackMode;
    addAudioID = track;
    addFilePath = filePath;
}

//==============================================================================
void PlaylistView::createSubViews()
{
    createTable ("BrowsePlaylistTable");
}

// Adds a service's cached playlists to items when its section is open. With nothing cached it
// requests them if the service has more, adding no rows this time; otherwise it drops the cache
// and closes the section through the open reference, which is the view's own flag.
void PlaylistView::appendStreamingPlaylists (std::vector<db::BrowserItem>& items, int serviceID, bool& open)
{
    if (! open)
        return;
    if (auto* header = headerOf (serviceID == kPlBeatportService ? kPlBeatportSection : kPlSoundCloudSection))
        header->showIndicator (false);
    auto* streaming = existingStreaming();
    if (streaming == nullptr || ! streaming->canUseStreaming (serviceID))
        return;
    if (const auto cached = streaming->getCachedPlaylists (serviceID); cached.has_value() && ! cached->empty())
        items.insert (items.end(), cached->begin(), cached->end());
    else if (streaming->hasMorePlaylists (serviceID))
        streaming->requestPlaylists (serviceID);
    else
    {
        streaming->removePlaylistsCache (serviceID);
        open = false;
    }
}

void PlaylistView::load()
{
    if (tableView == nullptr)
        return;
    db::ContentsLoader contents (db::LBDBManager::sharedManager());
    std::vector<db::BrowserItem> items;
    // A blank record holds the create row's place, so the enumerator's row numbers match the
    // table's: with it, the first real playlist is row 1.
    if (hasCreateRow())
        items.push_back (db::makeBrowserItem (db::TaglistInfoContainer()));
    for (auto& list : contents.taglists())
        items.push_back (db::makeBrowserItem (std::move (list)));
    for (auto& list : contents.iPodPlaylist())
        items.push_back (db::makeBrowserItem (std::move (list)));
    appendStreamingPlaylists (items, kPlBeatportService, showBeatport);
    appendStreamingPlaylists (items, kPlSoundCloudService, showSoundCloud);
    // The enumerator comes first: during the reload the row counts and cells are read from it.
    tableView->getEnumerator().enumeratePlaylist (&items);
    tableView->reloadData();
    // A one-time scroll to a streaming section just opened by its header. The path is cleared even
    // when the row is not there, so a later load() does not jump.
    if (scrollIndexPath.has_value())
    {
        if (tableView->cellForRow (*scrollIndexPath) != nullptr || scrollIndexPath->row < rowsShown (scrollIndexPath->section))
            tableView->setContentOffset (tableView->rectForRow (*scrollIndexPath).getY());
        scrollIndexPath.reset();
    }
}

// Returns the flag itself so that onSectionButtonPressed can flip it. Sections outside 0 to 2 all
// fall to SoundCloud's flag, so a caller has to check the range.
bool& PlaylistView::sectionOpen (int section)
{
    switch (section)
    {
        case kPlQamoSection: return showQamo;
        case kPlMyMusicSection: return showMyMusic;
        case kPlBeatportSection: return showBeatport;
        default: return showSoundCloud;
    }
}

bool PlaylistView::sectionOpenNow (int section) const { return const_cast<PlaylistView*> (this)->sectionOpen (section); }

int PlaylistView::rowsShown (int section) const
{
    // A closed section has 0 rows although the enumerator may still hold its records. In add-track
    // mode sections 1 to 3 give 0 whatever their flags say.
    if (tableView == nullptr || section < 0 || section >= (mode == addTrackMode ? 1 : 4) || ! sectionOpenNow (section))
        return 0;
    return tableView->numOfRowsInSection (section);
}

// Null for the create row, for other sections and before the table exists. The result points at a
// record of the enumerator, so take what is needed from it before load() replaces the records.
const db::TaglistInfoContainer* PlaylistView::playlistAt (IndexPath path) const
{
    if (path.section != kPlQamoSection || (hasCreateRow() && path.row == 0) || tableView == nullptr)
        return nullptr;
    const auto* item = tableView->getEnumerator().findObject (path.section, path.row);
    return item != nullptr ? db::browserRecord<db::TaglistInfoContainer> (*item) : nullptr;
}

bool PlaylistView::serviceHeaderShown (int section) const
{
    // The header needs only a probable login, while the rows need canUseStreaming; a header can
    // thus show for a service that a press still has to log in.
    const auto* streaming = existingStreaming();
    return streaming != nullptr && streaming->isProbablyLoggedIn (playlistServiceOfSection (section));
}

SectionHeaderView* PlaylistView::headerOf (int section) const
{
    const auto found = headers.find (section);
    return found != headers.end() ? found->second.get() : nullptr;
}

//==============================================================================
int PlaylistView::numberOfSections (ui::TableView&) { return mode == addTrackMode ? 1 : 4; }
int PlaylistView::numberOfRows (ui::TableView&, int section) { return rowsShown (section); }

double PlaylistView::heightForHeader (ui::TableView&, int section)
{
    // Height 0 here goes with the hidden flag in viewForHeader: both use the same test, so a
    // logged-out service leaves no gap.
    if (section >= kPlBeatportSection && ! serviceHeaderShown (section))
        return 0.0;
    return SectionHeaderView::kHeight;
}

std::shared_ptr<ui::View> PlaylistView::viewForHeader (ui::TableView&, int section)
{
    // One header is kept for each section and reused across reloads, which lets headerOf reach it
    // to switch its indicator.
    auto& header = headers[section];
    if (header == nullptr)
        header = std::make_shared<SectionHeaderView>();
    header->sectionType = section;
    header->delegate = this;
    header->numOfRows = rowsShown (section);
    header->setHidden (section >= kPlBeatportSection && ! serviceHeaderShown (section));
    header->setNeedsLayout();
    return header;
}

std::shared_ptr<ui::TableViewCell> PlaylistView::cellForRow (ui::TableView& table, IndexPath path)
{
    if (path.section == kPlQamoSection && path.row == 0 && hasCreateRow())
    {
        auto cell = std::dynamic_pointer_cast<AddPlaylistCell> (table.dequeueReusableCell (kPlAddCellIdentifier));
        // Handlers are attached only to a new cell; a dequeued one has them already, and attaching
        // here again would add them a second time.
        if (cell == nullptr)
        {
            // The table's cells live no longer than the table this view owns.
            cell = std::make_shared<AddPlaylistCell> (kPlAddCellIdentifier);
            cell->addButton->addTarget (ui::Control::touchUpInside, [this] (ui::Control&, ui::Control::Event) { showNewPlayListAlert(); });
            RowButtonTap::attach (*cell->addButton, *cell, [this] { showNewPlayListAlert(); });
        }
        cell->clear();
        cell->setProperty (path.section, path.row, editing());
        cell->userInteractionEnabled = true;
        return cell;
    }
    if (path.section == kPlQamoSection)
    {
        auto cell = std::dynamic_pointer_cast<QamoPlaylistCell> (table.dequeueReusableCell (kPlQamoCellIdentifier));
        if (cell == nullptr)
        {
            cell = std::make_shared<QamoPlaylistCell> (kPlQamoCellIdentifier);
            // The swipe handler is given the row when it runs, and the button handlers below hold
            // the cell rather than a path, because a reused cell stands for different rows over
            // time.
            addSwipeToDelete (*cell, [this] (IndexPath row) { commitDeleteRow (row); });
            RowButtonTap::attach (*cell->menuButton, *cell, [row = cell.get()] { row->onMenu(); });
            RowButtonTap::attach (*cell->editTitleButton, *cell, [row = cell.get()] { row->editTitle(); });
        }
        cell->clear();
        const auto* list = playlistAt (path);
        if (list == nullptr)
            return cell;
        cell->setItemRowAtIndexPath (path, editing(), *list, mode);
        // Two kinds of row are locked: a list that already holds the track to add, and the list
        // now being filled. While list 12 is being filled, its row is off and the others stay on
        // unless they hold the track.
        const bool holdsTrack = mode == addTrackMode && db::DatabaseIF::getInstance()->isInTagList (list->taglistID, addAudioID);
        const bool beingFilled = EditStateManager::sharedManager().isEditing() && BrowseParams::sharedInstance().taglistID == list->taglistID;
        cell->userInteractionEnabled = ! holdsTrack && ! beingFilled;
        markSelection (*cell, path);
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<ListCell> (table.dequeueReusableCell (kPlListCellIdentifier));
    if (cell == nullptr)
        cell = std::make_shared<ListCell> (kPlListCellIdentifier);
    cell->clear();
    if (const auto* item = tableView->getEnumerator().findObject (path.section, path.row))
    {
        if (const auto* stream = db::browserRecord<db::StreamPlaylist> (*item))
            cell->setStreamPlaylistRowAtIndexPath (path, editing(), *stream, tableType);
        else
            cell->setItemRowAtIndexPath (path, editing(), *item, tableType);
    }
    markSelection (*cell, path);
    return cell;
}

void PlaylistView::didSelectRow (ui::TableView& table, IndexPath path)
{
    table.selectRow (std::nullopt);
    if (RowButtonTap::take (table, path) || editing())
        return;
    if (auto* cell = table.cellForRow (path); cell != nullptr && ! cell->userInteractionEnabled)
        return;
    selectRowAtIndexPath (path);
}

void PlaylistView::selectRowAtIndexPath (IndexPath path)
{
    if (tableView == nullptr)
        return;
    if (path.section == kPlQamoSection && path.row == 0 && hasCreateRow())
    {
        // The create row is its button from end to end.
        showNewPlayListAlert();
        return;
    }
    if (path.section == kPlQamoSection)
    {
        const auto* list = playlistAt (path);
        if (list == nullptr)
            return;
        // The same two locks as in cellForRow, checked again from the data, so a call that does
        // not come through didSelectRow obeys them too.
        if (mode == addTrackMode && db::DatabaseIF::getInstance()->isInTagList (list->taglistID, addAudioID))
            return;
        if (EditStateManager::sharedManager().isEditing() && BrowseParams::sharedInstance().taglistID == list->taglistID)
            return;
        auto page = std::make_shared<TaglistViewController> (*list, mode == addTrackMode, addAudioID, addFilePath);
        page->contentsView()->tabType = tabType.load();
        page->contentsView()->tableType = kPlTaglistTrackTable;
        pushPage (page);
        return;
    }
    const auto* item = tableView->getEnumerator().findObject (path.section, path.row);
    if (item == nullptr)
        return;
    auto page = std::make_shared<StreamTrackViewController>();
    auto& content = *page->contentsView();
    content.tabType = tabType.load();
    content.tabMode = tabMode.load();
    if (const auto* media = db::browserRecord<platform::MediaPlaylist> (*item))
    {
        content.tableType = kPlTrackTable;
        content.persistentID = media->persistentId;
        page->title = media->name;
    }
    else if (const auto* stream = db::browserRecord<db::StreamPlaylist> (*item))
    {
        content.tableType = stream->serviceID == kPlBeatportService ? kPlBeatportPlaylistTable : kPlSoundCloudPlaylistTable;
        content.persistentID = (std::uint64_t) stream->playlistID;
        page->setStreamPlaylist (*stream);
        page->title = stream->name;
    }
    else
        return;
    // The tab, table type and ID are in place before the content builds its views and loads, and
    // it is loaded before the push brings it on screen.
    content.createSubViews();
    content.load();
    pushPage (page);
}

//==============================================================================
void PlaylistView::onSectionButtonPressed (int section)
{
    if (tableView == nullptr)
        return;
    switch (section)
    {
        case kPlQamoSection:
            setShowQamo (! showQamo);
            tableView->reloadData();
            break;
        case kPlMyMusicSection:
            showMyMusic = ! showMyMusic;
            tableView->reloadData();
            if (showMyMusic && rowsShown (kPlMyMusicSection) > 0)
                tableView->setContentOffset (tableView->rectForRow ({ kPlMyMusicSection, 0 }).getY());
            break;
        case kPlBeatportSection:
        case kPlSoundCloudSection:
        {
            auto* streaming = existingStreaming();
            const int service = playlistServiceOfSection (section);
            if (streaming == nullptr)
                break;
            // Three cases: when the service is usable the section toggles; when it is only
            // probably logged in a login starts and the section stays as it was; otherwise nothing
            // happens.
            if (streaming->canUseStreaming (service))
            {
                auto& open = sectionOpen (section);
                open = ! open;
                if (open)
                {
                    // Opening shows no rows yet: the request goes out, the scroll target is noted
                    // and the indicator runs until load() or streamingError stops it.
                    streaming->requestPlaylists (service);
                    scrollIndexPath = IndexPath { section, 0 };
                    if (auto* header = headerOf (section))
                        header->showIndicator (true);
                }
                else
                {
                    streaming->removePlaylistsCache (service);
                    tableView->reloadData();
                }
            }
            else if (streaming->isProbablyLoggedIn (service))
                streaming->login (service, kPlSilentLogIn, false);
            break;
        }
        default: break;
    }
}

void PlaylistView::streamingError (const platform::Notification& n)
{
    if (! n.userInfo.contains ("StreamingUserInfoKeyServiceID"))
        return;
    const int service = (int) n.userInfo["StreamingUserInfoKeyServiceID"];
    // An unknown ID would otherwise be taken for SoundCloud by the choice of section below.
    if (service != kPlBeatportService && service != kPlSoundCloudService)
        return;
    // The notification may arrive on a streaming thread, so the header is touched from a queued
    // main-thread call. The weak pointer turns that call into nothing if the view is gone by then.
    std::weak_ptr<ui::View> self = weak_from_this();
    juce::MessageManager::callAsync ([self, service] {
        if (auto view = std::dynamic_pointer_cast<PlaylistView> (self.lock()))
            if (auto* header = view->headerOf (service == kPlBeatportService ? kPlBeatportSection : kPlSoundCloudSection))
                header->showIndicator (false);
    });
}

//==============================================================================
void PlaylistView::showNewPlayListAlert()
{
    newPlaylistAlert = ui::AlertController::alert ({}, platform::LocalizedString::get ("Browse_EnterNewPlaylistName"));
    newPlaylistName = std::make_shared<ui::TextField>();
    newPlaylistName->placeholder = kNewPlaylistName;
    newPlaylistName->identifier = "BrowseNewPlaylistName";
    newPlaylistAlert->addAction ({ platform::LocalizedString::get ("CommonButtunCancel"), ui::AlertController::ActionStyle::cancel, {} });
    // The field is captured by value, so OK reads the field of its own alert even if
    // newPlaylistName has been replaced since.
    newPlaylistAlert->addAction ({ platform::LocalizedString::get ("CommonButtunOK"), ui::AlertController::ActionStyle::normal,
                                   [this, field = newPlaylistName] { createPlaylist (field->getText()); } });
    // The field goes into the alert's box, over its message (the alert has
    // no title).
    auto alertView = newPlaylistAlert->view();
    if (! alertView->subviews().empty())
        alertView->subviews().front()->addSubview (newPlaylistName);
    newPlaylistName->setFrame ({ 16.0, 8.0, 238.0, 26.0 });
    newPlaylistName->textColour = juce::Colours::white;
    newPlaylistName->setBackgroundColour (juce::Colour (0xff1c1c20));
    ui::showAlert (newPlaylistAlert);
}

void PlaylistView::createPlaylist (const juce::String& typed)
{
    const auto name = typed.isEmpty() ? juce::String (kNewPlaylistName) : typed;
    db::LBDBManager::sharedManager().createTagList (name);
    load();
    // Centres the section's last row: a row centre at 900 in a 400-point table gives offset 700,
    // while a centre at 100 would give -100 and is held at 0. With the section closed, last is -1
    // and nothing scrolls.
    const int last = rowsShown (kPlQamoSection) - 1;
    if (last >= 0 && tableView != nullptr)
        tableView->setContentOffset (std::max (0.0, tableView->rectForRow ({ kPlQamoSection, last }).getCentreY() - tableView->height() / 2.0));
}

//==============================================================================
bool PlaylistView::canEditRowAtIndexPath (IndexPath path) const
{
    // Row 0 is shut out as the create row's place, and a closed section has no editable row
    // because rowsShown is 0.
    return mode != editTrackMode && path.section == kPlQamoSection && path.row > 0 && path.row < rowsShown (kPlQamoSection);
}

PlaylistView::IndexPath PlaylistView::targetIndexPathForMove (IndexPath from, IndexPath proposed) const
{
    // A drop on the create row or in another section falls back to the start, which moveRow then
    // takes as a move that changes nothing.
    return canEditRowAtIndexPath (proposed) ? proposed : from;
}

bool PlaylistView::moveRow (IndexPath from, IndexPath to)
{
    // Both ends are checked before any position is taken from them.
    if (! canEditRowAtIndexPath (from) || ! canEditRowAtIndexPath (to))
        return false;
    if (from == to)
        return true;
    // Row n of the section is position n: row 0 is the create row.
    if (! db::LBDBManager::sharedManager().renumberTagList (from.row, to.row))
        return false;
    load();
    return true;
}

void PlaylistView::commitDeleteRow (IndexPath path)
{
    if (! canEditRowAtIndexPath (path))
        return;
    const auto* list = playlistAt (path);
    if (list == nullptr)
        return;
    db::LBDBManager::sharedManager().deleteTagList (list->taglistID);
    load();
    reloadVisibleRows();
}

//==============================================================================
void PlaylistView::startEdit()
{
    // Moves and deletes made from here on stay undecided until endEdit commits them or cancelEdit
    // rolls them back.
    db::DatabaseIF::getInstance()->startPlaylistEdit();
    tableEditing = true;
    reloadVisibleRows();
}

void PlaylistView::endEdit()
{
    db::DatabaseIF::getInstance()->commitPlaylistEdit();
    tableEditing = false;
    load();
}

void PlaylistView::cancelEdit()
{
    // Rolled back before load(), so the rows are read from the restored lists.
    db::DatabaseIF::getInstance()->rollbackPlaylistEdit();
    tableEditing = false;
    load();
    reloadVisibleRows();
}

void PlaylistView::willShowKeyboard (ui::Rect keyboard)
{
    if (tableView == nullptr)
        return;
    for (int r = 0; r < tableView->numOfRowsInSection (kPlQamoSection); ++r)
        if (auto* cell = dynamic_cast<QamoPlaylistCell*> (tableView->cellForRow ({ kPlQamoSection, r })); cell != nullptr && cell->isEditingTitle())
        {
            const double gap = keyboard.getY() - kPlKeyboardClearance - tableView->rectForRow ({ kPlQamoSection, r }).getY() + tableView->contentOffset();
            if (gap < 0.0)
                tableView->setContentOffset (tableView->contentOffset() - gap);
            return;
        }
}

//==============================================================================
} // namespace browser
