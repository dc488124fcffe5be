// The Bluetooth LE pairing screen over a scripted central: reached from the
// settings menu; a tap connects or disconnects and shows the busy cover
// until the tenth timer tick; leaving the screen ends the cover, the timer
// and the scan; a device that vanishes while connecting leaves its row
// idle; a tap on the connected entry controller marks the user's own
// disconnection; without an adapter the screen says so.

#include "Source/screens/settings/BLEViewController.h"
#include "Source/screens/settings/PreferenceMenuViewController.h"

#include "Source/Platform/BleMidi/ScriptedBleMidi.h"
#include "Source/Platform/Foundation/UserDefaults.h"
#include "Source/Platform/UI/NavigationController.h"
#include "Source/screens/deck/JogMainViewController.h"
#include "Source/screens/shell/SizeCompatibility.h"
#include "Source/screens/tutorial/TutorialView.h"
#include "support/TemporaryFolder.h"
#include "support/ui/HeadlessScreen.h"
#include "support/ui/Snapshot.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
using settings::BLEViewController;

struct PairingScreen
{
    explicit PairingScreen (bool adapter = true)
    {
        platform::UserDefaults::setStandardFile (folder.file ("defaults.json"));
        auto owned = std::make_unique<platform::ScriptedBleMidi> (adapter);
        central = owned.get();
        platform::BleMidiCentral::set (std::move (owned));
        central->addDevice ("dev-1", "KZT-410");
        central->addDevice ("dev-2", "Other Keys", true);
        nav = settings::PreferenceMenuViewController::makeSettingsMenu();
        screen.root().present (nav, false);
        screen.window().layoutIfNeeded();
        auto* menu = dynamic_cast<settings::PreferenceMenuViewController*> (nav->viewControllers().front().get());
        menu->selectRow (menu->categories().indexOf ("BluetoothLE"));
        screen.advance (1.0);
        screen.window().layoutIfNeeded();
        pairing = std::dynamic_pointer_cast<BLEViewController> (nav->viewControllers().back());
    }
    ~PairingScreen()
    {
        pairing.reset();
        nav->dismiss (false);
        nav.reset();
        platform::BleMidiCentral::set (nullptr);
        platform::UserDefaults::setStandardFile ({});
    }
    bool covered() const { return ! pairing->indicatorView->isHidden() && pairing->indicatorView->indicator->isAnimating(); }
    void tick (double ticks) { screen.advance (ticks * BLEViewController::kTimerInterval); }

    testkit::TemporaryFolder folder;
    testkit::HeadlessScreen screen;
    platform::ScriptedBleMidi* central = nullptr;
    std::shared_ptr<ui::NavigationController> nav;
    std::shared_ptr<BLEViewController> pairing;
};
} // namespace

TEST (BlePairing, TheMenuOpensItAndTheCoverEndsOnTheTenthTick)
{
    PairingScreen shown;
    ASSERT_NE (shown.pairing, nullptr);
    EXPECT_EQ (shown.nav->topViewController()->title, "Connect KZT-410");
    EXPECT_TRUE (shown.central->isScanning());
    ASSERT_EQ (shown.pairing->devices().size(), 2u);
    EXPECT_EQ (shown.pairing->rowStateText (0), BLEViewController::kIdleText);
    EXPECT_EQ (shown.pairing->rowStateText (1), BLEViewController::kConnectedText);
    EXPECT_TRUE (shown.pairing->noAdapterLabel->isHidden());
    EXPECT_EQ (shown.pairing->tutorialBox, nullptr);
    // The controller's picture beside how to disconnect it.
    EXPECT_FALSE (ui::Image::named ("img_tutorial_KZT410").isNull());
    // The cover lies over the whole navigation.
    EXPECT_EQ (shown.pairing->indicatorView->superview(), shown.nav->getView());
    EXPECT_TRUE (testkit::matchesGolden (shown.screen.render(), "settings-ble-pairing"));

    shown.pairing->selectRow (0);
    EXPECT_TRUE (shown.covered());
    EXPECT_EQ (shown.pairing->indicatorView->getFrame(), shown.nav->getView()->getBounds());
    EXPECT_EQ (shown.pairing->indicatorView->indicator->getFrame().getWidth(), 80.0);
    EXPECT_TRUE (testkit::matchesGolden (shown.screen.render(), "settings-ble-pairing-busy"));
    shown.tick (9.5);
    EXPECT_EQ (shown.pairing->countOfTimer, 9);
    EXPECT_TRUE (shown.covered());
    shown.tick (1.0);
    EXPECT_FALSE (shown.covered());
    EXPECT_EQ (shown.pairing->timer, nullptr);
    EXPECT_EQ (shown.pairing->countOfTimer, 0);

    // A tap during the wait counts again from 0.
    shown.pairing->selectRow (1);
    shown.tick (5.5);
    shown.pairing->selectRow (1);
    shown.tick (9.5);
    EXPECT_TRUE (shown.covered());
    shown.tick (1.0);
    EXPECT_FALSE (shown.covered());
}

TEST (BlePairing, LeavingDuringTheWaitEndsCoverTimerAndScan)
{
    PairingScreen shown;
    shown.pairing->selectRow (0);
    ASSERT_TRUE (shown.covered());
    const auto cover = shown.pairing->indicatorView;
    std::weak_ptr<BLEViewController> page = shown.pairing;
    shown.pairing.reset();
    shown.nav->popViewController (false);
    EXPECT_TRUE (page.expired());
    EXPECT_TRUE (cover->isHidden());
    EXPECT_FALSE (cover->indicator->isAnimating());
    EXPECT_EQ (cover->superview(), nullptr);
    EXPECT_FALSE (shown.central->isScanning());
    // Nothing of the page runs later: the connect it began ends quietly.
    shown.tick (20.0);
    shown.central->finish ("dev-1");
}

TEST (BlePairing, ConnectDisconnectAndAVanishedDeviceLeaveRowsInTheirState)
{
    PairingScreen shown;
    auto& pairing = *shown.pairing;
    pairing.selectRow (0);
    EXPECT_EQ (pairing.rowStateText (0), BLEViewController::kConnectingText);
    shown.central->finish ("dev-1");
    EXPECT_EQ (pairing.rowStateText (0), BLEViewController::kConnectedText);
    pairing.selectRow (0);
    EXPECT_EQ (pairing.rowStateText (0), BLEViewController::kDisconnectingText);
    shown.central->finish ("dev-1", false); // refused: still connected
    EXPECT_EQ (pairing.rowStateText (0), BLEViewController::kConnectedText);
    pairing.selectRow (0);
    shown.central->finish ("dev-1");
    EXPECT_EQ (pairing.rowStateText (0), BLEViewController::kIdleText);

    // Vanishing mid-connect: the row goes, and comes back idle.
    pairing.selectRow (0);
    shown.central->removeDevice ("dev-1");
    ASSERT_EQ (pairing.devices().size(), 1u);
    EXPECT_EQ (pairing.devices()[0].name, "Other Keys");
    shown.central->addDevice ("dev-1", "KZT-410");
    ASSERT_EQ (pairing.devices().size(), 2u);
    EXPECT_EQ (pairing.rowStateText (1), BLEViewController::kIdleText);
    EXPECT_FALSE (shown.central->isPending ("dev-1"));
}

TEST (BlePairing, ATapOnTheConnectedEntryControllerIsTheUsersDisconnection)
{
    PairingScreen shown;
    // The mark is the deck screen's, which reads it when the controller goes.
    auto& deckScreen = *deck::JogMainViewController::sharedInstance();
    struct Case
    {
        const char* connected;
        bool editing;
        bool mark;
    };
    const Case cases[] = {
        { "KZT-410", false, true }, { "kzt-410", false, true }, { "KZT-Tiko4", false, false },
        { "", false, false },       { "Kzt-410", true, true },
    };
    for (const auto& c : cases)
    {
        deckScreen.isDisconnectOperation_ = ! c.mark;
        shown.pairing->connectedDeviceName = [&c] { return juce::String (c.connected); };
        shown.pairing->editing = c.editing;
        shown.pairing->selectRow (1);
        EXPECT_EQ (deckScreen.isDisconnectOperation_, c.mark) << c.connected;
        // In editing mode the tap shows no cover.
        EXPECT_EQ (shown.covered(), ! c.editing) << c.connected;
        shown.tick (11.0);
        shown.central->finish ("dev-2");
    }
    deckScreen.isDisconnectOperation_ = false;
}

TEST (BlePairing, WithoutAnAdapterTheScreenSaysSo)
{
    PairingScreen shown (false);
    EXPECT_FALSE (shown.pairing->noAdapterLabel->isHidden());
    EXPECT_EQ (shown.pairing->noAdapterLabel->getText(), BLEViewController::kNoAdapterText);
    EXPECT_TRUE (shown.pairing->devices().empty());
    EXPECT_FALSE (shown.central->isScanning());
}

// While the tutorial's set-up waits for the entry controller, the screen
// shows the tutorial's instruction at its top; each tap replaces the
// balloon (one at a time) and tells the tutorial a device was picked.
TEST (BlePairing, DuringTheTutorialsSetUpTheBoxShowsAndEachTapReplacesTheBalloon)
{
    testkit::TemporaryFolder settingsFolder;
    platform::UserDefaults::setStandardFile (settingsFolder.file ("defaults.json"));
    auto deckScreen = deck::JogMainViewController::sharedInstance();
    auto tutorialView = std::make_shared<tutorial::TutorialView> (*deckScreen);
    tutorialView->selectMenuNum = -2;
    deckScreen->tutorialView_ = tutorialView;
    {
        PairingScreen shown;
        auto& pairing = *shown.pairing;
        ASSERT_NE (pairing.tutorialBox, nullptr);
        EXPECT_EQ (pairing.tutorialBox->getText(), "Tap the KZT-410 to connect it.");
        const auto size = shell::SizeCompatibility::SizeMake (240.0, 40.0);
        EXPECT_EQ (pairing.tutorialBox->getFrame(), ui::Rect ((pairing.getView()->width() - size.width) / 2.0, 5.0, size.width, size.height));
        const auto balloons = [&] {
            const auto children = pairing.getView()->subviews();
            return std::count_if (children.begin(), children.end(), [] (const auto& v) { return v->tag == 1; });
        };
        EXPECT_EQ (balloons(), 0);
        pairing.selectRow (0);
        EXPECT_EQ (tutorialView->selectMenuNum, -1);
        EXPECT_EQ (balloons(), 1);
        EXPECT_TRUE (testkit::matchesGolden (shown.screen.render(), "settings-ble-pairing-tutorial"));
        shown.tick (11.0);
        shown.central->finish ("dev-1");
        pairing.selectRow (0);
        EXPECT_EQ (balloons(), 1);
        // The box stays with the table laid out again.
        shown.screen.window().layoutIfNeeded();
        EXPECT_EQ (pairing.tutorialBox->superview(), pairing.getView());
        EXPECT_EQ (pairing.tutorialBox->getFrame().getWidth(), size.width);
        shown.tick (11.0);
        shown.central->finish ("dev-1");
    }
    deckScreen->tutorialView_ = nullptr;
    tutorialView.reset();
    platform::UserDefaults::setStandardFile ({});
}
