#pragma once

#include "AnalyzeAllTracks.h"
#include "DeviceMidiReceiver.h"
#include "PageBaseView.h"

#include "Source/Platform/Foundation/NotificationCenter.h"
#include "Source/Platform/UI/Button.h"
#include "Source/Platform/UI/ViewController.h"

#include <vector>

namespace ui
{
class NavigationController;
}

namespace browser
{

// A browser page in a tab's navigation stack: its content view one point
// below the page's top, its navigation-bar buttons (close, help, edit,
// cancel, done and those of a playlist being filled; the base shows close)
// and the library, browser and streaming notifications passed to the page
// when they concern its tab and library.
//
// Threads: the main thread, except the streaming request notifications:
// their filter, error check and hook run on the posting thread (the hooks
// move their work to the main thread).
class PageBaseViewController : public ui::ViewController, public DeviceMidiReceiver
{
public:
    explicit PageBaseViewController (std::shared_ptr<PageBaseView> content);
    ~PageBaseViewController() override;

    PageBaseView* contentsView() const { return contents.get(); }
    // The navigation controller holding the page (set by whoever wraps it).
    ui::NavigationController* navigation = nullptr;

    // The bar buttons; each one's touch runs its handler on this page.
    std::shared_ptr<ui::Button> createCloseButtonItem();
    std::shared_ptr<ui::Button> createPopHintButtonItem();
    std::shared_ptr<ui::Button> createEditButtonItem();
    std::shared_ptr<ui::Button> createCancelButtonItem();
    std::shared_ptr<ui::Button> createDoneButtonItem();
    std::shared_ptr<ui::Button> createCancelAddTrackButtonItem();
    std::shared_ptr<ui::Button> createDoneAddTrackButtonItem();
    // A plain titled button (the text of a localised key) in the browser's violet.
    std::shared_ptr<ui::Button> createUIBarButtonItemWithTitle (const juce::String& key, std::function<void()> action);

    virtual std::vector<std::shared_ptr<ui::View>> navigationRightButtonItems();
    // Installs the right buttons on the navigation controller holding the page.
    void createAndAddRightButtonItems();

    // Posts "BrowseNotificationClose".
    void execClose();
    // The content view's help, then "BrowseNotificationPopHint".
    void onPressedPopHint();
    void execEdit();
    void execCancel();
    void execDone();
    // A playlist is filled from the tabs: its edit starts, is rolled back
    // or is committed, with "BrowseNotificationEnterTagEdit" and
    // "BrowseNotificationExitTagEdit".
    void execAddTracks (std::int64_t taglistID);
    void execCancelAddTracks();
    void execDoneAddTracks();

    // The pages' hooks (the base does nothing).
    virtual void onLogOut (const platform::Notification& n) { juce::ignoreUnused (n); }
    virtual void onTrackUpdated (const platform::Notification& n) { juce::ignoreUnused (n); }
    virtual void onGenreUpdated (const platform::Notification& n) { juce::ignoreUnused (n); }
    virtual void onGenreTrackUpdated (const platform::Notification& n) { juce::ignoreUnused (n); }
    virtual void onPlaylistUpdated (const platform::Notification& n) { juce::ignoreUnused (n); }
    virtual void onPlaylistTrackUpdated (const platform::Notification& n) { juce::ignoreUnused (n); }
    virtual void onSuggestionTrackUpdated (const platform::Notification& n) { juce::ignoreUnused (n); }
    virtual void execUpdateTagListDB (const platform::Notification& n) { juce::ignoreUnused (n); }
    virtual void execUpdateHistoryDB (const platform::Notification& n) { juce::ignoreUnused (n); }
    // A main-table row changed (user info "uniqueID", "audioType").
    virtual void execUpdateMainDB (const platform::Notification& n) { juce::ignoreUnused (n); }
    // The page's tracks as the analysis takes them, in list order: library
    // items by their address, records by their file in "Files" (demo
    // tracks left out), streamed tracks by their location, recordings
    // (plain names) in "Recording"; other items left out.
    std::vector<MusicData> getMusicList() const;

    // The controller's events go to the content view as they are.
    void deviceMidiRotaryValue (int value, int deckNo) override { contents->deviceMidiRotaryValue (value, deckNo); }
    void deviceMidiRotaryOn (bool on, int deckNo, bool forward) override { contents->deviceMidiRotaryOn (on, deckNo, forward); }
    void deviceMidiLoadOn (bool on, int deckNo) override { contents->deviceMidiLoadOn (on, deckNo); }

    // Passes the failure to the content view.
    void onStreamingError (const platform::Notification& n);
    // True when the notification carries an error text: the text is shown
    // as a caution, the page hears of the error and the update is skipped.
    bool isError (const platform::Notification& n);

protected:
    std::shared_ptr<ui::View> loadView() override;
    void viewDidLoad() override;

private:
    class PageView;
    void observeStreaming();
    std::shared_ptr<PageBaseView> contents;
};

} // namespace browser
