// Pairing the entry controller from the settings' pairing screen, over the
// real bridge and engine (the offline output device): the scripted central's
// connection makes the device a port of the loopback MIDI back-end, the
// controller layer connects it, the bridge reports "KZT-410" and the deck
// screen takes the entry layout. A second tap disconnects it as the user's
// own: the deck screen shows no caution and goes back to the standalone
// layout. Settings in a folder of the test's own, the clock manual.

#include "app/EngineTestRig.h"
#include "screens/deck/DeckScreenLiveSupport.h"

#include "Source/DJSystemFunction/UI/DJSystemFunctionCallBack.h"
#include "Source/Platform/BleMidi/ScriptedBleMidi.h"
#include "Source/Platform/Foundation/DocumentsFolder.h"
#include "Source/Platform/Foundation/UserDefaults.h"
#include "Source/Platform/Midi/LoopbackMidi.h"
#include "Source/Platform/UI/NavigationController.h"
#include "Source/controller/DeviceManager.h"
#include "Source/controller/DeviceServer.h"
#include "Source/screens/deck/CautionAlert.h"
#include "Source/screens/deck/JogbCommonView.h"
#include "Source/screens/deck/layouts/JogcView.h"
#include "Source/screens/settings/BLEViewController.h"
#include "Source/screens/settings/PreferenceMenuViewController.h"
#include "Source/settings/PreferenceManager.h"

#include "support/MessageThread.h"
#include "support/ui/Snapshot.h"

#include <gtest/gtest.h>

TEST (BlePairingOnTheDeckScreen, APairedEntryControllerGivesTheEntryLayoutAndItsDisconnectionIsTheUsers)
{
    enginetest::EngineRig rig (256, true, true);
    platform::UserDefaults::setStandardFile (rig.folder.file ("defaults.json"));
    platform::DocumentsFolder::set (rig.folder.get().getChildFile ("Documents").getFullPathName());
    auto backend = std::make_unique<platform::LoopbackMidi>();
    auto* midi = backend.get();
    platform::MidiBackend::set (std::move (backend));
    auto& registry = djplay::DeviceManager::getInstance();
    registry.initialize();
    // The test polls itself.
    djplay::DeviceServer::getInstance().switchPolling (true);
    djplay::DeviceServer::getInstance().switchPolling (false);

    std::unique_ptr<djplay::DJSystemFunction> facade;
    std::shared_ptr<deck::JogMainViewController> screen;
    std::shared_ptr<ui::Window> window;
    decktest::showLiveScreen (facade, screen, window);
    facade->getCallBack().setDelegate (screen.get());
    window->layoutIfNeeded();
    deck::CautionAlert::cautionAlertSlot().alert = nullptr;

    // A connected BLE-MIDI device becomes a MIDI port (BlueZ's MIDI driver
    // does that on Linux); the registry's poll finds it.
    auto owned = std::make_unique<platform::ScriptedBleMidi> (true);
    auto* central = owned.get();
    central->connectionHook = [midi] (const juce::String& name, bool connected) {
        if (connected)
            midi->addDevice (name);
        else
            midi->removeDevice (name);
        djplay::DeviceServer::getInstance().pollNow();
    };
    platform::BleMidiCentral::set (std::move (owned));
    central->addDevice ("dev-1", "KZT-410");

    const auto layout = [&] {
        const bool centre = ! screen->JogcView_->isHidden(), entry = ! screen->JogbCommonView1_->CfxSettingBtn_->isHidden();
        return centre && ! entry ? juce::String ("standalone") : ! centre && entry ? juce::String ("entry") : juce::String ("mixed");
    };
    const auto settle = [&] {
        testkit::pumpMessages (10);
        ui::Clock::shared().advance (1.2);
        window->layoutIfNeeded();
    };
    // The settings menu over the deck screen, on its pairing page; a tap on
    // the device, and the connection (or disconnection) done.
    const auto tapOnThePairingPage = [&] {
        auto nav = settings::PreferenceMenuViewController::makeSettingsMenu();
        screen->present (nav, false);
        window->layoutIfNeeded();
        auto* menu = dynamic_cast<settings::PreferenceMenuViewController*> (nav->viewControllers().front().get());
        menu->selectRow (menu->categories().indexOf ("BluetoothLE"));
        settle();
        auto pairing = std::dynamic_pointer_cast<settings::BLEViewController> (nav->viewControllers().back());
        EXPECT_NE (pairing, nullptr);
        if (pairing != nullptr)
            pairing->selectRow (0);
        central->finish ("dev-1");
        settle();
        pairing.reset();
        screen->dismiss (false);
        settle();
    };

    ASSERT_EQ (layout(), "standalone");
    tapOnThePairingPage();
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] { return screen->ConnectDeviceType_ == 3; }));
    // The layout follows the entry controller's splash (3.3 s).
    ui::Clock::shared().advance (3.4);
    settle();
    EXPECT_EQ (registry.getConnectedDeviceName(), "KZT-410");
    EXPECT_TRUE (screen->TikoConnect_);
    EXPECT_EQ (layout(), "entry");
    EXPECT_FALSE (screen->isDisconnectOperation_); // nothing was connected at the tap
    EXPECT_TRUE (testkit::matchesGolden (window->snapshot(), "deck-screen-entry-after-pairing"));

    tapOnThePairingPage();
    EXPECT_TRUE (screen->isDisconnectOperation_);
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] { return screen->ConnectDeviceType_ == 0; }));
    settle();
    EXPECT_EQ (registry.getConnectedDeviceName(), "");
    EXPECT_EQ (deck::CautionAlert::cautionAlertSlot().alert, nullptr); // the user's own disconnection
    EXPECT_EQ (layout(), "standalone");

    platform::BleMidiCentral::set (nullptr);
    decktest::closeLiveScreen (facade, screen, window);
    registry.shutDownDevices();
    testkit::pumpMessages (10);
    djplay::DeviceServer::deleteInstance();
    PreferenceManager::sharedManager().resetToDefaults();
    platform::DocumentsFolder::set ({});
    platform::UserDefaults::setStandardFile ({});
}
