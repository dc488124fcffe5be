// The help-link list on a headless screen; the desktop opener is a script of
// the test's own that records the address it is given.

#include "Source/Platform/App/UrlOpener.h"
#include "Source/screens/shell/Texts.h"
#include "Source/screens/shell/WebLinkListView.h"

#include "support/RecordingUrlOpener.h"
#include "support/ui/HeadlessScreen.h"

#include <gtest/gtest.h>

using shell::WebLinkListView;

namespace
{
// Builds item data in the form the view reads: "ValueList" is an object keyed by row number, not
// an array. The topics { "A", "B" } give { "0": "A", "1": "B" }; an empty list still gives a
// "ValueList", just one without properties.
juce::var itemWithRows (const juce::StringArray& topics)
{
    juce::DynamicObject::Ptr rows (new juce::DynamicObject());
    for (int row = 0; row < topics.size(); ++row)
        rows->setProperty (juce::String (row), topics[row]);
    juce::DynamicObject::Ptr item (new juce::DynamicObject());
    item->setProperty ("ValueList", rows.get());
    item->setProperty ("CellTextColor", juce::Colours::darkblue.toString());
    // The returned var takes its own reference before the local pointer lets go, so the object
    // outlives this function.
    return item.get();
}
} // namespace

TEST (WebLinkList, TheControllerHintsItemListsItsTopics)
{
    testkit::HeadlessScreen screen (667.0, 375.0);
    auto list = std::make_shared<WebLinkListView> (ui::Rect (0.0, 0.0, 400.0, 375.0), "Hints Tiko4");
    screen.rootView().addSubview (list);
    screen.window().layoutIfNeeded();

    auto& table = *list->tableView;
    EXPECT_EQ (table.getFrame(), ui::Rect (0.0, 0.0, 400.0, 375.0));
    EXPECT_EQ (table.rectForHeader (0).getHeight(), WebLinkListView::headerHeight);
    // The address map is wider than the table: 20 entries here, against the seven rows checked
    // below.
    EXPECT_EQ (list->linkList.size(), 20u);
    for (int row = 0; row < 7; ++row)
    {
        const auto* cell = table.cellForRow ({ 0, row });
        ASSERT_NE (cell, nullptr) << row;
        const auto topic = "SettingHintTiko" + juce::String (row + 1);
        EXPECT_EQ (cell->textLabel->getText(), shell::Texts::get (topic));
        // Guards the comparison above, which would also pass if the lookup merely handed the key
        // back for a missing text.
        EXPECT_NE (cell->textLabel->getText(), topic);
        EXPECT_EQ (cell->textLabel->getTextColour(), juce::Colours::black);
        EXPECT_EQ (cell->getBackgroundColour(), juce::Colour (225, 225, 225));
        // Rows are stacked without gaps below the header: row 2 starts at headerHeight + 2 *
        // rowHeight.
        EXPECT_EQ (table.rectForRow ({ 0, row }).getY(), WebLinkListView::headerHeight + row * table.rowHeight);
    }
    EXPECT_EQ (table.cellForRow ({ 0, 7 }), nullptr);

    // An item without rows: an empty table under its header.
    list->data = itemWithRows ({});
    table.reloadData();
    screen.window().layoutIfNeeded();
    EXPECT_EQ (table.cellForRow ({ 0, 0 }), nullptr);
    EXPECT_EQ (table.contentHeight(), WebLinkListView::headerHeight);

    // An unknown item shows the same.
    auto unknown = std::make_shared<WebLinkListView> (ui::Rect (0.0, 0.0, 400.0, 375.0), "No Such Item");
    screen.rootView().addSubview (unknown);
    screen.window().layoutIfNeeded();
    EXPECT_EQ (unknown->tableView->contentHeight(), WebLinkListView::headerHeight);
}

TEST (WebLinkList, ATapOpensTheTopicsAddressAndNothingElse)
{
    testkit::RecordingUrlOpener opener;
    testkit::HeadlessScreen screen (667.0, 375.0);
    auto list = std::make_shared<WebLinkListView> (ui::Rect (0.0, 0.0, 400.0, 375.0), "Hints Tiko4");
    // One row per case: a topic this test gives no address, an empty address, a text that is no
    // address, and a topic whose entry is left as the view set it.
    list->data = itemWithRows ({ "NoSuchTopic", "SettingHint2", "SettingHint3", "SettingHintTiko3" });
    list->linkList["SettingHint2"] = "";
    list->linkList["SettingHint3"] = "not an address";
    screen.rootView().addSubview (list);
    list->tableView->reloadData();
    screen.window().layoutIfNeeded();

    // The row's centre is in table coordinates but is tapped as a screen point. That works because
    // the list and its table both sit at the origin; moving the list would need a conversion. A
    // tap must also leave no row selected.
    const auto tapRow = [&] (int row)
    {
        screen.tapAt (list->tableView->rectForRow ({ 0, row }).getCentre());
        EXPECT_FALSE (list->tableView->indexPathForSelectedRow().has_value()) << row;
    };
    for (int row : { 0, 1, 2 })
        tapRow (row);
    // Has to come before the tap on row 3, which does create the record.
    EXPECT_FALSE (opener.record.exists());
    tapRow (3);

    // Only the last row's address is an address: the other taps start no
    // opener at all.
    EXPECT_EQ (opener.waitForRecord(), juce::StringArray ("2", shell::Texts::get ("URLHintTiko3")));
    // Rules out a match on a bare key in the comparison above.
    EXPECT_TRUE (shell::Texts::get ("URLHintTiko3").startsWith ("https://"));
}
