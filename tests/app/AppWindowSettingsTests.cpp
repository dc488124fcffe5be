// The settings page's firmware row in the application's window: with the
// entry controller plugged in through the command interface, the settings
// button, the Controller page and the firmware row start the update flow,
// whose alerts come over the page (the list check, then the network error
// of a missing firmware server); OK closes the last one and the page is
// back.

#include "AppWindowSupport.h"

#include "Source/Platform/Foundation/LocalizedString.h"
#include "Source/Platform/Foundation/UserDefaults.h"
#include "Source/Platform/UI/AlertController.h"
#include "Source/Platform/UI/Clock.h"
#include "Source/Platform/UI/NavigationController.h"
#include "Source/Platform/UI/Screen.h"
#include "Source/Platform/UI/Window.h"
#include "Source/screens/deck/JogHeaderView.h"
#include "Source/screens/deck/JogMainViewController.h"
#include "Source/screens/settings/PreferenceDetailViewController.h"
#include "Source/screens/settings/PreferenceMenuViewController.h"
#include "Source/screens/settings/PreferenceView.h"
#include "support/ui/Snapshot.h"
#include "support/ui/XwdReader.h"

#include <gtest/gtest.h>

namespace
{
// Where the settings button, the menu's Controller row, the entry
// controller's firmware row and an alert's one button are in a 1334 × 750
// window (window pixels at scale 1), from the screens laid out headless.
struct FirmwarePoints
{
    juce::Point<int> settingsButton, controllerRow, firmwareRow, alertButton;
};

FirmwarePoints firmwarePoints (const testkit::TemporaryFolder& folder)
{
    platform::UserDefaults::setStandardFile (folder.file ("headless-settings.json"));
    ui::Clock::shared().setManual (true);
    ui::Screen::setMain ({ 0.0, 0.0, 1334.0, 750.0 }, 1.0);
    FirmwarePoints points;
    {
        // The deck screen as the application's root.
        auto window = std::make_shared<ui::Window> (ui::Rect (0.0, 0.0, 1334.0, 750.0), 1.0);
        const auto centre = [] (const ui::View& v, ui::Rect r) {
            const auto c = v.convertPointTo (r.getCentre(), nullptr);
            return juce::Point<int> ((int) c.x, (int) c.y);
        };
        auto deckScreen = deck::JogMainViewController::sharedInstance();
        deckScreen->TikoConnect_ = true;
        deckScreen->ConnectDeviceType_ = 3;
        window->setRootViewController (deckScreen);
        window->makeKey();
        window->layoutIfNeeded();
        const auto& button = *deckScreen->JogHeaderView_->SettingBtn_;
        points.settingsButton = centre (button, button.getBounds());
        auto nav = settings::PreferenceMenuViewController::makeSettingsMenu();
        deckScreen->present (nav, false);
        window->layoutIfNeeded();
        auto* menu = dynamic_cast<settings::PreferenceMenuViewController*> (nav->viewControllers().front().get());
        const int controller = menu->categories().indexOf ("Controller");
        points.controllerRow = centre (*menu->tableView, menu->tableView->rectForRow ({ 0, controller }));
        menu->selectRow (controller);
        ui::Clock::shared().advance (1.0);
        window->layoutIfNeeded();
        auto* detail = dynamic_cast<settings::PreferenceDetailViewController*> (nav->topViewController());
        auto& page = *detail->currentView;
        for (int s = 0; s < page.numberOfSections(); ++s)
            for (int r = 0; r < page.numberOfRowsInSection (s); ++r)
                if (page.itemNameForAtIndexPath ({ s, r }) == "Firmware Update for KZT-Fennick")
                    points.firmwareRow = centre (*page.table, page.table->rectForRow ({ s, r }));
        auto alert = ui::AlertController::alert ("t", "m");
        alert->addAction ({ platform::LocalizedString::get ("CommonButtunOK"), ui::AlertController::ActionStyle::cancel, nullptr });
        ui::showAlertController (alert);
        window->layoutIfNeeded();
        const auto* ok = alert->buttonFor (platform::LocalizedString::get ("CommonButtunOK"));
        points.alertButton = centre (*ok, ok->getBounds());
        deckScreen->dismiss (false);
        deckScreen->TikoConnect_ = false;
        deckScreen->ConnectDeviceType_ = 0;
        window->setRootViewController (nullptr);
    }
    platform::UserDefaults::setStandardFile ({});
    return points;
}
} // namespace

TEST (AppWindowSettings, TheFirmwareRowShowsTheUpdateFlowsAlertsOverTheControllerPage)
{
    if (! testkit::XvfbRunner::xvfbAvailable())
        GTEST_SKIP() << "no xvfb-run: scripts/setup installs xvfb";
    testkit::TemporaryFolder folder;
    const auto points = firmwarePoints (folder);
    ASSERT_FALSE (points.firmwareRow.isOrigin());
    const auto tap = [] (juce::Point<int> p) { return "tap " + juce::String (p.x) + " " + juce::String (p.y) + "\n"; };
    // Waits (at most 60 s) for the N-th firmware alert line, then for a
    // frame after 0.5 s (the alert comes without a fade).
    const char* const alertShown = "alertShown() { for i in $(seq 1 600); do [ \"$(grep -c 'Settings: firmware alert' out.txt)\" -ge \"$1\" ] && break; sleep 0.1; done;"
                                   " sleep 0.5; nextFrame; }\n";
    const auto run = underXvfb (
        folder, juce::String (kFrameFunctions) + kTapFunction + alertShown
                    + "unset XDG_CONFIG_HOME\nmkfifo in\n\"$APP\" --audio-device null --window --stdin --verbose < in > out.txt 2>&1 &\n"
                      "pid=$!\nexec 3> in\n"
                    + kWaitForDecks
                    + "echo 'vctl KZT-410' >&3\n"
                      "for i in $(seq 1 600); do grep -q 'entry layout is set' out.txt && break; sleep 0.1; done\n"
                      "nextFrame\nsleep 1\n"
                    + tap (points.settingsButton)
                    + "for i in $(seq 1 600); do grep -q 'the settings menu is open' out.txt && break; sleep 0.1; done\n"
                      "nextFrame\n"
                    + tap (points.controllerRow) + "xwd -root -silent -out page.xwd\n" + tap (points.firmwareRow)
                    + "alertShown 2\nxwd -root -silent -out alert.xwd\n" + tap (points.alertButton)
                    + "xwd -root -silent -out closed.xwd\n"
                      "echo quit >&3\nexec 3>&-\nwait $pid\necho \"exit $?\" >> out.txt\n");
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto out = folder.file ("out.txt").loadFileAsString();
    EXPECT_TRUE (out.contains ("exit 0")) << out;
    // Manual: the list check shows its alert, then the missing server's
    // network error.
    const juce::String line ("Settings: firmware alert: ");
    EXPECT_TRUE (out.contains (line + " | " + platform::LocalizedString::get ("CautionVerifyingUpdate"))) << out;
    EXPECT_TRUE (out.contains (line + platform::LocalizedString::get ("CommonError") + " | "
                               + platform::LocalizedString::get ("CautionCheckSettingNetwork")))
        << out;
    std::map<juce::String, juce::Image> shots;
    for (const char* name : { "page", "alert", "closed" })
    {
        const auto shot = testkit::readXwd (folder.file (juce::String (name) + ".xwd"));
        ASSERT_TRUE (shot.error.isEmpty()) << name << ": " << shot.error;
        shots[name] = shot.image.getClippedImage ({ 0, 0, 1334, 750 });
        testkit::writePng (shots[name], juce::File::getSpecialLocation (juce::File::tempDirectory)
                                            .getChildFile (juce::String ("settings-firmware-") + name + ".png"));
    }
    // The alert's button over the page, and the page as it was once the
    // alert has gone.
    const auto at = [&] (const char* name, juce::Point<int> p) { return shots[name].getPixelAt (p.x, p.y); };
    EXPECT_TRUE (differsVisibly (at ("alert", points.alertButton), at ("page", points.alertButton)));
    int differing = 0;
    for (int y = 100; y < 750; y += 5)
        for (int x = 0; x < 1334; x += 5)
            differing += differsVisibly (shots["page"].getPixelAt (x, y), shots["closed"].getPixelAt (x, y)) ? 1 : 0;
    EXPECT_EQ (differing, 0);
}
