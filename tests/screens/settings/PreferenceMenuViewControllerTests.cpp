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
#include "Source/screens/settings/PreferenceView.h"
#include "support/MessageThread.h"
#include "support/RecordingUrlOpener.h"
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

namespace
{
// The row of `key` on a category page (its index path), or none.
std::optional<ui::TableView::IndexPath> rowOf (settings::PreferenceView& page, const juce::String& key)
{
    for (int s = 0; s < page.numberOfSections(); ++s)
        for (int r = 0; r < page.numberOfRowsInSection (s); ++r)
            if (page.itemNameForAtIndexPath ({ s, r }) == key)
                return ui::TableView::IndexPath { s, r };
    return std::nullopt;
}
} // namespace

// Information: a link row opens its address, the about row pushes its page
// (empty until its view exists) and the firmware row names the connected
// controller. Account: without a log-in every account row greys and takes
// no touches, and a tap on it changes nothing.
TEST (SettingsMenu, LinkFirmwareAboutAndAccountRows)
{
    MenuSettings settings;
    testkit::RecordingUrlOpener opener;
    {
        ShownMenu shown (false, 0);
        auto* information = shown.open ("Information");
        ASSERT_NE (information, nullptr);
        auto& page = *information->currentView;
        const auto web = rowOf (page, "Qamo Web");
        ASSERT_TRUE (web.has_value());
        page.selectRow (*web);
        const auto record = opener.waitForRecord();
        ASSERT_EQ (record.size(), 2);
        EXPECT_EQ (record[1], PreferenceManager::preferenceItem ("Qamo Web")["DefaultValue"].toString());
        EXPECT_TRUE (record[1].startsWith ("https://"));

        const auto about = rowOf (page, "About Qamo");
        ASSERT_TRUE (about.has_value());
        page.selectRow (*about);
        shown.screen.advance (1.0);
        ASSERT_EQ (shown.nav->viewControllers().size(), 3u);
        EXPECT_EQ (shown.nav->topViewController()->title, cellTitle ("About Qamo"));
    }
    struct Case
    {
        bool connected;
        int type;
        const char* device;
    };
    for (const auto k : { Case { true, 3, "KZT-410" }, Case { false, 3, "KZT-410" }, Case { true, 1, "KZT-Tiko4" }, Case { false, 0, "KZT-Tiko4" } })
    {
        ShownMenu shown (k.connected, k.type);
        EXPECT_EQ (settings::PreferenceView::firmwareDeviceName(), k.device) << k.type;
    }
    {
        ShownMenu shown (true, 3);
        std::vector<std::pair<int, juce::String>> launches;
        settings::PreferenceView::firmwareUpdateLauncher() = [&] (int type, const juce::String& name) { launches.push_back ({ type, name }); };
        auto* controller = shown.open ("Controller");
        ASSERT_NE (controller, nullptr);
        const auto firmware = rowOf (*controller->currentView, "Firmware Update for KZT-Fennick");
        ASSERT_TRUE (firmware.has_value());
        controller->currentView->selectRow (*firmware);
        settings::PreferenceView::firmwareUpdateLauncher() = nullptr;
        EXPECT_EQ (launches, (std::vector<std::pair<int, juce::String>> { { 0, "KZT-410" } }));
    }

    ShownMenu shown (false, 0);
    auto* account = shown.open ("Account");
    ASSERT_NE (account, nullptr);
    auto& page = *account->currentView;
    for (const char* key : { "Beatport", "MixCloud", "SoundCloud" })
    {
        const auto row = rowOf (page, key);
        ASSERT_TRUE (row.has_value()) << key;
        auto* cell = page.table->cellForRow (*row);
        ASSERT_NE (cell, nullptr) << key;
        // The answer comes from the background queue through the main one.
        ASSERT_TRUE (testkit::pumpMessagesUntil ([cell] { return ! cell->userInteractionEnabled; })) << key;
        EXPECT_EQ (cell->textLabel->getTextColour(), juce::Colour (128, 128, 128)) << key;
        EXPECT_EQ (cell->textLabel->getText(), cellTitle (key)) << key;
        page.selectRow (*row);
    }
    testkit::pumpMessages (20);
    EXPECT_EQ (shown.nav->viewControllers().size(), 2u);
}
