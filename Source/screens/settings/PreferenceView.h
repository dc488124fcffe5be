#pragma once

#include "ListView.h"

#include "Source/Platform/UI/Slider.h"
#include "Source/Platform/UI/TableView.h"

namespace djplay
{
class UiManager;
}

namespace platform
{
class OperationQueue;
}

namespace streaming
{
class YvqStreamingManager;
}

namespace settings
{

// One settings page: the items of one category of the preference model as a
// grouped table, a section per menu section and a row per item, each drawn by
// the item's component type. A switch stores its value and announces it; a
// value row pushes the item's value list; the "AudioDeviceSetup" row pushes
// the output routing page and a link row its link list. The Audio page offers
// the routing row instead of the split switch while the route has more than
// three output channels.
//
// Threads: the main thread only.
class PreferenceView : public ui::View, private ui::TableView::DataSource, public ListView::Delegate
{
public:
    using IndexPath = ui::TableView::IndexPath;

    // `manager` is the UI manager of the engine (null: no routing row).
    PreferenceView (ui::Rect frame, const juce::String& categoryName, djplay::UiManager* manager);
    ~PreferenceView() override;

    const juce::String category;
    std::shared_ptr<ui::TableView> table;
    bool canSelectAudioDevice = false;
    // Where the pages of the rows are pushed (not owned; may be null).
    ui::NavigationController* navigationController = nullptr;

    // Evaluates canSelectAudioDevice again and reloads the table; an open
    // routing page reloads its pairs.
    void reload();
    void didSelectRow() override;

    int numberOfSections() const;
    int numberOfRowsInSection (int section) const;
    juce::String itemNameForAtIndexPath (IndexPath path) const;
    juce::String titleForHeaderInSection (int section) const;

    static bool isOn (const juce::String& key);
    // The "ValueList" text of the item's saved value ("" when the list
    // holds none).
    static juce::String textForSavedValue (const juce::String& key);
    // The second page's view of an item, by its component type (null for
    // none).
    std::shared_ptr<ui::View> createView (const juce::String& key, ui::Rect frame);
    // The user chose the row at `path`: pushes its page, if it has one.
    void selectRow (IndexPath path);
    // The slider rows' values: "Cue/Master ratio" the headphone mix (-1 cue
    // .. 1 master; -1 without the UI mixer, 0 without its headphone
    // component), "Headphone Volume" the engine's headphone level 0..1 as
    // -1..1 (-1 without the UI mixer); other keys 0.
    double value (const juce::String& key) const;
    // A slider row moved: the value goes to the engine through the UI
    // mixer (the cue/master slider snaps to 0 within 0.1 of its centre).
    void onSlider (const juce::String& key, ui::Slider& slider);
    // A double tap on the cue/master slider: the mix goes to the slider's
    // centre and the row shows the value read back.
    void onDoubleTap (ui::Slider& slider);

    // The controller the firmware row updates: "KZT-410" while the entry
    // controller (type 3) is connected, "KZT-Tiko4" otherwise.
    static juce::String firmwareDeviceName();
    // Starts a firmware update flow (launch type, device name); unset: the
    // firmware row does nothing. Set once at start-up.
    static std::function<void (int launchType, const juce::String& deviceName)>& firmwareUpdateLauncher();

    // The streaming facade the account rows ask and log out; null (the
    // default): the application's, when it exists.
    static streaming::YvqStreamingManager*& streamingFacade();

    // The tutorial's lesson on the split output: the rectangle a balloon
    // points at for row 0 of `path`'s section (the heights of the sections
    // above it, and the row's height).
    ui::Rect getTargetFrame (IndexPath path);
    // The lesson balloon below the split row has been put up (once a page).
    bool tutorialDraw = false;
    // Where the split section's first row was last laid out in the lesson.
    IndexPath spritIndexPath { 0, 0 };

    void layoutSubviews() override;
    juce::String typeName() const override { return "PreferenceView"; }

private:
    class Page;
    bool evaluateCanSelectAudioDevice() const;
    bool isAudioPage() const { return category == "Audio"; }
    // The menu section shown as table section `section` (header titles).
    int menuSectionForHeader (int section) const;
    void onSwitch (const juce::String& key, bool on);
    // While a tutorial runs and its split step is still ahead, a balloon
    // below the split row (once a page).
    void showLessonBalloon();

    int numberOfSections (ui::TableView&) override { return numberOfSections(); }
    int numberOfRows (ui::TableView&, int section) override { return numberOfRowsInSection (section); }
    std::shared_ptr<ui::TableViewCell> cellForRow (ui::TableView& tableView, IndexPath path) override;
    double heightForRow (ui::TableView&, IndexPath path) override;
    double heightForHeader (ui::TableView&, int section) override;
    std::shared_ptr<ui::View> viewForHeader (ui::TableView&, int section) override;
    double heightForFooter (ui::TableView&, int section) override;
    std::shared_ptr<ui::View> viewForFooter (ui::TableView&, int section) override;
    void didSelectRow (ui::TableView&, IndexPath path) override { selectRow (path); }

    // An account row: greyed, on the main thread, unless its service says it
    // is logged in (asked on a background queue).
    void setUpAccountCell (ui::TableViewCell& cell, IndexPath path, const juce::String& title);
    // The account row's tap: a logged-in service is logged out.
    void selectAccountRow (const juce::String& title);

    djplay::UiManager* const manager;
    // The routing page while it is pushed.
    std::weak_ptr<ui::View> routingPage;
    // The log-in questions; made on first use, it waits for a running one
    // as the page goes.
    std::unique_ptr<platform::OperationQueue> loginChecks;
    // Answers reach the page only while it lives.
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);
};

} // namespace settings
