/*
 * Hosts a browser page's content view and turns notifications and bar-button touches into calls on
 * it. viewDidLoad registers the observers; most streaming ones pass a tab and library filter, then
 * an error check, before a virtual hook runs. The bar buttons end in the exec methods: those for
 * editing act on the content and then rebuild the bar, while those for filling a playlist change
 * the shared edit state and the database edit and announce it by notification. getMusicList turns
 * the content's mixed rows into the form the analysis takes.
 */
#include "PageBaseViewController.h"

#include "EditStateManager.h"
#include "BrowseParams.h"

#include "Source/ComLib/DB/main/LBDBManager.h"
#include "Source/ComLib/DB/mediator/DatabaseIF.h"
#include "Source/Platform/Foundation/AppDirectory.h"
#include "Source/Platform/Foundation/LocalizedString.h"
#include "Source/Platform/UI/Image.h"
#include "Source/Platform/UI/NavigationController.h"
#include "Source/screens/deck/CautionAlert.h"
#include "Source/streaming/Facade/YvqStreamingManager.h"

namespace browser
{

namespace
{
using Streaming = streaming::YvqStreamingManager;
const juce::Colour kPageTint { 103, 92, 255 };
constexpr int kPageTracksTab = 0, kPageGenreTab = 3, kPageChartsTab = 4, kPagePlaylistsTab = 6, kPageSuggestionTab = 8;
constexpr int kPageBeatportMode = 1, kPageSoundCloudMode = 2;

bool isStreamingMode (int mode) { return mode == kPageBeatportMode || mode == kPageSoundCloudMode; }
} // namespace

class PageBaseViewController::PageView : public ui::View
{
public:
    explicit PageView (PageBaseView& contentIn) : content (contentIn) { setBackgroundColour (juce::Colours::black); }
    // A page 500 points high gives the content y 1 and height 499. The clamp covers a view that
    // has no height yet, where the subtraction alone would give -1.
    void layoutSubviews() override { content.setFrame ({ 0.0, 1.0, width(), std::max (0.0, height() - 1.0) }); }

private:
    PageBaseView& content;
};

PageBaseViewController::PageBaseViewController (std::shared_ptr<PageBaseView> content) : contents (std::move (content)) {}

// The observers registered in viewDidLoad capture the raw page pointer, so they have to be gone
// before a later post could call into a destroyed page.
PageBaseViewController::~PageBaseViewController() { platform::NotificationCenter::defaultCenter().removeObserver (this); }

std::shared_ptr<ui::View> PageBaseViewController::loadView()
{
    auto page = std::make_shared<PageView> (*contents);
    page->addSubview (contents);
    return page;
}

void PageBaseViewController::viewDidLoad()
{
    auto& centre = platform::NotificationCenter::defaultCenter();
    centre.addObserver (this, "BrowseNotificationLoadTrackChanged", nullptr,
                        [this] (const platform::Notification&) { contents->loadedTrackChanged(); });
    centre.addObserver (this, "PreferenceNotificationBrowseiCloudChanged", nullptr,
                        [this] (const platform::Notification&) { contents->load(); });
    // A tag change rebuilds the bar only while a playlist is being filled;
    // navigationRightButtonItems is virtual, so the new buttons are the ones the concrete page
    // chooses.
    centre.addObserver (this, "DBNotificationUpdateTagDB", nullptr, [this] (const platform::Notification&) {
        if (EditStateManager::sharedManager().isEditing())
            createAndAddRightButtonItems();
    });
    centre.addObserver (this, "DBNotificationUpdateTaglistDB", nullptr,
                        [this] (const platform::Notification& n) { execUpdateTagListDB (n); });
    centre.addObserver (this, "DBNotificationUpdateHistoryDB", nullptr,
                        [this] (const platform::Notification& n) { execUpdateHistoryDB (n); });
    centre.addObserver (this, "DBNotificationUpdateMainDB", nullptr,
                        [this] (const platform::Notification& n) { execUpdateMainDB (n); });
    observeStreaming();
}

void PageBaseViewController::observeStreaming()
{
    auto& centre = platform::NotificationCenter::defaultCenter();
    // Each update: when it concerns this page and carries no error, its hook.
    const auto observe = [this, &centre] (const char* name, std::function<bool (int tab, int mode)> concerns,
                                          std::function<void (const platform::Notification&)> hook) {
        // concerns runs before isError, so a failure meant for another tab raises no caution here:
        // a genre list update reaching a TRACKS page (tab 0) stops at the filter. Both functions
        // are captured by value because the observer outlives this call.
        centre.addObserver (this, name, nullptr, [this, concerns, hook] (const platform::Notification& n) {
            if (concerns (contents->tabType, contents->tabMode) && ! isError (n))
                hook (n);
        });
    };
    // Registered without observe, so a log-out reaches its hook with no error check. A playlists
    // page hears it in My Music too, since its table lists the streaming services' playlists
    // beside the local ones.
    centre.addObserver (this, Streaming::DidLogOut, nullptr, [this] (const platform::Notification& n) {
        if (isStreamingMode (contents->tabMode) || contents->tabType == kPagePlaylistsTab)
            onLogOut (n);
    });
    observe (Streaming::DidUpdateTrackList, [] (int tab, int mode) { return tab == kPageTracksTab && isStreamingMode (mode); },
             [this] (const platform::Notification& n) { onTrackUpdated (n); });
    observe (Streaming::DidUpdateGenreList, [] (int tab, int) { return tab == kPageGenreTab || tab == kPageChartsTab; },
             [this] (const platform::Notification& n) { onGenreUpdated (n); });
    // Tab and library have to match as a pair: Beatport with genre (1, 3) or SoundCloud with
    // charts (2, 4). Beatport on the charts tab, for one, is passed over.
    observe (Streaming::DidUpdateTracksListInGenre,
             [] (int tab, int mode) { return (mode == kPageBeatportMode && tab == kPageGenreTab) || (mode == kPageSoundCloudMode && tab == kPageChartsTab); },
             [this] (const platform::Notification& n) { onGenreTrackUpdated (n); });
    observe (Streaming::DidUpdatePlayList, [] (int tab, int) { return tab == kPagePlaylistsTab; },
             [this] (const platform::Notification& n) { onPlaylistUpdated (n); });
    observe (Streaming::DidUpdateTracksListInPlaylist, [] (int tab, int) { return tab == kPagePlaylistsTab; },
             [this] (const platform::Notification& n) { onPlaylistTrackUpdated (n); });
    observe (Streaming::DidUpdateSuggestionTrackList, [] (int tab, int) { return tab == kPageSuggestionTab; },
             [this] (const platform::Notification& n) { onSuggestionTrackUpdated (n); });
    // One search notification serves two hooks: TRACKS takes it as a track update, the genre and
    // charts tabs as a genre track update. The tab is read again inside the hook to choose.
    observe (Streaming::DidUpdateSearchTrackList,
             [] (int tab, int mode) { return isStreamingMode (mode) && (tab == kPageTracksTab || tab == kPageGenreTab || tab == kPageChartsTab); },
             [this] (const platform::Notification& n) {
                 if (contents->tabType == kPageTracksTab)
                     onTrackUpdated (n);
                 else
                     onGenreTrackUpdated (n);
             });
}

bool PageBaseViewController::isError (const platform::Notification& n)
{
    const auto text = n.userInfo[Streaming::KeyErrorString].toString();
    if (text.isEmpty())
        return false;
    // The caution hops to the main thread itself.
    deck::CautionAlert::showMessage (text);
    onStreamingError (n);
    return true;
}

void PageBaseViewController::onStreamingError (const platform::Notification& n) { contents->streamingError (n); }

std::shared_ptr<ui::Button> PageBaseViewController::createCloseButtonItem()
{
    auto button = std::make_shared<ui::Button> (ui::Rect (0.0, 0.0, 44.0, 44.0));
    button->identifier = "BrowseClose";
    button->setImage (ui::Image::named ("btn_brws_navi_cancel_1nrm_"));
    // The handler holds a raw pointer to the page, so the button must not take touches after the
    // page is gone.
    button->addTarget (ui::Control::touchUpInside, [this] (ui::Control&, ui::Control::Event) { execClose(); });
    return button;
}

std::shared_ptr<ui::Button> PageBaseViewController::createPopHintButtonItem()
{
    auto button = std::make_shared<ui::Button> (ui::Rect (0.0, 0.0, 44.0, 44.0));
    button->identifier = "BrowsePopHint";
    button->setImage (ui::Image::named ("btn_pophint_1nrm"));
    button->addTarget (ui::Control::touchUpInside, [this] (ui::Control&, ui::Control::Event) { onPressedPopHint(); });
    return button;
}

std::shared_ptr<ui::Button> PageBaseViewController::createUIBarButtonItemWithTitle (const juce::String& key, std::function<void()> action)
{
    const auto text = platform::LocalizedString::get (key);
    // The width is 9 points a character plus 16, but at least 44: four characters give 52, three
    // would give 43 and get 44.
    auto button = std::make_shared<ui::Button> (ui::Rect (0.0, 0.0, std::max (44.0, text.length() * 9.0 + 16.0), 44.0));
    button->identifier = key;
    button->setTitle (text);
    button->setTitleColour (kPageTint);
    button->addTarget (ui::Control::touchUpInside, [action = std::move (action)] (ui::Control&, ui::Control::Event) { action(); });
    return button;
}

std::shared_ptr<ui::Button> PageBaseViewController::createEditButtonItem()
{
    return createUIBarButtonItemWithTitle ("BrowseEdit", [this] { execEdit(); });
}

std::shared_ptr<ui::Button> PageBaseViewController::createCancelButtonItem()
{
    return createUIBarButtonItemWithTitle ("CommonButtunCancel", [this] { execCancel(); });
}

std::shared_ptr<ui::Button> PageBaseViewController::createDoneButtonItem()
{
    return createUIBarButtonItemWithTitle ("CommonButtunDone", [this] { execDone(); });
}

// Same caption as createCancelButtonItem but another handler: this one abandons the tracks added
// to a playlist, the other the content's own edit.
std::shared_ptr<ui::Button> PageBaseViewController::createCancelAddTrackButtonItem()
{
    return createUIBarButtonItemWithTitle ("CommonButtunCancel", [this] { execCancelAddTracks(); });
}

std::shared_ptr<ui::Button> PageBaseViewController::createDoneAddTrackButtonItem()
{
    return createUIBarButtonItemWithTitle ("CommonButtunDone", [this] { execDoneAddTracks(); });
}

std::vector<MusicData> PageBaseViewController::getMusicList() const
{
    constexpr int kDemoAudioType = 8, kFilesFolder = 7, kRecordingFolder = 5, kBeatportService = 1;
    std::vector<MusicData> list;
    for (const auto& item : contents->getListItem())
    {
        if (const auto* media = db::browserRecord<platform::MediaItem> (item))
            list.push_back ({ AudioID { 1, (std::int64_t) media->persistentId, 1 }, media->assetUrl });
        else if (const auto* record = db::browserRecord<db::TrackInfoContainer> (item))
        {
            // Only the part after the last slash of the stored path is used, and it is placed in
            // the files folder: /old/place/song.mp3 becomes song.mp3 there, whatever folder the
            // record names.
            if (record->audioID().audioType != kDemoAudioType)
                list.push_back ({ record->audioID(), juce::File (platform::DirectoryPath::directoryPath (kFilesFolder))
                                                         .getChildFile (record->filePath().fromLastOccurrenceOf ("/", false, false))
                                                         .getFullPathName() });
        }
        else if (const auto* stream = db::browserRecord<db::StreamTrack> (item))
            list.push_back ({ AudioID { stream->serviceID == kBeatportService ? 2 : 6, stream->trackID, 1 }, stream->url });
        else if (const auto* name = std::get_if<juce::String> (&item))
        {
            // A plain name carries no track ID, so the full path is built first and the ID is
            // obtained from it.
            const auto path = juce::File (platform::DirectoryPath::directoryPath (kRecordingFolder)).getChildFile (*name).getFullPathName();
            list.push_back ({ db::BrowseSongInfo::fromFilePath (path, db::LBDBManager::sharedManager()).audioID, path });
        }
    }
    return list;
}

void PageBaseViewController::execClose() { platform::NotificationCenter::defaultCenter().post ("BrowseNotificationClose"); }

void PageBaseViewController::onPressedPopHint()
{
    if (contents != nullptr)
        contents->onShowPopHint();
    platform::NotificationCenter::defaultCenter().post ("BrowseNotificationPopHint");
}

void PageBaseViewController::execEdit()
{
    // The edit state changes before the bar is rebuilt, so a page that picks its buttons by
    // editing() sees the new state; execCancel and execDone keep the same order.
    contents->startEdit();
    createAndAddRightButtonItems();
}

void PageBaseViewController::execCancel()
{
    contents->cancelEdit();
    createAndAddRightButtonItems();
}

void PageBaseViewController::execDone()
{
    contents->endEdit();
    createAndAddRightButtonItems();
}

void PageBaseViewController::execAddTracks (std::int64_t taglistID)
{
    // The edit flag, the database edit and the target list are all set before the post, so a
    // handler of the notification that asks which playlist is being filled gets the right answer.
    EditStateManager::sharedManager().startEdit();
    db::DatabaseIF::getInstance()->startPlaylistEdit();
    BrowseParams::sharedInstance().taglistID = taglistID;
    platform::NotificationCenter::defaultCenter().post ("BrowseNotificationEnterTagEdit");
}

void PageBaseViewController::execCancelAddTracks()
{
    // taglistID keeps its old value here; PlaylistView looks at it only while isEditing() is true,
    // so ending the edit is enough to unlock the row.
    EditStateManager::sharedManager().endEdit();
    db::DatabaseIF::getInstance()->rollbackPlaylistEdit();
    platform::NotificationCenter::defaultCenter().post ("BrowseNotificationExitTagEdit");
}

void PageBaseViewController::execDoneAddTracks()
{
    EditStateManager::sharedManager().endEdit();
    // Commits where execCancelAddTracks rolls back; the exit notification is the same, so its
    // listeners cannot tell the two apart by it.
    db::DatabaseIF::getInstance()->commitPlaylistEdit();
    platform::NotificationCenter::defaultCenter().post ("BrowseNotificationExitTagEdit");
}

std::vector<std::shared_ptr<ui::View>> PageBaseViewController::navigationRightButtonItems() { return { createCloseButtonItem() }; }

void PageBaseViewController::createAndAddRightButtonItems()
{
    // A page not yet put into a navigation stack has a null pointer here and the call does
    // nothing; whoever wraps or pushes it has to set the pointer first.
    if (navigation != nullptr)
        navigation->setRightBarItems (*this, navigationRightButtonItems());
}

} // namespace browser
