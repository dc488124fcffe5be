/*
 * Starts the application, ties its screens and services together, and takes the ties apart at the
 * end. The constructor prepares the library, puts the shared deck screen into a window, creates
 * the facade over the engine and fills the screens' hooks; delayed clock calls then show the
 * window and look at the rating count. After that, control comes in through hooks, notifications
 * and the calls for suspending, resuming and opening addresses. The deck screen outlives this
 * object, so the destructor clears the hooks and pending calls that lead back here before the
 * members go.
 */
#include "DJMain.h"

#include "PopHintBaseView.h"
#include "RemoteControllerCenter.h"
#include "TrackingManager.h"

#include "Source/ComLib/DB/main/Browser/BundleFiles.h"
#include "Source/ComLib/DB/main/Demo/DemoTracks.h"
#include "Source/ComLib/DB/main/LBDBManager.h"
#include "Source/ComLib/DB/main/TagLists.h"
#include "Source/ComLib/DB/mediator/DatabaseIF.h"
#include "Source/Common/Tools/LogSink.h"
#include "Source/DJSystemFunction/UI/DJSystemFunction.h"
#include "Source/DJSystemFunction/UI/djplay_UiManager.h"
#include "Source/Platform/App/UrlOpener.h"
#include "Source/Platform/Foundation/AppDirectory.h"
#include "Source/Platform/Foundation/MainQueue.h"
#include "Source/Platform/Foundation/PropertyList.h"
#include "Source/Platform/Foundation/UserDefaults.h"
#include "Source/Platform/MediaLibrary/MediaLibrary.h"
#include "Source/Platform/UI/Clock.h"
#include "Source/Platform/UI/Screen.h"
#include "Source/analysis/Pipeline/CAnalyzerIF.h"
#include "Source/screens/deck/CautionAlert.h"
#include "Source/screens/browser/BrowseRootViewController.h"
#include "Source/screens/browser/RecordingView.h"
#include "Source/screens/deck/DeckButton_Various.h"
#include "Source/screens/deck/JogMainViewController.h"
#include "Source/screens/settings/FirmwareUpdatePresenter.h"
#include "Source/screens/settings/InformationView.h"
#include "Source/screens/settings/PreferenceMenuViewController.h"
#include "Source/screens/share/ShareMainViewController.h"
#include "Source/screens/share/SoundCloudLoginViewController.h"
#include "Source/screens/tutorial/TutorialView.h"
#include "Source/settings/QuestionnaireGuidance.h"
#include "Texts.h"

#include "Source/engine/DjEngineIF.h"

#include <algorithm>
#include <chrono>

namespace shell
{

namespace
{
constexpr std::int64_t kDemoTrackAudioType = 8;
// Both ends are included, so the loops below handle kinds 3, 4, 5 and 6.
constexpr int kFirstDemoKind = 3, kLastDemoKind = 6;
constexpr int kRatingThreshold = 9; // a prompt once more loads than this were counted

const char* const kStreamErrorNotification = "StreamingNotificationDidDownloadErrorOccured";
const char* const kStreamErrorTextKey = "StreamingUserInfoKeyErrorString";

void log (const std::string& line)
{
    vqxfrm::LogSink::write (line);
}

void setIdleTimerDisabled (bool disabled)
{
    log (disabled ? "idle timer: off while the application is in front" : "idle timer: on");
}

// The controller shown on top: the deck screen, or the last of the stack it
// presents (the browser, a page over it, ...).
ui::ViewController& topmostController()
{
    // The plain pointer relies on the shared deck screen being held elsewhere, as DJMain does. The
    // walk is made anew at each call, so a hook that runs later finds the screen on top at that
    // moment.
    ui::ViewController* top = deck::JogMainViewController::sharedInstance().get();
    while (top->presentedViewController() != nullptr)
        top = top->presentedViewController();
    return *top;
}
} // namespace

//==============================================================================
void ProjectLibrary::setDemoTrackInstaller (Copier newCopier, Registrar newRegistrar)
{
    // Either function may be empty; copyDemoTrackFile and registerDemoTrack then use
    // db::DemoTracks. DJMain's constructor may already install the tracks, so replacements have to
    // be set before it runs.
    copier = std::move (newCopier);
    registrar = std::move (newRegistrar);
}

void ProjectLibrary::startDatabaseThread()
{
    // A missing database is passed over and a running one is left alone, so calling this twice
    // does no harm.
    if (auto* database = db::DatabaseIF::getInstance(); database != nullptr && ! database->isStarted())
        database->start();
}

void ProjectLibrary::resumeAnalysis()
{
    if (auto* database = db::DatabaseIF::getInstance())
        database->getMediator().postAnalyse();
}

void ProjectLibrary::openLibrary()
{
    db::LBDBManager::sharedManager();
}

juce::StringArray ProjectLibrary::demoTrackLocations()
{
    return db::getFilePathsByAudioType (db::LBDBManager::sharedManager(), kDemoTrackAudioType);
}

juce::String ProjectLibrary::copyDemoTrackFile (int kind)
{
    // An empty path stands for a failed copy: installFirstStart does not register such a kind.
    return copier ? copier (kind) : db::DemoTracks::copyDemoTrackFile (kind);
}

void ProjectLibrary::registerDemoTrack (int kind, const juce::String& path)
{
    if (registrar)
        registrar (kind, path);
    else
        db::DemoTracks (db::LBDBManager::sharedManager()).installDemoTracks (kind, path);
}

//==============================================================================
DJMain::DJMain (djengine::DjEngineIF& engine) : DJMain (engine, Services())
{
}

DJMain::DJMain (djengine::DjEngineIF& engine, Services servicesIn) : services (std::move (servicesIn))
{
    // A library handed in is only borrowed and must outlive this object, as suspended and resumed
    // use it too. Without one, ownLibrary holds a library made here.
    library = services.library;
    if (library == nullptr)
    {
        ownLibrary = std::make_unique<ProjectLibrary>();
        library = ownLibrary.get();
    }
    library->prepareDatabase();
    if (services.warmUpMusicLibrary)
        services.warmUpMusicLibrary();
    else
        platform::MediaLibrary::getInstance().startWarmUp();

    windowPtr = std::make_shared<ui::Window> (ui::Screen::mainBounds(), ui::Screen::scale());
    windowPtr->setBackgroundColour (juce::Colours::white);
    screen = deck::JogMainViewController::sharedInstance();
    windowPtr->setRootViewController (screen);

    // The facade builds its UI manager (with the nine controller elements),
    // initialises it (the UI players) and hands its callback object to the
    // UI manager and both UI players; the callback's target is the deck
    // screen.
    facade = std::make_unique<djplay::DJSystemFunction> (engine);
    // The screen gets a plain pointer to the facade, which releaseSystemFunction takes back before
    // the facade is destroyed.
    screen->setDJSystemFunction_ (facade.get());
    // The hook captures nothing, so it can still be called after this object is gone.
    screen->loadHooks.countSongForRating = [] { countSongForRating(); };
    facade->getCallBack().setDelegate (screen.get());
    facade->getUiManager().setCautionHandler ([] (int code) { deck::CautionAlert::show (code); });
    remoteCenter = std::make_unique<RemoteControllerCenter>();
    // This hook and the next one reach remoteCenter through `this`, so the destructor has to clear
    // shellHooks while remoteCenter still exists.
    screen->shellHooks.remoteControllerAddSongInfo = [this] (int deckNumber) { remoteCenter->remoteControllerAddSongInfo (deckNumber); };
    screen->shellHooks.isRemotePlayControllerDeck1 = [this] { return remoteCenter->isRemotePlayControllerDeck1_; };
    // The usage counters: the tracker, the counter file (made from the
    // shipped template at first start), the start-up event and, when due,
    // the weekly send in the background; the screens count into the file.
    TrackingManager::initializeAnalytics();
    TrackingManager::startUsageCounters (db::BundleFiles::getResourcesFolder().getChildFile (TrackingManager::templateFileName));
    screen->shellHooks.saveUsageEvent = &TrackingManager::saveEventToAnalytics;
    screen->shellHooks.usageCounters = [] (const juce::String& category) {
        // The file is read again at each call, so the answer includes what has been counted since.
        // No readable file gives an empty value.
        const auto counters = platform::PropertyList::read (TrackingManager::counterFile());
        return counters.has_value() ? counters->getProperty (juce::Identifier (category), {}) : juce::var();
    };
    screen->shellHooks.openTutorial = [] { tutorial::TutorialView::open (*deck::JogMainViewController::sharedInstance()); };
    screen->popHintOpener = [] (deck::JogMainViewController& deckScreen) { PopHintBaseView::openOnDeckScreen (deckScreen); };
    if (screen->DeckBtnVarious != nullptr)
        screen->DeckBtnVarious->makeSettingsMenu = [] { return settings::PreferenceMenuViewController::makeSettingsMenu(); };
    // The settings page's firmware row runs the update flow on the screen.
    settings::FirmwareUpdatePresenter::install (facade->getUiManager().getFirmwareUpdaterSlot());
    browser::BrowseRootViewController::installOn (*screen);
    // Sharing: the recordings list's share button opens a recording's share
    // menu over the screen on top; the controller's knob stays off that
    // menu; a signed-out SoundCloud tab invites the user to sign in.
    browser::RecordingView::shareMenu() = [] (const AudioID& recording, const juce::String&) {
        share::ShareMainViewController::openShareMenu (topmostController(), recording);
    };
    screen->browserMidiHooks.isShareScreen = [] (const ui::ViewController& presented) {
        return share::ShareMainViewController::isShareScreen (presented);
    };
    // Registered under `this` although the handler captures nothing, so the destructor's single
    // removeObserver covers this observer and the stream error one.
    platform::NotificationCenter::defaultCenter().addObserver (this, "BrowseNotificationShowSoundCloudLogin", nullptr,
                                                               [] (const platform::Notification&) {
                                                                   topmostController().present (
                                                                       std::make_shared<share::SoundCloudLoginViewController>(), true);
                                                               });
    // The output layout for the device at hand, whatever was chosen before.
    facade->getUiManager().selectAudioDevice (true);

    setIdleTimerDisabled (true);
    // This comes after the hooks are in place but before the window is scheduled, so the demo
    // tracks are installed by the time the deck screen shows.
    if (! library->isStarted())
        installFirstStart();

    auto& clock = ui::Clock::shared();
    // The call clears its own number first, so the destructor does not cancel one that has already
    // run. The rating call below does the same.
    windowCall = clock.callAfter (windowDelay, [this] {
        windowCall = 0;
        windowMake();
    });
    platform::NotificationCenter::defaultCenter().addObserver (
        this, kStreamErrorNotification, nullptr, [this, alive = std::weak_ptr<bool> (aliveToken)] (const platform::Notification& n) {
            // The notification may arrive on any thread, while the alert belongs to the main one.
            // On the main thread it is handled at once; otherwise a copy is queued, and the weak
            // token tells the queued call whether this object still exists, since `this` alone
            // cannot.
            if (platform::MainQueue::isMainThread())
                notoficationStreamError (n);
            else
                platform::MainQueue::dispatchAsync ([this, alive, n] {
                    if (alive.lock() != nullptr)
                        notoficationStreamError (n);
                });
        });
    ratingCall = clock.callAfter (ratingDelay, [this] {
        ratingCall = 0;
        showRatingDialog();
    });
}

DJMain::~DJMain()
{
    // Observers go first, so that no notification starts new work while the rest is being taken
    // apart.
    platform::NotificationCenter::defaultCenter().removeObserver (this);
    // The deck screen outlives this object: its links to the shell go first.
    screen->shellHooks = {};
    if (screen->DeckBtnVarious != nullptr)
        screen->DeckBtnVarious->makeSettingsMenu = nullptr;
    settings::FirmwareUpdatePresenter::uninstall();
    screen->browserMidiHooks = {};
    // This slot belongs to the recordings view and not to this object, so it would keep its
    // function if it were not emptied here.
    browser::RecordingView::shareMenu() = nullptr;
    screen->browserHooks = {};
    screen->loadHooks.browserTrackChanged = nullptr;
    settings::QuestionnaireGuidance::setPresenter (nullptr);
    // The view exists only once windowMake has run. The deck screen holds it as a subview and
    // would keep it otherwise.
    if (infoView != nullptr)
        infoView->removeFromSuperview();
    TrackingManager::stopSending();
    // From here on, a stream error still waiting in the main queue finds its token expired and
    // does nothing.
    aliveToken.reset();
    auto& clock = ui::Clock::shared();
    // 0 stands for a call that was never made or has already run. The others capture `this` and
    // must not fire any more.
    for (int call : { windowCall, ratingCall })
        if (call != 0)
            clock.cancel (call);
    for (int call : errorAlertCalls)
        clock.cancel (call);
    // The future is valid only after a first suspension. Unlike suspended, this waits without a
    // limit, so the stop task has ended before the facade is released.
    if (analysisStop.valid())
        analysisStop.wait();
    releaseSystemFunction();
}

void DJMain::installFirstStart()
{
    // The order matters: folders, then the library, then the database thread, and only then the
    // question about demo tracks, which goes to the opened library.
    platform::createAppDirectory (platform::appDirDatabase);
    platform::createAppDirectory (platform::appDirFiles);
    library->openLibrary();
    library->startDatabaseThread();
    // A single demo track in the library is enough to skip the whole installation, so none is
    // registered twice.
    if (library->demoTrackLocations().isEmpty())
    {
        // The array is indexed by the kind itself: 7 slots, of which 0 to 2 stay empty. All files
        // are copied before the first one is registered.
        juce::String copied[kLastDemoKind + 1];
        for (int kind = kFirstDemoKind; kind <= kLastDemoKind; ++kind)
            copied[kind] = library->copyDemoTrackFile (kind);
        // A track whose copy failed is left out; as no demo track is then in
        // the library, the next start tries again.
        for (int kind = kFirstDemoKind; kind <= kLastDemoKind; ++kind)
            if (copied[kind].isNotEmpty())
                library->registerDemoTrack (kind, copied[kind]);
    }
    // Marked last, after the tracks: the constructor skips this whole method for a library that
    // reports itself started.
    library->setStarted();
}

void DJMain::releaseSystemFunction()
{
    if (facade == nullptr)
        return;
    // Both links are cut before the facade is destroyed; the deck screen would otherwise keep a
    // pointer to a dead object. The null check above makes a second call harmless.
    screen->setDJSystemFunction_ (nullptr);
    facade->getCallBack().setDelegate (nullptr);
    facade.reset();
}

void DJMain::windowMake()
{
    // The questionnaire: fetched as the deck screen first shows (the
    // transfer settings are in force by then), offered by its loads.
    infoView = std::make_shared<settings::InformationView> (screen->view()->getBounds());
    // The download starts while the view is still hidden; it is the presenter below that later
    // brings the view up.
    infoView->informationDownload();
    infoView->setHidden (true);
    screen->view()->addSubview (infoView);
    // The presenter is kept outside this object, so it holds the view weakly and does not prolong
    // its life. It answers false when the view is gone, is in no superview or has no guidance to
    // offer.
    settings::QuestionnaireGuidance::setPresenter ([info = std::weak_ptr<settings::InformationView> (infoView)] {
        auto view = info.lock();
        auto* deckView = view != nullptr ? view->superview() : nullptr;
        if (deckView == nullptr || ! view->isDispQuestionnaireGuidance())
            return false;
        // The frame is taken afresh, since the deck view may have changed size after windowMake,
        // and other views may have been added above this one.
        view->setFrame (deckView->getBounds());
        deckView->bringSubviewToFront (view.get());
        return view->dispQuestionnaireGuidance();
    });
    windowPtr->makeKey();
    // The deck screen has appeared: a user who never ended the tutorial
    // meets it over the screen.
    if (screen->tutorialView_ == nullptr && tutorial::TutorialView::firstStart())
    {
        tutorial::TutorialView::open (*screen);
        log ("tutorial: opened at first start");
    }
    shown = true;
    if (services.showWindow)
        services.showWindow (windowPtr);
}

// The stop runs on a thread of its own, and at most one runs at a time. The wait of zero seconds
// only asks whether the earlier one has ended: replacing a std::async future that is still running
// would block the main thread until it finished, past the bounded wait that follows.
void DJMain::suspended()
{
    setIdleTimerDisabled (false);
    library->prepareDatabase();
    // Stopping waits for each analysis worker to end; the main thread waits
    // a bounded time for that and goes on (the workers end on their own).
    if (! analysisStop.valid() || analysisStop.wait_for (std::chrono::seconds (0)) == std::future_status::ready)
        analysisStop = std::async (std::launch::async, [] { analyzer::CAnalyzerIF::getInstance()->stopAllAnalyze(); });
    // Running out of time cancels nothing. The future stays in analysisStop, where the next
    // suspension or the destructor finds it.
    if (analysisStop.wait_for (std::chrono::milliseconds (suspendWaitMs)) != std::future_status::ready)
        log ("going to the background while analysis workers are still stopping");
    platform::NotificationCenter::defaultCenter().post ("DJMainNotificationSuspendedApp");
}

void DJMain::resumed()
{
    setIdleTimerDisabled (true);
    // Analysis is asked for again before the notification goes out, so observers hear of the
    // return after the request has been made.
    library->resumeAnalysis();
    platform::NotificationCenter::defaultCenter().post ("DJMainNotificationResumedApp");
}

// Addresses take one of two ways, by their sender: those from the in-app browser or the
// application itself can only be sign-in redirects, and all others go to the deck screen as shared
// data.
void DJMain::openURL (const juce::String& url, const juce::String& sourceApplication, const juce::String& ownAppName)
{
    if (url.isEmpty())
        return;
    // The test for an empty sender keeps an unknown source from matching an empty ownAppName.
    if (sourceApplication == inAppBrowserSource || (sourceApplication.isNotEmpty() && sourceApplication == ownAppName))
    {
        // The scheme is the text before the first colon, or the whole text if there is none. It
        // only has to contain redirectScheme, so a longer scheme matches too.
        const auto scheme = url.upToFirstOccurrenceOf (":", false, false);
        if (scheme.contains (redirectScheme))
        {
            juce::NamedValueSet info;
            info.set ("url", url);
            info.set ("source", sourceApplication);
            platform::NotificationCenter::defaultCenter().post ("BrowseNotificationOAuthRedirect", nullptr, info);
        }
        // An address from the application itself ends here even when its scheme did not match; it
        // never reaches shareData.
        return;
    }
    screen->shareData (url);
}

bool DJMain::getSupportedOrientation() const
{
    return screen->isChangeOrientationMask_;
}

void DJMain::showRatingDialog()
{
    auto& defaults = platform::UserDefaults::standard();
    // A count of 9 does nothing yet; 10 writes the line and sets the count back to 0, so ten more
    // loads are needed before the next one.
    if (defaults.integerForKey (ratingCountKey) > kRatingThreshold)
    {
        log ("store review: a rating prompt is asked for");
        defaults.setInteger (0, ratingCountKey);
    }
}

void DJMain::countSongForRating()
{
    auto& defaults = platform::UserDefaults::standard();
    // The count lives in the user defaults and not in this object, so loads from several runs add
    // up until showRatingDialog resets it.
    defaults.setInteger (defaults.integerForKey (ratingCountKey) + 1, ratingCountKey);
}

void DJMain::notoficationStreamError (const platform::Notification& notification)
{
    if (notification.userInfo.isEmpty())
        return;
    // Without the key the text is empty, and the alert still appears, with only the OK button.
    const auto text = notification.userInfo[kStreamErrorTextKey].toString();
    auto alert = ui::AlertController::alert ({}, text);
    // The two cases are recognised by the displayed text itself, so the sender has to use the same
    // Texts entries for the inquiry button to appear.
    if (text == Texts::get ("Caution_BeatportServerError") || text == Texts::get ("Caution_BeatportTrackDownloadError"))
        alert->addAction ({ Texts::get ("Settings_Inquiry"), ui::AlertController::ActionStyle::normal,
                            [] { platform::UrlOpener::open (Texts::get ("URLInquiry_Beatport")); } });
    alert->addAction ({ Texts::get ("CommonButtunOK"), ui::AlertController::ActionStyle::normal, {} });
    // The number of the call is known only after callAfter returns, by which time the handler
    // already exists. The shared integer lets the handler read its own number later.
    auto call = std::make_shared<int> (0);
    *call = ui::Clock::shared().callAfter (errorAlertDelay, [this, alert, call] {
        // A call that has run takes itself off the list, so the destructor cancels only those
        // still waiting.
        errorAlertCalls.erase (std::remove (errorAlertCalls.begin(), errorAlertCalls.end(), *call), errorAlertCalls.end());
        screen->present (alert, false);
    });
    errorAlertCalls.push_back (*call);
}

int DJMain::versionNumberFromString (const juce::String& version)
{
    juce::StringArray parts;
    parts.addTokens (version, ".", {});
    if (parts.size() < 2)
        return 0;
    // An empty part or one with anything but digits counts as 0, so "2.b3" gives 20000.
    const auto part = [&] (int i) { return parts[i].containsOnly ("0123456789") && parts[i].isNotEmpty() ? parts[i].getIntValue() : 0; };
    int number = part (0) * 10000 + part (1) * 100;
    if (parts.size() > 2)
        number += part (2);
    // The fourth part counts only when there are exactly four; of five parts, the first three
    // alone make the number.
    if (parts.size() == 4)
        number = number * 100 + part (3);
    return number;
}

} // namespace shell
