// The value list of a settings row: its sections, rows, checkmark and
// footers, and a choice that stores, announces and goes back, over a settings
// file of the test's own.

#include "Source/screens/settings/ListView.h"

#include "Source/Platform/Foundation/UserDefaults.h"
#include "Source/Platform/UI/NavigationController.h"
#include "Source/settings/PreferenceManager.h"
#include "support/TemporaryFolder.h"
#include "support/ui/HeadlessScreen.h"
#include "support/ui/Snapshot.h"

#include <gtest/gtest.h>

namespace
{
// Each test makes this before anything that reads settings, so the list starts from an empty file
// and shows its defaults. The destructor body runs before the folder member is destroyed, so the
// standard settings let go of the file while its folder still exists.
struct ListSettings
{
    ListSettings() { platform::UserDefaults::setStandardFile (folder.file ("defaults.json")); }
    ~ListSettings() { platform::UserDefaults::setStandardFile ({}); }
    testkit::TemporaryFolder folder;
};

// Registered as a listener for its whole life, and counts callbacks by kind. Announcements that no
// choice in these tests should cause share the counter "other", so one check covers them.
struct ListChanges : PreferenceListener
{
    ListChanges() { PreferenceManager::sharedManager().addListener (this); }
    ~ListChanges() override { PreferenceManager::sharedManager().removeListener (this); }
    void quantizeSizeChanged() override { ++quantize; }
    void crossFaderCurveChanged() override { ++curve; }
    void pointSyncChanged() override { ++other; }
    // A choice in the "Sync" list arrives here, although its value is read back with pointSync();
    // pointSyncChanged() is counted as "other".
    void deckCuePointJumpChanged() override { ++sync; }
    void autoGainChanged() override { ++other; }
    int quantize = 0, curve = 0, sync = 0, other = 0;
};

// Stands in for the settings page that owns the row. A choice must call it exactly once, even when
// the list stores nothing.
struct ListDelegate : settings::ListView::Delegate
{
    void didSelectRow() override { ++reloads; }
    int reloads = 0;
};

// The list as the second page of the settings page's navigation.
class ListPage : public ui::ViewController
{
public:
    // The page and the test share ownership, so a test can still read the list after the page has
    // been popped.
    explicit ListPage (std::shared_ptr<settings::ListView> listView) : list (std::move (listView)) {}
    std::shared_ptr<settings::ListView> list;

protected:
    std::shared_ptr<ui::View> loadView() override { return list; }
};

// Builds the navigation that a choice needs: a settings page at the bottom and the list's page on
// top. Going back therefore shows as the number of controllers falling from 2 to 1.
struct ShownList
{
    ShownList (const juce::String& item, double width = 1334.0, double height = 750.0) : screen (width, height)
    {
        auto settingsPage = std::make_shared<ui::ViewController>();
        settingsPage->title = "Settings";
        nav = std::make_shared<ui::NavigationController> (settingsPage);
        screen.root().present (nav, false);
        screen.window().layoutIfNeeded();
        // The list gets the height left below the navigation bar, 750 less kBarHeight by default.
        // It also gets the address of the page member, which must outlive it.
        list = std::make_shared<settings::ListView> (ui::Rect (0, 0, width, height - ui::NavigationController::kBarHeight), item, &page);
        // A raw pointer, set before the push so that a choice made later has a stack to pop. The
        // nav member keeps the controller alive.
        list->navigationController = nav.get();
        auto listPage = std::make_shared<ListPage> (list);
        listPage->title = item;
        nav->pushViewController (listPage, false);
        // Rows are built in a layout pass. Without this one, cellForRow() could return null and
        // checked() would come back empty.
        screen.window().layoutIfNeeded();
    }
    // The checked values, in value order.
    std::vector<int> checked() const
    {
        // Goes by the checkmarks on the built cells, not by the stored setting. A cell that is not
        // built is skipped, so a short result can also mean that a row was not laid out.
        std::vector<int> values;
        // A list of two sections has one row in each, so its value is the section: a mark at
        // section 1, row 0 gives 1. A list of one section uses the row: a mark at section 0, row 2
        // gives 2.
        for (int s = 0; s < list->numberOfSections(); ++s)
            for (int r = 0; r < list->numberOfRowsInSection (s); ++r)
                if (auto* cell = list->tableView->cellForRow ({ s, r });
                    cell != nullptr && cell->accessoryType == ui::TableViewCell::Accessory::checkmark)
                    values.push_back (list->numberOfSections() == 2 ? s : r);
        return values;
    }
    // Chooses by a touch on the middle of the row, so hit testing and row selection take part as
    // well. The second that follows lets the pop's animation finish before the stack is counted.
    void tapValue (int section, int row)
    {
        const auto r = list->tableView->rectForRow ({ section, row });
        screen.tapAt (list->tableView->convertPointTo (r.getCentre(), nullptr));
        screen.advance (1.0);
    }
    // Declared first and so destroyed last: the list holds its address, and members go in reverse
    // order.
    ListDelegate page;
    testkit::HeadlessScreen screen;
    std::shared_ptr<ui::NavigationController> nav;
    std::shared_ptr<settings::ListView> list;
};
} // namespace

TEST (SettingsListView, SectionsRowsTextsAndTheCheckedValue)
{
    // One settings file serves all the cases. None of them stores anything, so each "checked"
    // entry is that list's default.
    ListSettings settings;
    struct Case
    {
        const char* item;
        int sections, rows;
        // Empty where the case leaves the texts uncompared; the text loop then runs zero times.
        juce::StringArray texts;
        std::vector<int> checked;
    };
    const Case cases[] {
        { "Quantize Size", 1, 5, { "Off", "1/8 Beat", "1/4 Beat", "1/2 Beat", "1 Beat" }, { 2 } },
        { "Cross Fader Curve", 2, 1, {}, { 1 } },
        { "Sync", 2, 1, { "PHRASE", "HOT CUE" }, { 0 } },
        { "Tempo Detection Range", 1, 3, { "48 - 95", "70 - 180", "108 - 215" }, { 1 } },
        { "StopTime", 1, 7, {}, { 1 } },
        { "Demo Mode", 1, 4, {}, { 3 } },
        // A switch row's list has no getter: nothing is checked.
        { "Auto Gain", 1, 2, { "OFF", "ON" }, {} },
    };
    for (const auto& c : cases)
    {
        ShownList shown (c.item);
        auto& list = *shown.list;
        EXPECT_EQ (list.numberOfSections(), c.sections) << c.item;
        EXPECT_EQ (list.tableView->contentHeight() > 0, true) << c.item;
        for (int s = 0; s < c.sections; ++s)
            EXPECT_EQ (list.numberOfRowsInSection (s), c.rows) << c.item;
        for (int n = 0; n < c.texts.size(); ++n)
        {
            // Turns the position in "texts" into a row the same way as checked() does: text 1 of
            // "Sync" is section 1, row 0, while text 1 of "Quantize Size" is section 0, row 1.
            const ui::TableView::IndexPath path { c.sections == 2 ? n : 0, c.sections == 2 ? 0 : n };
            ASSERT_NE (list.tableView->cellForRow (path), nullptr) << c.item << " " << n;
            EXPECT_EQ (list.tableView->cellForRow (path)->textLabel->getText(), c.texts[n]) << c.item << " " << n;
        }
        EXPECT_EQ (shown.checked(), c.checked) << c.item;
        // Only the lists of two sections explain their values in footers, with a different text
        // for each. Section 1 is asked for in the other lists too, and must answer with an empty
        // text.
        const bool footers = c.sections == 2;
        EXPECT_EQ (list.titleForFooterInSection (0).isNotEmpty(), footers) << c.item;
        EXPECT_EQ (list.titleForFooterInSection (1).isNotEmpty(), footers) << c.item;
        if (footers)
        {
            EXPECT_NE (list.titleForFooterInSection (0), list.titleForFooterInSection (1)) << c.item;
        }
        EXPECT_EQ (list.tableView->rectForHeader (0).getHeight(), 33.0) << c.item;
    }
}

TEST (SettingsListView, ChoosingTheFifthQuantizeValueStoresItAnnouncesItOnceAndGoesBack)
{
    ListSettings settings;
    ListChanges changes;
    ShownList shown ("Quantize Size");
    ASSERT_EQ (shown.nav->viewControllers().size(), 2u);
    EXPECT_EQ (shown.checked(), std::vector<int> { 2 });

    // The tap is on the fifth row, and what is stored is its index 4, not its text "1 Beat".
    shown.tapValue (0, 4);
    EXPECT_EQ (platform::UserDefaults::standard().objectForKey ("Quantize Size"), juce::var (4));
    // Equality of juce::var converts between kinds, so the check above would also pass for the
    // string "4". The kind is tested separately, and either integer width will do.
    EXPECT_TRUE (platform::UserDefaults::standard().objectForKey ("Quantize Size").isInt()
                 || platform::UserDefaults::standard().objectForKey ("Quantize Size").isInt64());
    EXPECT_EQ (PreferenceManager::sharedManager().quantizeSize(), 4);
    EXPECT_EQ (changes.quantize, 1);
    // The choice must reach one callback only; a second announcement of another kind would show in
    // this sum.
    EXPECT_EQ (changes.curve + changes.sync + changes.other, 0);
    EXPECT_EQ (shown.nav->viewControllers().size(), 1u) << "back on the settings page";
    EXPECT_EQ (shown.page.reloads, 1);
}

TEST (SettingsListView, SectionedListsStoreTheSectionChosen)
{
    ListSettings settings;
    // Lives across all three lists, so the counts at the end are totals: one curve change and two
    // sync changes.
    ListChanges changes;
    {
        ShownList shown ("Cross Fader Curve");
        // The default is section 1, so choosing section 0 is a real change.
        shown.tapValue (0, 0);
        EXPECT_EQ (PreferenceManager::sharedManager().crossfaderCurve(), 0);
    }
    {
        ShownList shown ("Sync");
        EXPECT_EQ (shown.checked(), std::vector<int> { 0 });
        shown.tapValue (1, 0);
        EXPECT_EQ (PreferenceManager::sharedManager().pointSync(), 1);
    }
    {
        // A new list is built from the file, so the mark on section 1 shows that the previous
        // choice was stored and is read on opening. Choosing section 0 then takes the value back
        // from 1 to 0.
        ShownList shown ("Sync");
        EXPECT_EQ (shown.checked(), std::vector<int> { 1 });
        shown.tapValue (0, 0);
        EXPECT_EQ (PreferenceManager::sharedManager().pointSync(), 0);
    }
    EXPECT_EQ (changes.curve, 1);
    EXPECT_EQ (changes.sync, 2);
}

TEST (SettingsListView, AListWithoutAGetterStoresNothingButStillCloses)
{
    ListSettings settings;
    ListChanges changes;
    ShownList shown ("Auto Gain");
    // The value is compared with itself before the tap, so the test holds whether or not the key
    // has a value at the start.
    const auto before = platform::UserDefaults::standard().objectForKey ("Auto Gain");
    shown.tapValue (0, 0);
    EXPECT_EQ (platform::UserDefaults::standard().objectForKey ("Auto Gain"), before);
    EXPECT_EQ (changes.other, 0);
    EXPECT_EQ (shown.nav->viewControllers().size(), 1u);
    EXPECT_EQ (shown.page.reloads, 1);
}

TEST (SettingsListView, AStoredValueOfTheWrongKindOrOutsideTheListChecksTheDefault)
{
    ListSettings settings;
    // The list has rows 0 to 4, so 9 lies above it and -1 below it; the other two are a string and
    // an array. All four must fall back to row 2.
    for (const auto& stored : { juce::var (9), juce::var (-1), juce::var ("two"), juce::var (juce::Array<juce::var> { 1 }) })
    {
        // Stored before the list is built, since the list under test is the one that opens on a
        // bad value.
        platform::UserDefaults::standard().setObject (stored, "Quantize Size");
        ShownList shown ("Quantize Size");
        EXPECT_EQ (shown.checked(), std::vector<int> { 2 }) << juce::JSON::toString (stored);
        EXPECT_EQ (shown.list->numberOfRowsInSection (0), 5);
    }
}

TEST (SettingsListView, TheFooterTextStartsAtAFifteenthOfAWideFooter)
{
    ListSettings settings;
    // From a width of 812 the text starts at a fifteenth of it: 812 gives about 54.13 and 1334
    // about 88.93. One point less, 811, gives the fixed 14.
    for (const auto& [width, x] : { std::pair { 812.0, 812.0 / 15.0 }, std::pair { 811.0, 14.0 }, std::pair { 1334.0, 1334.0 / 15.0 } })
    {
        settings::ListView list ({ 0, 0, width, 400 }, "Cross Fader Curve", nullptr);
        // These lists are in no window, so the layout pass is called by hand.
        list.layoutSubviews();
        const auto footer = list.footerView (1);
        EXPECT_EQ (footer->getFrame().getHeight(), 30.0);
        ASSERT_EQ (footer->subviews().size(), 1u);
        // The text's width is the footer's width less 40 whatever its start, so 772 for 812. At y
        // 1 and 28 high it leaves one point above and below in the footer of 30.
        EXPECT_EQ (footer->subviews()[0]->getFrame(), ui::Rect (x, 1, width - 40, 28)) << width;
    }
    // A list without footer texts still returns a footer view, but one of no height.
    settings::ListView plain ({ 0, 0, 812, 400 }, "Quantize Size", nullptr);
    EXPECT_EQ (plain.footerView (0)->getFrame().getHeight(), 0.0);
}

TEST (SettingsListView, TheQuantizeListMatchesItsPicture)
{
    // The picture shows the default row checked, so it depends on the fresh settings file as well
    // as on the default screen size of 1334 by 750.
    ListSettings settings;
    ShownList shown ("Quantize Size");
    EXPECT_TRUE (testkit::matchesGolden (shown.screen.render(), "settings-quantize-list"));
}
