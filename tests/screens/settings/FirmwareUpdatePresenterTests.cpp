// The firmware update flow on the screen: the flow's alerts as alerts over
// the top-most screen, their buttons, the installing progress in the alert
// on top, the agreement screen and the settings page's firmware row
// launching the application's flow.

#include "Source/screens/settings/FirmwareUpdatePresenter.h"
#include "Source/screens/settings/PreferenceView.h"

#include "Source/Platform/Foundation/LocalizedString.h"
#include "Source/Platform/Foundation/NotificationCenter.h"
#include "Source/Platform/Foundation/UserDefaults.h"
#include "Source/Platform/UI/AlertController.h"
#include "Source/Platform/UI/Label.h"
#include "Source/controller/FWUpdaterSlot.h"
#include "Source/controller/UpdateNavigator.h"
#include "Source/screens/shell/AgreementViewController.h"
#include "support/MessageThread.h"
#include "support/TemporaryFolder.h"
#include "support/ui/HeadlessScreen.h"

#include <gtest/gtest.h>

namespace
{
using settings::FirmwareUpdatePresenter;

juce::String localized (const char* key)
{
    return platform::LocalizedString::get (key);
}

ui::AlertController* alertOnTop()
{
    return dynamic_cast<ui::AlertController*> (FirmwareUpdatePresenter::topmostPresented());
}

// The message the alert on top shows.
juce::String shownMessage (ui::AlertController& alert)
{
    juce::StringArray texts;
    for (const auto& child : alert.getView()->subviews().front()->subviews())
        if (auto* label = dynamic_cast<ui::Label*> (child.get()))
            texts.add (label->getText());
    return texts.size() == 2 ? texts[1] : juce::String();
}

struct Flow
{
    Flow() { platform::UserDefaults::setStandardFile (folder.file ("defaults.json")); }
    ~Flow() { platform::UserDefaults::setStandardFile ({}); }

    void post (const char* name, juce::var info)
    {
        juce::NamedValueSet userInfo;
        userInfo.set (djplay::FWUpdaterSlot::kInfoKey, info);
        platform::NotificationCenter::defaultCenter().post (name, nullptr, userInfo);
    }

    testkit::TemporaryFolder folder;
    testkit::HeadlessScreen screen;
    djplay::FWUpdaterSlot slot { [] (const juce::String&) { return std::unique_ptr<djplay::FWUpdater>(); } };
    FirmwareUpdatePresenter presenter;
    djplay::UpdateNavigator navigator { presenter, slot, folder.file ("DL") };
};
} // namespace

// A manual launch with no controller connected ends on the update error
// alert (code -1 in its title); its OK dismisses it and ends the flow.
TEST (FirmwareUpdateScreen, WithoutAControllerTheUpdateErrorAlertShowsTheCodeAndItsOKEndsTheFlow)
{
    Flow f;
    f.navigator.setErrorDelayMs (0);
    f.navigator.launch (djplay::UpdateNavigator::manual, "KZT-410");
    ASSERT_TRUE (testkit::pumpMessagesUntil ([] { return alertOnTop() != nullptr; }));
    auto* alert = alertOnTop();
    EXPECT_EQ (alert->title, localized ("CautionUpdateError").replace ("XX", "-1"));
    EXPECT_EQ (shownMessage (*alert), localized ("Caution_UpdateFailureAndRebootKZT410"));
    ASSERT_EQ (alert->actions().size(), 1u);
    EXPECT_EQ (f.presenter.topAlert()->kind, djplay::FirmwareAlert::Kind::updateError);
    EXPECT_TRUE (f.navigator.isRunning());
    auto* ok = alert->buttonFor (localized ("CommonButtunOK"));
    ASSERT_NE (ok, nullptr);
    ok->sendActions (ui::Control::touchUpInside);
    f.screen.advance (0.5);
    EXPECT_EQ (FirmwareUpdatePresenter::topmostPresented(), nullptr);
    EXPECT_EQ (f.presenter.topAlert(), nullptr);
    EXPECT_FALSE (f.navigator.isRunning());
}

// The updater's progress shows the installing alert and then changes its
// message in place; the final status replaces it by the complete alert and
// empties the download folder.
TEST (FirmwareUpdateScreen, ProgressChangesTheInstallingAlertInPlaceAndTheStatusShowsTheResult)
{
    Flow f;
    // An automatic launch whose version request is refused shows nothing
    // and stays running; the transfer's notifications drive it on.
    f.navigator.launch (djplay::UpdateNavigator::automatic, "KZT-Tiko4");
    EXPECT_EQ (FirmwareUpdatePresenter::topmostPresented(), nullptr);
    f.folder.file ("DL/left.bin").replaceWithText ("x");

    f.post (djplay::FWUpdaterSlot::kProgressNotification, 0.5f);
    auto* installing = alertOnTop();
    ASSERT_NE (installing, nullptr);
    EXPECT_EQ (installing->title, localized ("Caution_DonotTurnOffKZTTiko4WithUpdating"));
    EXPECT_EQ (shownMessage (*installing), "50.00 %");
    EXPECT_TRUE (installing->actions().empty());
    f.post (djplay::FWUpdaterSlot::kProgressNotification, 0.75f);
    EXPECT_EQ (alertOnTop(), installing) << "one alert, its message changed";
    EXPECT_EQ (shownMessage (*installing), "75.00 %");

    f.post (djplay::FWUpdaterSlot::kStatusNotification, 0);
    f.screen.advance (0.5);
    auto* complete = alertOnTop();
    ASSERT_NE (complete, nullptr);
    EXPECT_NE (complete, installing);
    EXPECT_EQ (shownMessage (*complete), localized ("CautionCompleteUpdate"));
    EXPECT_FALSE (f.folder.file ("DL/left.bin").exists());
    complete->buttonFor (localized ("CommonButtunOK"))->sendActions (ui::Control::touchUpInside);
    f.screen.advance (0.5);
    EXPECT_EQ (FirmwareUpdatePresenter::topmostPresented(), nullptr);
    EXPECT_FALSE (f.navigator.isRunning());
}

// An alert with two buttons: the cancel-style one is the bold one; a tap
// dismisses, then runs its effect once. The agreement screen is no alert;
// its buttons dismiss it and answer once.
TEST (FirmwareUpdateScreen, ButtonsDismissThenAnswerAndTheAgreementIsAScreenOfItsOwn)
{
    Flow f;
    auto alert = std::make_shared<djplay::FirmwareAlert>();
    alert->kind = djplay::FirmwareAlert::Kind::updateAvailable;
    alert->title = "T";
    alert->message = "M";
    juce::StringArray ran;
    alert->actions.push_back ({ "Later", true, [&ran] { ran.add (alertOnTop() == nullptr ? "later, gone" : "later, shown"); } });
    alert->actions.push_back ({ "Now", false, [&ran] { ran.add ("now"); } });
    f.presenter.showAlert (alert);
    auto* shown = alertOnTop();
    ASSERT_NE (shown, nullptr);
    EXPECT_EQ (f.presenter.topAlert(), alert);
    EXPECT_EQ (f.presenter.controllerOf (*alert), shown);
    EXPECT_EQ (shown->actions()[0].style, ui::AlertController::ActionStyle::cancel);
    EXPECT_EQ (shown->actions()[1].style, ui::AlertController::ActionStyle::normal);
    shown->buttonFor ("Later")->sendActions (ui::Control::touchUpInside);
    f.screen.advance (0.5);
    EXPECT_EQ (ran, juce::StringArray ({ "later, gone" }));
    EXPECT_EQ (f.presenter.topAlert(), nullptr);

    // With no alert on top, the screen below (the settings menu) stays; the
    // completion still runs.
    auto page = std::make_shared<ui::ViewController>();
    f.screen.root().present (page, false);
    bool completed = false;
    f.presenter.dismissTop (true, [&completed] { completed = true; });
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&completed] { return completed; }));
    EXPECT_EQ (FirmwareUpdatePresenter::topmostPresented(), page.get());

    for (const bool agree : { true, false })
    {
        juce::StringArray answers;
        f.presenter.showAgreement ([&answers] { answers.add ("agree"); }, [&answers] { answers.add ("cancel"); });
        f.screen.advance (0.5);
        auto* screen = dynamic_cast<shell::AgreementViewController*> (FirmwareUpdatePresenter::topmostPresented());
        ASSERT_NE (screen, nullptr);
        EXPECT_EQ (f.presenter.topAlert(), nullptr) << "the agreement is not an alert";
        agree ? screen->onAgree() : screen->onCancel();
        f.screen.advance (0.5);
        EXPECT_EQ (FirmwareUpdatePresenter::topmostPresented(), page.get());
        EXPECT_EQ (answers, juce::StringArray ({ agree ? "agree" : "cancel" }));
    }
}

// The application's flow: the firmware row's launcher starts it (the
// device name of the row); uninstall leaves the row inert.
TEST (FirmwareUpdateScreen, TheInstalledFlowIsWhatTheFirmwareRowLaunches)
{
    Flow f;
    FirmwareUpdatePresenter::install (f.slot);
    ASSERT_NE (FirmwareUpdatePresenter::navigator(), nullptr);
    ASSERT_TRUE (settings::PreferenceView::firmwareUpdateLauncher() != nullptr);
    FirmwareUpdatePresenter::navigator()->setErrorDelayMs (0);
    settings::PreferenceView::firmwareUpdateLauncher() (djplay::UpdateNavigator::manual, "KZT-410");
    EXPECT_TRUE (FirmwareUpdatePresenter::navigator()->isRunning());
    ASSERT_TRUE (testkit::pumpMessagesUntil ([] { return alertOnTop() != nullptr; }));
    EXPECT_EQ (FirmwareUpdatePresenter::navigator()->getErrorCode(), -1);
    alertOnTop()->buttonFor (localized ("CommonButtunOK"))->sendActions (ui::Control::touchUpInside);
    f.screen.advance (0.5);
    EXPECT_FALSE (FirmwareUpdatePresenter::navigator()->isRunning());
    FirmwareUpdatePresenter::uninstall();
    EXPECT_EQ (FirmwareUpdatePresenter::navigator(), nullptr);
    EXPECT_FALSE (settings::PreferenceView::firmwareUpdateLauncher() != nullptr);
}
