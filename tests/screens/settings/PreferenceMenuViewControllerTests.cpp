// The settings menu and its category pages over a settings file of the
// test's own: the menu's rows with and without a controller, a category's
// page, a value row that opens its list and shows the chosen value on
// return, a disconnect on the Controller page and the menu's end.

#include "Source/screens/settings/PreferenceMenuViewController.h"
#include "Source/screens/settings/PreferenceDetailViewController.h"

#include "Source/Platform/Foundation/NotificationCenter.h"
#include "Source/Platform/Foundation/UserDefaults.h"
#include "Source/Platform/UI/NavigationController.h"
#include "Source/screens/deck/JogMainViewController.h"
#include "Source/settings/PreferenceManager.h"
#include "support/TemporaryFolder.h"
#include "support/ui/HeadlessScreen.h"

#include <gtest/gtest.h>

namespace
{
using settings::PreferenceDetailViewController;
using settings::PreferenceMenuViewController;

struct MenuSettings
{
    MenuSettings() { platform::UserDefaults::setStandardFile (folder.file ("defaults.json")); }
    ~MenuSettings()
    {
        auto deckScreen = deck::JogMainViewController::sharedInstance();
        deckScreen->TikoConnect_ = false;
        deckScreen->ConnectDeviceType_ = 0;
        platform::UserDefaults::setStandardFile ({});
    }
    testkit::TemporaryFolder folder;
};

struct ShownMenu
{
    ShownMenu (bool connected, int type)
    {
        auto deckScreen = deck::JogMainViewController::sharedInstance();
        deckScreen->TikoConnect_ = connected;
        deckScreen->ConnectDeviceType_ = type;
        nav = PreferenceMenuViewController::makeSettingsMenu();
        screen.root().present (nav, false);
        screen.window().layoutIfNeeded();
        menu = dynamic_cast<PreferenceMenuViewController*> (nav->viewControllers().front().get());
    }
    juce::StringArray rowTexts()
    {
        juce::StringArray texts;
        for (int r = 0; r < menu->categories().size(); ++r)
            if (auto* cell = menu->tableView->cellForRow ({ 0, r }))
                texts.add (cell->textLabel->getText());
        return texts;
    }
    PreferenceDetailViewController* open (const juce::String& category)
    {
        menu->selectRow (menu->categories().indexOf (category));
        screen.advance (1.0);
        screen.window().layoutIfNeeded();
        return dynamic_cast<PreferenceDetailViewController*> (nav->topViewController());
    }
    testkit::HeadlessScreen screen;
    std::shared_ptr<ui::NavigationController> nav;
    PreferenceMenuViewController* menu = nullptr;
};

juce::String cellTitle (const juce::String& key)
{
    return PreferenceManager::preferenceItem (key)["CellTitle"].toString();
}
} // namespace

TEST (SettingsMenu, RowsFollowTheConnectedController)
{
    MenuSettings settings;
    struct Case
    {
        bool connected;
        int type;
        juce::StringArray keys;
    };
    const Case cases[] {
        { false, 0, { "Audio", "Detail", "BluetoothLE", "Tutorial", "Information", "Account" } },
        // The entry controller shows its page even before the flag is set.
        { false, 3, { "Audio", "Detail", "BluetoothLE", "Tutorial", "Controller", "Information", "Account" } },
        { true, 3, { "Audio", "Detail", "BluetoothLE", "Tutorial", "Controller", "Information", "Account" } },
        { true, 1, { "Audio", "Detail", "BluetoothLE", "Tutorial", "Controller", "Information", "Account" } },
        { true, 2, { "Audio", "Detail", "BluetoothLE", "Tutorial", "Information", "Account" } },
    };
    for (const auto& c : cases)
    {
        ShownMenu shown (c.connected, c.type);
        EXPECT_EQ (shown.menu->categories(), c.keys) << c.type;
        juce::StringArray titles;
        for (const auto& key : c.keys)
            titles.add (cellTitle (key));
        EXPECT_EQ (shown.rowTexts(), titles) << c.type;
        // The compact family greys the BluetoothLE row.
        auto* ble = shown.menu->tableView->cellForRow ({ 0, c.keys.indexOf ("BluetoothLE") });
        ASSERT_NE (ble, nullptr);
        const bool compact = c.connected && (c.type == 1 || c.type == 2);
        EXPECT_EQ (ble->getBackgroundColour() == juce::Colour (185, 185, 185), compact) << c.type;
        EXPECT_TRUE (PreferenceMenuViewController::versionText().startsWith ("Qamo Version"));
    }
}

TEST (SettingsMenu, AValueRowOpensItsListAndThePageShowsTheChosenValue)
{
    MenuSettings settings;
    ShownMenu shown (false, 0);
    auto* detail = shown.open ("Detail");
    ASSERT_NE (detail, nullptr);
    EXPECT_EQ (detail->title, cellTitle ("Detail"));
    ASSERT_NE (detail->currentView, nullptr);
    auto* page = detail->currentView.get();
    ASSERT_EQ (page->itemNameForAtIndexPath ({ 0, 0 }), "Quantize Size");
    auto* row = page->table->cellForRow ({ 0, 0 });
    ASSERT_NE (row, nullptr);
    EXPECT_EQ (row->textLabel->getText(), cellTitle ("Quantize Size"));
    EXPECT_EQ (row->detailLabel->getText(), "1/4 Beat");

    page->selectRow ({ 0, 0 });
    shown.screen.advance (1.0);
    ASSERT_EQ (shown.nav->viewControllers().size(), 3u);
    EXPECT_EQ (shown.nav->topViewController()->title, cellTitle ("Quantize Size"));
    auto* list = dynamic_cast<settings::ListView*> (shown.nav->topViewController()->getView());
    ASSERT_NE (list, nullptr);
    list->chooseValue (4);
    shown.screen.advance (1.0);
    shown.screen.window().layoutIfNeeded();
    ASSERT_EQ (shown.nav->viewControllers().size(), 2u);
    EXPECT_EQ (PreferenceManager::sharedManager().quantizeSize(), 4);
    page = detail->currentView.get();
    row = page->table->cellForRow ({ 0, 0 });
    ASSERT_NE (row, nullptr);
    EXPECT_EQ (row->detailLabel->getText(), "1 Beat") << "the fifth value on the settings page";
}

TEST (SettingsMenu, TheAudioPageWithoutRoutingShowsTheSplitRowsAsTheSwitchSays)
{
    MenuSettings settings;
    ShownMenu shown (false, 0);
    auto* audio = shown.open ("Audio");
    ASSERT_NE (audio, nullptr);
    auto& page = *audio->currentView;
    EXPECT_FALSE (page.canSelectAudioDevice);
    EXPECT_EQ (page.numberOfSections(), 3);
    EXPECT_EQ (page.numberOfRowsInSection (2), 1);
    EXPECT_EQ (page.itemNameForAtIndexPath ({ 2, 0 }), "Audio Split");
    PreferenceManager::sharedManager().setValue ("Audio Split", 1);
    page.reload();
    EXPECT_EQ (page.numberOfRowsInSection (2), 3);
    EXPECT_EQ (page.itemNameForAtIndexPath ({ 2, 1 }), "Headphone Volume");
    EXPECT_EQ (page.itemNameForAtIndexPath ({ 2, 2 }), "Cue/Master ratio");
    // A switch row reads its getter.
    EXPECT_TRUE (settings::PreferenceView::isOn ("Audio Split"));
    EXPECT_FALSE (settings::PreferenceView::isOn ("Unknown"));
}

TEST (SettingsMenu, ADisconnectOnTheControllerPageReturnsToTheMenuHalfASecondLater)
{
    MenuSettings settings;
    ShownMenu shown (true, 3);
    ASSERT_NE (shown.open ("Controller"), nullptr);
    ASSERT_EQ (shown.nav->viewControllers().size(), 2u);
    auto deckScreen = deck::JogMainViewController::sharedInstance();
    deckScreen->TikoConnect_ = false;
    deckScreen->ConnectDeviceType_ = 0;
    platform::NotificationCenter::defaultCenter().post ("DeviceNotificationDisconnectController");
    shown.screen.advance (0.4);
    EXPECT_EQ (shown.nav->viewControllers().size(), 2u);
    shown.screen.advance (0.2);
    EXPECT_EQ (shown.nav->viewControllers().size(), 1u);
    EXPECT_FALSE (shown.menu->withConnected);
}

TEST (SettingsMenu, TheMenusEndIsAnnouncedOnce)
{
    MenuSettings settings;
    int ends = 0;
    int observer = 0;
    platform::NotificationCenter::defaultCenter().addObserver (&observer, "PreferenceNotificationWillDealloc", nullptr,
                                                                [&] (const platform::Notification&) { ++ends; });
    {
        ShownMenu shown (false, 0);
        shown.menu->onClose();
        shown.screen.advance (1.0);
        shown.nav.reset();
    }
    platform::NotificationCenter::defaultCenter().removeObserver (&observer);
    EXPECT_EQ (ends, 1);
}
