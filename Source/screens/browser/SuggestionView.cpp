/*
 * Builds a list of suggested tracks for the base track of the current deck. load() settles on the
 * main thread what the base track is and whether tempo searches must run first; if one is sent it
 * stops there, and the load for the finished service carries on. The scoring then runs on the
 * build queue, and its items return to the main queue to fill the table. The generation counter
 * ties each result to the load that started it, and heldBack makes a page that was off screen at
 * that moment load again when it returns to a window.
 */
#include "SuggestionView.h"

#include "BrowseParams.h"
#include "BrowserListImages.h"
#include "LoadTrackRequest.h"
#include "SuggestionTrackCell.h"

#include "Source/Common/Tools/LogSink.h"
#include "Source/ComLib/DB/main/Browser/TrackInfoContainer.h"
#include "Source/ComLib/DB/main/RelatedTracks/RelatedInfoManager.h"
#include "Source/Platform/Foundation/LocalizedString.h"
#include "Source/Platform/Foundation/MainQueue.h"
#include "Source/Platform/Foundation/NetworkReachability.h"
#include "Source/Platform/UI/Image.h"
#include "Source/screens/shell/AppFont.h"
#include "Source/streaming/Facade/YvqStreamingManager.h"

namespace browser
{

namespace
{
using Facade = streaming::YvqStreamingManager;
const juce::String kSuggestionCellIdentifier ("SuggestionTrackCell");
const juce::Colour kNoticeColour (230, 230, 230), kStripColour (18, 18, 22);
constexpr double kStripHeight = 53.0;
// The notice's caution sign: its side (also its place in the line) and how
// far left of its place it is drawn.
constexpr double kSuggestionCautionIconSide = 36.0, kSuggestionCautionIconShift = 12.0;
constexpr int kAudioTypeSoundCloud = 6;

// The streaming layer's records of the facade's cached tracks, as the
// manager scores them.
std::vector<streaming::Track> nativeTracks (const Facade::List& list)
{
    // Items that are not stream tracks are skipped, so the result can be shorter than the list.
    std::vector<streaming::Track> tracks;
    for (const auto& item : list)
        if (const auto* stream = db::browserRecord<db::StreamTrack> (item))
        {
            streaming::Track track;
            track.id = stream->trackID;
            track.title = stream->name.trimEnd();
            track.artist = stream->artist;
            track.album = stream->album;
            track.key = stream->key;
            track.url = stream->url;
            track.artworkUrl = stream->artworkUrl;
            // Seconds become whole milliseconds: 215.5 gives 215500. The BPM below loses its
            // fraction, so 127.9 becomes 127.
            track.durationMs = (int) (stream->duration * 1000.0);
            track.bpm = (int) stream->bpm;
            track.genreId = (int) stream->genre.genreID;
            track.genreName = stream->genre.name;
            track.genreCategory = stream->genre.category;
            tracks.push_back (std::move (track));
        }
    return tracks;
}

// The browser items of the manager's suggestions, in its order.
std::vector<db::BrowserItem> itemsOf (const std::vector<db::SuggestedTrack>& suggestions, db::LBDBManager& library)
{
    std::vector<db::BrowserItem> items;
    for (const auto& suggestion : suggestions)
    {
        // The first source present wins, in the order media item, stream track, library row. For a
        // stream track, audio type 2 means Beatport and any other value is taken as SoundCloud.
        if (suggestion.mediaItem)
            items.push_back (db::makeBrowserItem (*suggestion.mediaItem));
        else if (suggestion.streamTrack)
            items.push_back (db::makeBrowserItem (db::StreamTrack::fromNative (
                *suggestion.streamTrack, suggestion.record.id.audioType == 2 ? Facade::beatport : Facade::soundCloud)));
        else if (suggestion.row)
        {
            const AudioID track { (std::int32_t) suggestion.row->audioType, (std::int64_t) suggestion.row->uniqueIDValue(), 1 };
            // A library row whose record is not valid is left out, so fewer items than suggestions
            // may come back.
            if (auto record = db::TrackInfoContainer::withAudioID (library, track); record.isValid())
                items.push_back (db::makeBrowserItem (std::move (record)));
        }
    }
    return items;
}

// The --verbose line of a list shown: the deck and each row's TYPE:ID in
// the table's order (a streaming row as its service and track id).
void logRows (int deckNumber, TableView& table)
{
    juce::StringArray rows;
    for (int section = 0; section < table.numOfSections(); ++section)
        for (int row = 0; row < table.numOfRowsInSection (section); ++row)
        {
            // A row without an item, or with a record of none of the three kinds, adds nothing, so
            // the logged count can be lower than the table's.
            const auto* item = table.getEnumerator().findObject (section, row);
            if (const auto* record = item != nullptr ? db::browserRecord<db::TrackInfoContainer> (*item) : nullptr)
                rows.add (juce::String (record->audioID().audioType) + ":" + juce::String ((std::uint64_t) record->audioID().uniqueId));
            else if (const auto* media = item != nullptr ? db::browserRecord<platform::MediaItem> (*item) : nullptr)
                rows.add ("1:" + juce::String (media->persistentId));
            else if (const auto* stream = item != nullptr ? db::browserRecord<db::StreamTrack> (*item) : nullptr)
                rows.add ("stream " + juce::String (stream->serviceID) + ":" + juce::String (stream->trackID));
        }
    vqxfrm::LogSink::write (("browser: SUGGESTION for deck " + juce::String (deckNumber) + " lists " + juce::String (rows.size())
                             + " rows: " + rows.joinIntoString (", "))
                                .toStdString());
}
} // namespace

SuggestionView::~SuggestionView()
{
    // The strip is held by a shared pointer and may outlive the page; it must not keep calling a
    // delegate that is gone.
    if (playingItemView != nullptr)
        playingItemView->delegate = nullptr;
}

db::RelatedInfoManager*& SuggestionView::relatedInfoManager()
{
    // Handed out by reference, so assigning to the result changes the manager for all suggestion
    // pages at once.
    static db::RelatedInfoManager* manager = nullptr;
    return manager;
}

std::function<bool()>& SuggestionView::isInternetReachable()
{
    static std::function<bool()> reachable;
    return reachable;
}

platform::OperationQueue& SuggestionView::buildQueue()
{
    // One queue serves all pages and is made on first use.
    static platform::OperationQueue queue ("SuggestionBuild");
    return queue;
}

void SuggestionView::createSubViews()
{
    if (tableView != nullptr)
        return;
    playingItemView = std::make_shared<BaseItemView>();
    playingItemView->setBackgroundColour (kStripColour);
    playingItemView->delegate = this;
    addSubview (playingItemView);

    noItemView = std::make_shared<ui::View>();
    // The size follows the usable width up to a cap: 333.5 points give 8, 667 give 16, and
    // anything wider stays at 16.
    const auto font = shell::AppFont::fontWithFontID (1, (float) std::min (16.0, 16.0 * BrowseParams::sharedInstance().usableWidth() / 667.0));
    cautionLabel1 = std::make_shared<ui::Label>();
    cautionLabel1->setJustification (juce::Justification::centredLeft);
    cautionLabel2 = std::make_shared<ui::Label>();
    cautionLabel2->setJustification (juce::Justification::centredLeft);
    cautionLabel2->setNumberOfLines (2);
    for (auto& label : { cautionLabel1, cautionLabel2 })
    {
        label->setFont (font);
        label->setTextColour (kNoticeColour);
        noItemView->addSubview (label);
    }
    // Done before the lookup below, which asks for the icon by name.
    BrowserListImages::registerAll();
    cautionIcon = std::make_shared<ui::ImageView>();
    cautionIcon->image = ui::Image::named ("icon_brws_caution");
    cautionIcon->userInteractionEnabled = false;
    noItemView->addSubview (cautionIcon);
    noItemView->setHidden (true);

    createTable ("BrowseSuggestionTable");
    // Added after the table, so the notice lies over it.
    addSubview (noItemView);
    addIndicator();
}

void SuggestionView::layoutSubviews()
{
    ListPageView::layoutSubviews();
    // The strip, the notice and its labels are made in the same call as the table, so this one
    // test covers them all.
    if (tableView == nullptr)
        return;
    const auto& params = BrowseParams::sharedInstance();
    playingItemView->setFrame ({ 0.0, 0.0, width(), kStripHeight });
    tableView->setFrame ({ 0.0, kStripHeight, width(), std::max (0.0, height() - kStripHeight) });
    const double noticeWidth = std::max (0.0, width() - params.safeAreaL - params.safeAreaR);
    noItemView->setFrame ({ params.safeAreaL, 0.0, noticeWidth, tableView->height() });
    // The sign and the message are centred together as one line.
    const double messageWidth = std::min (noticeWidth, cautionLabel1->intrinsicSize().width);
    // For a notice 640 wide and a message of 300, the line starts at (640 - 300 - 36) / 2 = 152,
    // the sign is drawn at 140 and the text starts at 188. The lower bound of 12 keeps the sign
    // from going left of the notice's edge when the message is long.
    const double lineStart = std::max (kSuggestionCautionIconShift, (noticeWidth - messageWidth - kSuggestionCautionIconSide) / 2.0);
    cautionIcon->setFrame ({ lineStart - kSuggestionCautionIconShift, 89.5, kSuggestionCautionIconSide, kSuggestionCautionIconSide });
    const double textStart = lineStart + kSuggestionCautionIconSide;
    cautionLabel1->setFrame ({ textStart, 89.5, std::max (0.0, noticeWidth - textStart), 36.0 });
    // The label is left-aligned, so it is centred by its start: a text 200 wide in a notice of 640
    // starts at 220.
    const double fitted = std::min (noticeWidth, cautionLabel2->intrinsicSize().width);
    cautionLabel2->setFrame ({ (noticeWidth - fitted) / 2.0, 150.0, noticeWidth, 40.0 });
    layoutSectionIndex();
}

void SuggestionView::showNotice (int deckNumber)
{
    // The notice speaks of the opposite deck, since that is where the base track comes from:
    // target deck 1 gives the deck 2 texts.
    const bool deck1 = deckNumber == 1;
    cautionLabel1->setText (platform::LocalizedString::get (deck1 ? "Suggestion_MessageNoTrackLoadedOnDeck2" : "Suggestion_MessageNoTrackLoadedOnDeck1"));
    cautionLabel2->setText (platform::LocalizedString::get (deck1 ? "Suggestion_WordNoTrackLoadedOnDeck2" : "Suggestion_WordNoTrackLoadedOnDeck1"));
    noItemView->setHidden (false);
    // The layout measures both texts, so new ones need a new pass to be centred.
    setNeedsLayout();
}

void SuggestionView::load (int serviceID)
{
    if (tableView == nullptr)
        return;
    // The outer call only returns the stored function; it is run when one is set, otherwise the
    // system is asked.
    const bool reachable = isInternetReachable() ? isInternetReachable()() : platform::NetworkReachability::system().isInternetReachable();
    const int deckNumber = deckNo();
    const auto base = BaseItemView::baseTrack (deckNumber);
    // Raised before any early return, so a build still under way loses its claim to the table even
    // if this load ends with a notice or waits for a search.
    ++generation;
    // This load replaces the one whose result was held back, so movedToWindow() has no reason to
    // start another.
    heldBack = false;
    tableView->getEnumerator().clear();
    reloadTable();
    if (base.audioType == 0)
    {
        showNotice (deckNumber);
        return;
    }
    indicator->startAnimating();
    noItemView->setHidden (true);
    auto& manager = relatedInfoManager() != nullptr ? *relatedInfoManager() : db::RelatedInfoManager::sharedInstance();
    // While the manager is creating its data no build is queued; the list stays empty with the
    // indicator turning until a later load.
    if (manager.isCreating())
        return;

    // The base track and the tempo searches are decided here, on the main
    // thread the facade is asked on; only the scoring goes to the queue.
    auto& library = db::LBDBManager::sharedManager();
    const auto record = db::TrackInfoContainer::withAudioID (library, base);
    // Without analysis neither a tempo search nor a build is started, and the search results the
    // manager holds are removed.
    if (! record.analyzed())
    {
        manager.removeSearchedStreamingInfo();
        return;
    }
    // The fraction is dropped, so 127.6 searches for 127. The cache lookup, the test for more and
    // the search all use this same number and so refer to the same entry.
    const int bpm = (int) record.bpm();
    bool waiting = false;
    auto& facade = streaming();
    // Handles one service and sets waiting if it sends a search. Cached results pass to the
    // manager only in the load that names this service, that is, once its search has finished.
    const auto askService = [&] (int service) {
        const auto cached = facade.getCachedSearchTracks (service, bpm);
        if (! cached.has_value())
        {
            // SoundCloud is asked whenever nothing is cached, Beatport only if the facade has more
            // for this tempo. Only a plain load (-1) may send the search: a load that follows a
            // search which left nothing in the cache goes on to build, and does not ask again in a
            // loop.
            const bool more = service == Facade::soundCloud || facade.hasMoreSuggestions (service, bpm);
            if (more && serviceID == -1)
            {
                facade.searchTracks (service, bpm);
                waiting = true;
            }
        }
        else if (serviceID == service)
        {
            if (service == Facade::beatport)
                manager.setBeatportTrackInfo (nativeTracks (*cached));
            else
                manager.setSoundCloudTrackInfo (nativeTracks (*cached));
        }
    };
    // A BPM below 1 has become 0 by now and leads to no search, only to a build without fresh
    // results.
    if (reachable && bpm > 0 && facade.canUseStreaming (Facade::beatport))
        askService (Facade::beatport);
    if (reachable && bpm > 0 && base.audioType == kAudioTypeSoundCloud && facade.canUseStreaming (Facade::soundCloud))
        askService (Facade::soundCloud);
    // Two searches may be out for a SoundCloud base track. The first to finish builds a list at
    // once, because its load does not wait for the other; the second then loads again and replaces
    // that list.
    if (waiting)
        return;

    // Copied by value, because the member may have moved on by the time the result arrives. The
    // manager and the library are captured by reference and must outlive the queued operation.
    const auto build = generation;
    buildQueue().addOperation ([weak = weak_from_this(), base, build, &manager, &library] (const platform::Operation&) {
        // Both the scoring and the library lookups for its rows run here, off the main thread; the
        // finished items are then moved into the block for the main queue.
        auto items = itemsOf (manager.getRelatedTracks (base), library);
        platform::MainQueue::dispatchAsync ([weak, build, items = std::move (items)] {
            auto view = std::static_pointer_cast<SuggestionView> (weak.lock());
            // A page gone or rebuilt meanwhile takes nothing; one off screen
            // (its browser closed) neither, and builds anew when shown.
            if (view == nullptr || view->generation != build)
                return;
            if (view->window() == nullptr)
            {
                // The items are dropped, not kept: the flag only tells movedToWindow() to run a
                // whole new load, which also picks up a base track that changed meanwhile.
                view->heldBack = true;
                return;
            }
            view->indicator->stopAnimating();
            // An empty result needs no table update, since load() cleared the rows at its start.
            // The log line below is written either way, then with 0 rows.
            if (! items.empty())
            {
                view->tableView->getEnumerator().enumerateTrackItem (items, view->tabType, view->tabMode);
                view->reloadTable();
            }
            logRows (view->deckNo(), *view->tableView);
        });
    });
}

void SuggestionView::movedToWindow()
{
    // Also called when the page leaves its window, hence the window test. load() resets heldBack,
    // so coming back once causes one rebuild.
    if (window() != nullptr && heldBack)
        load();
}

void SuggestionView::setDeckNo (int deckNumber)
{
    // The strip must get the number first, because load() reads it back through deckNo() to choose
    // the base track.
    if (playingItemView != nullptr)
        playingItemView->setDeckNumber (deckNumber);
    load();
}

void SuggestionView::setRemainTime (std::int64_t remainMs, int deckNumber)
{
    if (playingItemView != nullptr)
        playingItemView->setRemainTime (remainMs, deckNumber);
}

void SuggestionView::onTikoConnected (bool connected)
{
    if (playingItemView != nullptr)
        playingItemView->onTikoConnected (connected);
}

void SuggestionView::loadedTrackChanged()
{
    // Refreshes only the rows on show; the suggestions themselves are not worked out again.
    if (tableView != nullptr)
        tableView->reloadVisibleRowsAtIndexPaths();
}

void SuggestionView::reloadAudioID (const AudioID& track)
{
    // An id of 0 is ignored, so it cannot match cells that carry no track id.
    if (tableView == nullptr || track.uniqueId == 0)
        return;
    for (int section = 0; section < tableView->numOfSections(); ++section)
        for (int row = 0; row < tableView->numOfRowsInSection (section); ++row)
        {
            // A row without a suggestion cell gives null here and is passed over.
            auto* cell = dynamic_cast<SuggestionTrackCell*> (tableView->cellForRow ({ section, row }));
            if (cell != nullptr && cell->audioID.uniqueId == track.uniqueId)
            {
                // The first match is enough, since this one call reloads all visible rows,
                // including further rows with the same id.
                tableView->reloadVisibleRowsAtIndexPaths();
                return;
            }
        }
}

std::shared_ptr<ui::TableViewCell> SuggestionView::cellForRow (ui::TableView& table, ui::TableView::IndexPath path)
{
    auto cell = std::dynamic_pointer_cast<SuggestionTrackCell> (table.dequeueReusableCell (kSuggestionCellIdentifier));
    if (cell == nullptr)
        cell = std::make_shared<SuggestionTrackCell> (kSuggestionCellIdentifier);
    // A reused cell still carries its former row, and a row without an item gets no new content
    // below, so it has to be emptied first.
    cell->clear();
    cell->setProperty (path.section, path.row, false);
    if (const auto* item = tableView->getEnumerator().findObject (path.section, path.row))
    {
        // The record kinds are tried in turn because each has its own overload of
        // setItemRowAtIndexPath().
        if (const auto* record = db::browserRecord<db::TrackInfoContainer> (*item))
            cell->setItemRowAtIndexPath (path, false, *record, tableType);
        else if (const auto* media = db::browserRecord<platform::MediaItem> (*item))
            cell->setItemRowAtIndexPath (path, false, *media, tableType);
        else if (const auto* stream = db::browserRecord<db::StreamTrack> (*item))
            cell->setItemRowAtIndexPath (path, false, *stream, tableType);
    }
    // Comes last, once the cell has its content, and applies to a row without an item too.
    markSelection (*cell, path);
    return cell;
}

void SuggestionView::selectRowAtIndexPath (ui::TableView::IndexPath path, int deckNumber)
{
    if (tableView != nullptr)
        LoadTrackRequest::post (tableView->getEnumerator().findObject (path.section, path.row), deckNumber);
}

} // namespace browser
