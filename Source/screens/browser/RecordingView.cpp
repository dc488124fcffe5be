/*
 * Lists the files of the recording folder and lets the user search, load, rename, share and delete
 * them. load() reads the folder, filters the names by the header's search text and hands them to
 * the table's enumerator; row actions then go from an index path back to a name and a full path
 * through fileNameAt and filePathAt. Deletions go through the removal object, which is told when
 * an edit starts, ends or is cancelled. Tracks are loaded by posting a notification, so this view
 * knows nothing of the decks.
 */
#include "RecordingView.h"

#include "FileCell.h"
#include "LoadTrackRequest.h"
#include "PageBaseViewController.h"
#include "RowButtonTap.h"
#include "SwipeToDelete.h"

#include "Source/ComLib/DB/main/Browser/ContentsLoader.h"
#include "Source/ComLib/DB/main/Browser/TrackInfoContainer.h"
#include "Source/ComLib/DB/main/LBDBManager.h"
#include "Source/Common/Tools/LogSink.h"
#include "Source/Platform/Foundation/AppDirectory.h"
#include "Source/Platform/Foundation/NotificationCenter.h"
#include "Source/Platform/UI/NavigationController.h"

namespace browser
{
namespace
{
const juce::String kRecordingCellIdentifier ("FileCell");
constexpr double kRecordingKeyboardClearance = 132.0;

juce::File recordingFolder() { return juce::File (platform::DirectoryPath::directoryPath (platform::appDirRecording)); }
} // namespace

RecordingView::RecordingView() : removal (platform::appDirRecording, { ".cue" }) {}

RecordingView::~RecordingView()
{
    // The header holds plain pointers to this view and is shared, so it could outlive the view;
    // they are cleared here.
    if (headerView != nullptr)
    {
        headerView->dataSource = nullptr;
        headerView->delegate = nullptr;
    }
}

RecordingView::ShareMenu& RecordingView::shareMenu()
{
    // One handler for all recording views, returned by reference so that it can be installed from
    // outside; it is empty until then.
    static ShareMenu menu;
    return menu;
}

void RecordingView::createSubViews()
{
    // A second call does nothing. The header is made before the table, so the methods that check
    // only the table may use the header too.
    if (tableView != nullptr)
        return;
    headerView = std::make_shared<HeaderView>();
    headerView->dataSource = this;
    headerView->delegate = this;
    addSubview (headerView);
    createTable ("BrowseRecordingTable");
}

void RecordingView::layoutSubviews()
{
    if (headerView == nullptr)
        return;
    headerView->setFrame ({ 0.0, 0.0, width(), HeaderView::kHeight });
    headerView->disableSort();
    // A view lower than its header gives the table a height of 0 instead of a negative one.
    tableView->setFrame ({ 0.0, HeaderView::kHeight, width(), std::max (0.0, height() - HeaderView::kHeight) });
}

void RecordingView::load()
{
    if (tableView == nullptr)
        return;
    auto& library = db::LBDBManager::sharedManager();
    db::ContentsLoader contents (library);
    const auto search = headerView->searchString();
    std::vector<db::BrowserItem> names;
    for (const auto& name : contents.recordingFiles())
    {
        // The search compares the record's title, not the file name, which takes a library lookup
        // per file; with no search text the lookups are skipped and every file is listed.
        if (search.isNotEmpty())
        {
            const auto record = db::TrackInfoContainer::withFilePath (library, recordingFolder().getChildFile (name).getFullPathName());
            if (! record.title().containsIgnoreCase (search))
                continue;
        }
        names.push_back (db::BrowserItem (name));
    }
    tableView->getEnumerator().enumerateFileNames (&names);
    tableView->reloadData();
}

void RecordingView::searchTextChanged (const juce::String& text)
{
    if (auto* page = dynamic_cast<PageBaseViewController*> (parentViewController()))
    {
        page->title = text.isNotEmpty() ? text : juce::String (kTitle);
        // The bar's label belongs to the page on top, so a page covered by another changes only
        // its own title.
        if (page->navigation != nullptr && page->navigation->topViewController() == page)
            page->navigation->titleLabel->setText (page->title);
    }
    load();
}

void RecordingView::loadedTrackChanged()
{
    if (tableView != nullptr)
        tableView->reloadVisibleRowsAtIndexPaths();
}

juce::String RecordingView::fileNameAt (IndexPath path) const
{
    const auto* item = tableView != nullptr ? tableView->getEnumerator().findObject (path.section, path.row) : nullptr;
    // A row that is missing or holds something other than a file name gives an empty string, which
    // the callers take as no row.
    const auto* name = item != nullptr ? std::get_if<juce::String> (item) : nullptr;
    return name != nullptr ? *name : juce::String();
}

juce::String RecordingView::filePathAt (IndexPath path) const
{
    const auto name = fileNameAt (path);
    // An empty name must stay empty: joined to the folder it would yield the path of the folder
    // itself, and commitDeleteRow would pass that on for removal.
    return name.isNotEmpty() ? recordingFolder().getChildFile (name).getFullPathName() : juce::String();
}

void RecordingView::selectRowAtIndexPath (IndexPath path, int deckNo)
{
    const auto location = filePathAt (path);
    if (location.isEmpty())
        return;
    auto song = std::make_shared<db::BrowseSongInfo> (db::BrowseSongInfo::fromFilePath (location, db::LBDBManager::sharedManager()));
    platform::NotificationCenter::defaultCenter().post (LoadTrackRequest::kNotification, nullptr, LoadTrackRequest::userInfo (std::move (song), deckNo));
}

void RecordingView::commitDeleteRow (IndexPath path)
{
    const auto location = filePathAt (path);
    if (location.isEmpty())
        return;
    removal.removeRow (location, editing());
    // The rows below move up after a removal, so the list is read again.
    load();
}

//==============================================================================
void RecordingView::startEdit()
{
    removal.startEdit();
    tableEditing = true;
    loadedTrackChanged();
}

void RecordingView::endEdit()
{
    removal.endEdit();
    tableEditing = false;
    // Rows deleted during the edit have already left the list in commitDeleteRow, so redrawing the
    // visible rows is enough here; cancelEdit reads the whole list again.
    loadedTrackChanged();
}

void RecordingView::cancelEdit()
{
    removal.cancelEdit();
    tableEditing = false;
    load();
}

void RecordingView::willShowShareController (IndexPath path)
{
    const auto name = fileNameAt (path);
    if (name.isEmpty())
        return;
    const auto record = db::TrackInfoContainer::withFilePath (db::LBDBManager::sharedManager(), filePathAt (path));
    // A file without a valid library record is still shared: it goes out with an all-zero ID and
    // its name.
    if (auto& menu = shareMenu())
        menu (record.isValid() ? record.audioID() : AudioID { 0, 0, 0 }, name);
    else
        vqxfrm::LogSink::write ("browser: share menu of " + name.toStdString() + " asked for; none installed");
}

// Scrolls the row being renamed clear of the keyboard, and only when it lies too low. With the
// keyboard at 500, an offset of 100, the row at 600 and a header of 40, the margin is (500 - 132 +
// 100) - (600 + 40) = -172. The offset becomes 272, which puts the row at 640 - 272 = 368, exactly
// 132 above the keyboard.
void RecordingView::willShowKeyboard (ui::Rect keyboard)
{
    if (tableView == nullptr)
        return;
    // Rows without a cell are passed over, and the type name is checked because the cast below is
    // unchecked.
    for (int r = 0; r < tableView->numOfRowsInSection (0); ++r)
        if (auto* cell = tableView->cellForRow ({ 0, r }); cell != nullptr && cell->typeName() == "FileCell")
        {
            if (! static_cast<FileCell*> (cell)->isEditingTitle())
                continue;
            const auto rowRect = tableView->rectForRow ({ 0, r });
            const double margin = (keyboard.getY() - kRecordingKeyboardClearance + tableView->contentOffset()) - (rowRect.getY() + headerView->height());
            if (margin < 0.0)
                tableView->setContentOffset (tableView->contentOffset() - margin);
            return;
        }
}

//==============================================================================
std::shared_ptr<ui::TableViewCell> RecordingView::cellForRow (ui::TableView& table, IndexPath path)
{
    auto cell = std::dynamic_pointer_cast<FileCell> (table.dequeueReusableCell (kRecordingCellIdentifier));
    if (cell == nullptr)
    {
        cell = std::make_shared<FileCell> (kRecordingCellIdentifier);
        // Handlers are attached only when a cell is made; a reused cell keeps them, and attaching
        // again would add a second set.
        addSwipeToDelete (*cell, [this] (IndexPath row) { commitDeleteRow (row); });
        RowButtonTap::attach (*cell->menu, *cell, [row = cell.get()] { row->onMenu(); });
        RowButtonTap::attach (*cell->titleEdit, *cell, [row = cell.get()] { row->editTitle(); });
        // The cells live no longer than the table this view owns.
        cell->shareRequest = [] (const AudioID&, IndexPath row) {
            // The index path travels as two plain numbers, section first: row 3 of section 0 is
            // sent as [0, 3].
            platform::NotificationCenter::defaultCenter().post ("BrowseNotificationShareFunc", nullptr,
                                                                juce::NamedValueSet { { "indexPath", juce::Array<juce::var> { row.section, row.row } } });
        };
    }
    // A reused cell still carries its previous row's state, so it is cleared before the new row is
    // set.
    cell->clear();
    cell->setFileNameRowAtIndexPath (path, editing(), fileNameAt (path), tableType);
    // Selection belongs to a path, not to a cell, so it is worked out anew for the row the cell
    // now shows.
    if (const auto selected = table.indexPathForSelectedRow())
        cell->setSelected (*selected == path);
    return cell;
}

void RecordingView::didSelectRow (ui::TableView& table, IndexPath path)
{
    // The selection is dropped at once, so the same row can be tapped again.
    table.selectRow (std::nullopt);
    // A tap that was meant for one of the row's buttons ends here and does not load the track as
    // well.
    if (RowButtonTap::take (table, path))
        return;
    // A tap on a row being renamed must not load its track either.
    if (auto* cell = dynamic_cast<FileCell*> (table.cellForRow (path)); cell != nullptr && cell->isEditingTitle())
        return;
    selectRowAtIndexPath (path, -1);
}

} // namespace browser
