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
#include "Source/settings/PreferenceNotification.h"
#include "Source/screens/settings/PreferenceView.h"
#include "Common/Streaming/SoundCloudFixture.h"
#include "Source/Platform/Foundation/LocalizedString.h"
#include "Source/Platform/Foundation/SecretStore.h"
#include "Source/Platform/UI/AlertController.h"
#include "Source/Platform/UI/Label.h"
#include "Source/Platform/UI/Slider.h"
#include "Source/recording/MixcloudApi.h"
#include "Source/screens/tutorial/TutorialView.h"
#include "Source/streaming/Facade/YvqStreamingManager.h"
#include "support/MessageThread.h"
#include "support/RecordingUrlOpener.h"
#include "support/TemporaryFolder.h"
#include "support/ui/HeadlessScreen.h"

#include <gtest/gtest.h>

namespace
{
using settings::PreferenceDetailViewController;
using settings::PreferenceMenuViewController;

// Gives a test its own settings file and undoes what it did to the shared deck screen. ShownMenu
// writes the connection there and leaves it, so without the reset in the destructor a later test
// would start with a controller connected.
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

// The settings menu on a headless screen. The "menu" pointer does not own anything: it is valid as
// long as "nav" keeps its first controller.
struct ShownMenu
{
    ShownMenu (bool connected, int type)
    {
        auto deckScreen = deck::JogMainViewController::sharedInstance();
        // The connection is set before the menu is made, because the menu's rows depend on it.
        deckScreen->TikoConnect_ = connected;
        deckScreen->ConnectDeviceType_ = type;
        nav = PreferenceMenuViewController::makeSettingsMenu();
        screen.root().present (nav, false);
        screen.window().layoutIfNeeded();
        menu = dynamic_cast<PreferenceMenuViewController*> (nav->viewControllers().front().get());
    }
    // Reads the titles from the built cells in row order. A missing cell is left out, which makes
    // the list shorter than the expected titles and so fails the comparison.
    juce::StringArray rowTexts()
    {
        juce::StringArray texts;
        for (int r = 0; r < menu->categories().size(); ++r)
            if (auto* cell = menu->tableView->cellForRow ({ 0, r }))
                texts.add (cell->textLabel->getText());
        return texts;
    }
    // Selects a category as a tap on its row would, and waits for the push to finish before laying
    // out the new page. The result is null when the controller on top is not a category page, so
    // callers check it first.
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

// Expected titles come from the same item table as the rows, so the tests do not depend on the
// wording.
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
    // Type 3 has the Controller row with or without the flag and type 1 has it here while
    // connected, but type 2 does not have it even when connected.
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
        // Greying needs the flag as well as the type. Type 2 is greyed although it has no
        // Controller row, so the two rules are separate.
        const bool compact = c.connected && (c.type == 1 || c.type == 2);
        // Compares two booleans, so a row that is grey when it should not be fails just like one
        // that is not grey when it should be.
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
    // A plain pointer into the category page's current view. It is fetched again after the list
    // closes, so that the test does not rely on the same view being kept.
    auto* page = detail->currentView.get();
    ASSERT_EQ (page->itemNameForAtIndexPath ({ 0, 0 }), "Quantize Size");
    auto* row = page->table->cellForRow ({ 0, 0 });
    ASSERT_NE (row, nullptr);
    EXPECT_EQ (row->textLabel->getText(), cellTitle ("Quantize Size"));
    // Nothing is stored yet, so the row shows the text of the default value, index 2.
    EXPECT_EQ (row->detailLabel->getText(), "1/4 Beat");

    page->selectRow ({ 0, 0 });
    shown.screen.advance (1.0);
    // The menu, the category page and the list.
    ASSERT_EQ (shown.nav->viewControllers().size(), 3u);
    EXPECT_EQ (shown.nav->topViewController()->title, cellTitle ("Quantize Size"));
    auto* list = dynamic_cast<settings::ListView*> (shown.nav->topViewController()->getView());
    ASSERT_NE (list, nullptr);
    // Chooses the fifth value directly, without a touch. The second that follows lets the pop
    // finish, and the layout pass then builds the page's rows with the new text.
    list->chooseValue (4);
    shown.screen.advance (1.0);
    shown.screen.window().layoutIfNeeded();
    ASSERT_EQ (shown.nav->viewControllers().size(), 2u);
    EXPECT_EQ (PreferenceManager::sharedManager().quantizeSize(), 4);
    page = detail->currentView.get();
    // The row is looked up again, since the return may have replaced the cell held before.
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
    // With the split off, the third section has just its switch row. Turned on, it has the volume
    // and ratio rows below it, three in all.
    EXPECT_EQ (page.numberOfRowsInSection (2), 1);
    EXPECT_EQ (page.itemNameForAtIndexPath ({ 2, 0 }), "Audio Split");
    // The value is set past the page's own switch, so the page has to be reloaded before its row
    // count is asked for again.
    PreferenceManager::sharedManager().setValue ("Audio Split", 1);
    page.reload();
    EXPECT_EQ (page.numberOfRowsInSection (2), 3);
    EXPECT_EQ (page.itemNameForAtIndexPath ({ 2, 1 }), "Headphone Volume");
    EXPECT_EQ (page.itemNameForAtIndexPath ({ 2, 2 }), "Cue/Master ratio");
    // A switch row reads its getter.
    EXPECT_TRUE (settings::PreferenceView::isOn ("Audio Split"));
    // A key without a getter reads as off and does not fail.
    EXPECT_FALSE (settings::PreferenceView::isOn ("Unknown"));
}

TEST (SettingsMenu, ADisconnectOnTheControllerPageReturnsToTheMenuHalfASecondLater)
{
    MenuSettings settings;
    ShownMenu shown (true, 3);
    ASSERT_NE (shown.open ("Controller"), nullptr);
    ASSERT_EQ (shown.nav->viewControllers().size(), 2u);
    auto deckScreen = deck::JogMainViewController::sharedInstance();
    // The deck screen's state is cleared before the notification goes out, as it would be after a
    // real disconnect: whoever answers it finds no controller.
    deckScreen->TikoConnect_ = false;
    deckScreen->ConnectDeviceType_ = 0;
    platform::NotificationCenter::defaultCenter().post ("DeviceNotificationDisconnectController");
    // The two steps lie on either side of the half second: after 0.4 the page is still there, and
    // after 0.6 in total it has gone.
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
    // Only its address is used, as the observer's identity for adding and removing.
    int observer = 0;
    platform::NotificationCenter::defaultCenter().addObserver (&observer, "PreferenceNotificationWillDealloc", nullptr,
                                                                [&] (const platform::Notification&) { ++ends; });
    {
        ShownMenu shown (false, 0);
        // The menu is closed first and then released, and the block's end also takes the screen
        // that presented it. All of this together may give one notification.
        shown.menu->onClose();
        shown.screen.advance (1.0);
        shown.nav.reset();
    }
    // Removed after the block, so a notification sent while the screen is being destroyed is
    // counted too.
    platform::NotificationCenter::defaultCenter().removeObserver (&observer);
    EXPECT_EQ (ends, 1);
}

namespace
{
// The row of `key` on a category page (its index path), or none.
std::optional<ui::TableView::IndexPath> rowOf (settings::PreferenceView& page, const juce::String& key)
{
    // Searches section by section and returns the first match. The result is an index path of the
    // moment: rows that appear or go can make it stale, so look it up again after a change.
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
    // Takes the place of the system's opener and records the address, so no browser starts during
    // the test.
    testkit::RecordingUrlOpener opener;
    {
        ShownMenu shown (false, 0);
        auto* information = shown.open ("Information");
        ASSERT_NE (information, nullptr);
        auto& page = *information->currentView;
        const auto web = rowOf (page, "Qamo Web");
        ASSERT_TRUE (web.has_value());
        page.selectRow (*web);
        // The record has two entries, and the address is the second.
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
    // Type 3 decides the name even without the connected flag. The other cases, among them no
    // controller at all, give the second name.
    for (const auto k : { Case { true, 3, "KZT-410" }, Case { false, 3, "KZT-410" }, Case { true, 1, "KZT-Tiko4" }, Case { false, 0, "KZT-Tiko4" } })
    {
        ShownMenu shown (k.connected, k.type);
        EXPECT_EQ (settings::PreferenceView::firmwareDeviceName(), k.device) << k.type;
    }
    {
        ShownMenu shown (true, 3);
        std::vector<std::pair<int, juce::String>> launches;
        // A shared launcher is replaced by one that writes into the local vector. It is cleared
        // again after the tap, before that vector goes out of scope.
        settings::PreferenceView::firmwareUpdateLauncher() = [&] (int type, const juce::String& name) { launches.push_back ({ type, name }); };
        auto* controller = shown.open ("Controller");
        ASSERT_NE (controller, nullptr);
        const auto firmware = rowOf (*controller->currentView, "Firmware Update for KZT-Fennick");
        ASSERT_TRUE (firmware.has_value());
        controller->currentView->selectRow (*firmware);
        settings::PreferenceView::firmwareUpdateLauncher() = nullptr;
        // The launcher receives the device name from firmwareDeviceName(), not the name in the
        // row's key, and 0 as its type although the connected type is 3.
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
        // The row already takes no touches; this selects it directly, so the selection code itself
        // has to ignore it too.
        page.selectRow (*row);
    }
    // Gives a wrongly started action time to show before the stack is counted: still the menu and
    // the Account page.
    testkit::pumpMessages (20);
    EXPECT_EQ (shown.nav->viewControllers().size(), 2u);
}

namespace
{
// The page's balloons (views tagged 1 over its table): their texts.
juce::StringArray balloonTexts (settings::PreferenceView& page)
{
    // The balloon is found by its tag among the table's own children, and its texts among the
    // balloon's children. Parts that are not labels are skipped, and without a balloon the result
    // is empty.
    juce::StringArray texts;
    for (const auto& child : page.table->subviews())
        if (child->tag == 1)
            for (const auto& part : child->subviews())
                if (auto* label = dynamic_cast<ui::Label*> (part.get()))
                    texts.add (label->getText());
    return texts;
}

// Finds the first switch that is a direct child of the cell, or null for a row without one.
ui::Switch* switchOf (ui::TableViewCell& cell)
{
    for (const auto& child : cell.subviews())
        if (auto* s = dynamic_cast<ui::Switch*> (child.get()))
            return s;
    return nullptr;
}

// A tutorial over the deck screen in the given lesson, gone with the case.
struct RunningTutorial
{
    // The lesson is put on the shared deck screen, so it has to exist before a page that should
    // follow it is opened. The destructor takes it off again whichever tutorial is there, so two
    // of these must not overlap.
    explicit RunningTutorial (int lesson)
    {
        auto deckScreen = deck::JogMainViewController::sharedInstance();
        view = std::make_shared<tutorial::TutorialView> (*deckScreen);
        view->selectMenuNum = lesson;
        deckScreen->tutorialView_ = view;
    }
    ~RunningTutorial() { deck::JogMainViewController::sharedInstance()->tutorialView_ = nullptr; }
    std::shared_ptr<tutorial::TutorialView> view;
};
} // namespace

// Account page with a SoundCloud account logged in against a loopback
// server: the row stays live; a tap logs out (the saved credentials go) and
// the reloaded row greys. Beatport (no service) greys.
TEST (SettingsMenu, ATapOnALoggedInAccountRowLogsOutAndTheRowGreys)
{
    MenuSettings settings;
    streamingtest::SoundCloudFixture soundCloud;
    // The facade and the tests use this service through plain pointers, so it is declared before
    // them and outlives them.
    auto service = soundCloud.makeLoggedInService();
    ASSERT_TRUE (service->isProbablyLoggedIn());
    streaming::YvqStreamingManager facade (service.get(), nullptr);
    // Installs the facade for the account rows and takes it out on every way out of the test,
    // including a failed ASSERT. Declared after the facade, it is destroyed first, so the shared
    // pointer does not outlast what it points to.
    struct AskedFacade
    {
        explicit AskedFacade (streaming::YvqStreamingManager& f) { settings::PreferenceView::streamingFacade() = &f; }
        ~AskedFacade() { settings::PreferenceView::streamingFacade() = nullptr; }
    } asked (facade);
    {
        ShownMenu shown (false, 0);
        auto* account = shown.open ("Account");
        ASSERT_NE (account, nullptr);
        auto& page = *account->currentView;
        const auto soundCloudRow = rowOf (page, "SoundCloud"), beatportRow = rowOf (page, "Beatport");
        ASSERT_TRUE (soundCloudRow.has_value() && beatportRow.has_value());
        auto* beatport = page.table->cellForRow (*beatportRow);
        // Greying is something to wait for, but a row that stays live gives no sign. The Beatport
        // row's answer is awaited first, and a few more messages then give the SoundCloud answer
        // time to arrive.
        ASSERT_TRUE (testkit::pumpMessagesUntil ([beatport] { return ! beatport->userInteractionEnabled; }));
        testkit::pumpMessages (50);
        auto* cell = page.table->cellForRow (*soundCloudRow);
        ASSERT_NE (cell, nullptr);
        EXPECT_TRUE (cell->userInteractionEnabled) << "logged in: the row stays live";
        EXPECT_NE (cell->textLabel->getTextColour(), juce::Colour (128, 128, 128));

        // The log-out and the reload do not finish within this call, so the test waits for the row
        // to turn grey and does not check at once.
        page.selectRow (*soundCloudRow);
        // The reload's rows are built at the next layout pass.
        ASSERT_TRUE (testkit::pumpMessagesUntil ([&] {
            page.table->layoutIfNeeded();
            // Asked for anew on every turn, as the reload may replace the cell and there may be
            // none until the layout pass.
            auto* shownCell = page.table->cellForRow (*soundCloudRow);
            return shownCell != nullptr && ! shownCell->userInteractionEnabled;
        }));
        EXPECT_FALSE (facade.isProbablyLoggedIn (streaming::YvqStreamingManager::soundCloud));
        // The saved secret has to be gone as well; otherwise the next start could log in again
        // from it.
        EXPECT_EQ (soundCloud.secrets.read (soundcloud::SoundCloudAuth::kSecretName), "");
        EXPECT_EQ (page.table->cellForRow (*soundCloudRow)->textLabel->getTextColour(), juce::Colour (128, 128, 128));
    }
}

// The Mixcloud row is live while a token is kept: a tap deletes the token,
// opens the service's account settings and greys the row; without a token
// it greys at once.
TEST (SettingsMenu, TheMixcloudRowLogsOutWhileSignedIn)
{
    MenuSettings settings;
    testkit::RecordingUrlOpener opener;
    // Declared before "unset", so the API lets go of this store before the store is destroyed.
    platform::SecretStore secrets (settings.folder.file ("Secrets"));
    vqxfrm::MixcloudApi::Config config;
    config.webBaseUrl = "https://127.0.0.1:9";
    vqxfrm::MixcloudApi::setup (config, &secrets);
    struct Unset
    {
        ~Unset() { vqxfrm::MixcloudApi::setup ({}, nullptr); }
    } unset;
    // Needs the setup above, which tells the API where to keep the token. It comes before the menu
    // opens, so the row finds a token when it is built.
    ASSERT_TRUE (vqxfrm::MixcloudApi::storeToken ("MixToken"));
    {
        ShownMenu shown (false, 0);
        auto* account = shown.open ("Account");
        ASSERT_NE (account, nullptr);
        auto& page = *account->currentView;
        const auto row = rowOf (page, "MixCloud");
        ASSERT_TRUE (row.has_value());
        // No messages are pumped first: this row is settled when it is built, unlike the
        // SoundCloud one.
        EXPECT_TRUE (page.table->cellForRow (*row)->userInteractionEnabled);
        // An account row's title is centred on the whole row.
        const auto& title = *page.table->cellForRow (*row)->textLabel;
        EXPECT_NEAR (title.getFrame().getCentreX(), page.table->cellForRow (*row)->width() / 2.0, 1.0);
        page.selectRow (*row);
        const auto record = opener.waitForRecord();
        ASSERT_EQ (record.size(), 2);
        // The address is built on the configured base, which shows that the row takes it from the
        // setup.
        EXPECT_EQ (record[1], "https://127.0.0.1:9/settings/");
        EXPECT_EQ (vqxfrm::MixcloudApi::readToken(), "");
        // The rows are rebuilt in the layout pass, so the cell is fetched after it.
        page.table->layoutIfNeeded();
        auto* cell = page.table->cellForRow (*row);
        ASSERT_NE (cell, nullptr);
        EXPECT_FALSE (cell->userInteractionEnabled);
        EXPECT_EQ (cell->textLabel->getTextColour(), juce::Colour (128, 128, 128));
        // Signed out, a tap does nothing.
        page.selectRow (*row);
        testkit::pumpMessages (50);
        // The first record has been taken by waitForRecord(), so a file here would mean that the
        // second tap opened something.
        EXPECT_FALSE (opener.record.existsAsFile());
    }
}

// The tutorial's split lesson on the Audio page: only the split row and its
// switch act, a balloon points below the split row once; the switch turned
// on marks the step (and is then disabled) with the setup balloon in place of
// the earlier one; turned off, it clears the step and acts again. Another
// lesson restricts nothing.
TEST (SettingsMenu, TheSplitLessonLetsOnlyTheSplitSwitchActAndGuidesIt)
{
    // The first lesson has a block of its own: its end clears the shared tutorial pointer, which
    // would take away the second lesson if that were already set.
    MenuSettings settings;
    {
        RunningTutorial lesson (1);
        ShownMenu shown (false, 0);
        auto* audio = shown.open ("Audio");
        ASSERT_NE (audio, nullptr);
        auto* autoGain = audio->currentView->table->cellForRow ({ 0, 0 });
        ASSERT_NE (autoGain, nullptr);
        EXPECT_TRUE (autoGain->userInteractionEnabled);
        ASSERT_NE (switchOf (*autoGain), nullptr);
        EXPECT_TRUE (switchOf (*autoGain)->isEnabled());
    }
    RunningTutorial lesson (2);
    ShownMenu shown (false, 0);
    auto* audio = shown.open ("Audio");
    ASSERT_NE (audio, nullptr);
    auto& page = *audio->currentView;
    ASSERT_EQ (page.itemNameForAtIndexPath ({ 2, 0 }), "Audio Split");
    // The page remembers where the split row is, and the balloon is placed from that.
    EXPECT_EQ (page.spritIndexPath, (ui::TableView::IndexPath { 2, 0 }));
    EXPECT_TRUE (page.tutorialDraw);
    EXPECT_EQ (balloonTexts (page), juce::StringArray ({ platform::LocalizedString::get ("TutorialHeadphoneKZT410_06Word01") }));
    // The balloon's target: below the two sections above the split row.
    const auto target = page.getTargetFrame ({ 2, 0 });
    double above = 0.0;
    for (const char* key : { "Auto Gain", "Master Vol." })
    {
        const auto item = PreferenceManager::preferenceItem (key);
        // A section's height is its header, its row and its footer. "Auto Gain" and "Master Vol."
        // are one section each above the split row, so their sums together give the target's top.
        above += (double) item["HeaderHeight"] + (double) item["RowHeight"] + (double) item["FooterHeight"];
    }
    EXPECT_DOUBLE_EQ (target.getY(), above);
    EXPECT_DOUBLE_EQ (target.getHeight(), (double) PreferenceManager::preferenceItem ("Audio Split")["RowHeight"]);

    auto* autoGain = page.table->cellForRow ({ 0, 0 });
    auto* split = page.table->cellForRow ({ 2, 0 });
    ASSERT_TRUE (autoGain != nullptr && split != nullptr);
    // Both the row and its switch have to be off: a switch handles its own touches, and the row's
    // flag alone would not show that it is disabled.
    EXPECT_FALSE (autoGain->userInteractionEnabled);
    EXPECT_FALSE (switchOf (*autoGain)->isEnabled());
    EXPECT_TRUE (split->userInteractionEnabled);
    EXPECT_LT (split->textLabel->getFrame().getCentreX(), split->width() / 2.0 - 50.0) << "a switch row's title is on the left";
    ASSERT_NE (switchOf (*split), nullptr);
    ASSERT_TRUE (switchOf (*split)->isEnabled());

    // Setting the state from code does not send the action, so the next line sends it, as a finger
    // on the switch would.
    switchOf (*split)->setOn (true);
    switchOf (*split)->sendActions (ui::Control::valueChanged);
    EXPECT_TRUE (lesson.view->settingNextStep);
    EXPECT_TRUE (PreferenceManager::sharedManager().isOnAudioSplit());
    // One text in the list means that the earlier balloon was removed and not covered by the new
    // one.
    EXPECT_EQ (balloonTexts (page), juce::StringArray ({ platform::LocalizedString::get ("TutorialSetupKZT410_03Word01") }));
    page.table->layoutIfNeeded();
    // The flip rebuilds the table, so the old cell may no longer be the one shown and the row is
    // fetched again.
    split = page.table->cellForRow ({ 2, 0 });
    ASSERT_NE (split, nullptr);
    EXPECT_FALSE (switchOf (*split)->isEnabled()) << "the step is done";
    // With the split on, the section has grown to three rows. The new ones must be restricted as
    // well, though they did not exist when the lesson began.
    EXPECT_FALSE (page.table->cellForRow ({ 2, 1 })->userInteractionEnabled) << "the split section's new rows";

    // The step taken back (as the lesson's own retry does): the switch acts
    // again; turned off, the step stays clear and the switch live.
    lesson.view->settingNextStep = false;
    // The rows take the step into account when they are built, so clearing it has no effect on the
    // disabled switch until a reload.
    page.table->reloadData();
    page.table->layoutIfNeeded();
    switchOf (*page.table->cellForRow ({ 2, 0 }))->setOn (false);
    switchOf (*page.table->cellForRow ({ 2, 0 }))->sendActions (ui::Control::valueChanged);
    EXPECT_FALSE (lesson.view->settingNextStep);
    page.table->layoutIfNeeded();
    EXPECT_TRUE (switchOf (*page.table->cellForRow ({ 2, 0 }))->isEnabled());
    EXPECT_FALSE (PreferenceManager::sharedManager().isOnAudioSplit());
    // Turning the split off keeps the setup balloon: neither the earlier text returns nor a second
    // balloon appears.
    EXPECT_EQ (balloonTexts (page), juce::StringArray ({ platform::LocalizedString::get ("TutorialSetupKZT410_03Word01") }));
}

// Every switch of the Audio, Detail and Controller pages: a flip writes the
// new state to the settings file as a boolean (a fresh reader of the file,
// as the next start, reads it), posts the title's notification once and
// reads back through the page.
TEST (SettingsMenu, EachSwitchWritesPostsOnceAndIsReadFromTheFileByTheNextStart)
{
    MenuSettings settings;
    int flipped = 0;
    // The compact controller's page holds its switch.
    for (const auto& [category, type] : { std::pair { "Audio", 3 }, std::pair { "Detail", 3 }, std::pair { "Controller", 1 } })
    {
        ShownMenu shown (true, type);
        auto* detail = shown.open (category);
        ASSERT_NE (detail, nullptr) << category;
        auto& page = *detail->currentView;
        // The keys are gathered before any switch is flipped. Flipping "Audio Split" changes the
        // number of rows, so a walk over the live page could miss or repeat some.
        juce::StringArray keys;
        for (int s = 0; s < page.numberOfSections(); ++s)
            for (int r = 0; r < page.numberOfRowsInSection (s); ++r)
                if (PreferenceManager::preferenceItem (page.itemNameForAtIndexPath ({ s, r }))["UIComponentType"] == "UISwitch")
                    keys.add (page.itemNameForAtIndexPath ({ s, r }));
        EXPECT_FALSE (keys.isEmpty()) << category;
        for (const auto& key : keys)
        {
            page.table->layoutIfNeeded();
            // Looked up by key for each flip, because an earlier flip may have moved the row.
            const auto row = rowOf (page, key);
            ASSERT_TRUE (row.has_value()) << key;
            // Rows below the fold: scrolled into view.
            page.table->setContentOffset (std::max (0.0, page.table->contentOffset() + page.table->rectForRow (*row).getY() - 100.0));
            // Cells are built for the visible rows, so the scroll has to be followed by a layout
            // pass before the cell is asked for.
            page.table->layoutIfNeeded();
            auto* cell = page.table->cellForRow (*row);
            ASSERT_NE (cell, nullptr) << key;
            auto* control = switchOf (*cell);
            ASSERT_NE (control, nullptr) << key;
            // The target is the opposite of what is shown, so each flip is a change whatever the
            // default was.
            const bool on = ! control->isOn();
            // Some switches may have no notification. For those the name is empty, no observer is
            // added and the count is not checked.
            const auto name = PreferenceNotification::notificationName (key);
            int posts = 0, observer = 0;
            if (name.isNotEmpty())
                platform::NotificationCenter::defaultCenter().addObserver (&observer, name, nullptr,
                                                                            [&posts] (const platform::Notification&) { ++posts; });
            control->setOn (on);
            control->sendActions (ui::Control::valueChanged);
            // The callback holds a reference to "posts", which ends with this turn of the loop, so
            // it is removed before then.
            platform::NotificationCenter::defaultCenter().removeObserver (&observer);
            if (name.isNotEmpty())
            {
                EXPECT_EQ (posts, 1) << key;
            }
            // A second reader opened on the same file sees what has been written to disk, not what
            // the running settings hold in memory.
            platform::UserDefaults nextStart (settings.folder.file ("defaults.json"));
            const auto stored = nextStart.objectForKey (key);
            // Checked before the value, because the cast below would also accept a stored 1 or 0.
            EXPECT_TRUE (stored.isBool()) << key;
            EXPECT_EQ ((bool) stored, on) << key;
            EXPECT_EQ (settings::PreferenceView::isOn (key), on) << key;
            ++flipped;
        }
    }
    // Guards the loops themselves: if pages lost their switches, the checks inside would pass by
    // not running.
    EXPECT_GE (flipped, 8);
}

// The BluetoothLE row: greyed with a compact controller, whose tap shows the
// caution alert and opens nothing; otherwise the pairing page.
TEST (SettingsMenu, TheBluetoothRowOfACompactControllerAlertsInsteadOfOpening)
{
    MenuSettings settings;
    for (const bool compact : { true, false })
    {
        // The second round is type 3 without the connected flag, which leaves the row usable.
        ShownMenu shown (compact, compact ? 1 : 3);
        shown.menu->selectRow (shown.menu->categories().indexOf ("BluetoothLE"));
        shown.screen.advance (1.0);
        // Null both when nothing is presented and when what is presented is not an alert.
        auto* alert = dynamic_cast<ui::AlertController*> (shown.nav->presentedViewController());
        if (compact)
        {
            ASSERT_NE (alert, nullptr);
            EXPECT_EQ (alert->message, platform::LocalizedString::get ("Caution_UnableConnectToKZT410"));
            EXPECT_EQ (shown.nav->viewControllers().size(), 1u);
            // Presses the alert's own button, found by its text, and then waits for the dismissal.
            // The menu must be free of any presented controller afterwards.
            alert->buttonFor (platform::LocalizedString::get ("CommonButtunOK"))->sendActions (ui::Control::touchUpInside);
            shown.screen.advance (1.0);
            EXPECT_EQ (shown.nav->presentedViewController(), nullptr);
        }
        else
        {
            EXPECT_EQ (alert, nullptr);
            // The pairing page is pushed on the menu's stack and not presented over it, so the
            // count grows to 2.
            EXPECT_EQ (shown.nav->viewControllers().size(), 2u);
        }
    }
}
