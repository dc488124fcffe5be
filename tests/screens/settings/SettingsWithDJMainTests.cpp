// The settings page's firmware row in the application: while the main
// object lives, the row launches the application's update flow over the UI
// manager's updater slot, whose alerts come over the window's screens; once
// it has gone, the row is inert.

#include "app/EngineTestRig.h"

#include "Source/Platform/Foundation/AppDirectory.h"
#include "Source/Platform/Foundation/DocumentsFolder.h"
#include "Source/Platform/Foundation/LocalizedString.h"
#include "Source/Platform/Foundation/UserDefaults.h"
#include "Source/Platform/UI/AlertController.h"
#include "Source/Platform/UI/Clock.h"
#include "Source/Platform/UI/Screen.h"
#include "Source/controller/UpdateNavigator.h"
#include "Source/engine/DjEngineIF.h"
#include "Source/screens/settings/FirmwareUpdatePresenter.h"
#include "Source/screens/settings/PreferenceView.h"
#include "Source/screens/shell/DJMain.h"

#include "support/MessageThread.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

TEST (DJMainSettings, TheFirmwareRowRunsTheApplicationsFlowWhileTheMainObjectLives)
{
    using settings::FirmwareUpdatePresenter;
    enginetest::EngineRig rig (256, true, true);
    testkit::TemporaryFolder documents;
    platform::DocumentsFolder::set (documents.get().getChildFile ("Documents").getFullPathName());
    platform::UserDefaults::setStandardFile (documents.file ("defaults.json"));
    // A user who ended the tutorial once: the deck screen opens without it.
    platform::UserDefaults::standard().setObject (juce::String ("0.1.0"), "TUTORIAL_END_VER");
    ui::Clock::shared().setManual (true);
    ui::Screen::setMain ({ 0.0, 0.0, 1334.0, 750.0 }, 1.0);
    {
        shell::ProjectLibrary library;
        library.setDemoTrackInstaller ([] (int) { return juce::String(); }, [] (int, const juce::String&) {});
        shell::DJMain::Services services;
        services.library = &library;
        services.warmUpMusicLibrary = [] {};
        shell::DJMain main (*djengine::DjEngineIF::getInstance(), services);
        ui::Clock::shared().advance (0.2);
        ASSERT_TRUE (main.isWindowShown());

        auto* flow = FirmwareUpdatePresenter::navigator();
        ASSERT_NE (flow, nullptr);
        ASSERT_TRUE (settings::PreferenceView::firmwareUpdateLauncher() != nullptr);
        EXPECT_TRUE (juce::File (platform::DirectoryPath::directoryPath (platform::appDirDownloads)).isDirectory());
        flow->setErrorDelayMs (0);
        // No controller is connected: the manual flow ends on the update
        // error alert over the deck screen.
        settings::PreferenceView::firmwareUpdateLauncher() (djplay::UpdateNavigator::manual, settings::PreferenceView::firmwareDeviceName());
        EXPECT_TRUE (flow->isRunning());
        const auto alertOnTop = [] { return dynamic_cast<ui::AlertController*> (FirmwareUpdatePresenter::topmostPresented()); };
        ASSERT_TRUE (testkit::pumpMessagesUntil ([&] { return alertOnTop() != nullptr; }));
        EXPECT_EQ (main.deckScreen().presentedViewController(), alertOnTop());
        EXPECT_EQ (alertOnTop()->title, platform::LocalizedString::get ("CautionUpdateError").replace ("XX", "-1"));
        alertOnTop()->buttonFor (platform::LocalizedString::get ("CommonButtunOK"))->sendActions (ui::Control::touchUpInside);
        ui::Clock::shared().advance (0.5);
        EXPECT_EQ (main.deckScreen().presentedViewController(), nullptr);
        EXPECT_FALSE (flow->isRunning());
    }
    EXPECT_EQ (FirmwareUpdatePresenter::navigator(), nullptr);
    EXPECT_FALSE (settings::PreferenceView::firmwareUpdateLauncher() != nullptr);
    platform::UserDefaults::setStandardFile ({});
    platform::DocumentsFolder::set ({});
}
