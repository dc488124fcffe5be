/*
 * Runs the music browser for the deck screen. It keeps a navigation controller per tab, shows the
 * one the tab bar selects, and hears from rows and pages through the notifications registered in
 * viewDidLoad, while the deck screen reaches it through the hooks set in installOn. A load request
 * passes from onLoadTrack through loadToDeck, which checks the load lock and the streaming
 * conditions, to handOver, which gives the song to the deck. After a successful hand-over further
 * requests are dropped until the browser appears again. Controller input goes to the current
 * receiver in midiHolder, whose list is rebuilt as tabs and pages change.
 */
#include "BrowseRootViewController.h"

#include "BrowseParams.h"
#include "BrowserImages.h"
#include "CellPopup.h"
#include "EditStateManager.h"
#include "AlbumViewController.h"
#include "AutomixPicker.h"
#include "ChartViewController.h"
#include "HistoryViewController.h"
#include "LoadTrackRequest.h"
#include "PlaylistViewController.h"
#include "RecordingViewController.h"
#include "SuggestionViewController.h"
#include "TrackViewController.h"

#include "Source/analysis/Pipeline/AnalyzerCallback.h"
#include "Source/streaming/Facade/YvqStreamingManager.h"
#include "Source/Common/Tools/LogSink.h"
#include "Source/DJ/DjPlayer/IDjPlayerState.h"
#include "Source/DJSystemFunction/UI/DJSystemFunction.h"
#include "Source/DJSystemFunction/UI/djplay_UiManager.h"
#include "Source/DJSystemFunction/UI/djplay_UiPlayer.h"
#include "Source/DJSystemFunction/UI/djplay_UiRecorder.h"
#include "Source/Platform/DocumentPicker/DocumentPickerBackend.h"
#include "Source/Platform/UI/Clock.h"
#include "Source/Platform/Foundation/LocalizedString.h"
#include "Source/Platform/Foundation/MainQueue.h"
#include "Source/Platform/Foundation/NetworkReachability.h"
#include "Source/Platform/Foundation/NotificationCenter.h"
#include "Source/screens/deck/CautionAlert.h"
#include "Source/screens/deck/JogMainViewController.h"
#include "Source/screens/shell/AppFont.h"
#include "Source/screens/shell/PopHintBaseView.h"
#include "Source/ComLib/DB/main/Browser/TrackInfoContainer.h"
#include "Source/ComLib/DB/mediator/DatabaseIF.h"
#include "Source/settings/PreferenceManager.h"

namespace browser
{

namespace
{
constexpr int kCautionLoadLock = 1004, kCautionUnableLoadFile = 1012, kCautionBeatportLoad = 1033,
              kCautionSoundCloudLoad = 1034, kCautionNetwork = 1035;
constexpr int kTracksTab = 0, kSuggestionTab = 8;
// Bits of a deck's play mode; deckIsPlaying needs both to be set.
constexpr std::uint32_t kLoadedBit = 0x10, kPlayingBit = 0x100;
constexpr int kAudioTypeBeatport = 2, kAudioTypeSoundCloud = 6;
constexpr int kSoundCloudService = 0, kBeatportService = 1, kLoginTypeSilent = 2;
} // namespace

// Passes its layout back to the controller, so the frames of the tab bar, the page and the
// overlays are all worked out in layoutRoot. The reference is not owning: the controller must
// still exist whenever the view is laid out.
class BrowseRootViewController::RootView : public ui::View
{
public:
    explicit RootView (BrowseRootViewController& o) : owner (o) { setBackgroundColour (juce::Colours::black); }
    void layoutSubviews() override { owner.layoutRoot(); }

private:
    BrowseRootViewController& owner;
};

// The analysis results that move an "analyse all" run on (main thread).
class BrowseRootViewController::AnalysisResults : public analyzer::AnalysisScreenDelegate
{
public:
    // Registers a raw pointer, which the destructor takes out again so that the callback is not
    // left with a delegate that no longer exists.
    explicit AnalysisResults (AnalyzeAllTracks& r) : run (r) { analyzer::AnalyzerCallback::getInstance().addDelegate (this); }
    ~AnalysisResults() override { analyzer::AnalyzerCallback::getInstance().removeDelegate (this); }
    bool respondsTo (Operation op) const override { return op == Operation::completeAnalyze || op == Operation::failAnalyze; }
    void completeAnalyze (const AudioID* track) override
    {
        // The run takes the ID by reference, so a null track has to stop here.
        if (track != nullptr)
            run.completeAnalyzeContentID (*track);
    }
    void failAnalyze (const AudioID* track) override
    {
        if (track != nullptr)
            run.failAnalyzeContentID (*track);
    }

private:
    AnalyzeAllTracks& run;
};

BrowseRootViewController::BrowseRootViewController (deck::JogMainViewController& screen) : deckScreen (screen)
{
    analysisResults = std::make_unique<AnalysisResults> (analyzeAll);
    BrowserImages::registerAll();
    auto tracks = std::make_shared<TrackViewController>();
    tracks->title = TabButton::tabName (kTracksTab);
    tracks->contentsView()->tableType = 1;
    navigations[kTracksTab] = wrapNavigationController (tracks);
    // The music folder's artists and albums, the streaming genres and
    // charts, the suggestions for the deck served, the playlists, the
    // history and the recordings.
    const std::pair<int, std::shared_ptr<PageBaseViewController>> lists[] = {
        { 1, std::make_shared<ArtistViewController>() }, { 2, std::make_shared<AlbumViewController>() },
        { 3, std::make_shared<GenreViewController>() },  { 4, std::make_shared<ChartViewController>() },
        { kSuggestionTab, std::make_shared<SuggestionViewController>() },
        { 6, std::make_shared<PlaylistViewController>() }, { 7, std::make_shared<HistoryViewController>() },
        { 9, std::make_shared<RecordingViewController>() },
    };
    // The first number is both the index into navigations and the tab's number for its name and
    // type. No page is made for 5, so lookups of a tab must be ready for a null entry.
    for (const auto& [tab, page] : lists)
    {
        page->title = TabButton::tabName (tab);
        page->contentsView()->tabType = tab;
        navigations[(size_t) tab] = wrapNavigationController (page);
    }
    // A separate pass, so each page already has its title and its navigation controller when its
    // subviews are created.
    for (auto& navigation : navigations)
        if (navigation != nullptr)
            if (auto* page = dynamic_cast<PageBaseViewController*> (navigation->topViewController()))
                page->contentsView()->createSubViews();
    // The function captures this, which is why the destructor resets it; cells that ask afterwards
    // find it unset and stay black.
    BaseTableViewCell::isConnectDevice() = [this] { return deckScreen.ConnectDeviceType_ != 0; };
}

BrowseRootViewController::~BrowseRootViewController()
{
    // The observers' callbacks and the network timer use a bare this, so both must be stopped
    // before the object goes.
    platform::NotificationCenter::defaultCenter().removeObserver (this);
    BaseTableViewCell::isConnectDevice() = nullptr;
    if (networkWatch != nullptr)
        networkWatch->invalidate();
}

// Compares reachability with the previous reading and posts only when it differs. The first
// reading has nothing to compare with and is just stored: readings of true, true, false, true post
// twice, at the false and at the last true. A set isInternetReachable function takes the place of
// the system check.
void BrowseRootViewController::watchNetwork()
{
    const bool reachable = isInternetReachable ? isInternetReachable() : platform::NetworkReachability::system().isInternetReachable();
    const bool changed = lastReachable.has_value() && *lastReachable != reachable;
    lastReachable = reachable;
    if (changed)
        platform::NotificationCenter::defaultCenter().post ("kNotifySCNetworkChange");
}

// Connects the deck screen to the browser with function objects. The hooks that receive a plain
// view controller cast it first and do nothing when it is not this browser. The screen is captured
// by reference, so it must outlive the calls made through them.
void BrowseRootViewController::installOn (deck::JogMainViewController& screen)
{
    AutomixPicker::install();
    auto& hooks = screen.browserHooks;
    hooks.make = [&screen] {
        auto root = std::make_shared<BrowseRootViewController> (screen);
        // Asked at each load in loadToDeck, so a change of the setting counts for a browser that
        // already exists.
        root->isOnDeckLoadLock = [] { return PreferenceManager::sharedManager().isOnDeckLoadLock(); };
        return root;
    };
    TrackCell::menuPresenter() = [] (TrackCell& cell, const AudioID& track, const juce::String& path, ui::TableView::IndexPath row) {
        CellPopup::presentTrackMenu (cell, *cell.menu, cell.tableType, track, path, row);
    };
    // Called with the deck to serve; fromDevice decides later whether selectDeckNo goes by the
    // cross-fader or by this deck.
    hooks.prepare = [] (ui::ViewController& root, int deck, bool fromDevice) {
        if (auto* browser = dynamic_cast<BrowseRootViewController*> (&root))
        {
            browser->setDeckNumber (deck);
            browser->triggerFromDevice = fromDevice;
            browser->showTabList = true;
        }
    };
    hooks.setRemainTime = [] (ui::ViewController& root, std::int64_t remainMs, int deck) {
        if (auto* browser = dynamic_cast<BrowseRootViewController*> (&root))
            browser->setRemainTime (remainMs, deck);
    };
    // Looks the browser up at each call instead of keeping a pointer, since BrowseMain_ may be
    // empty or hold another object by then. A null pointer passes through dynamic_cast as null, so
    // the hooks below need one test.
    const auto browserOf = [&screen] { return dynamic_cast<BrowseRootViewController*> (screen.BrowseMain_.get()); };
    auto& midi = screen.browserMidiHooks;
    midi.rotaryValue = [browserOf] (int value, int deck) {
        if (auto* browser = browserOf())
            browser->deviceMidiRotaryValue (value, deck);
    };
    midi.rotaryOn = [browserOf] (bool on, int deck, bool forward) {
        if (auto* browser = browserOf())
            browser->deviceMidiRotaryOn (on, deck, forward);
    };
    midi.loadOn = [browserOf] (bool on, int deck) {
        if (auto* browser = browserOf())
            browser->deviceMidiLoadOn (on, deck);
    };
    // A presented screen counts when it is a browser page itself or a navigation controller with
    // such a page on top. An empty navigation controller gives a null top, which the cast turns
    // into false.
    midi.isBrowserPage = [] (const ui::ViewController& presented) {
        if (dynamic_cast<const PageBaseViewController*> (&presented) != nullptr)
            return true;
        const auto* navigation = dynamic_cast<const ui::NavigationController*> (&presented);
        return navigation != nullptr && dynamic_cast<PageBaseViewController*> (navigation->topViewController()) != nullptr;
    };
    // With a browser present the file goes through it, so that the tab bar turns to the files as
    // well; otherwise the deck screen takes the file directly.
    screen.browserAddShareData = [browserOf, &screen] (const juce::String& url) {
        if (auto* browser = browserOf())
            browser->addShareData (url);
        else
            screen.addShareData (url);
    };
    // Neither the deck nor the track is passed on: loadedTrackChanged posts a bare notification,
    // and listeners have to look up the new state themselves.
    screen.loadHooks.browserTrackChanged = [&screen] (int, const AudioID&) {
        if (auto* browser = dynamic_cast<BrowseRootViewController*> (screen.BrowseMain_.get()))
            browser->loadedTrackChanged();
    };
}

std::shared_ptr<ui::NavigationController> BrowseRootViewController::wrapNavigationController (const std::shared_ptr<PageBaseViewController>& page)
{
    auto navigation = std::make_shared<ui::NavigationController> (page);
    // A plain pointer back to the owner. The navigation controller holds the page by shared
    // pointer, so a shared pointer here would keep both alive for good.
    page->navigation = navigation.get();
    navigation->navigationBar->setBackgroundColour (juce::Colour (28, 28, 32));
    navigation->titleLabel->setTextColour (juce::Colours::white);
    navigation->titleLabel->setFont (shell::AppFont::fontWithFontID (1, BrowseParams::sharedInstance().scaledFontSize (17.0)));
    // Moving between pages inside a tab changes who can take knob input, so the receivers are
    // collected again from the navigation controller that is moving.
    navigation->willShowViewController = [this] (ui::NavigationController& shown, ui::ViewController&, bool) { rebuildReceivers (shown); };
    return navigation;
}

std::shared_ptr<ui::View> BrowseRootViewController::loadView() { return std::make_shared<RootView> (*this); }

// Builds the tab bar and the indicator and registers the observers. The tab bar comes first
// because many of the callbacks use musicTabView without testing it.
void BrowseRootViewController::viewDidLoad()
{
    musicTabView = std::make_shared<MusicTabView>();
    musicTabView->tabviewDelegate = this;
    getView()->addSubview (musicTabView);
    platform::NotificationCenter::defaultCenter().addObserver (this, LoadTrackRequest::kNotification, nullptr,
                                                               [this] (const platform::Notification& n) { onLoadTrack (n); });
    platform::NotificationCenter::defaultCenter().addObserver (this, "BrowseNotificationAnalyzeAllTracks", nullptr,
                                                               [this] (const platform::Notification&) { analyzeAllTracks(); });
    platform::NotificationCenter::defaultCenter().addObserver (this, "DeviceNotificationConnected", nullptr,
                                                               [this] (const platform::Notification&) { analyzeAll.cancel(); });
    auto& centre = platform::NotificationCenter::defaultCenter();
    centre.addObserver (this, "BrowseNotificationAddCloudTrack", nullptr, [this] (const platform::Notification&) { openImportDocumentPicker(); });
    centre.addObserver (this, "BrowseNotificationRestore", nullptr, [this] (const platform::Notification&) { musicTabView->restore(); });
    centre.addObserver (this, "StreamingNotificationDidLogOut", nullptr, [this] (const platform::Notification&) { musicTabView->setMyMusic(); });
    centre.addObserver (this, "StreamingNotificationDidLogIn", nullptr, [this] (const platform::Notification& n) {
        // Only a log-in from the log-in page switches the library.
        if ((int) n.userInfo["StreamingUserInfoKeyLogInType"] != kLoginTypeSilent || ! (bool) n.userInfo["StreaminUserInfoKeyOpenWindow"])
            return;
        // A service other than these two leaves the tab bar as it is.
        const int service = (int) n.userInfo["StreamingUserInfoKeyServiceID"];
        if (service == kBeatportService)
            musicTabView->setBeatport();
        else if (service == kSoundCloudService)
            musicTabView->setSoundCloud();
    });
    centre.addObserver (this, "StreamingNotificationDidLogInError", nullptr, [this] (const platform::Notification& n) {
        // A failure without the log-in window neither changes the library nor shows a message.
        if (! (bool) n.userInfo["StreaminUserInfoKeyOpenWindow"])
            return;
        musicTabView->setMyMusic();
        const auto text = n.userInfo["StreamingUserInfoKeyErrorString"].toString();
        // The text is copied into the callback because the notification will be gone a second
        // later. Nothing of this object is captured, so the message can still appear after the
        // browser has been destroyed.
        ui::Clock::shared().callAfter (1.0, [text] { deck::CautionAlert::showMessage (text); });
    });
    platform::NotificationCenter::defaultCenter().addObserver (this, "BrowseNotificationEnterTagEdit", nullptr,
                                                               [this] (const platform::Notification&) { musicTabView->enterTagEdit(); });
    platform::NotificationCenter::defaultCenter().addObserver (this, "BrowseNotificationExitTagEdit", nullptr,
                                                               [this] (const platform::Notification&) { musicTabView->exitTagEdit(); });
    platform::NotificationCenter::defaultCenter().addObserver (this, "BrowseNotificationClose", nullptr,
                                                               [this] (const platform::Notification&) {
                                                                   // Closes only a browser that is itself presented and
                                                                   // has nothing presented over it. This calls dismiss
                                                                   // directly, so the tutorial notifications of
                                                                   // dismissViewController are not posted on this path.
                                                                   if (presentingViewController() != nullptr && presentedViewController() == nullptr)
                                                                       dismiss (true);
                                                               });
    centre.addObserver (this, "BrowseNotificationAddToTag", nullptr, [this] (const platform::Notification& n) { changeTagList (n, true); });
    centre.addObserver (this, "BrowseNotificationRemoveFromTag", nullptr, [this] (const platform::Notification& n) { changeTagList (n, false); });
    indicatorView = std::make_shared<ui::View>();
    indicatorView->setBackgroundColour (juce::Colours::black.withAlpha (0.5f));
    indicatorView->setHidden (true);
    getView()->addSubview (indicatorView);
    centre.addObserver (this, "BrowseNotificationShowIndicator", nullptr, [this] (const platform::Notification&) {
        // Raised at each showing, because views added since, such as a hint or the tutorial
        // overlay, would otherwise cover it.
        getView()->bringSubviewToFront (indicatorView.get());
        indicatorView->setHidden (false);
    });
    centre.addObserver (this, "BrowseNotificationHideIndicator", nullptr, [this] (const platform::Notification&) { indicatorView->setHidden (true); });
    centre.addObserver (this, "BrowseNotificationPopHint", nullptr, [this] (const platform::Notification&) {
        auto hint = std::make_shared<shell::PopHintBaseView> (1);
        getView()->addSubview (hint);
        hint->createPopHint (popHintType (musicTabView->tabModeType), deckScreen);
        popHint = hint;
    });
    // Related tracks of the suggestions are ready (posted from any thread).
    std::weak_ptr<ViewController> weak = weak_from_this();
    centre.addObserver (this, "BrowseNotificationFinCreateRelatedInfo", nullptr, [weak] (const platform::Notification&) {
        // Since the posting thread may be any, the work moves to the main thread. The browser may
        // be gone or on another tab by the time it runs, so it is held weakly and both are tested
        // there, not when the notification arrives.
        platform::MainQueue::dispatchAsync ([weak] {
            auto strong = std::static_pointer_cast<BrowseRootViewController> (weak.lock());
            if (strong == nullptr || strong->musicTabView == nullptr || strong->musicTabView->currentTab() != kSuggestionTab)
                return;
            // The top page of the tab may be one pushed over the suggestions; the cast then fails
            // and nothing is reloaded.
            if (auto* page = dynamic_cast<SuggestionViewController*> (strong->getCurrentViewController()))
                page->contentsView()->load();
        });
    });
    centre.addObserver (this, "BrowseNotificationLoginSoundCloud", nullptr, [] (const platform::Notification&) {
        streaming::YvqStreamingManager::sharedManager().login (kSoundCloudService, kLoginTypeSilent, true);
    });
    // Takes the first reading now, so the timer's first tick already has a value to compare with.
    watchNetwork();
    networkWatch = ui::Timer::scheduled (kNetworkWatchSeconds, true, [this] (ui::Timer&) { watchNetwork(); });
    // Comes last, so that a tab change caused by the restore finds the delegate, the indicator and
    // the observers in place.
    musicTabView->restore();
}

// Turns the tab bar's mode into the hint's number. Modes 1 to 3 give the next number up, so 3
// gives 4; any other value, 0 and 7 alike, gives 1.
int BrowseRootViewController::popHintType (int tabModeType)
{
    switch (tabModeType)
    {
        case 1: return 2;
        case 2: return 3;
        case 3: return 4;
        default: return 1;
    }
}

// Adds a track to the playlist being filled, or takes it out, and then has the visible page
// refresh that track. Nothing happens while no playlist is being filled, or without a record or a
// database.
void BrowseRootViewController::changeTagList (const platform::Notification& n, bool add)
{
    const auto list = BrowseParams::sharedInstance().taglistID;
    // The cast is unchecked: whoever posts must send a TrackInfoContainer as the notification's
    // object and keep it alive for the length of the call.
    const auto* record = static_cast<const db::TrackInfoContainer*> (n.object);
    auto* library = db::DatabaseIF::getInstance();
    if (list <= 0 || record == nullptr || library == nullptr)
        return;
    const auto track = record->audioID();
    if (add)
    {
        // A refused add returns before the reload, as the playlist has gained nothing to show.
        if (! library->addToTagList (list, track, record->filePath()))
            return;
    }
    else
        library->removeFromTagList (list, track);
    if (auto* page = getCurrentViewController(); page != nullptr && page->contentsView() != nullptr)
        page->contentsView()->reloadAudioID (track);
}

void BrowseRootViewController::viewWillAppear (bool)
{
    // Opens the browser for loading again. The last handOver set this flag, and onLoadTrack drops
    // requests for as long as it stays set.
    loadHandedOver = false;
    // An empty list (the music folder was away, say) is built again.
    if (auto* page = getCurrentViewController(); page != nullptr && page->contentsView()->getListItem().empty())
        page->contentsView()->load();
    if (musicTabView != nullptr)
        musicTabView->setHidden (! showTabList);
}

void BrowseRootViewController::viewDidAppear (bool)
{
    if (BrowseParams::sharedInstance().isTutorialMode)
        turorial_ready_Track();
}

// One balloon function shared by all browsers. While nothing has been assigned to it, the tutorial
// shows its button without a balloon.
BrowseRootViewController::TutorialBalloon& BrowseRootViewController::tutorialBalloon()
{
    static TutorialBalloon balloon;
    return balloon;
}

// Stores the flag before touching the tab bar, because didChangeTab reads it: with the flag still
// on, a switch back to the user's own music would be turned round into the tutorial again.
// Switching off moves the tab bar only if the mode was on, and before the view has loaded the flag
// is all that changes.
void BrowseRootViewController::setTutorialMode (bool on)
{
    auto& params = BrowseParams::sharedInstance();
    const bool was = params.isTutorialMode;
    params.isTutorialMode = on;
    if (musicTabView == nullptr)
        return;
    if (on)
        musicTabView->setTutorialMode();
    else if (was)
        musicTabView->setMyMusic();
}

namespace
{
// Searches depth first and returns the first visible cell with the identifier, or null. A cell
// ends its branch whether it matches or not, so cells nested inside another cell are not found.
const ui::TableViewCell* findCell (const ui::View& view, const juce::String& key)
{
    for (const auto& child : view.subviews())
    {
        if (const auto* cell = dynamic_cast<const ui::TableViewCell*> (child.get()))
        {
            if (! cell->isHidden() && cell->identifier == key)
                return cell;
            continue;
        }
        if (const auto* found = findCell (*child, key))
            return found;
    }
    return nullptr;
}
} // namespace

// Finds the on-screen place of a row. Only tables directly under the view are looked at, each
// searched with findCell, and the match's bounds are converted to root's coordinates. Without a
// match the rectangle is empty.
ui::Rect BrowseRootViewController::getRectBrowseSearch (const ui::View& view, const juce::String& key, const ui::View& root)
{
    for (const auto& child : view.subviews())
        if (const auto* table = dynamic_cast<const ui::TableView*> (child.get()))
            if (const auto* cell = findCell (*table, key))
                return cell->convertRectTo (cell->getBounds(), &root);
    return {};
}

// Lays a framed button over the row the lesson wants touched and points the balloon at it. It can
// run again at each appearance: the overlay is made once, then emptied, refitted and raised.
// Without a current page or a root view it does nothing.
void BrowseRootViewController::turorial_ready_Track()
{
    auto* page = getCurrentViewController();
    auto* root = getView();
    if (page == nullptr || root == nullptr)
        return;
    // The row's place is measured below, so pending layout has to be finished first.
    root->layoutIfNeeded();
    if (tutorialOverlay == nullptr)
    {
        tutorialOverlay = std::make_shared<ui::View>();
        root->addSubview (tutorialOverlay);
    }
    for (const auto& child : tutorialOverlay->subviews())
        child->removeFromSuperview();
    tutorialOverlay->setFrame (root->getBounds());
    root->bringSubviewToFront (tutorialOverlay.get());
    tutorialOverlay->setHidden (false);
    // The overlay has the root's bounds as its frame, so a rectangle in root coordinates serves in
    // the overlay unchanged.
    const auto target = getRectBrowseSearch (*page->contentsView(), "BrowseTrackSel", *root);
    // Copied for the button, so a later setDeckNumber does not alter which row this button
    // selects.
    const int deck = deckNumber;
    auto button = std::make_shared<ui::Button> (target);
    button->identifier = "TutorialOpeBtn";
    button->borderColour = juce::Colour (103, 92, 255);
    button->borderWidth = 2.0;
    std::weak_ptr<ViewController> weak = weak_from_this();
    // The browser owns the overlay and the overlay owns the button, so a strong reference here
    // would form a ring that is never freed. The page is looked up at the touch, and nothing is
    // selected unless it shows a TrackView.
    button->addTarget (ui::Control::touchDown, [weak, deck] (ui::Control&, ui::Control::Event) {
        auto strong = std::static_pointer_cast<BrowseRootViewController> (weak.lock());
        auto* page = strong != nullptr ? strong->getCurrentViewController() : nullptr;
        if (auto* tracks = page != nullptr ? dynamic_cast<TrackView*> (page->contentsView()) : nullptr)
        {
            if (deck == 2)
                tracks->secondTrackSelect();
            else
                tracks->firstTrackSelect();
        }
    });
    tutorialOverlay->addSubview (button);
    // The balloon's target is shifted right by a third of the root's width, 300 points on a root
    // 900 wide; the button itself stays on the row.
    if (auto& balloon = tutorialBalloon())
        balloon (*tutorialOverlay, target.translated (root->width() / 3.0, 0.0),
                 platform::LocalizedString::get (deck == 2 ? "TutorialMixKZT410_09Word01" : "TutorialMixKZT410_06Word01"));
}

// Splits the root between page and tab bar. The bar is made taller by the bottom inset so that it
// reaches the screen's edge, and the page gets the height above it. If the bar height were 50, a
// root 400 high with an inset of 20 would put the bar at 330 to 400 and leave the page 330.
void BrowseRootViewController::layoutRoot()
{
    auto* root = getView();
    const double w = root->width(), h = root->height();
    const double b = BrowseParams::sharedInstance().safeAreaB;
    const double barTop = h - MusicTabView::kBarHeight - b;
    if (musicTabView != nullptr)
        musicTabView->setFrame ({ 0.0, barTop, w, MusicTabView::kBarHeight + b });
    // The height is held at 0 or above for a root shorter than the bar, as can happen before the
    // root has its real size.
    if (current != nullptr)
        current->view()->setFrame ({ 0.0, 0.0, w, std::max (0.0, barTop) });
    if (indicatorView != nullptr)
        indicatorView->setFrame (root->getBounds());
    if (tutorialOverlay != nullptr)
        tutorialOverlay->setFrame (root->getBounds());
}

// Keeps the deck number in step in three places: this object uses it for loads and the tutorial,
// BrowseParams offers it to the other screens, and the suggestion page has to be told because its
// list belongs to a deck.
void BrowseRootViewController::setDeckNumber (int deck)
{
    deckNumber = deck;
    BrowseParams::sharedInstance().deckNumber = deck;
    if (auto* suggestions = suggestionPage())
        suggestions->setDeckNumber (deck);
}

void BrowseRootViewController::setSafeArea (float left, float right, float bottom)
{
    // Stores the insets without asking for a layout; layoutRoot reads the bottom one the next time
    // it runs.
    auto& params = BrowseParams::sharedInstance();
    params.safeAreaL = left;
    params.safeAreaR = right;
    params.safeAreaB = bottom;
}

void BrowseRootViewController::loadedTrackChanged()
{
    platform::NotificationCenter::defaultCenter().post ("BrowseNotificationLoadTrackChanged");
}

void BrowseRootViewController::setRemainTime (std::int64_t remainMs, int deckNo)
{
    // Decks count from 1 and the array from 0. Another deck number is not stored, though the
    // suggestion page is still told of it.
    if (deckNo == 1 || deckNo == 2)
        remain[deckNo - 1] = remainMs;
    if (auto* suggestions = suggestionPage())
        suggestions->setRemainTime (remainMs, deckNo);
}

std::int64_t BrowseRootViewController::remainTime (int deckNo) const
{
    // The same range as in setRemainTime; any other deck reads as 0.
    return deckNo == 1 || deckNo == 2 ? remain[deckNo - 1] : 0;
}

// Takes the first controller of the stack, not the top one, so the suggestion list is found even
// with another page pushed over it.
SuggestionViewController* BrowseRootViewController::suggestionPage() const
{
    auto* navigation = getTabNavigationController (kSuggestionTab);
    return navigation != nullptr ? dynamic_cast<SuggestionViewController*> (navigation->viewControllers().front().get()) : nullptr;
}

ui::NavigationController* BrowseRootViewController::getTabNavigationController (int tab) const
{
    // Gives null for a tab out of range as well as for one without a page, so callers need a
    // single test.
    return tab >= 0 && tab < kTabCount ? navigations[(size_t) tab].get() : nullptr;
}

// The page on top in the selected tab. It is null before the tab bar exists, for a tab without a
// navigation controller, and when the top controller is not a browser page, so callers must test
// it.
PageBaseViewController* BrowseRootViewController::getCurrentViewController() const
{
    auto* navigation = musicTabView != nullptr ? getTabNavigationController (musicTabView->currentTab()) : nullptr;
    return navigation != nullptr ? dynamic_cast<PageBaseViewController*> (navigation->topViewController()) : nullptr;
}

// Puts a tab's navigation controller on screen. Choosing the tab already shown leaves its view in
// place, and null just takes the old view away.
void BrowseRootViewController::changeViewController (const std::shared_ptr<ui::NavigationController>& navigation)
{
    if (current != nullptr && current != navigation)
        current->view()->removeFromSuperview();
    current = navigation;
    if (current == nullptr)
        return;
    rebuildReceivers (*current);
    auto shown = current->view();
    // Inserted at the bottom of the stack, so that the tab bar, the indicator and the tutorial
    // overlay stay above it.
    if (shown->superview() != getView())
        getView()->insertSubview (shown, 0);
    // The new view gets its frame in layoutRoot, so a layout has to be requested.
    getView()->setNeedsLayout();
}

// Called by the tab bar after its tab or mode has changed. It prepares the tab's top page and then
// shows it; a tab without a page leaves the old one on screen.
void BrowseRootViewController::didChangeTab (MusicTabView& tabView)
{
    const int tab = tabView.currentTab();
    // The tutorial allows just the track list in mode 3. Any other choice is handed back to the
    // tab bar to undo, and returning here keeps its page from being loaded or shown.
    if (BrowseParams::sharedInstance().isTutorialMode && (tab != kTracksTab || tabView.tabModeType != 3))
    {
        tabView.setTutorialMode();
        return;
    }
    auto* navigation = getTabNavigationController (tab);
    if (navigation == nullptr)
        return;
    auto* page = dynamic_cast<PageBaseViewController*> (navigation->topViewController());
    if (page == nullptr)
        return;
    // Both values are set before load, so the page loads for the new tab and mode and not for the
    // previous ones.
    page->contentsView()->tabType = tab;
    page->contentsView()->tabMode = tabView.tabModeType;
    const auto& streaming = streaming::YvqStreamingManager::sharedManager();
    // Mode 1 needs Beatport and mode 2 SoundCloud. While the needed service cannot be used the
    // load is skipped, but the page still gets its buttons and is shown.
    if (! (tabView.tabModeType == 1 && ! streaming.canUseStreaming (kBeatportService))
        && ! (tabView.tabModeType == 2 && ! streaming.canUseStreaming (kSoundCloudService)))
        page->contentsView()->load();
    page->createAndAddRightButtonItems();
    changeViewController (navigations[(size_t) tab]);
}

// Settles which deck a request means. A value of -1 leaves the choice to the browser: opened from
// a controller, a cross-fader at -0.4 gives deck 2 and one at 0.0 gives deck 1; otherwise
// deckNumber is used, or deck 1 if that is not 1 or 2. An explicit 1 or 2 is kept, and anything
// else, such as 3, returns 0 for no deck.
int BrowseRootViewController::selectDeckNo (int deckValue) const
{
    if (deckValue == -1)
    {
        const int chosen = triggerFromDevice ? (deckScreen.crossFaderValue() < 0.0f ? 2 : 1) : deckNumber;
        return chosen == 1 || chosen == 2 ? chosen : 1;
    }
    return deckValue == 1 || deckValue == 2 ? deckValue : 0;
}

void BrowseRootViewController::onLoadTrack (const platform::Notification& n)
{
    auto song = LoadTrackRequest::songOf (n.userInfo);
    // A request without the deck key is passed on as -1, so that selectDeckNo chooses.
    const int deck = selectDeckNo (n.userInfo.contains (LoadTrackRequest::kDeckKey) ? (int) n.userInfo[LoadTrackRequest::kDeckKey] : -1);
    if (deck == 0)
    {
        vqxfrm::LogSink::write ("browser: a load request names no deck: nothing loaded");
        return;
    }
    // The browser may still be closing after a successful load; a second request in that time must
    // not replace the song just handed over.
    if (loadHandedOver)
        return;
    // Streaming songs are held to the same conditions, so they need a file path too.
    if (song != nullptr && song->filePath.isNotEmpty() && song->isSupportedItem)
    {
        loadToDeck (deck, std::move (song), true);
        return;
    }
    deck::CautionAlert::show (kCautionUnableLoadFile, "CautionLearnMore", "CommonButtunOK", {}, {});
}

// Tells whether the load lock should guard a deck. A missing facade, player or state counts as not
// playing, so no question is asked then. A mode of 0x110 has both bits, while 0x10 alone is loaded
// but stopped. A deck at the end of its track or being scratched by touch does not count as
// playing either.
bool BrowseRootViewController::deckIsPlaying (int deck) const
{
    auto* facade = deckScreen.getDJSystemFunction_();
    if (facade == nullptr || facade->getUiManager().getPlayer (deck - 1) == nullptr)
        return false;
    auto* state = deckScreen.deckState (deck - 1);
    if (state == nullptr)
        return false;
    const auto mode = state->getPlayMode();
    return (mode & kLoadedBit) != 0 && (mode & kPlayingBit) != 0 && ! state->isOnTrackEnd (false) && ! state->isScratchingWithTouching();
}

// Decides whether a song may go to the deck now. The load lock comes first and asks the user; then
// Beatport and SoundCloud songs pass their own checks, while other songs go straight to handOver.
void BrowseRootViewController::loadToDeck (int deck, std::shared_ptr<db::BrowseSongInfo> song, bool playFlag)
{
    if (deck != 1 && deck != 2)
        return;
    if (isOnDeckLoadLock && isOnDeckLoadLock() && deckIsPlaying (deck))
    {
        // The answer comes later, when the browser may already be gone, so it is held weakly; the
        // song is held by a shared pointer and lives until then.
        std::weak_ptr<ViewController> weak = weak_from_this();
        deck::CautionAlert::show (kCautionLoadLock, "CommonButtunCancel", "LoadAgainstLoadLock", {}, [weak, deck, song, playFlag] {
            if (auto strong = std::static_pointer_cast<BrowseRootViewController> (weak.lock()))
            {
                strong->handOver (deck, song, playFlag);
                strong->dismissViewController();
            }
        });
        return;
    }
    if (song != nullptr && (song->audioID.audioType == kAudioTypeBeatport || song->audioID.audioType == kAudioTypeSoundCloud))
    {
        const bool beatport = song->audioID.audioType == kAudioTypeBeatport;
        const int service = beatport ? kBeatportService : kSoundCloudService;
        auto* facade = deckScreen.getDJSystemFunction_();
        auto* recorder = facade != nullptr ? facade->getUiManager().getRecorder() : nullptr;
        auto& streaming = streaming::YvqStreamingManager::sharedManager();
        // The tests form one chain, so at most one message appears: first the network, then a
        // recording in progress, then whether the service can be used.
        if (! platform::NetworkReachability::system().isInternetReachable())
            deck::CautionAlert::show (kCautionNetwork);
        else if (recorder != nullptr && recorder->hasCurrentRecording())
            deck::CautionAlert::show (beatport ? kCautionBeatportLoad : kCautionSoundCloudLoad);
        else if (! streaming.canUseStreaming (service))
        {
            // A probable log-in is renewed instead of reporting an error. The song is not kept for
            // later, so the user has to ask for it again once the log-in is done.
            if (streaming.isProbablyLoggedIn (service))
                streaming.login (service, kLoginTypeSilent, false);
            else
                deck::CautionAlert::show (kCautionUnableLoadFile);
        }
        else if (handOver (deck, song, playFlag))
            dismissViewController();
        return;
    }
    // The browser closes only after a successful hand-over; on failure it stays open beneath the
    // message, ready for another choice.
    if (handOver (deck, song, playFlag))
        dismissViewController();
}

// Gives the song to the deck screen and reports whether it was taken. The flag that blocks further
// requests is set on success alone, so a missing or refused song leaves the browser able to load
// another.
bool BrowseRootViewController::handOver (int deck, const std::shared_ptr<db::BrowseSongInfo>& song, bool playFlag)
{
    if (song == nullptr || ! deckScreen.selectSongReflectFromBrowse (deck, song, playFlag))
    {
        deck::CautionAlert::show (kCautionUnableLoadFile);
        return false;
    }
    loadHandedOver = true;
    return true;
}

void BrowseRootViewController::openImportDocumentPicker()
{
    // The picker answers at a time of its own, so the browser is held weakly and the files are
    // ignored if it has gone. An empty choice adds nothing.
    std::weak_ptr<ViewController> weak = weak_from_this();
    platform::DocumentPickerBackend::current()->choose (deck::JogMainViewController::importExtensions(),
                                                        [weak] (const juce::Array<juce::File>& picked) {
                                                            auto strong = std::static_pointer_cast<BrowseRootViewController> (weak.lock());
                                                            if (strong == nullptr)
                                                                return;
                                                            for (const auto& file : picked)
                                                                strong->addShareData (file.getFullPathName());
                                                        });
}

void BrowseRootViewController::addShareData (const juce::String& url)
{
    // The deck screen receives the file before the tab bar turns to the files, so that a list
    // loaded by that switch can already include it.
    deckScreen.addShareData (url);
    if (musicTabView != nullptr)
        musicTabView->setFile();
}

void BrowseRootViewController::analyzeAllTracks()
{
    auto* page = getCurrentViewController();
    // The run covers the list of the page shown now; without a page it is started with an empty
    // list.
    analyzeAll.analyzeAllTracks (page != nullptr ? page->getMusicList() : std::vector<MusicData>(), *this);
}

// Lists who can take the controller's knob, from the outside in: the tab bar, then the tab's pages
// from the first to the top one. deviceMidiRotaryOn relies on this order when it steps inward or
// back. Controllers that are not receivers are left out.
void BrowseRootViewController::rebuildReceivers (const ui::NavigationController& navigation)
{
    // The holder gets raw pointers, so old entries must go first: a page popped from the stack may
    // no longer exist.
    midiHolder.clear();
    if (musicTabView != nullptr)
        midiHolder.addReceiver (musicTabView.get());
    for (const auto& controller : navigation.viewControllers())
        if (auto* receiver = dynamic_cast<DeviceMidiReceiver*> (controller.get()))
            midiHolder.addReceiver (receiver);
}

void BrowseRootViewController::deviceMidiRotaryValue (int value, int deckNo)
{
    if (auto* receiver = midiHolder.currentReceiver())
        receiver->deviceMidiRotaryValue (value, deckNo);
}

// A press forward acts on the current receiver and then moves one level in; a press back does the
// same outward, and at the tab bar, the outermost level, it closes the browser. The on state is
// passed along but not tested here.
void BrowseRootViewController::deviceMidiRotaryOn (bool on, int deckNo, bool forward)
{
    auto* receiver = midiHolder.currentReceiver();
    // The tab bar is cast to the receiver type so that like pointers are compared. The null test
    // comes first because a missing receiver and a missing tab bar would otherwise count as equal.
    const bool atTabBar = receiver != nullptr && receiver == static_cast<DeviceMidiReceiver*> (musicTabView.get());
    if (forward)
    {
        // The tab bar is not told of the press, which there just moves into the page. Any other
        // receiver must act before the move, or the press would reach the next one.
        if (receiver != nullptr && ! atTabBar)
            receiver->deviceMidiRotaryOn (on, deckNo, true);
        midiHolder.pushReceiver();
        return;
    }
    if (atTabBar)
    {
        dismissViewController();
        return;
    }
    if (receiver != nullptr)
        receiver->deviceMidiRotaryOn (on, deckNo, false);
    midiHolder.popReceiver();
}

void BrowseRootViewController::deviceMidiLoadOn (bool on, int deckNo)
{
    // A load press with no receiver in the list is ignored.
    if (auto* receiver = midiHolder.currentReceiver())
        receiver->deviceMidiLoadOn (on, deckNo);
}

// Closes the browser and, in a lesson, tells the tutorial in two steps: the deck side before
// closing starts, the closing itself once it is finished. While something is presented over the
// browser nothing happens.
void BrowseRootViewController::dismissViewController()
{
    if (presentedViewController() != nullptr)
        return;
    // A leftover true would make selectDeckNo go by the cross-fader instead of by deckNumber.
    triggerFromDevice = false;
    // In a lesson (the tutorial's overlay shown, or the browser opened by
    // one): the overlay goes, the tutorial hears which deck was served and,
    // once closed, that the browser closed.
    const bool overlayShown = tutorialOverlay != nullptr && ! tutorialOverlay->isHidden();
    // Worked out before the overlay is hidden and kept in a local, so both notifications rest on
    // the state at the time of the call.
    const bool tutorial = overlayShown || BrowseParams::sharedInstance().isTutorialMode;
    if (overlayShown)
    {
        for (const auto& child : tutorialOverlay->subviews())
            child->removeFromSuperview();
        tutorialOverlay->setHidden (true);
    }
    if (tutorial)
        platform::NotificationCenter::defaultCenter().post (deckNumber == 2 ? "NotificationRightDeck" : "NotificationLeftDeck");
    // The completion captures just the flag, not this, so it does not depend on the browser still
    // existing when the closing ends. A browser that was not presented has nothing to dismiss, and
    // NotificationBrowseClose is then not posted.
    if (presentingViewController() != nullptr)
        dismiss (true, [tutorial] {
            if (tutorial)
                platform::NotificationCenter::defaultCenter().post ("NotificationBrowseClose");
        });
}

} // namespace browser
