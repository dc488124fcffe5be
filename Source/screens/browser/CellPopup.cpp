/*
 * Builds the popover menu of a browser row and carries out the chosen entry. The table reads its
 * rows from menus, and a tap goes through didSelectRow to selectMenu, which runs the action and
 * closes the popover. createMenus has to run before the popover is sized, as the height comes from
 * the number of entries. Starting the mix is the one action that may wait: selectStartAutomix asks
 * for missing tracks, leaves the menu open and is run again from onPlaylistTracksArrived.
 */
#include "CellPopup.h"

#include "BrowseParams.h"
#include "ListPageView.h"
#include "PlaylistViewController.h"

#include "Source/ComLib/DB/mediator/DatabaseIF.h"
#include "Source/Platform/Foundation/AppDirectory.h"
#include "Source/Platform/Foundation/LocalizedString.h"
#include "Source/Platform/Foundation/MainQueue.h"
#include "Source/Platform/Foundation/NotificationCenter.h"
#include "Source/screens/deck/AutoMixManager.h"
#include "Source/screens/deck/CautionAlert.h"
#include "Source/screens/shell/AppFont.h"
#include "Source/streaming/Facade/YvqStreamingManager.h"

namespace browser
{
namespace
{
constexpr int kPopupCautionDemoTrack = 1017, kPopupCautionNoTracksInAutomixPlaylist = 1022;
constexpr int kPopupCautionBeatportDuringRec = 1024, kPopupCautionSoundCloudDuringRec = 1026;
constexpr int kPopupBeatportSection = 2, kPopupSoundCloudSection = 3;
constexpr int kPopupAudioTypeMusicLibrary = 1, kPopupAudioTypeBeatport = 2, kPopupAudioTypeSoundCloud = 6, kPopupAudioTypeFile = 7, kPopupAudioTypeDemo = 8;
constexpr int kPopupAutomixTargetPlaylist = 1;
constexpr double kPopupMenuWidth = 300.0;
const juce::String kPopupPopupCellIdentifier ("cell");
// Indexed by the Menu values, so the order must follow that enum; the empty string fills the
// unused slot 1.
const char* const kPopupMenuTitles[] = { "Browse_AddToPlaylist", "", "BrowseAnalyze", "BrowseEditTitle", "Browse_StartAutomixWithThisList" };
} // namespace

CellPopup::CellPopup (const AudioID& track, const juce::String& path, IndexPath rowPath)
    : audioID (track), filePath (path), indexPath (rowPath)
{
    presentationStyle = PresentationStyle::popover;
}

CellPopup::CellPopup (std::int64_t playlist, IndexPath rowPath) : indexPath (rowPath), playlistId (playlist)
{
    presentationStyle = PresentationStyle::popover;
    // Only a playlist's menu has an indicator. The track constructor leaves it null, which is why
    // its other uses test for null first.
    indicator = std::make_shared<ui::ActivityIndicator>();
    platform::NotificationCenter::defaultCenter().addObserver (this, streaming::YvqStreamingManager::DidUpdateTracksListInPlaylist, nullptr,
                                                               [this] (const platform::Notification&) { onPlaylistTracksArrived(); });
}

// The observer's callback captures this, so the registration must not outlive the popup.
CellPopup::~CellPopup() { platform::NotificationCenter::defaultCenter().removeObserver (this); }

// Hands out the static pointer itself by reference: assigning to the result changes the manager
// for every popup, and null brings back the shared one in startAutomix.
deck::AutoMixManager*& CellPopup::automixManager()
{
    static deck::AutoMixManager* manager = nullptr;
    return manager;
}

std::shared_ptr<ui::View> CellPopup::loadView()
{
    tableView = std::make_shared<ui::TableView>();
    tableView->rowHeight = kRowHeight;
    tableView->dataSource = this;
    tableView->identifier = "CellPopupTable";
    if (indicator != nullptr)
        tableView->addSubview (indicator);
    return tableView;
}

// A type not listed leaves menus as it is, so a new popup stays without entries.
void CellPopup::createMenus (int tableType)
{
    switch (tableType)
    {
        case 0: case 1: case 3: case 4: case 6: case 9: case 10: menus = { addToPlaylist, analyzeTrack }; break;
        case 2: menus = { startAutomixWithList }; break;
        case 5: menus = { editTitleMenu }; break;
        default: break;
    }
}

juce::String CellPopup::findTitle (int kind)
{
    if (kind < 0 || kind > 4 || kind == 1)
        return {};
    return platform::LocalizedString::get (kPopupMenuTitles[kind]);
}

std::shared_ptr<ui::TableViewCell> CellPopup::cellForRow (ui::TableView& table, IndexPath path)
{
    auto cell = table.dequeueReusableCell (kPopupPopupCellIdentifier);
    if (cell == nullptr)
        cell = std::make_shared<ui::TableViewCell> (kPopupPopupCellIdentifier);
    // A row outside the menu still gets a cell, with an empty title, because the table needs one
    // to show.
    const bool inMenu = path.row >= 0 && path.row < numOfMenus();
    cell->textLabel->setText (inMenu ? findTitle (menus[(size_t) path.row]) : juce::String());
    cell->textLabel->setTextColour (juce::Colours::black);
    cell->textLabel->setFont (shell::AppFont::fontWithFontID (3, BrowseParams::sharedInstance().scaledFontSize (17.0)));
    cell->setBackgroundColour (juce::Colour (225, 225, 225));
    cell->separatorColour = juce::Colour (185, 185, 185);
    // Placed again with each cell, from the table's size at that moment: centred vertically, its
    // right edge 10 points inside the table.
    if (indicator != nullptr)
        indicator->setFrame ({ table.width() - 10.0 - ui::ActivityIndicator::kSide, (table.height() - ui::ActivityIndicator::kSide) / 2.0,
                               ui::ActivityIndicator::kSide, ui::ActivityIndicator::kSide });
    return cell;
}

void CellPopup::didSelectRow (ui::TableView& table, IndexPath path)
{
    // The menu can stay open while tracks are fetched, so the tapped row is deselected first
    // instead of staying highlighted.
    table.selectRow (std::nullopt);
    selectMenu (path.row);
}

// A popup that is not presented has nothing to dismiss, so then runs at once. The callbacks passed
// in here capture nothing of the popup, which may be gone by the time they run; keep it that way
// when adding one.
void CellPopup::close (std::function<void()> then)
{
    if (presentingViewController() != nullptr)
        dismiss (false, std::move (then));
    else if (then)
        then();
}

void CellPopup::selectMenu (int row)
{
    if (row < 0 || row >= numOfMenus())
        return;
    switch (menus[(size_t) row])
    {
        case addToPlaylist:
            addToTaglist();
            close();
            break;
        case analyzeTrack:
            if (analyze())
                close();
            else
                close ([] { deck::CautionAlert::show (kPopupCautionDemoTrack); });
            break;
        case startAutomixWithList:
            selectStartAutomix();
            break;
        default:
            close();
            break;
    }
}

void CellPopup::presentTrackMenu (ui::View& cell, ui::View& menuButton, int tableType, const AudioID& track, const juce::String& path,
                                  IndexPath rowPath)
{
    auto* owner = cell.parentViewController();
    if (owner == nullptr)
        return;
    auto popup = std::make_shared<CellPopup> (track, path, rowPath);
    popup->createMenus (tableType);
    // Two entries give 2 x 44 = 88 points of height.
    popup->preferredContentSize = { kPopupMenuWidth, kRowHeight * popup->numOfMenus() };
    popup->popoverSourceView = &menuButton;
    popup->popoverSourceRect = menuButton.getBounds();
    // The popup holds the row weakly: if the cell is gone when the entry is chosen, the choice
    // does nothing.
    std::weak_ptr<ui::View> row = cell.weak_from_this();
    popup->onAddToTagListSelected = [row] (const AudioID& chosen, const juce::String& location) {
        if (auto shown = row.lock())
            PlaylistViewController::pushForTrack (*shown, chosen, location);
    };
    owner->present (popup, true);
}

bool CellPopup::addToTaglist()
{
    if (onAddToTagListSelected)
        onAddToTagListSelected (audioID, filePath);
    return true;
}

juce::String CellPopup::analyzeLocation() const
{
    if (audioID.audioType != kPopupAudioTypeFile)
        return filePath;
    const auto name = filePath.fromLastOccurrenceOf ("/", false, false);
    return juce::File (platform::DirectoryPath::directoryPath (platform::appDirFiles)).getChildFile (name).getFullPathName();
}

bool CellPopup::analyze()
{
    // True does not promise that something was queued. An incomplete id, a kind other than 1 or an
    // empty path also gives true, so selectMenu just closes the menu without a caution. This comes
    // before the type is looked at, so it holds for a demo track without a path too.
    if (audioID.audioType == 0 || audioID.uniqueId == 0 || audioID.kind != 1 || filePath.isEmpty())
        return true;
    switch (audioID.audioType)
    {
        case kPopupAudioTypeMusicLibrary:
        case kPopupAudioTypeBeatport:
        case kPopupAudioTypeSoundCloud:
        case kPopupAudioTypeFile:
            db::DatabaseIF::getInstance()->requestAnalyze (audioID, analyzeLocation(), true, true);
            return true;
        case kPopupAudioTypeDemo:
            return false;
        default:
            return true;
    }
}

std::optional<int> CellPopup::streamingService() const
{
    if (indexPath.section == kPopupBeatportSection)
        return streaming::YvqStreamingManager::beatport;
    if (indexPath.section == kPopupSoundCloudSection)
        return streaming::YvqStreamingManager::soundCloud;
    return std::nullopt;
}

void CellPopup::onPlaylistTracksArrived()
{
    // Hops to the main thread before touching any view, and holds the popup weakly because it may
    // be closed before the block runs.
    platform::MainQueue::dispatchAsync ([weak = weak_from_this()] {
        auto popup = std::static_pointer_cast<CellPopup> (weak.lock());
        // The turning indicator doubles as the waiting flag. A popup that asked for nothing
        // ignores the arrival, and stopping the indicator keeps a second notification from
        // starting the mix again.
        if (popup == nullptr || popup->indicator == nullptr || ! popup->indicator->isAnimating())
            return;
        popup->indicator->stopAnimating();
        // The notification is not checked for which playlist it concerns, so the whole test runs
        // again: if this playlist's cache is still empty and more can be fetched, the menu goes
        // back to waiting.
        popup->selectStartAutomix();
    });
}

void CellPopup::selectStartAutomix()
{
    auto& facade = ListPageView::streaming();
    // Library and music folder playlists have no service and skip the cache test, as does a
    // service that cannot be used now; they go straight to startAutomix.
    if (const auto service = streamingService(); service.has_value() && facade.canUseStreaming (*service))
    {
        const auto cached = facade.getCachedTracksInPlaylist (*service, playlistId);
        // No cached list and an empty one are treated alike: fetch if the service has more to
        // give, otherwise close with caution 1022.
        if (! cached.has_value() || cached->empty())
        {
            if (facade.hasMoreTracksInPlaylists (*service, playlistId))
            {
                // Without the indicator running, onPlaylistTracksArrived would ignore the tracks
                // when they come.
                if (indicator != nullptr)
                    indicator->startAnimating();
                facade.requestTracks (*service, playlistId);
            }
            else
                close ([] { deck::CautionAlert::show (kPopupCautionNoTracksInAutomixPlaylist); });
            return;
        }
    }
    // The mix is started while the menu is still open; only its outcome, copied into the callback,
    // is acted on after closing. A start (-1) asks the browser to close, any other value is the
    // caution to show.
    const int result = startAutomix();
    close ([result] {
        if (result == -1)
            platform::NotificationCenter::defaultCenter().post ("BrowseNotificationClose");
        else
            deck::CautionAlert::show (result);
    });
}

int CellPopup::startAutomix()
{
    auto& automix = automixManager() != nullptr ? *automixManager() : deck::AutoMixManager::sharedManager();
    // Tested before the target is set, so a refused playlist leaves the automix target alone. An
    // unknown recording state counts as not recording. While recording, section 3 returns 1026,
    // whereas section 1 has no service and goes on to start.
    if (const auto service = streamingService(); service.has_value() && automix.isRecording().value_or (false))
        return *service == streaming::YvqStreamingManager::beatport ? kPopupCautionBeatportDuringRec : kPopupCautionSoundCloudDuringRec;
    automix.setAutomixTarget (kPopupAutomixTargetPlaylist, indexPath.section, playlistId);
    return automix.startAutomix() ? -1 : kPopupCautionNoTracksInAutomixPlaylist;
}

} // namespace browser
