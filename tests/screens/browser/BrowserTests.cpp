// The music browser's parts without the engine: the tab table and its
// buttons, the tab bar's remembered tab and library, the browser's shared
// state, the list table's counts and section index, the base row's
// overlays and the track list over a music folder that comes and goes.

#include "Source/ComLib/DB/main/Browser/SortState.h"
#include "Source/Platform/Foundation/NotificationCenter.h"
#include "Source/Platform/Foundation/UserDefaults.h"
#include "Source/Platform/MediaLibrary/MediaLibrary.h"
#include "Source/Platform/UI/Screen.h"
#include "Source/screens/browser/BaseTableViewCell.h"
#include "Source/screens/browser/BrowseParams.h"
#include "Source/screens/browser/EditStateManager.h"
#include "Source/screens/browser/MusicTabView.h"
#include "Source/screens/browser/TabState.h"
#include "Source/screens/browser/TableView.h"
#include "Source/screens/browser/TrackView.h"
#include "Source/screens/shell/AppFont.h"

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

namespace
{
// Settings in a folder of the test's own; a 667 x 375 screen.
struct Settings
{
    Settings()
    {
        platform::UserDefaults::setStandardFile (folder.file ("defaults.json"));
        ui::Screen::resetForTests();
        ui::Screen::setMain ({ 0.0, 0.0, 667.0, 375.0 }, 1.0);
    }
    ~Settings() { platform::UserDefaults::setStandardFile ({}); }
    testkit::TemporaryFolder folder;
};

// A mono 16-bit WAV file of a 440 Hz tone, `seconds` long at 44.1 kHz.
bool writeTone (const juce::File& file, double seconds)
{
    juce::AudioBuffer<float> tone (1, (int) (seconds * 44100.0));
    for (int i = 0; i < tone.getNumSamples(); ++i)
        tone.setSample (0, i, 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * i / 44100.0));
    file.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), 44100.0, 1, 16, {}, 0));
    return writer != nullptr && writer->writeFromAudioSampleBuffer (tone, 0, tone.getNumSamples());
}

struct Delegate : browser::TabButtonDelegate
{
    void didOnButton (browser::TabButton& b) override { calls.push_back (b.tabButtonType); }
    std::vector<int> calls;
};
} // namespace

TEST (BrowserTabs, TheTabTableNamesCaptionsIconsAndKeys)
{
    using browser::TabButton;
    struct Row
    {
        int index;
        const char* name;
        const char* normal;
        const char* selected;
        const char* restoration;
    };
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
        TabButton button (r.index, browser::TabConfig (0));
        EXPECT_EQ (button.nameLabel->getText(), r.name) << r.index;
        EXPECT_EQ (button.identifier, r.restoration) << r.index;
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
    EXPECT_EQ (d.calls, std::vector<int> { 7 });
    button.setSelected (true);
    EXPECT_EQ (button.nameLabel->getTextColour(), juce::Colour (103, 92, 255));
    button.sendActionsForControlEvents (ui::Control::touchUpInside);
    EXPECT_EQ (d.calls, std::vector<int> { 7 });
    button.setSelected (false);
    EXPECT_EQ (button.nameLabel->getTextColour(), juce::Colour (94, 94, 94));
    button.sendActionsForControlEvents (ui::Control::touchUpInside);
    EXPECT_EQ (d.calls, (std::vector<int> { 7, 7 }));
}

TEST (BrowserTabs, TheCaptionSizeFollowsTheUsableWidth)
{
    Settings s;
    struct Case
    {
        double screenWidth, insets, points;
    };
    const Case cases[] = { { 667.0, 0.0, 11.0 }, { 568.0, 0.0, 568.0 * 11.0 / 667.0 }, { 896.0, 0.0, 11.0 }, { 896.0, 132.0, 11.0 * 632.0 / 667.0 } };
    auto& params = browser::BrowseParams::sharedInstance();
    for (const auto& c : cases)
    {
        ui::Screen::resetForTests();
        ui::Screen::setMain ({ 0.0, 0.0, c.screenWidth, 375.0 }, 1.0);
        params.safeAreaL = params.safeAreaR = (float) c.insets;
        EXPECT_NEAR (params.scaledFontSize (11.0), c.points, 1e-9) << c.screenWidth;
        const browser::TabConfig config (0);
        EXPECT_FLOAT_EQ (config.textFont.getHeight(), shell::AppFont::fontWithFontID (1, c.points).getHeight()) << c.screenWidth;
    }
    EXPECT_NEAR (568.0 * 11.0 / 667.0, 9.37, 0.005);
    params.safeAreaL = params.safeAreaR = 0.0f;
}

TEST (BrowserTabState, FreshKeysRead100AndEditingIsAnyNonZeroState)
{
    Settings s;
    EXPECT_EQ (browser::TabState::readCurrentTab(), 100);
    EXPECT_EQ (browser::TabState::readCurrentTabMode(), 100);
    browser::TabState::writeCurrentTab (7);
    browser::TabState::writeCurrentTabMode (3);
    EXPECT_EQ (browser::TabState::readCurrentTab(), 7);
    EXPECT_EQ (browser::TabState::readCurrentTabMode(), 3);

    auto& edit = browser::EditStateManager::sharedManager();
    for (const int state : { 1, 2, -1, 100 })
    {
        edit.state = state;
        EXPECT_TRUE (edit.isEditing()) << state;
    }
    edit.endEdit();
    EXPECT_FALSE (edit.isEditing());
    edit.startEdit();
    EXPECT_EQ (edit.state, 1);
    edit.endEdit();
}

TEST (BrowserTabBar, RestoreOpensTheRememberedTabAndLibrary)
{
    struct Case
    {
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
        Settings s;
        if (c.storedMode != 100)
            browser::TabState::writeCurrentTabMode (c.storedMode);
        if (c.storedTab != 100)
            browser::TabState::writeCurrentTab (c.storedTab);
        browser::MusicTabView bar;
        bar.restore();
        EXPECT_EQ (bar.tabModeType, c.mode) << c.storedMode << " " << c.storedTab;
        EXPECT_EQ (bar.currentTab(), c.tab) << c.storedMode << " " << c.storedTab;
        EXPECT_TRUE (bar.tabButtons[(size_t) c.tab]->selected());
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
    platform::NotificationCenter::defaultCenter().addObserver (&loginAsked, "BrowseNotificationShowSoundCloudLogin", nullptr,
                                                               [&] (const platform::Notification&) { ++loginAsked; });
    browser::MusicTabView bar;
    ASSERT_TRUE (bar.setTabMode (3));
    EXPECT_FALSE (bar.setTabMode (2));
    EXPECT_EQ (bar.tabModeType, 3);
    EXPECT_EQ (loginAsked, 1);
    // Files mode shows ADD TRACKS where ARTISTS stands in My Music.
    EXPECT_TRUE (bar.tabButtons[1]->isHidden());
    EXPECT_FALSE (bar.tabButtons[5]->isHidden());
    EXPECT_DOUBLE_EQ (bar.tabButtons[5]->x(), 158.0);
    EXPECT_DOUBLE_EQ (bar.tabButtons[6]->x(), 355.0);
    platform::NotificationCenter::defaultCenter().removeObserver (&loginAsked);
}

TEST (BrowserTable, AnEmptyListAndSectionsPastTheEndCountNothing)
{
    Settings s;
    browser::TableView table (1);
    EXPECT_EQ (table.numOfSections(), 0);
    EXPECT_EQ (table.numOfRows(), 0);
    for (const int section : { 0, 1, -1, 1000 })
        EXPECT_EQ (table.numOfRowsInSection (section), 0) << section;
    EXPECT_EQ (table.heightOfRow(), 52.5);

    auto& e = table.getEnumerator();
    e.sections = { "A", "B" };
    e.sectionDatas["A"] = { juce::String ("a1"), juce::String ("a2") };
    e.sectionDatas["B"] = { juce::String ("b1") };
    EXPECT_EQ (table.numOfSections(), 2);
    EXPECT_EQ (table.numOfRows(), 3);
    EXPECT_EQ (table.numOfRowsInSection (0), 2);
    EXPECT_EQ (table.numOfRowsInSection (2), 0); // section = count
    EXPECT_EQ (table.heightOfSection(), 20.0);
    ASSERT_NE (table.createViewForSection (0, 1), nullptr);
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
    EXPECT_EQ (table.titleListOfSection (1, 1), (juce::StringArray { "A", "A", "#", "#" }));
    // On TRACKS the section titles themselves.
    EXPECT_EQ (table.titleListOfSection (0, 1), (juce::StringArray { "Abbey Road", "abc", "", "7 Seconds" }));
    db::SortState::writeCurrentSort ({ db::SortState::bpm, 0 }, 0);
    e.sections = { "128.000000", "-" };
    EXPECT_EQ (table.titleListOfSection (0, 1), (juce::StringArray { "128", "-" }));
    db::SortState::writeCurrentSort ({ db::SortState::duration, 0 }, 0);
    e.sections = { "03:25", "12:01" };
    EXPECT_EQ (table.titleListOfSection (0, 1), (juce::StringArray { "3m", "12m" }));
    // Other tables and unsectioned lists.
    e.sections = { "ALL" };
    EXPECT_FALSE (table.titleListOfSection (0, 2).has_value());
    // History headers show the month's name; month 13 shows none.
    e.sections = { "2019-3", "2019-13", "plain" };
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
    browser::BaseTableViewCell::isConnectDevice() = [] { return true; };
    cell.setSelected (true);
    EXPECT_EQ (cell.getBackgroundColour(), juce::Colour (65, 56, 176));
    cell.setProperty (3, 4, true);
    cell.clear();
    EXPECT_TRUE (cell.disableOverlay->isHidden());
    EXPECT_TRUE (cell.selectOverlay->isHidden());
    EXPECT_EQ (cell.section, 0);
    EXPECT_EQ (cell.row, 0);
    EXPECT_FALSE (cell.cellEditing);
    browser::BaseTableViewCell::isConnectDevice() = nullptr;

    cell.setTrackTexts ("Title", "Artist", 205.4, 12800);
    EXPECT_EQ (cell.textLabel->getText(), "Title");
    EXPECT_EQ (cell.artistLabel->getText(), "Artist");
    EXPECT_EQ (cell.detailLabel->getText(), "3:25   128.0 BPM");
}

TEST (BrowserTrackList, AMissingMusicFolderListsNothingUntilItComesBack)
{
    Settings s;
    auto& media = platform::MediaLibrary::getInstance();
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
    view.load();
    EXPECT_EQ (view.tableView->numOfRows(), 2);
    ASSERT_TRUE (music.deleteRecursively());
    view.load();
    EXPECT_EQ (view.tableView->numOfRows(), 0);
    media.setMusicFolder (platform::MediaLibrary::defaultMusicFolder());
}
