// The music browser's parts without the engine: the tab table and its
// buttons, the tab bar's remembered tab and library, the browser's shared
// state, the list table's counts and section index, the base row's
// overlays, the track row's columns, looks and buttons, the artwork
// thumbnail, and the track list over a music folder that comes and goes.

#include "Source/ComLib/DB/main/Browser/SortState.h"
#include "Source/Platform/Foundation/NotificationCenter.h"
#include "Source/Platform/Foundation/UserDefaults.h"
#include "Source/Platform/MediaLibrary/MediaLibrary.h"
#include "Source/Platform/MediaLibrary/MediaTagReader.h"
#include "Source/Platform/UI/Screen.h"
#include "Source/Platform/UI/NavigationController.h"
#include "Source/screens/browser/AnalyzeAllTracks.h"
#include "Source/screens/browser/ArtworkView.h"
#include "Source/screens/browser/BaseTableViewCell.h"
#include "Source/screens/browser/BrowseParams.h"
#include "Source/screens/browser/BrowseRootViewController.h"
#include "Source/screens/browser/BrowserImages.h"
#include "Source/screens/browser/DeviceMidiReceiverHolder.h"
#include "Source/screens/browser/DeviceTableView.h"
#include "Source/screens/browser/EditStateManager.h"
#include "Source/screens/browser/HeaderView.h"
#include "Source/screens/browser/SortPopup.h"
#include "Source/screens/browser/MusicTabView.h"
#include "Source/screens/browser/TabListCell.h"
#include "Source/screens/browser/TabModeSelectPopUp.h"
#include "Source/screens/browser/TabState.h"
#include "Source/screens/browser/TableView.h"
#include "Source/screens/browser/TrackCell.h"
#include "Source/screens/browser/TrackView.h"
#include "Source/screens/browser/TrackViewController.h"
#include "Source/screens/deck/CautionAlert.h"
#include "Source/screens/shell/AppFont.h"

#include "support/EmbeddedPictures.h"
#include "support/MessageThread.h"
#include "support/TemporaryFolder.h"
#include "support/ui/HeadlessScreen.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

namespace
{
// Settings in a folder of the test's own; a 667 x 375 screen.
struct Settings
{
    // The temporary folder is a member, so it exists before this body runs and the settings file
    // can be placed in it. A test that declares Settings first therefore starts with nothing
    // stored, and objects it declares later are destroyed before the settings are taken away.
    Settings()
    {
        platform::UserDefaults::setStandardFile (folder.file ("defaults.json"));
        ui::Screen::resetForTests();
        // At scale 1.0 one point is one pixel, and 667 points is the width at which the caption
        // size is unscaled. The frames and font sizes expected in many tests rest on these two
        // values.
        ui::Screen::setMain ({ 0.0, 0.0, 667.0, 375.0 }, 1.0);
    }
    // The destructor body runs before the members are destroyed, so the shared defaults stop
    // pointing at the file before its folder is removed.
    ~Settings() { platform::UserDefaults::setStandardFile ({}); }
    testkit::TemporaryFolder folder;
};

// A mono 16-bit WAV file of a 440 Hz tone, `seconds` long at 44.1 kHz.
bool writeTone (const juce::File& file, double seconds)
{
    // The length is cut to whole samples: 0.2 seconds gives 8820 samples and 0.1 gives 4410. The
    // tone is kept at half amplitude, so no sample comes near the 16-bit limits.
    juce::AudioBuffer<float> tone (1, (int) (seconds * 44100.0));
    for (int i = 0; i < tone.getNumSamples(); ++i)
        tone.setSample (0, i, 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * i / 44100.0));
    // A FileOutputStream on an existing file starts writing at its end. Deleting first keeps an
    // earlier recording of the same name from standing in front of the new header.
    file.deleteFile();
    juce::WavAudioFormat wav;
    // Once created, the writer owns the stream. It is destroyed when the function returns, which
    // completes the WAV header and closes the file, so callers can read the file straight after a
    // true result.
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), 44100.0, 1, 16, {}, 0));
    return writer != nullptr && writer->writeFromAudioSampleBuffer (tone, 0, tone.getNumSamples());
}

// Keeps the type of each button that reported a touch, in order. Comparing the whole vector proves
// both who called and how many times.
struct Delegate : browser::TabButtonDelegate
{
    void didOnButton (browser::TabButton& b) override { calls.push_back (b.tabButtonType); }
    std::vector<int> calls;
};
} // namespace

TEST (BrowserTabs, TheTabTableNamesCaptionsIconsAndKeys)
{
    using browser::TabButton;
    // One row gives the expected answer of every lookup for one index, so a tab's name, pictures,
    // restoration identifier and sort key are checked together.
    struct Row
    {
        int index;
        const char* name;
        const char* normal;
        const char* selected;
        const char* restoration;
    };
    // The indices 10 and -1 lie just outside the ten tabs on either side and must give empty
    // texts. ADD TRACKS has the same picture in both states, so its normal and selected names are
    // equal here.
    const Row rows[] = {
        { 0, "TRACKS", "icon_brws_tab_tracks_1nrm", "icon_brws_tab_tracks_2slc", "BrowseTabTrack" },
        { 4, "CHARTS", "icon_brws_tab_SoundCloud_chart_1nrm", "icon_brws_tab_SoundCloud_chart_2slc", "BrowseTabChart" },
        { 5, "ADD TRACKS", "icon_brws_tab_addfile_1nrm", "icon_brws_tab_addfile_1nrm", "BrowseTabAdd" },
        { 9, "REC LIST", "icon_brws_tab_reclist_1nrm", "icon_brws_tab_reclist_2slc", "BrowseTabRec" },
        { 10, "", "", "", "" },
        { -1, "", "", "", "" },
    };
    Settings s;
    for (const auto& r : rows)
    {
        EXPECT_EQ (TabButton::tabName (r.index), r.name) << r.index;
        EXPECT_EQ (TabButton::createKey (r.index), r.name) << r.index;
        EXPECT_EQ (TabButton::tabNormalImageName (r.index), r.normal) << r.index;
        EXPECT_EQ (TabButton::tabSelectedImageName (r.index), r.selected) << r.index;
        EXPECT_EQ (TabButton::tabRestorationIdentifier (r.index), r.restoration) << r.index;
        // The constructor has to cope with an index outside the table as well: for 10 and -1 the
        // button is still built, with an empty caption and identifier.
        TabButton button (r.index, browser::TabConfig (0));
        EXPECT_EQ (button.nameLabel->getText(), r.name) << r.index;
        EXPECT_EQ (button.identifier, r.restoration) << r.index;
        // The stored sorts are kept in a table keyed by this text, so the key has to equal the
        // tab's name. Changing a caption would also change the key under which that tab's sort is
        // looked up.
        EXPECT_EQ (db::SortState::tabKey (r.index), r.name) << r.index;
    }
}

TEST (BrowserTabs, TheSelectedTabsTouchUpCallsNoDelegate)
{
    Settings s;
    Delegate d;
    browser::TabButton button (7, browser::TabConfig (0));
    button.buttonDelegate = &d;
    button.sendActionsForControlEvents (ui::Control::touchUpInside);
    // The first touch comes while the button is unselected and is passed on with its type, 7. The
    // second, after selection, must leave this list as it is, and the third, after deselection,
    // adds another 7.
    EXPECT_EQ (d.calls, std::vector<int> { 7 });
    button.setSelected (true);
    EXPECT_EQ (button.nameLabel->getTextColour(), juce::Colour (103, 92, 255));
    button.sendActionsForControlEvents (ui::Control::touchUpInside);
    EXPECT_EQ (d.calls, std::vector<int> { 7 });
    button.setSelected (false);
    EXPECT_EQ (button.nameLabel->getTextColour(), juce::Colour (94, 94, 94));
    button.sendActionsForControlEvents (ui::Control::touchUpInside);
    // The extra parentheses are needed because the preprocessor does not treat braces as grouping:
    // without them the comma in { 7, 7 } would split the macro's argument.
    EXPECT_EQ (d.calls, (std::vector<int> { 7, 7 }));
}

TEST (BrowserTabs, TheCaptionSizeFollowsTheUsableWidth)
{
    Settings s;
    struct Case
    {
        double screenWidth, insets, points;
    };
    // The usable width is the screen width less both insets, and the size scales with it up to 667
    // points. For 896 with insets of 132 that is 896 - 264 = 632, so 11 becomes 11 * 632 / 667,
    // about 10.42. For 896 without insets the size stays at 11 and does not grow.
    const Case cases[] = { { 667.0, 0.0, 11.0 }, { 568.0, 0.0, 568.0 * 11.0 / 667.0 }, { 896.0, 0.0, 11.0 }, { 896.0, 132.0, 11.0 * 632.0 / 667.0 } };
    auto& params = browser::BrowseParams::sharedInstance();
    for (const auto& c : cases)
    {
        ui::Screen::resetForTests();
        ui::Screen::setMain ({ 0.0, 0.0, c.screenWidth, 375.0 }, 1.0);
        // Both sides get the same inset, so a case's value counts twice in the usable width.
        params.safeAreaL = params.safeAreaR = (float) c.insets;
        EXPECT_NEAR (params.scaledFontSize (11.0), c.points, 1e-9) << c.screenWidth;
        const browser::TabConfig config (0);
        // The tab's configuration has to arrive at the same size by itself. It is built anew for
        // each case because it takes the screen and insets as they are at that moment.
        EXPECT_FLOAT_EQ (config.textFont.getHeight(), shell::AppFont::fontWithFontID (1, c.points).getHeight()) << c.screenWidth;
    }
    EXPECT_NEAR (568.0 * 11.0 / 667.0, 9.37, 0.005);
    // The parameters are shared by the whole process, so insets left here would shrink the
    // captions in later tests.
    params.safeAreaL = params.safeAreaR = 0.0f;
}

TEST (BrowserTabState, FreshKeysRead100AndEditingIsAnyNonZeroState)
{
    Settings s;
    // 100 is the answer for a key that was not stored. It lies outside both the ten tabs and the
    // four library modes, so a reader can tell "nothing stored" from tab 0 or mode 0.
    EXPECT_EQ (browser::TabState::readCurrentTab(), 100);
    EXPECT_EQ (browser::TabState::readCurrentTabMode(), 100);
    browser::TabState::writeCurrentTab (7);
    browser::TabState::writeCurrentTabMode (3);
    EXPECT_EQ (browser::TabState::readCurrentTab(), 7);
    EXPECT_EQ (browser::TabState::readCurrentTabMode(), 3);

    auto& edit = browser::EditStateManager::sharedManager();
    // The state is a number, not a flag: any value but 0 counts as editing, negative ones
    // included. startEdit() sets 1 and endEdit() returns it to 0.
    for (const int state : { 1, 2, -1, 100 })
    {
        edit.state = state;
        EXPECT_TRUE (edit.isEditing()) << state;
    }
    edit.endEdit();
    EXPECT_FALSE (edit.isEditing());
    edit.startEdit();
    EXPECT_EQ (edit.state, 1);
    // The manager is shared, and cells and pages read it when they lay out or build their bars.
    // Leaving it in the edit state would change what later tests see.
    edit.endEdit();
}

TEST (BrowserTabBar, RestoreOpensTheRememberedTabAndLibrary)
{
    struct Case
    {
        // Whether a mode is stored decides how the tab number is read. Without one, 5 is
        // translated to 9 and 3 to 1; with one, the number is taken as it stands, so mode 3 with
        // tab 7 opens tab 7.
        int storedMode, storedTab; // 100: none stored
        int mode, tab;
    };
    const Case cases[] = {
        { 100, 100, 0, 0 }, // first launch
        { 100, 5, 0, 9 },   // the earlier numbering's recordings
        { 100, 3, 0, 1 },
        { 0, 10, 0, 0 },    // a tab outside the ten opens TRACKS
        { 0, -3, 0, 0 },
        { 0, 100, 0, 0 },
        { 3, 7, 3, 7 },
        { 4, 6, 0, 6 },     // a mode outside the four keeps My Music
        { -1, 8, 0, 8 },
        { 2, 0, 0, 0 },     // SoundCloud logged out: refused, My Music stays
    };
    for (const auto& c : cases)
    {
        // Each case gets its own settings file, so a key written by one case cannot be found by
        // the next. The cases with 100 depend on this, as they need the key to be absent.
        Settings s;
        if (c.storedMode != 100)
            browser::TabState::writeCurrentTabMode (c.storedMode);
        if (c.storedTab != 100)
            browser::TabState::writeCurrentTab (c.storedTab);
        browser::MusicTabView bar;
        bar.restore();
        EXPECT_EQ (bar.tabModeType, c.mode) << c.storedMode << " " << c.storedTab;
        EXPECT_EQ (bar.currentTab(), c.tab) << c.storedMode << " " << c.storedTab;
        // The buttons are indexed by tab number, so the button at the restored tab's place must be
        // the one that shows as selected.
        EXPECT_TRUE (bar.tabButtons[(size_t) c.tab]->selected());
        // Restoring without a stored mode writes mode 0. A later restore then finds a mode and no
        // longer translates the tab number from the earlier numbering.
        if (c.storedMode == 100)
        {
            EXPECT_EQ (browser::TabState::readCurrentTabMode(), 0);
        }
    }
}

TEST (BrowserTabBar, ARefusedStreamingLibraryLeavesTheCurrentOne)
{
    Settings s;
    int loginAsked = 0;
    // The counter's address serves as the observer's identity, and the same address is used to
    // remove it at the end. The null third argument sets no particular sender.
    platform::NotificationCenter::defaultCenter().addObserver (&loginAsked, "BrowseNotificationShowSoundCloudLogin", nullptr,
                                                               [&] (const platform::Notification&) { ++loginAsked; });
    browser::MusicTabView bar;
    ASSERT_TRUE (bar.setTabMode (3));
    // A refusal has three visible parts: the call returns false, the mode stays at 3, and one
    // notification asks for the login. A caller has to look at the result before treating the
    // library as changed.
    EXPECT_FALSE (bar.setTabMode (2));
    EXPECT_EQ (bar.tabModeType, 3);
    EXPECT_EQ (loginAsked, 1);
    // Files mode shows ADD TRACKS where ARTISTS stands in My Music.
    EXPECT_TRUE (bar.tabButtons[1]->isHidden());
    EXPECT_FALSE (bar.tabButtons[5]->isHidden());
    // The third visible thing in the Files layout is position: ADD TRACKS begins at 158 and
    // PLAYLISTS at 355, which leaves 197 points between the two left edges.
    EXPECT_DOUBLE_EQ (bar.tabButtons[5]->x(), 158.0);
    EXPECT_DOUBLE_EQ (bar.tabButtons[6]->x(), 355.0);
    // The callback holds a reference to a local counter, so it must be gone before this function
    // returns. A later post of the same name would otherwise write to a variable that no longer
    // exists.
    platform::NotificationCenter::defaultCenter().removeObserver (&loginAsked);
}

TEST (BrowserTable, AnEmptyListAndSectionsPastTheEndCountNothing)
{
    Settings s;
    browser::TableView table (1);
    EXPECT_EQ (table.numOfSections(), 0);
    EXPECT_EQ (table.numOfRows(), 0);
    // An index is checked before it is used: 0 on an empty list, a negative one and one far past
    // the end all answer 0 rows instead of reading outside the list.
    for (const int section : { 0, 1, -1, 1000 })
        EXPECT_EQ (table.numOfRowsInSection (section), 0) << section;
    EXPECT_EQ (table.heightOfRow(), 52.5);

    auto& e = table.getEnumerator();
    // The section list gives the order and the keys, and the rows are found under those keys. Both
    // must be filled: section 0 is "A" with two rows and section 1 is "B" with one, which makes
    // three rows in all.
    e.sections = { "A", "B" };
    e.sectionDatas["A"] = { juce::String ("a1"), juce::String ("a2") };
    e.sectionDatas["B"] = { juce::String ("b1") };
    EXPECT_EQ (table.numOfSections(), 2);
    EXPECT_EQ (table.numOfRows(), 3);
    EXPECT_EQ (table.numOfRowsInSection (0), 2);
    EXPECT_EQ (table.numOfRowsInSection (2), 0); // section = count
    EXPECT_EQ (table.heightOfSection(), 20.0);
    ASSERT_NE (table.createViewForSection (0, 1), nullptr);
    // With the flag off, the header height becomes 0 and no header view is made, although the two
    // sections are still in the list. The two answers have to agree, or the table would reserve
    // room for a header that does not exist.
    e.hasSection = false;
    EXPECT_EQ (table.heightOfSection(), 0.0);
    EXPECT_EQ (table.createViewForSection (0, 1), nullptr);
    // A type outside the table configures nothing.
    EXPECT_FALSE (browser::TableConfig (11).rowHeight.has_value());
}

TEST (BrowserTable, TheIndexFollowsTheTabsStoredSort)
{
    Settings s;
    browser::TableView table (1);
    auto& e = table.getEnumerator();
    // Nothing stored: [5, 0]; on ARTISTS the artists' letters.
    ASSERT_EQ (db::SortState::readCurrentSort (1).kind, 5);
    e.sections = { "Abbey Road", "abc", "", "7 Seconds" };
    // The first argument is the tab and the second the table type. Each title gives its first
    // letter in upper case, so "Abbey Road" and "abc" both give "A". An empty title and one that
    // starts with a digit give "#". Repeated letters are kept, so that entry n of the index still
    // belongs to section n.
    EXPECT_EQ (table.titleListOfSection (1, 1), (juce::StringArray { "A", "A", "#", "#" }));
    // On TRACKS the section titles themselves.
    EXPECT_EQ (table.titleListOfSection (0, 1), (juce::StringArray { "Abbey Road", "abc", "", "7 Seconds" }));
    db::SortState::writeCurrentSort ({ db::SortState::bpm, 0 }, 0);
    e.sections = { "128.000000", "-" };
    // Sorted by BPM, the number is cut to its whole part, so "128.000000" shows as "128". The "-"
    // is not a number and passes through unchanged.
    EXPECT_EQ (table.titleListOfSection (0, 1), (juce::StringArray { "128", "-" }));
    db::SortState::writeCurrentSort ({ db::SortState::duration, 0 }, 0);
    e.sections = { "03:25", "12:01" };
    // Sorted by duration, only the minutes remain, without the leading zero: "03:25" becomes "3m"
    // and "12:01" becomes "12m". The seconds are dropped, not rounded.
    EXPECT_EQ (table.titleListOfSection (0, 1), (juce::StringArray { "3m", "12m" }));
    // Other tables and unsectioned lists.
    e.sections = { "ALL" };
    // Table type 2 has no index at all, which is told as an absent value and not as an empty list.
    EXPECT_FALSE (table.titleListOfSection (0, 2).has_value());
    // History headers show the month's name; month 13 shows none.
    e.sections = { "2019-3", "2019-13", "plain" };
    // The first argument here is the section and the second the table type. The part after the
    // dash is read as a month number: 3 gives "March", while 13 has no name and leaves "2019-". A
    // title without a dash is shown as it is, and a section past the end gives an empty text.
    EXPECT_EQ (table.titleOfSection (0, 6), "2019-March");
    EXPECT_EQ (table.titleOfSection (1, 6), "2019-");
    EXPECT_EQ (table.titleOfSection (2, 6), "plain");
    EXPECT_EQ (table.titleOfSection (3, 6), "");
}

TEST (BrowserCells, TheOverlaysDimAnUnusableRowAndAClearedCellShowsNeither)
{
    Settings s;
    browser::BaseTableViewCell cell ("TrackCell");
    EXPECT_TRUE (cell.disableOverlay->isHidden());
    EXPECT_TRUE (cell.selectOverlay->isHidden());
    cell.setUsable (false);
    EXPECT_FALSE (cell.disableOverlay->isHidden());
    cell.setHighlighted (true);
    EXPECT_FALSE (cell.selectOverlay->isHidden());
    // Without a controller a selected row stays black.
    cell.setSelected (true);
    EXPECT_EQ (cell.getBackgroundColour(), juce::Colours::black);
    // The function returns a reference to one hook shared by every cell, so this assignment acts
    // on all of them. Selection colours a row only when the hook is set and reports a device.
    // While it is empty, the selected row stays black.
    browser::BaseTableViewCell::isConnectDevice() = [] { return true; };
    cell.setSelected (true);
    EXPECT_EQ (cell.getBackgroundColour(), juce::Colour (65, 56, 176));
    // The arguments are the section, the row and the editing state. All three are given values
    // other than their defaults, so the checks after clear() prove that each was really reset.
    cell.setProperty (3, 4, true);
    cell.clear();
    EXPECT_TRUE (cell.disableOverlay->isHidden());
    EXPECT_TRUE (cell.selectOverlay->isHidden());
    EXPECT_EQ (cell.section, 0);
    EXPECT_EQ (cell.row, 0);
    EXPECT_FALSE (cell.cellEditing);
    // The hook outlives the cell. It is emptied again so that later tests start without a
    // connected controller.
    browser::BaseTableViewCell::isConnectDevice() = nullptr;

    // The bottom hairline: one physical pixel along the bottom, laid out as
    // the border (on a 2x screen half a point).
    for (const double scale : { 1.0, 2.0 })
    {
        ui::Screen::setMain ({ 0.0, 0.0, 667.0, 375.0 }, scale);
        cell.setFrame ({ 0.0, 0.0, 300.0, 52.5 });
        cell.layoutSubviews();
        // One device pixel is 1 / scale points: 1.0 on a 1x screen and 0.5 on a 2x one. The line
        // then starts at 51.5 or at 52.0 in the 52.5-point row. These values are exact in binary,
        // so plain equality is enough.
        const double line = 1.0 / scale;
        EXPECT_EQ (cell.borderRect(), ui::Rect (0.0, 52.5 - line, 300.0, line)) << scale;
        EXPECT_EQ (cell.border->getFrame(), cell.borderRect()) << scale;
    }
    // The loop ends with a 2x screen. Going back to 1x keeps the doubled scale out of whatever
    // runs next.
    ui::Screen::setMain ({ 0.0, 0.0, 667.0, 375.0 }, 1.0);
}

TEST (BrowserTrackList, AMissingMusicFolderListsNothingUntilItComesBack)
{
    Settings s;
    auto& media = platform::MediaLibrary::getInstance();
    // The path is only named here and not created, so the first load meets a folder that does not
    // exist. That must give zero rows and zero sections, not an error.
    const auto music = s.folder.get().getChildFile ("Music");
    media.setMusicFolder (music);
    browser::TrackView view;
    view.setFrame ({ 0, 0, 667, 300 });
    view.createSubViews();
    view.load();
    EXPECT_EQ (view.tableView->numOfRows(), 0);
    EXPECT_EQ (view.tableView->numOfSections(), 0);

    ASSERT_TRUE (music.createDirectory());
    for (const char* name : { "Bravo.wav", "Alpha.wav" })
        ASSERT_TRUE (writeTone (music.getChildFile (name), 0.2));
    // The same view is loaded again after the files appear, with no explicit scan in between, and
    // both are listed. Loading therefore looks at the folder as it is now and does not keep the
    // earlier empty result.
    view.load();
    EXPECT_EQ (view.tableView->numOfRows(), 2);
    ASSERT_TRUE (music.deleteRecursively());
    view.load();
    EXPECT_EQ (view.tableView->numOfRows(), 0);
    // The media library is one shared instance. Without this it would go on pointing into the
    // temporary folder after that folder is removed.
    media.setMusicFolder (platform::MediaLibrary::defaultMusicFolder());
}

namespace
{
// The tab bar in a headless window of 667 x 375 under a plain controller,
// with settings of its own and the clock in manual mode.
struct TabBarScreen
{
    // Members are built in the order they are declared, so the settings folder exists before the
    // screen, and the bar is filled in last. The settings file must be in place before restore()
    // runs. As nothing is stored, restore() opens My Music with TRACKS.
    TabBarScreen() : screen (667.0, 375.0)
    {
        platform::UserDefaults::setStandardFile (settings.file ("defaults.json"));
        bar = std::make_shared<browser::MusicTabView>();
        screen.rootView().addSubview (bar);
        // The bar fills the bottom of the screen: 326 + 49 = 375.
        bar->setFrame ({ 0.0, 326.0, 667.0, 49.0 });
        bar->restore();
    }
    // Tests that use this fixture register observers under its own address, so this one call
    // removes them, even when a failed ASSERT ends the test early. It runs before the bar, the
    // screen and the settings folder are destroyed.
    ~TabBarScreen()
    {
        platform::NotificationCenter::defaultCenter().removeObserver (this);
        platform::UserDefaults::setStandardFile ({});
    }
    // The pop-up is a navigation controller with the list as its top page, so two casts are
    // needed. The result is null when no pop-up is open or its content is of another kind. The
    // pointer is not owned and goes stale once the pop-up is closed.
    browser::TabModeSelectPopUp* popUpList() const
    {
        auto* navigation = dynamic_cast<ui::NavigationController*> (bar->libraryPopUp().get());
        return navigation != nullptr ? dynamic_cast<browser::TabModeSelectPopUp*> (navigation->topViewController()) : nullptr;
    }
    testkit::TemporaryFolder settings;
    testkit::HeadlessScreen screen;
    std::shared_ptr<browser::MusicTabView> bar;
};
} // namespace

TEST (BrowserTabBar, TheLibraryPopUpListsTheFourLibrariesAndAChoiceShowsTracks)
{
    TabBarScreen s;
    // Leaving TRACKS first gives the later check its meaning: only from another tab can one see
    // that choosing a library brings TRACKS back.
    s.bar->tabButtons[7]->sendActionsForControlEvents (ui::Control::touchUpInside);
    ASSERT_EQ (s.bar->currentTab(), 7);
    s.bar->modeChangeButton->sendActions (ui::Control::touchUpInside);
    auto popUp = s.bar->libraryPopUp();
    ASSERT_NE (popUp, nullptr);
    EXPECT_EQ (s.screen.root().presentedViewController(), popUp.get());
    EXPECT_EQ (popUp->presentationStyle, ui::ViewController::PresentationStyle::popover);
    EXPECT_EQ (popUp->popoverSourceView, s.bar->modeChangeButton.get());
    EXPECT_EQ (popUp->preferredContentSize.width, 200.0);
    EXPECT_EQ (popUp->preferredContentSize.height, 200.0);
    // The clock is driven by hand. Half a second lets the presentation finish, and the layout pass
    // creates the rows, so cellForRow() below finds cells to return.
    s.screen.advance (0.5);
    s.screen.window().layoutIfNeeded();
    auto* list = s.popUpList();
    ASSERT_NE (list, nullptr);
    EXPECT_EQ (list->title, "Select Library");
    // The height is cut to a whole number and then divided as an integer, so a list 156 points
    // high would have rows of 31 points and not 31.2. The divisor is 5 although there are four
    // libraries.
    EXPECT_EQ (list->rowHeight(), (double) ((int) list->getView()->height() / 5));
    const char* texts[] = { "My Music", "Beatport", "SoundCloud", "Files" };
    const char* icons[] = { "icon_brws_media_mymusic", "icon_brws_media_beatport", "icon_brws_media_SoundCloud2", "icon_brws_media_file" };
    for (int row = 0; row < 4; ++row)
    {
        auto* cell = dynamic_cast<browser::TabListCell*> (list->tableView()->cellForRow ({ 0, row }));
        ASSERT_NE (cell, nullptr) << row;
        // A row's number is also the library mode it selects. Reordering the rows would therefore
        // change what a choice and the stored mode mean.
        EXPECT_EQ (cell->tabModeType(), row);
        EXPECT_EQ (cell->label->getText(), texts[row]);
        EXPECT_FALSE (ui::Image::named (icons[row]).isNull()) << icons[row];
        EXPECT_EQ (cell->iconImageView->x(), 15.0);
        EXPECT_EQ (cell->label->x(), 55.0);
    }

    // Files: the pop-up goes, then the library changes, is stored and TRACKS shows.
    list->selectRow (3);
    // This is read before the clock moves on: the choice has been made, but the library changes
    // only after the pop-up has been dismissed.
    EXPECT_EQ (s.bar->tabModeType, 0);
    s.screen.advance (0.5);
    EXPECT_EQ (s.screen.root().presentedViewController(), nullptr);
    EXPECT_EQ (s.bar->tabModeType, 3);
    EXPECT_EQ (browser::TabState::readCurrentTabMode(), 3);
    EXPECT_EQ (s.bar->currentTab(), 0);
    EXPECT_FALSE (s.bar->tabButtons[5]->isHidden());

    // The current library again, or a refused one: nothing changes.
    s.bar->tabButtons[6]->sendActionsForControlEvents (ui::Control::touchUpInside);
    int loginAsked = 0;
    platform::NotificationCenter::defaultCenter().addObserver (&s, "BrowseNotificationShowSoundCloudLogin", nullptr,
                                                               [&] (const platform::Notification&) { ++loginAsked; });
    // Row 3 is the library already shown and row 2 the refused one. Both must leave tab 6
    // selected, where a successful change would have gone to TRACKS. Only the refused row asks for
    // a login, so the count after both is 1.
    for (const int row : { 3, 2 })
    {
        s.bar->modeChangeButton->sendActions (ui::Control::touchUpInside);
        s.screen.advance (0.5);
        ASSERT_NE (s.popUpList(), nullptr);
        s.popUpList()->selectRow (row);
        s.screen.advance (0.5);
        EXPECT_EQ (s.bar->tabModeType, 3) << row;
        EXPECT_EQ (s.bar->currentTab(), 6) << row;
    }
    EXPECT_EQ (loginAsked, 1);
    EXPECT_EQ (browser::TabState::readCurrentTabMode(), 3);
}

TEST (BrowserTabBar, TheBrowseKnobStepsThroughTheLibrarysTabsAndClosesThePopUp)
{
    struct Case
    {
        int mode, from, value;
        std::vector<int> reached; // after each turn
    };
    // Only the sign of the value matters: anything above 0 goes one tab forward, and 0 or less
    // goes one back, so 5 and -3 still move a single step. In My Music the order is 0, 1, 2, 6, 7,
    // 8, 9, and in Files the knob goes from 0 to 6 directly. A repeated number at the end of a
    // list shows the stop at that end.
    const Case cases[] = {
        { 0, 7, 1, { 8, 9, 9 } },   // forward from HISTORY, no wrap
        { 0, 6, 0, { 2, 1, 0, 0 } }, // backward from PLAYLISTS
        { 3, 6, -3, { 0, 0 } },     // Files: never ADD TRACKS
        { 3, 0, 1, { 6, 7 } },
        { 0, 0, 5, { 1, 2, 6 } },
    };
    for (const auto& c : cases)
    {
        TabBarScreen s;
        // Asking for the mode that is already shown must count as success too, as the My Music
        // cases start from a bar that is in mode 0.
        ASSERT_TRUE (s.bar->setTabMode (c.mode));
        s.bar->tabButtons[(size_t) c.from]->sendActionsForControlEvents (ui::Control::touchUpInside);
        for (const int expected : c.reached)
        {
            s.bar->deviceMidiRotaryValue (c.value, 1);
            EXPECT_EQ (s.bar->currentTab(), expected) << c.mode << " " << c.from;
        }
    }
    // Nothing selected: TRACKS, no step. The pop-up closes first.
    TabBarScreen s;
    for (auto& tab : s.bar->tabButtons)
        tab->setSelected (false);
    s.bar->modeChangeButton->sendActions (ui::Control::touchUpInside);
    ASSERT_NE (s.screen.root().presentedViewController(), nullptr);
    s.bar->deviceMidiRotaryValue (1, 2);
    // The clock has not been advanced since the turn, so the pop-up must be gone at once, without
    // waiting for an animation.
    EXPECT_EQ (s.screen.root().presentedViewController(), nullptr);
    // With no tab selected there is nothing to step from. The turn selects TRACKS itself and does
    // not go on to tab 1.
    EXPECT_EQ (s.bar->currentTab(), 0);
    EXPECT_TRUE (s.bar->tabButtons[0]->selected());
}

TEST (BrowserTabBar, FillingAPlaylistTurnsRecListOffAndShowsTracksThenPlaylists)
{
    TabBarScreen s;
    s.bar->tabButtons[7]->sendActionsForControlEvents (ui::Control::touchUpInside);
    // The starting tab is 7, so two jumps can be told apart: entering goes to TRACKS, and leaving
    // goes to PLAYLISTS, not back to the tab that was open before.
    s.bar->enterTagEdit();
    EXPECT_FALSE (s.bar->tabButtons[9]->enabled());
    EXPECT_EQ (s.bar->currentTab(), 0);
    s.bar->exitTagEdit();
    // All the buttons are checked, not just REC LIST, so leaving the state must not keep any other
    // tab disabled.
    for (const auto& tab : s.bar->tabButtons)
        EXPECT_TRUE (tab->enabled()) << tab->tabButtonType;
    EXPECT_EQ (s.bar->currentTab(), 6);
}

TEST (BrowserImages, TheTabAndLibraryIconsAreTheBrowsersOwnPictures)
{
    Settings s;
    browser::BrowserImages::registerAll();
    juce::StringArray names { "icon_brws_media_mymusic", "icon_brws_media_beatport", "icon_brws_media_SoundCloud",
                              "icon_brws_media_SoundCloud2", "icon_brws_media_file", "icon_selectarrow_down10_wh",
                              "btn_brws_navi_cancel_1nrm_" };
    // Seven fixed names and two for each of the ten tabs make 27. The ADD TRACKS picture appears
    // twice, because it serves both states.
    for (int tab = 0; tab < 10; ++tab)
        names.addArray ({ browser::TabButton::tabNormalImageName (tab), browser::TabButton::tabSelectedImageName (tab) });
    // Each draws something, and the selected tabs differ from the normal ones.
    const auto opaquePixels = [] (const ui::Image& image) {
        // Drawing at twice the size gives thin lines more pixels to count. Any pixel that is not
        // fully transparent counts, and more than ten are asked for, so a picture that exists but
        // draws nothing would fail.
        const auto pixels = image.rasterize (2.0);
        int count = 0;
        for (int y = 0; y < pixels.getHeight(); ++y)
            for (int x = 0; x < pixels.getWidth(); ++x)
                count += pixels.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
        return count;
    };
    for (const auto& name : names)
    {
        const auto image = ui::Image::named (name);
        ASSERT_FALSE (image.isNull()) << name;
        EXPECT_GT (opaquePixels (image), 10) << name;
    }
    const auto normal = ui::Image::named ("icon_brws_tab_tracks_1nrm").rasterize (1.0);
    const auto chosen = ui::Image::named ("icon_brws_tab_tracks_2slc").rasterize (1.0);
    // The flag is part of both loop conditions, so the comparison stops at the first pixel that
    // differs.
    bool differ = false;
    for (int y = 0; y < normal.getHeight() && ! differ; ++y)
        for (int x = 0; x < normal.getWidth() && ! differ; ++x)
            differ = normal.getPixelAt (x, y) != chosen.getPixelAt (x, y);
    EXPECT_TRUE (differ);
    // The library button: the icon with the arrow at 33.5, 43.5 x 24 points.
    const auto button = browser::MusicTabView::libraryButtonImage (3);
    // The width is the arrow's position plus its own width: 33.5 + 10 = 43.5.
    EXPECT_EQ (button.size().width, 43.5);
    EXPECT_EQ (button.size().height, 24.0);
    const auto pixels = button.rasterize (1.0);
    // The arrow covers 33.5 to 43.5 across, so column 38 runs through its middle, and (12, 12)
    // lies inside the icon. The last check takes the same column near the top, where nothing may
    // be drawn. This shows that the arrow does not fill the full height.
    EXPECT_GT (pixels.getPixelAt (38, 10).getAlpha(), 0); // the arrow
    EXPECT_GT (pixels.getPixelAt (12, 12).getAlpha(), 0); // the icon
    EXPECT_EQ (pixels.getPixelAt (38, 2).getAlpha(), 0);
}

namespace
{
// A page that records its hooks.
struct RecordingPage : browser::PageBaseViewController
{
    // Records what reaches the page's content, separately from what reaches the page itself. A
    // test can then tell whether an event was handled as an update or passed on as an error.
    struct Contents : browser::PageBaseView
    {
        void onShowPopHint() override { calls.add ("hint"); }
        void streamingError (const platform::Notification&) override { calls.add ("error"); }
        void startEdit() override { calls.add ("startEdit"); }
        juce::StringArray calls;
    };
    // The tab and the library mode are set before view() is called, so the page is complete when
    // its view is made. The tests post right after construction, so the page has to be listening
    // by the time this returns.
    RecordingPage (int tab, int mode) : browser::PageBaseViewController (std::make_shared<Contents>())
    {
        contentsView()->tabType = tab;
        contentsView()->tabMode = mode;
        view();
    }
    // The plain cast holds because the constructor hands the base a Contents and nothing else.
    juce::StringArray& contentCalls() { return static_cast<Contents*> (contentsView())->calls; }
    // These overrides replace the page's real reactions with a name in a list. What remains under
    // test is the base class's choice of hook for each notification, tab and mode.
    void onLogOut (const platform::Notification&) override { calls.add ("logOut"); }
    void onTrackUpdated (const platform::Notification&) override { calls.add ("track"); }
    void onGenreUpdated (const platform::Notification&) override { calls.add ("genre"); }
    void onGenreTrackUpdated (const platform::Notification&) override { calls.add ("genreTrack"); }
    void onPlaylistUpdated (const platform::Notification&) override { calls.add ("playlist"); }
    void onPlaylistTrackUpdated (const platform::Notification&) override { calls.add ("playlistTrack"); }
    void onSuggestionTrackUpdated (const platform::Notification&) override { calls.add ("suggestion"); }
    void execUpdateTagListDB (const platform::Notification&) override { calls.add ("taglistDB"); }
    void execUpdateHistoryDB (const platform::Notification&) override { calls.add ("historyDB"); }
    juce::StringArray calls;
};
} // namespace

TEST (BrowserPages, StreamingUpdatesReachOnlyThePagesOfTheirTabAndLibrary)
{
    Settings s;
    struct Case
    {
        const char* notification;
        int tab, mode;
        const char* hook; // empty: none
    };
    // The same notification is given with matching and non-matching pages. Tracks in a genre, for
    // example, go to tab 3 only in mode 1 and to tab 4 only in mode 2. A search result is routed
    // by tab: the page for tab 0 gets the track hook and the page for tab 4 the genre-track hook.
    // Playlists, genres and suggestions reach their tab even in My Music.
    const Case cases[] = {
        { "StreamingNotificationDidUpdateTracksListInGenre", 4, 2, "genreTrack" }, // SoundCloud charts
        { "StreamingNotificationDidUpdateTracksListInGenre", 3, 2, "" },
        { "StreamingNotificationDidUpdateTracksListInGenre", 3, 1, "genreTrack" }, // Beatport genres
        { "StreamingNotificationDidUpdateTracksListInGenre", 4, 1, "" },
        { "StreamingNotificationDidUpdateTrackList", 0, 1, "track" },
        { "StreamingNotificationDidUpdateTrackList", 0, 0, "" },
        { "StreamingNotificationDidUpdateTrackList", 1, 2, "" },
        { "StreamingNotificationDidUpdateGenreList", 3, 0, "genre" },
        { "StreamingNotificationDidUpdateGenreList", 0, 1, "" },
        { "StreamingNotificationDidUpdatePlayList", 6, 0, "playlist" },
        { "StreamingNotificationDidUpdateTracksListInPlaylist", 6, 3, "playlistTrack" },
        { "StreamingNotificationDidUpdateTracksListInPlaylist", 7, 1, "" },
        { "StreamingNotificationDidUpdateSuggestionTrackList", 8, 0, "suggestion" },
        { "StreamingNotificationDidUpdateSearchTrackList", 0, 2, "track" },
        { "StreamingNotificationDidUpdateSearchTrackList", 4, 2, "genreTrack" },
        { "StreamingNotificationDidUpdateSearchTrackList", 0, 0, "" },
        { "StreamingNotificationDidLogOut", 6, 0, "logOut" }, // playlists in My Music too
        { "StreamingNotificationDidLogOut", 0, 1, "logOut" },
        { "StreamingNotificationDidLogOut", 0, 3, "" },
        { "StreamingNotificationDidErrorOccured", 0, 1, "" },
        { "DBNotificationUpdateTaglistDB", 9, 0, "taglistDB" },
        { "DBNotificationUpdateHistoryDB", 9, 3, "historyDB" },
    };
    for (const auto& c : cases)
    {
        // The page lives for one pass of the loop, so pages from earlier cases are not listening
        // when the next notification is posted.
        auto page = std::make_shared<RecordingPage> (c.tab, c.mode);
        platform::NotificationCenter::defaultCenter().post (c.notification);
        // The joined text is compared as a whole, so it also shows that no second hook ran. The
        // post carries no user info, so there is no error text that could turn an update aside.
        EXPECT_EQ (page->calls.joinIntoString (","), c.hook) << c.notification << " " << c.tab << " " << c.mode;
    }
}

TEST (BrowserPages, AnErrorTextIsShownAndSkipsTheUpdate)
{
    Settings s;
    testkit::HeadlessScreen screen (667.0, 375.0);
    // The slot with the current alert is shared. It is emptied first so that an alert found later
    // must come from this test.
    deck::CautionAlert::cautionAlertSlot().alert = nullptr;
    auto tracks = std::make_shared<RecordingPage> (0, 1);
    // This page is on another tab, so the track list's notification is not meant for it. Its
    // content must not hear of the error either: the routing by tab comes before the look at the
    // error text.
    auto other = std::make_shared<RecordingPage> (6, 1);
    juce::NamedValueSet info;
    info.set ("StreamingUserInfoKeyErrorString", "The service is busy.");
    platform::NotificationCenter::defaultCenter().post ("StreamingNotificationDidUpdateTrackList", nullptr, info);
    EXPECT_TRUE (tracks->calls.isEmpty());
    EXPECT_EQ (tracks->contentCalls().joinIntoString (","), "error");
    EXPECT_TRUE (other->contentCalls().isEmpty());
    auto alert = deck::CautionAlert::cautionAlertSlot().alert;
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->message, "The service is busy.");
    EXPECT_EQ (alert->title, "");
    // The first alert is dropped here, both to release it and to keep it from counting as a
    // caution on screen in later tests.
    deck::CautionAlert::cautionAlertSlot().alert = nullptr;
    // An empty text is no error.
    info.set ("StreamingUserInfoKeyErrorString", "");
    platform::NotificationCenter::defaultCenter().post ("StreamingNotificationDidUpdateTrackList", nullptr, info);
    // The list holds exactly one entry because the first post, with its error text, ran no update
    // hook.
    EXPECT_EQ (tracks->calls.joinIntoString (","), "track");
}

TEST (BrowserPages, TheHelpButtonPostsEvenWithoutAPageAndTheTrackBarFollowsItsState)
{
    Settings s;
    int hints = 0;
    platform::NotificationCenter::defaultCenter().addObserver (&hints, "BrowseNotificationPopHint", nullptr,
                                                               [&] (const platform::Notification&) { ++hints; });
    RecordingPage page (0, 0);
    // The one touch has two effects, which the next two lines check: the notification goes out to
    // any listener, and the page's own content gets its hint hook.
    page.createPopHintButtonItem()->sendActions (ui::Control::touchUpInside);
    EXPECT_EQ (hints, 1);
    EXPECT_EQ (page.contentCalls().joinIntoString (","), "hint");
    auto edit = page.createEditButtonItem();
    EXPECT_EQ (edit->currentTitle(), "Edit");
    EXPECT_EQ (edit->currentTitleColour(), juce::Colour (103, 92, 255));
    edit->sendActions (ui::Control::touchUpInside);
    EXPECT_EQ (page.contentCalls().joinIntoString (","), "hint,startEdit");
    // The observer refers to the local counter, so it is removed before the function ends.
    platform::NotificationCenter::defaultCenter().removeObserver (&hints);

    // The content view starts one point below the page's top.
    page.getView()->setFrame ({ 0, 0, 667, 300 });
    page.getView()->layoutIfNeeded();
    // One point is taken from the top and from the height, so the view still ends at the page's
    // lower edge: 1 + 299 = 300.
    EXPECT_EQ (page.contentsView()->getFrame(), ui::Rect (0, 1, 667, 299));

    // The track page's bar: close and help; Files adds edit; a playlist
    // being filled shows its done and cancel instead.
    browser::TrackViewController tracks;
    tracks.view();
    // The buttons are asked for again on each call because they are worked out from the mode and
    // the edit state at that moment. A list kept from earlier would not show a change.
    const auto identifiers = [&tracks] {
        juce::StringArray ids;
        for (auto& item : tracks.navigationRightButtonItems())
            ids.add (item->identifier);
        return ids.joinIntoString (",");
    };
    EXPECT_EQ (identifiers(), "BrowseClose,BrowsePopHint");
    tracks.contentsView()->tabMode = 3;
    EXPECT_EQ (identifiers(), "BrowseClose,BrowseEdit,BrowsePopHint");
    // The edit state takes precedence over the library mode: the page is still in Files mode, yet
    // close and edit both give way to done and cancel. Only the help button stays in all three
    // states.
    browser::EditStateManager::sharedManager().startEdit();
    EXPECT_EQ (identifiers(), "CommonButtunDone,CommonButtunCancel,BrowsePopHint");
    browser::EditStateManager::sharedManager().endEdit();
}

TEST (BrowserSort, TheFirstReadStoresTenResetsAndAnythingButAPairOfNumbersReadsAsReset)
{
    Settings s;
    auto& defaults = platform::UserDefaults::standard();
    EXPECT_EQ (db::SortState::readCurrentSort (0).kind, 5);
    // Reading is what fills the store: the first read finds no table, answers with the reset pair
    // and leaves a full table behind, with the pair [5, 0] for each of the ten tabs.
    const auto stored = defaults.objectForKey ("BrowseCurrentSort");
    ASSERT_NE (stored.getDynamicObject(), nullptr);
    EXPECT_EQ (stored.getDynamicObject()->getProperties().size(), 10);
    for (int tab = 0; tab < 10; ++tab)
    {
        const auto pair = stored[juce::Identifier (db::SortState::tabKey (tab))];
        ASSERT_EQ (pair.size(), 2) << tab;
        EXPECT_EQ ((int) pair[0], 5);
        EXPECT_EQ ((int) pair[1], 0);
    }
    struct Case
    {
        juce::var stored;
        int kind, order;
    };
    // The pair is accepted only as an array of exactly two numbers with a known kind. One or three
    // entries, a text in either place, and kinds 9 and -1 are all read as reset. The text "2,1" is
    // not taken apart, and a bare number is not taken for a kind.
    const Case cases[] = {
        { juce::Array<juce::var> { 2, 1 }, 2, 1 },
        { juce::Array<juce::var> { 2 }, 5, 0 },
        { juce::Array<juce::var> { 2, 1, 0 }, 5, 0 },
        { juce::Array<juce::var> { "title", 0 }, 5, 0 },
        { juce::Array<juce::var> { 1, "up" }, 5, 0 },
        { juce::Array<juce::var> { 9, 0 }, 5, 0 },
        { juce::Array<juce::var> { -1, 0 }, 5, 0 },
        { juce::var ("2,1"), 5, 0 },
        { juce::var (3), 5, 0 },
    };
    for (const auto& c : cases)
    {
        // The object is reference counted and passes into the var below, which then owns it, so it
        // needs no delete here.
        auto* table = new juce::DynamicObject();
        // "TRACKS" is the key of tab 0, the tab that is read back. The table has just this one
        // key, so each case replaces everything stored before.
        table->setProperty ("TRACKS", c.stored);
        defaults.setObject (juce::var (table), "BrowseCurrentSort");
        const auto pair = db::SortState::readCurrentSort (0);
        EXPECT_EQ (pair.kind, c.kind) << juce::JSON::toString (c.stored, true);
        EXPECT_EQ (pair.order, c.order) << juce::JSON::toString (c.stored, true);
    }
    // A table without the tab's key: reset, and the store stays as it was.
    EXPECT_EQ (db::SortState::readCurrentSort (7).kind, 5);
    // A missing table is filled with ten entries on reading, but a table that merely lacks a tab
    // is not completed. It still has one entry after tab 7 was asked for.
    EXPECT_EQ (defaults.objectForKey ("BrowseCurrentSort").getDynamicObject()->getProperties().size(), 1);
}

TEST (BrowserSort, ThePopUpTurnsTheMarkedKindAndResetsWithoutNews)
{
    TabBarScreen s;
    int news = 0;
    platform::NotificationCenter::defaultCenter().addObserver (&s, "BrowseNotificationSortTypeChanged", nullptr,
                                                               [&] (const platform::Notification&) { ++news; });
    // The header asks its data source which tab it belongs to, and that decides which stored sort
    // it changes and whether sorting is offered at all. Here it answers 0, so the sorts are read
    // back for tab 0.
    struct Header : browser::HeaderViewDataSource
    {
        std::optional<int> currentTabType() override { return 0; }
    } source;
    auto header = std::make_shared<browser::HeaderView>();
    header->dataSource = &source;
    s.screen.rootView().addSubview (header);
    header->setFrame ({ 0, 0, 667, 36 });
    EXPECT_TRUE (header->sortButton->isEnabled());
    // Makes one full choice as a user would: open the list, let it appear, pick a row and let it
    // close. Each call opens a new pop-up, so the list is built from the sort that was stored by
    // the call before.
    const auto choose = [&] (int row) {
        header->sortButton->sendActions (ui::Control::touchUpInside);
        auto* navigation = dynamic_cast<ui::NavigationController*> (header->sortPopup().get());
        EXPECT_NE (navigation, nullptr);
        if (navigation == nullptr)
            return;
        // The second part is 264 = 6 x 44, an equal share for each of the six entries, and 44 more
        // comes on top of the list.
        EXPECT_EQ (navigation->preferredContentSize.height, 44.0 + 264.0);
        auto* list = dynamic_cast<browser::SortPopup*> (navigation->topViewController());
        s.screen.advance (0.5);
        s.screen.window().layoutIfNeeded();
        list->selectRow (row);
        s.screen.advance (0.5);
        EXPECT_EQ (s.screen.root().presentedViewController(), nullptr);
    };
    struct Step
    {
        int row, kind, order, news;
    };
    // The steps build on each other, and the last number is the running total of notifications.
    // Choosing Title first stores order 0, choosing it again turns the order to 1 and then back to
    // 0. Changing to BPM starts at order 0. The reset at the end does count as news, since it
    // replaces a real sort; the one at the start does not.
    const Step steps[] = {
        { 5, 5, 0, 0 }, // reset while reset: nothing to tell
        { 0, 0, 0, 1 }, { 0, 0, 1, 2 }, { 0, 0, 0, 3 }, // Title: up, down, up
        { 2, 2, 0, 4 }, { 5, 5, 0, 5 },
    };
    for (const auto& step : steps)
    {
        choose (step.row);
        const auto pair = db::SortState::readCurrentSort (0);
        EXPECT_EQ (pair.kind, step.kind) << step.row;
        EXPECT_EQ (pair.order, step.order) << step.row;
        EXPECT_EQ (news, step.news) << step.row;
    }
    // The marked row's arrow.
    db::SortState::writeCurrentSort ({ 1, 1 }, 0);
    header->sortButton->sendActions (ui::Control::touchUpInside);
    auto* navigation = dynamic_cast<ui::NavigationController*> (header->sortPopup().get());
    ASSERT_NE (navigation, nullptr);
    s.screen.advance (0.5);
    s.screen.window().layoutIfNeeded();
    auto* list = dynamic_cast<browser::SortPopup*> (navigation->topViewController());
    ASSERT_NE (list, nullptr);
    EXPECT_EQ (list->title, "Sort");
    EXPECT_EQ (list->menus, (juce::StringArray { "Title", "Artist", "BPM", "Time", "Key", "Reset" }));
    // The sum tells place and number at once: an arrow in row 1, the stored kind, adds 1, and an
    // arrow in any other row adds 100. Exactly 1 therefore means one arrow, in the right row.
    // Image views with an empty picture are not counted.
    int arrows = 0;
    for (int row = 0; row < 6; ++row)
        if (auto* cell = list->tableView()->cellForRow ({ 0, row }))
            for (auto& child : cell->subviews())
                if (auto* arrow = dynamic_cast<ui::ImageView*> (child.get()); arrow != nullptr && ! arrow->image->isNull())
                    arrows += row == 1 ? 1 : 100;
    EXPECT_EQ (arrows, 1);

    // REC LIST has no sort; a cleared search is told as the empty text.
    struct RecList : browser::HeaderViewDataSource, browser::HeaderViewDelegate
    {
        // The answer 9 is REC LIST, the tab for which the header must switch its sort button off.
        std::optional<int> currentTabType() override { return 9; }
        void searchTextChanged (const juce::String& text) override { texts.add (text); }
        juce::StringArray texts;
    } recordings;
    auto second = std::make_shared<browser::HeaderView>();
    second->dataSource = &recordings;
    second->delegate = &recordings;
    s.screen.rootView().addSubview (second);
    EXPECT_FALSE (second->sortButton->isEnabled());
    second->searchFilter->setText ("ba");
    EXPECT_TRUE (second->isSearching());
    // The clear button has to go the same way as typing. The delegate hears of it as an empty
    // text, which is why the recorded list ends with "" and not just with "ba".
    second->searchFilter->clearButton->sendActions (ui::Control::touchUpInside);
    EXPECT_FALSE (second->isSearching());
    EXPECT_EQ (recordings.texts, (juce::StringArray { "ba", "" }));
}

TEST (BrowserTrackList, TheSearchNarrowsTheRowsAndTheSortOrdersThem)
{
    Settings s;
    auto& media = platform::MediaLibrary::getInstance();
    const auto music = s.folder.get().getChildFile ("Music");
    ASSERT_TRUE (music.createDirectory());
    // The names are created out of alphabetical order, so a sorted result cannot come from the
    // order of creation. The files carry no tags, and the titles expected below are the file names
    // without their extension.
    for (const char* name : { "Deep Bass", "Alpha", "Bassline", "Charlie" })
        ASSERT_TRUE (writeTone (music.getChildFile (juce::String (name) + ".wav"), 0.1));
    media.setMusicFolder (music);
    media.scan();
    browser::TrackView view;
    view.setFrame ({ 0, 0, 667, 300 });
    view.createSubViews();
    view.layoutSubviews();
    EXPECT_EQ (view.headerView->getFrame(), ui::Rect (0, 0, 667, 36));
    // The header takes the top 36 points and the list the remaining 300 - 36 = 264.
    EXPECT_EQ (view.tableView->getFrame(), ui::Rect (0, 36, 667, 264));
    // Goes through every section, because a list sorted by title may be divided into several. Rows
    // that are missing or that hold another kind of record are skipped, so a shorter list than
    // expected also points to a wrong record type.
    const auto titles = [&view] {
        // In the order the rows show.
        juce::StringArray shown;
        for (int section = 0; section < view.tableView->numOfSections(); ++section)
            for (int row = 0; row < view.tableView->numOfRowsInSection (section); ++row)
                if (const auto* item = view.tableView->getEnumerator().findObject (section, row))
                    if (const auto* track = db::browserRecord<platform::MediaItem> (*item))
                        shown.add (track->title);
        return shown;
    };
    db::SortState::writeCurrentSort ({ db::SortState::title, 0 }, 0);
    view.load();
    EXPECT_EQ (titles(), (juce::StringArray { "Alpha", "Bassline", "Charlie", "Deep Bass" }));
    // Changing the text is enough to narrow the rows, with no new load. The match ignores case and
    // may lie anywhere in the title: "bass" finds both "Bassline" and "Deep Bass".
    view.headerView->searchFilter->setText ("bass");
    EXPECT_EQ (titles(), (juce::StringArray { "Bassline", "Deep Bass" }));
    // The other order, told to every bar.
    db::SortState::writeCurrentSort ({ db::SortState::title, 1 }, 0);
    // The new sort must be stored before this is posted, since the list takes its order from the
    // store when the news arrives. The search is still in force, so the same two rows come back in
    // reverse.
    platform::NotificationCenter::defaultCenter().post ("BrowseNotificationSortTypeChanged");
    EXPECT_EQ (titles(), (juce::StringArray { "Deep Bass", "Bassline" })) << titles().joinIntoString (",");
    view.headerView->searchFilter->setText ({});
    EXPECT_EQ (titles().size(), 4);

    // On its page, the search text is the title until it is cleared.
    auto page = std::make_shared<browser::TrackViewController>();
    page->title = "TRACKS";
    ui::NavigationController navigation (page);
    // The page is given its navigation controller by hand, so that a change of its title can reach
    // the bar's label.
    page->navigation = &navigation;
    navigation.view();
    page->view();
    page->contentsView()->createSubViews();
    auto& header = *page->trackView().headerView;
    header.searchFilter->setText ("bass");
    // The search text really replaces the page's title, so the page has to remember "TRACKS"
    // itself to be able to put it back when the search is cleared.
    EXPECT_EQ (page->title, "bass");
    EXPECT_EQ (navigation.titleLabel->getText(), "bass");
    header.searchFilter->setText ({});
    EXPECT_EQ (navigation.titleLabel->getText(), "TRACKS");
    // Puts the shared media library back on its usual folder before the temporary one is removed.
    media.setMusicFolder (platform::MediaLibrary::defaultMusicFolder());
}

TEST (BrowserController, TheFocusClampsPastTheEndAndAnEmptyListHasNone)
{
    browser::DeviceMidiReceiverHolder holder;
    // With no receivers there is nothing to point at, so the answer is null, and moving the focus
    // forward does not change that. Callers have to check the result.
    EXPECT_EQ (holder.currentReceiver(), nullptr);
    holder.pushReceiver();
    EXPECT_EQ (holder.currentReceiver(), nullptr);
    browser::DeviceMidiReceiver a, b;
    holder.addReceiver (&a);
    holder.addReceiver (&b);
    // The index is set past the two receivers on purpose. Asking for the current one brings it
    // back to the last valid place and stores it, so the read itself changes the index from 5 to
    // 1.
    holder.currentIndex = 5;
    EXPECT_EQ (holder.currentReceiver(), &b);
    EXPECT_EQ (holder.currentIndex, 1);
    holder.pushReceiver(); // one past the end: a back press then goes above b
    holder.popReceiver();
    EXPECT_EQ (holder.currentReceiver(), &b);
    // Two more steps back from index 1: the first reaches 0 and the second has nowhere to go, so
    // the index stays at 0 and does not become negative.
    holder.popReceiver();
    holder.popReceiver();
    EXPECT_EQ (holder.currentIndex, 0);
    EXPECT_EQ (holder.currentReceiver(), &a);
    // Clearing forgets the receivers and returns the focus to the start. The holder keeps plain
    // pointers: a and b are local objects that it does not own.
    holder.clear();
    EXPECT_EQ (holder.currentIndex, 0);
    EXPECT_EQ (holder.currentReceiver(), nullptr);
}

TEST (BrowserController, TheKnobWalksRowsAcrossEmptySectionsAndLoadsTheHighlightedRow)
{
    Settings s;
    testkit::HeadlessScreen screen (667.0, 375.0);
    deck::CautionAlert::cautionAlertSlot().alert = nullptr;
    // Acts as data source and delegate together. The row counts come from the table's own
    // enumerator, so the rows on screen and the rows the knob walks over cannot differ.
    struct List : ui::TableView::DataSource, browser::DeviceTableViewDelegate
    {
        explicit List (browser::DeviceTableView& t) : table (t) {}
        int numberOfSections (ui::TableView&) override { return table.numOfSections(); }
        int numberOfRows (ui::TableView&, int section) override { return table.numOfRowsInSection (section); }
        std::shared_ptr<ui::TableViewCell> cellForRow (ui::TableView&, ui::TableView::IndexPath) override
        {
            return std::make_shared<ui::TableViewCell> ("row");
        }
        void deviceRotaryValueRowAtIndexPath (ui::TableView::IndexPath p, int) override { moved.push_back ({ p.section, p.row }); }
        // Section and row are packed into one number, section * 10 + row, and paired with the
        // deck. Row 1 of section 0 loaded on deck 2 is recorded as { 1, 2 }.
        void deviceLoadOnRowAtIndexPath (ui::TableView::IndexPath p, int deck) override { loads.push_back ({ p.section * 10 + p.row, deck }); }
        browser::DeviceTableView& table;
        std::vector<std::pair<int, int>> moved, loads;
    };
    auto table = std::make_shared<browser::DeviceTableView> (1);
    auto& e = table->getEnumerator();
    e.sections = { "A", "B", "C" };
    e.sectionDatas["A"] = { juce::String ("a1"), juce::String ("a2") };
    e.sectionDatas["B"] = {};
    e.sectionDatas["C"] = { juce::String ("c1") };
    List list (*table);
    // The source and the delegate are set before reloadData(), and the layout pass follows it, so
    // there are rows on screen for the first turn to find.
    table->dataSource = &list;
    table->tableDelegate = &list;
    screen.rootView().addSubview (table);
    table->setFrame ({ 0, 0, 667, 300 });
    table->reloadData();
    screen.window().layoutIfNeeded();

    // Nothing selected: the first row on screen; 0 moves down; across the
    // empty section; no wrap at either end.
    for (const int step : { 1, 0, 1, 1, -1, -1, -1, -1 })
        table->deviceMidiRotaryValue (step, 2);
    // Eight turns give five moves. The first selects { 0, 0 }, the 0 goes down to { 0, 1 }, and
    // the next 1 skips the empty section B to { 2, 0 }. The fourth turn is at the end and reports
    // nothing. Two turns back reach { 0, 1 } and { 0, 0 }, and the last two are again without
    // effect.
    const std::vector<std::pair<int, int>> expected { { 0, 0 }, { 0, 1 }, { 2, 0 }, { 0, 1 }, { 0, 0 } };
    EXPECT_EQ (list.moved, expected);
    ASSERT_TRUE (table->indexPathForSelectedRow().has_value());
    EXPECT_EQ (table->indexPathForSelectedRow()->row, 0);

    // Moves the selection from the first row to { 0, 1 }, the row the load below must name.
    table->deviceMidiRotaryValue (1, 2);
    table->deviceMidiLoadOn (true, 2);
    EXPECT_EQ (list.loads, (std::vector<std::pair<int, int>> { { 1, 2 } }));
    // A caution on screen: no load.
    deck::CautionAlert::show (1012);
    ASSERT_NE (deck::CautionAlert::cautionAlertSlot().alert, nullptr);
    table->deviceMidiLoadOn (true, 1);
    // The size is still 1 from the load before, so the second press was dropped and not merely put
    // off until the alert closes.
    EXPECT_EQ (list.loads.size(), 1u);
    deck::CautionAlert::cautionAlertSlot().alert = nullptr;
    // The list is declared after the table and the screen, so it is destroyed first. Clearing the
    // pointer keeps the table from asking a destroyed source for its rows.
    table->dataSource = nullptr;
}

namespace
{
// An "analyse all" run over a headless screen, its library a record of what
// was asked: `analysed` are the tracks the library marks as done.
struct AnalyzeRun
{
    // Replaces the library's four hooks, so no real analysis runs. The first batch arrives through
    // queueFirst and each later track through queueNext; both add to the same list, which
    // therefore shows the complete order. The hooks keep a pointer to this object, so it must stay
    // where it was built.
    explicit AnalyzeRun (std::vector<std::int64_t> analysedIds) : screen (667.0, 375.0)
    {
        run.library.analyzedTracks = [analysedIds] {
            std::vector<AudioID> ids;
            for (const auto id : analysedIds)
                ids.push_back ({ 1, id, 1 });
            return ids;
        };
        run.library.queueFirst = [this] (const std::vector<AudioID>& ids, const juce::StringArray&) {
            for (const auto& id : ids)
                queued.push_back (id.uniqueId);
        };
        run.library.queueNext = [this] (const AudioID& id, const juce::String&) { queued.push_back (id.uniqueId); };
        run.library.cancelAll = [this] { ++cancels; };
    }
    // Hands over count + 1 entries, in descending order and with id 2 given twice. The totals and
    // the ascending order that the tests expect therefore prove both the sorting and the removal
    // of repeats.
    void start (int count)
    {
        std::vector<browser::MusicData> list;
        for (int i = count; i >= 1; --i) // any order: queued by id
            list.push_back ({ AudioID { 1, i, 1 }, "/music/" + juce::String (i) + ".wav" });
        list.push_back ({ AudioID { 1, 2, 1 }, "/music/2.wav" }); // a repeat counts once
        run.analyzeAllTracks (list, screen.root());
        screen.advance (0.5);
    }
    // Reads the text of the alert on screen. An empty result means that no alert is presented,
    // which the tests use to see that it was closed or never shown.
    juce::String shown()
    {
        auto* alert = dynamic_cast<ui::AlertController*> (screen.root().presentedViewController());
        return alert != nullptr ? alert->message : juce::String();
    }
    testkit::HeadlessScreen screen;
    browser::AnalyzeAllTracks run;
    std::vector<std::int64_t> queued;
    int cancels = 0;
};
} // namespace

TEST (BrowserAnalyzeAll, TwoRunAtATimeAndTheAlertClosesWithTheLastQueuedResult)
{
    Settings s;
    AnalyzeRun r ({ 2, 5, 9 });
    r.start (10);
    // The first number is the total less the tracks still waiting. Of ten, 2, 5 and 9 are done and
    // 1 and 3 have just been queued, which gives 5. A track thus counts as soon as it is handed
    // over, not when its result comes.
    EXPECT_EQ (r.shown(), "5/10");
    EXPECT_EQ (r.run.alertController->title, "Analyzing");
    EXPECT_EQ (r.queued, (std::vector<std::int64_t> { 1, 3 }));
    r.run.completeAnalyzeContentID ({ 1, 1, 1 });
    EXPECT_EQ (r.shown(), "6/10");
    r.run.failAnalyzeContentID ({ 1, 3, 1 }); // a failure counts as well
    EXPECT_EQ (r.shown(), "7/10");
    // Each result hands over one more track, so two are always under way while any wait. The
    // results for 4, 6 and 7 bring in 7, 8 and 10, and the count goes from 7 to 10.
    for (const std::int64_t id : { 4, 6, 7 })
        r.run.completeAnalyzeContentID ({ 1, id, 1 });
    EXPECT_EQ (r.shown(), "10/10");
    EXPECT_EQ (r.queued, (std::vector<std::int64_t> { 1, 3, 4, 6, 7, 8, 10 }));
    // Nothing waits, but 8 and 10 still run: the alert stays until both report.
    r.run.completeAnalyzeContentID ({ 1, 8, 1 });
    EXPECT_EQ (r.shown(), "10/10");
    r.run.completeAnalyzeContentID ({ 1, 10, 1 });
    r.screen.advance (0.5);
    EXPECT_EQ (r.shown(), "");
    EXPECT_EQ (r.run.alertController, nullptr);
    // Reaching the end is not a cancellation: the library's queue must not be told to stop when
    // all the results have come in.
    EXPECT_EQ (r.cancels, 0);
}

TEST (BrowserAnalyzeAll, AllAnalysedShowsNothingOneLeftClosesOnItsResultAndCancelEmptiesTheQueue)
{
    Settings s;
    {
        AnalyzeRun r ({ 1, 2, 3, 4 });
        r.start (4);
        EXPECT_EQ (r.shown(), "");
        EXPECT_TRUE (r.queued.empty());
    }
    {
        AnalyzeRun r ({ 1, 2, 4 });
        r.start (4);
        // Three tracks are done and the only one left is queued at once, so the alert opens at 4/4
        // while that track is still running. It has to stay until its result arrives.
        EXPECT_EQ (r.shown(), "4/4");
        EXPECT_EQ (r.queued, (std::vector<std::int64_t> { 3 }));
        r.run.completeAnalyzeContentID ({ 1, 3, 1 });
        r.screen.advance (0.5);
        EXPECT_EQ (r.shown(), "");
    }
    {
        AnalyzeRun r ({});
        r.start (6);
        EXPECT_EQ (r.shown(), "2/6");
        auto* cancel = r.run.alertController->buttonFor ("Cancel");
        ASSERT_NE (cancel, nullptr);
        cancel->sendActions (ui::Control::touchUpInside);
        r.screen.advance (0.5);
        EXPECT_EQ (r.shown(), "");
        EXPECT_EQ (r.cancels, 1);
        // Emptying this list is what ends the run. A result that comes in after the cancel then
        // finds nothing to hand over, so the queue stays at the two tracks it had.
        EXPECT_TRUE (r.run.analyzingList.empty());
        // Later results move nothing.
        r.run.completeAnalyzeContentID ({ 1, 1, 1 });
        EXPECT_EQ (r.queued.size(), 2u);
    }
}

TEST (BrowserTrackCell, TheColumnsFollowTheDesignWidthAndTheButtonsTheEditState)
{
    Settings s;
    browser::BrowserImages::registerAll();
    auto cell = std::make_shared<browser::TrackCell> ("TrackCell");
    cell->setFrame ({ 0.0, 0.0, 667.0, 52.0 });
    cell->clear();
    cell->layoutIfNeeded();
    struct Column
    {
        ui::View* view;
        ui::Rect frame;
    };
    // The frames are those of a row 667 points wide and 52 high. The menu and the tag button share
    // one place, so at most one of them may be visible at a time, which is what the edit state
    // decides.
    const Column columns[] = {
        { cell->trackTypeImage.get(), { 12.0, 14.0, 24.0, 24.0 } }, { cell->artwork.get(), { 49.0, 7.0, 38.0, 38.0 } },
        { cell->title.get(), { 100.0, 0.0, 169.0, 52.0 } },         { cell->artist.get(), { 280.5, 0.0, 136.5, 52.0 } },
        { cell->time.get(), { 432.0, 0.0, 51.5, 52.0 } },           { cell->bpm.get(), { 503.0, 0.0, 42.0, 52.0 } },
        { cell->key.get(), { 566.5, 0.0, 31.5, 52.0 } },            { cell->menu.get(), { 599.5, 0.0, 52.0, 52.0 } },
        { cell->tagButton.get(), { 599.5, 0.0, 52.0, 52.0 } },
    };
    for (const auto& c : columns)
        EXPECT_EQ (c.view->getFrame(), c.frame) << c.view->typeName();
    // Loaded nowhere: no marks, the title where it was.
    EXPECT_TRUE (cell->playingIconDeck1->getFrame().isEmpty());
    EXPECT_TRUE (cell->playingIconDeck2->getFrame().isEmpty());
    EXPECT_TRUE (cell->title->hasGradientMask());
    EXPECT_TRUE (cell->artist->hasGradientMask());
    // The fade covers the last 12 points of the title's 169, from 157 to the right edge, so a long
    // title fades out and is not cut off sharply.
    EXPECT_EQ (cell->title->fadeRange(), juce::Range<double> (157.0, 169.0));
    EXPECT_EQ (cell->menu->identifier, "BrowseTrackMenu");

    // Buttons: the menu outside the edit state, the tag button in it; the
    // add-track mode hides the menu in any case.
    EXPECT_FALSE (cell->menu->isHidden());
    EXPECT_TRUE (cell->tagButton->isHidden());
    auto& edit = browser::EditStateManager::sharedManager();
    edit.startEdit();
    // The cell is not told when the shared edit state changes. It reads the state while laying
    // out, so a new layout has to be requested before the buttons can change.
    cell->setNeedsLayout();
    cell->layoutIfNeeded();
    EXPECT_TRUE (cell->menu->isHidden());
    EXPECT_FALSE (cell->tagButton->isHidden());
    edit.endEdit();
    cell->setAddTrackMode (true);
    // No layout was requested here, so setAddTrackMode() has to do that itself. Otherwise this
    // call would have nothing to do and the menu would stay visible.
    cell->layoutIfNeeded();
    EXPECT_TRUE (cell->menu->isHidden());
    EXPECT_TRUE (cell->tagButton->isHidden());
    cell->setAddTrackMode (false);

    // A tag list's table being edited: the columns follow each other.
    cell->tableType = 0;
    // Marks the row as editing, which together with table type 0 selects the second set of
    // columns.
    cell->setProperty (0, 0, true);
    cell->setNeedsLayout();
    cell->layoutIfNeeded();
    EXPECT_EQ (cell->title->getFrame(), (ui::Rect { 99.0, 0.0, 148.0, 52.0 }));
    EXPECT_EQ (cell->artist->getFrame().getX(), 99.0 + 148.0 + 17.0);
    // The position is the sum of all that stands before it: the title from 99 to 247, a gap of 17,
    // the artist 122 wide, then columns of 50 and 46, with a gap of 18 after each of the last
    // three. This gives 536. A change to one width moves every column to its right.
    EXPECT_EQ (cell->key->getFrame(), (ui::Rect { 99.0 + 148.0 + 17.0 + 122.0 + 18.0 + 50.0 + 18.0 + 46.0 + 18.0, 0.0, 35.0, 52.0 }));
    EXPECT_TRUE (cell->menu->isHidden()); // a row filled while editing
}

TEST (BrowserTrackCell, TimesLooksAndAClearedCell)
{
    Settings s;
    browser::BrowserImages::registerAll();
    // Negative times are shown as zero, and fractions are dropped, so 65.9 seconds is "01:05".
    // Minutes do not turn into hours: 125 minutes and 7 seconds stay "125:07".
    const std::pair<double, const char*> times[] = { { 0.0, "00:00" }, { -3.0, "00:00" }, { 65.9, "01:05" }, { 599.0, "09:59" },
                                                     { 125.0 * 60.0 + 7.0, "125:07" } };
    for (const auto& [seconds, text] : times)
        EXPECT_EQ (browser::TrackCell::timeText (seconds), text) << seconds;

    browser::TrackCell cell ("TrackCell");
    struct Look
    {
        void (browser::TrackCell::*apply)();
        juce::Colour text, artist;
        const char* menu;
    };
    // The order matters, because all the looks are applied to the same cell. The selected look
    // comes last, after the playing one, so the artist's colour that it leaves alone is the
    // playing green.
    const Look looks[] = {
        { &browser::TrackCell::normalColor, { 230, 230, 230 }, { 128, 128, 128 }, "btn_brws_menu_1nrm" },
        { &browser::TrackCell::playedColor, { 75, 124, 54 }, { 75, 124, 54 }, "btn_brws_menu_played_1nrm" },
        { &browser::TrackCell::playingColor, { 80, 248, 0 }, { 80, 248, 0 }, "btn_brws_menu_play_1nrm" },
        // The selected look leaves the artist's colour as it was.
        { &browser::TrackCell::selectedColor, { 255, 255, 255 }, { 80, 248, 0 }, "btn_brws_menu_2slc" },
    };
    for (const auto& look : looks)
    {
        (cell.*look.apply)();
        for (auto* label : { cell.title.get(), cell.time.get(), cell.bpm.get(), cell.key.get() })
            EXPECT_EQ (label->getTextColour(), look.text) << look.menu;
        EXPECT_EQ (cell.artist->getTextColour(), look.artist) << look.menu;
        EXPECT_FALSE (cell.menu->currentImage().isNull()) << look.menu;
    }

    // A record not in the library: no source image beyond the file's, the
    // texts of the record; a row without location is unusable.
    cell.setItemRowAtIndexPath ({ 2, 3 }, false, db::TrackInfoContainer(), 4);
    EXPECT_EQ (cell.section, 2);
    EXPECT_EQ (cell.row, 3);
    EXPECT_EQ (cell.tableType, 4);
    // Without a path there is nothing to load, so the row shows its dimming overlay and both of
    // its buttons are switched off.
    EXPECT_FALSE (cell.filePath.has_value());
    EXPECT_FALSE (cell.disableOverlay->isHidden());
    EXPECT_FALSE (cell.menu->isEnabled());
    EXPECT_FALSE (cell.tagButton->isEnabled());
    EXPECT_EQ (cell.time->getText(), "00:00");
    cell.clear();
    EXPECT_TRUE (cell.disableOverlay->isHidden());
    EXPECT_TRUE (cell.menu->isEnabled());
    // The table type goes back to 1 and not to 0. A cell that kept 4 or fell to 0 would lay out
    // its next row by the rules of another table.
    EXPECT_EQ (cell.tableType, 1);
    EXPECT_EQ (cell.time->getText(), "");
    EXPECT_EQ (cell.title->getTextColour(), juce::Colour (230, 230, 230));
    // A streamed track: SoundCloud's identity from its track id.
    db::StreamTrack stream;
    // This is the streaming service's own number and not the library mode: SoundCloud is 0 here,
    // while in the library list it is row 2.
    stream.serviceID = 0;
    stream.trackID = 77;
    stream.name = "Cloud";
    stream.duration = 61.0;
    stream.url = "https://127.0.0.1/stream/77";
    cell.setItemRowAtIndexPath ({ 0, 1 }, false, stream, 1);
    EXPECT_EQ (cell.audioID.audioType, 6);
    EXPECT_EQ (cell.audioID.uniqueId, 77);
    EXPECT_EQ (cell.title->getText(), "Cloud");
    EXPECT_EQ (cell.time->getText(), "01:01");
    // Filling the rows starts lookups in the background on a queue shared by all cells. Waiting
    // here keeps one from still running while the cell and the settings are destroyed.
    browser::TrackCell::lookupQueue().waitUntilAllOperationsAreFinished();
}


TEST (BrowserArtwork, AFileWithTwoEmbeddedPicturesShowsTheSecondAndOneWithoutKeepsThePlaceholder)
{
    Settings s;
    browser::BrowserImages::registerAll();
    auto view = std::make_shared<browser::ArtworkView>();
    view->clear();
    // The centre pixel of the 40 x 40 picture stands for the whole. The embedded pictures are of
    // one solid colour, so this single sample tells which picture is shown.
    const auto placeholder = view->imageView->image->rasterize (1.0).getPixelAt (20, 20);
    platform::MediaItem item;
    item.file = s.folder.file ("plain.wav");
    ASSERT_TRUE (writeTone (item.file, 0.1));
    view->setItem (item, 1);
    EXPECT_EQ (view->imageView->image->rasterize (1.0).getPixelAt (20, 20), placeholder);

    item.file = s.folder.file ("pictures.wav");
    ASSERT_TRUE (writeTone (item.file, 0.1));
    // The two pictures differ in colour and size. Red at the end would mean that the first was
    // taken, and the second, at 600 x 600, also has to be reduced before it fits.
    ASSERT_TRUE (testkit::addPictures (item.file, { testkit::solidPng (8, 8, juce::Colours::red), testkit::solidPng (600, 600, juce::Colours::blue) }));
    // The reader returns both pictures, so the choice of the second one is made by the view.
    EXPECT_EQ (platform::MediaTagReader::readArtwork (item.file).size(), 2u);
    // The view reads on the calling (main) thread: a read that holds up
    // the frames, and counted as one.
    const auto mainThreadReads = platform::MediaTagReader::messageThreadArtworkReads();
    view->setItem (item, 1);
    EXPECT_EQ (platform::MediaTagReader::messageThreadArtworkReads(), mainThreadReads + 1);
    EXPECT_EQ (view->imageView->image->size(), (ui::Size { 40.0, 40.0 }));
    // No messages are pumped before this check: setItem() on the view has read, decoded and
    // reduced the picture by the time it returns.
    EXPECT_EQ (view->imageView->image->rasterize (1.0).getPixelAt (20, 20), juce::Colours::blue);

    // A row reads the picture in the background; one filled with another
    // track by the time it comes keeps its placeholder.
    const auto centre = [] (browser::TrackCell& cell) { return cell.artwork->imageView->image->rasterize (1.0).getPixelAt (20, 20); };
    item.persistentId = 41;
    item.assetUrl = "ipod-library://item/item.wav?id=41";
    auto shownCell = std::make_shared<browser::TrackCell> ("TrackCell"), movedCell = std::make_shared<browser::TrackCell> ("TrackCell");
    auto &shown = *shownCell, &moved = *movedCell;
    // Both cells ask for the same track, so two background reads are under way. One cell is then
    // filled with track 42, whose file has no picture, before its first result is shown.
    for (auto* cell : { &shown, &moved })
    {
        cell->clear();
        cell->setItemRowAtIndexPath ({ 0, 0 }, false, item, 1);
    }
    platform::MediaItem other;
    other.persistentId = 42;
    other.file = s.folder.file ("plain.wav");
    moved.clear();
    moved.setItemRowAtIndexPath ({ 0, 0 }, false, other, 1);
    browser::TrackCell::artworkQueue().waitUntilAllOperationsAreFinished();
    // Finishing the queue only means that the reading is done. The result reaches the cell through
    // the message thread, so messages have to be pumped before the picture can change.
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] { return centre (shown) == juce::Colours::blue; }));
    EXPECT_EQ (centre (moved), placeholder);
    // The rows read off the main thread: no frame waited for them.
    EXPECT_EQ (platform::MediaTagReader::messageThreadArtworkReads(), mainThreadReads + 1);
    // Drains both queues and then delivers what they posted, so no late result can touch the cells
    // or change the count of reads during the rest of the test.
    browser::TrackCell::lookupQueue().waitUntilAllOperationsAreFinished();
    browser::TrackCell::artworkQueue().waitUntilAllOperationsAreFinished();
    testkit::pumpMessages (20);
    // A picture of a zero side (a PNG header claiming 0 x 0) is left out.
    view->clear();
    auto empty = testkit::solidPng (1, 1, juce::Colours::green);
    // In a PNG the signature takes 8 bytes and the header chunk's length and type another 8, so
    // the width is in bytes 16 to 19, highest byte first. For a width of 1 only byte 19 is not
    // zero, and clearing it makes the width 0.
    static_cast<std::uint8_t*> (empty.getData())[19] = 0; // width 0
    item.file = s.folder.file ("zero.wav");
    ASSERT_TRUE (writeTone (item.file, 0.1));
    ASSERT_TRUE (testkit::addPictures (item.file, { empty }));
    view->setItem (item, 1);
    EXPECT_EQ (view->imageView->image->rasterize (1.0).getPixelAt (20, 20), placeholder);
}

TEST (BrowserArtwork, PlaceholderReductionAndPicturesThatAreNotShown)
{
    Settings s;
    browser::BrowserImages::registerAll();
    auto view = std::make_shared<browser::ArtworkView>();
    view->clear();
    ASSERT_FALSE (view->imageView->image->isNull());
    EXPECT_EQ (view->imageView->image->size(), (ui::Size { 40.0, 40.0 }));
    const auto placeholderPixels = view->imageView->image->rasterize (1.0);

    // Zero and oversized sides, and data that is no picture, decode to
    // nothing (so the placeholder stays).
    const auto zeroBytes = juce::MemoryBlock();
    EXPECT_TRUE (browser::ArtworkView::decodePicture (zeroBytes.getData(), 0).isNull());
    const juce::String text ("not a picture");
    EXPECT_TRUE (browser::ArtworkView::decodePicture (text.toRawUTF8(), text.getNumBytesAsUTF8()).isNull());
    // One side over the limit is enough for a refusal. The other side is a single pixel, so the
    // picture is small in area and the test would fail if only the area were checked.
    const auto huge = testkit::solidPng (browser::ArtworkView::kLargestSide + 1, 1, juce::Colours::red);
    EXPECT_TRUE (browser::ArtworkView::decodePicture (huge.getData(), huge.getSize()).isNull());
    // A JPEG's frame header of zero width, a PNG cut short or with a wrong
    // checksum: not decoded at all.
    juce::MemoryOutputStream jpegOut;
    {
        juce::Image image (juce::Image::RGB, 16, 16, true);
        juce::JPEGImageFormat().writeImageToStream (image, jpegOut);
    }
    auto jpeg = jpegOut.getMemoryBlock();
    // The untouched JPEG must decode first. Only then does the refusal further down show that the
    // changed header was the cause.
    EXPECT_FALSE (browser::ArtworkView::decodePicture (jpeg.getData(), jpeg.getSize()).isNull());
    auto* bytes = static_cast<std::uint8_t*> (jpeg.getData());
    // Looks for the baseline frame header, marker ff c0, starting after the two bytes that open
    // every JPEG. The limit i + 9 keeps the writes at i + 7 and i + 8 inside the data.
    for (size_t i = 2; i + 9 < jpeg.getSize(); ++i)
        if (bytes[i] == 0xff && bytes[i + 1] == 0xc0)
        {
            // After the marker come two bytes of length, one of precision and two of height, so
            // the width is at offsets 7 and 8. Both are cleared, since either one could hold the
            // value.
            bytes[i + 7] = bytes[i + 8] = 0;
            break;
        }
    EXPECT_TRUE (browser::ArtworkView::decodePicture (jpeg.getData(), jpeg.getSize()).isNull());
    auto cut = testkit::solidPng (8, 8, juce::Colours::red);
    // A PNG ends with a chunk of 12 bytes, so leaving out 5 cuts into that chunk while all the
    // pixel data is still there. The picture must be refused even so. Only the size passed in is
    // shortened, and the block itself remains whole for the next check.
    EXPECT_TRUE (browser::ArtworkView::decodePicture (cut.getData(), cut.getSize() - 5).isNull());
    // The last 16 bytes are the end chunk and the checksum of the chunk before it. The byte 20
    // from the end is therefore part of that chunk's data, and changing it makes the checksum
    // wrong.
    static_cast<std::uint8_t*> (cut.getData())[cut.getSize() - 20] ^= 0x55;
    EXPECT_TRUE (browser::ArtworkView::decodePicture (cut.getData(), cut.getSize()).isNull());
    const auto big = testkit::solidPng (600, 600, juce::Colours::red);
    const auto decoded = browser::ArtworkView::decodePicture (big.getData(), big.getSize());
    ASSERT_FALSE (decoded.isNull());

    // nil changes nothing; a 600 x 600 picture arrives reduced to 40 x 40.
    view->setImage ({});
    view->setImage (decoded);
    // Unlike setItem(), setImage() shows its picture later, by way of the message thread, so the
    // test pumps messages until the centre turns red.
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] { return view->imageView->image->rasterize (1.0).getPixelAt (20, 20) == juce::Colours::red; }));
    EXPECT_EQ (view->imageView->image->size(), (ui::Size { 40.0, 40.0 }));
    view->clear();
    // Clearing has to bring back the placeholder itself, not an empty image. It is compared with
    // the pixels taken before any picture was set.
    EXPECT_EQ (view->imageView->image->rasterize (1.0).getPixelAt (20, 20), placeholderPixels.getPixelAt (20, 20));

    // The image view: empty for an empty view, one device pixel in otherwise.
    view->setFrame ({});
    view->layoutIfNeeded();
    // An empty view has no room for the inset, so the frame must be empty too and must not get a
    // negative size.
    EXPECT_TRUE (view->imageView->getFrame().isEmpty());
    ui::Screen::setMain ({ 0.0, 0.0, 667.0, 375.0 }, 2.0);
    view->setFrame ({ 0.0, 0.0, 50.0, 50.0 });
    view->layoutIfNeeded();
    // On a 2x screen one device pixel is half a point. The inset applies to all four sides, so 50
    // points leave 50 - 2 * 0.5 = 49.
    EXPECT_EQ (view->imageView->getFrame(), (ui::Rect { 0.5, 0.5, 49.0, 49.0 }));
}

TEST (BrowserRoot, TheHelpOverlaysTypeFollowsTheLibraryMode)
{
    // The four modes 0 to 3 give the types 1 to 4, one higher than the mode. Any other mode, such
    // as 7 or -1, gets the type of My Music, 1.
    const std::pair<int, int> types[] = { { 0, 1 }, { 1, 2 }, { 2, 3 }, { 3, 4 }, { 7, 1 }, { -1, 1 } };
    for (const auto& [mode, type] : types)
        EXPECT_EQ (browser::BrowseRootViewController::popHintType (mode), type) << mode;
}
