#pragma once

#include "AnalyzeAllTracks.h"
#include "DeviceMidiReceiverHolder.h"
#include "MusicTabView.h"
#include "PageBaseViewController.h"

#include "Source/ComLib/DB/main/Browser/BrowserRecords.h"
#include "Source/Platform/Foundation/NotificationCenter.h"
#include "Source/Platform/UI/NavigationController.h"
#include "Source/Platform/UI/Timer.h"

#include <array>
#include <functional>
#include <optional>

namespace deck
{
class JogMainViewController;
}

namespace browser
{

class SuggestionViewController;

// The music browser as a whole: the modal screen the deck screen makes once
// and presents over itself to load a track. It keeps one navigation stack
// per tab with that tab's page (TRACKS for now), the tab bar at the bottom,
// decides which deck a chosen track goes to, applies the load rules (deck
// load lock, streamed tracks' network, recording and log-in) and hands the
// track to the deck screen, which loads it; then the browser closes.
//
// Threads: the main thread.
class BrowseRootViewController : public ui::ViewController, private MusicTabViewDelegate
{
public:
    static constexpr int kTabCount = 10;

    explicit BrowseRootViewController (deck::JogMainViewController& deckScreen);
    ~BrowseRootViewController() override;

    // Makes the deck screen present this browser (its cover taps and its
    // controller requests), feed it the decks' times and loaded tracks.
    static void installOn (deck::JogMainViewController& deckScreen);

    int deckNumber = 1;
    bool triggerFromDevice = false;
    bool showTabList = true;
    std::shared_ptr<MusicTabView> musicTabView;
    std::array<std::shared_ptr<ui::NavigationController>, kTabCount> navigations;

    void setDeckNumber (int deck);
    void setSafeArea (float left, float right, float bottom);
    // A deck loaded a track: "BrowseNotificationLoadTrackChanged".
    void loadedTrackChanged();
    // Each deck's time left to play (ms), from the deck screen's poll.
    void setRemainTime (std::int64_t remainMs, int deckNo);
    std::int64_t remainTime (int deckNo) const;

    // The deck of a load request: -1 lets the browser choose (the deck it
    // was opened for, or by the crossfader when opened from a controller);
    // 1 and 2 stand; any other value names no deck (0).
    int selectDeckNo (int deckValue) const;
    // Loads on deck 1 or 2 by the load rules.
    void loadToDeck (int deck, std::shared_ptr<db::BrowseSongInfo> song, bool playFlag);
    void dismissViewController();

    ui::NavigationController* getTabNavigationController (int tab) const;
    // The SUGGESTION tab's page (it keeps the deck served and the decks' times).
    SuggestionViewController* suggestionPage() const;
    PageBaseViewController* getCurrentViewController() const;
    void changeViewController (const std::shared_ptr<ui::NavigationController>& navigation);

    // The controller's focus: the tab bar, then the pages of the shown tab.
    DeviceMidiReceiverHolder midiHolder;
    // Rebuilds the focus list for the navigation stack shown.
    void rebuildReceivers (const ui::NavigationController& navigation);
    // The controller's knob and load buttons (deck 1 or 2): a turn goes to
    // the focus; a forward press to the focus (unless it is the tab bar),
    // then the focus goes deeper; a back press closes the browser at the tab
    // bar, else goes to the focus, then the focus goes up.
    void deviceMidiRotaryValue (int value, int deckNo);
    void deviceMidiRotaryOn (bool on, int deckNo, bool forward);
    void deviceMidiLoadOn (bool on, int deckNo);

    // "Analyse all" of the page shown ("BrowseNotificationAnalyzeAllTracks").
    AnalyzeAllTracks analyzeAll;
    void analyzeAllTracks();

    // ADD TRACKS: the document picker; each picked file is imported.
    void openImportDocumentPicker();
    // Imports the file (a file URL or path) into "Files" and shows Files.
    void addShareData (const juce::String& url);

    // The overlay "BrowseNotificationShowIndicator" shows over the browser
    // while something runs and "BrowseNotificationHideIndicator" hides.
    std::shared_ptr<ui::View> indicatorView;
    // The help overlay of "BrowseNotificationPopHint" (kept while shown).
    std::shared_ptr<ui::View> popHint;
    // The type of the help overlay for the tab bar's library mode.
    static int popHintType (int tabModeType);

    // Whether the internet can be reached (unset: the machine's). Asked
    // every 2 s while the browser exists: a change posts
    // "kNotifySCNetworkChange", on which the lists refresh their rows.
    std::function<bool()> isInternetReachable;
    static constexpr double kNetworkWatchSeconds = 2.0;

    // The "Load Lock" setting (unset: off).
    std::function<bool()> isOnDeckLoadLock;

    // The tutorial's calls. On: the browser shows the demo tracks (the tab
    // bar's tutorial mode); off after on: back to the music library.
    void setTutorialMode (bool on);
    // Points the user at the demo track to load (the browser shown while a
    // tutorial runs): an overlay over the browser with a button over the
    // first row, whose touch loads that track on the browser's deck, and the
    // tutorial's balloon beside it ("TutorialMixKZT410_06Word01" for deck 1,
    // "TutorialMixKZT410_09Word01" for deck 2).
    void turorial_ready_Track();
    // The overlay of turorial_ready_Track (hidden when it is not shown).
    std::shared_ptr<ui::View> tutorialOverlay;
    // The tutorial's balloon with `text` beside `target` (overlay
    // coordinates), added to the overlay; set by the tutorial (unset: no
    // balloon).
    using TutorialBalloon = std::function<void (ui::View& overlay, ui::Rect target, const juce::String& text)>;
    static TutorialBalloon& tutorialBalloon();
    // The frame, in `root`'s coordinates, of the first cell of a table of
    // `view` (its direct subviews) whose identifier is `key`; the empty
    // rectangle when no cell in view has it.
    static ui::Rect getRectBrowseSearch (const ui::View& view, const juce::String& key, const ui::View& root);

protected:
    std::shared_ptr<ui::View> loadView() override;
    void viewDidLoad() override;
    void viewWillAppear (bool animated) override;
    void viewDidAppear (bool animated) override;

private:
    class RootView;
    class AnalysisResults;
    std::unique_ptr<AnalysisResults> analysisResults;
    void didChangeTab (MusicTabView& tabView) override;
    void layoutRoot();
    // "BrowseNotificationAddToTag" / "...RemoveFromTag": the notification's
    // object is the track's db::TrackInfoContainer.
    void changeTagList (const platform::Notification& n, bool add);
    void watchNetwork();
    std::shared_ptr<ui::Timer> networkWatch;
    std::optional<bool> lastReachable;
    void onLoadTrack (const platform::Notification& n);
    bool handOver (int deck, const std::shared_ptr<db::BrowseSongInfo>& song, bool playFlag);
    bool deckIsPlaying (int deck) const;
    std::shared_ptr<ui::NavigationController> wrapNavigationController (const std::shared_ptr<PageBaseViewController>& page);

    deck::JogMainViewController& deckScreen;
    std::shared_ptr<ui::NavigationController> current;
    std::int64_t remain[2] = { 0, 0 };
    // A track was handed to a deck and the browser is closing: further taps
    // load nothing until it is shown again.
    bool loadHandedOver = false;
};

} // namespace browser
