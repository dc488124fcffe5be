#pragma once

#include "Source/controller/FirmwareAlert.h"

#include <memory>
#include <vector>

namespace djplay
{
class FWUpdaterSlot;
class UpdateNavigator;
} // namespace djplay

namespace ui
{
class AlertController;
class ViewController;
} // namespace ui

namespace settings
{

// The firmware update flow on the screen: each alert of the flow is an
// alert over the top-most presented screen, its buttons the flow's actions
// (a tap dismisses the alert, then runs the action); the licence agreement
// is the agreement screen (850 × 1068 points), which dismisses itself before
// it answers; the installing progress replaces the message of the alert on
// top. Dismissing the top removes an alert or the agreement screen only.
// Each alert shown is a log line ("Settings: firmware alert: TITLE |
// MESSAGE").
//
// The application keeps one flow (install), launched by the settings page's
// firmware row.
//
// Threads: the main thread only.
class FirmwareUpdatePresenter : public djplay::FirmwareAlertPresenter
{
public:
    FirmwareUpdatePresenter();
    ~FirmwareUpdatePresenter() override;

    void showAlert (std::shared_ptr<djplay::FirmwareAlert> alert) override;
    std::shared_ptr<djplay::FirmwareAlert> topAlert() override;
    void dismissTop (bool animated, std::function<void()> completion) override;
    void messageChanged (djplay::FirmwareAlert& alert) override;
    void showAgreement (std::function<void()> agree, std::function<void()> cancel) override;

    // The screen showing `alert` while it is on screen, else null.
    ui::AlertController* controllerOf (const djplay::FirmwareAlert& alert) const;
    // The top-most presented screen of the key window (null: nothing is
    // presented over the root).
    static ui::ViewController* topmostPresented();

    // The application's flow over the UI manager's updater slot: made once,
    // and the settings page's firmware row launches it. Until uninstall.
    static void install (djplay::FWUpdaterSlot& slot);
    static void uninstall();
    // The installed flow, or null.
    static djplay::UpdateNavigator* navigator();

private:
    class Agreement;
    struct Shown
    {
        std::shared_ptr<djplay::FirmwareAlert> alert; // null: the agreement
        std::weak_ptr<ui::ViewController> screen;
    };
    // Drops what is no longer on screen.
    void prune();

    std::vector<Shown> shown;
    std::shared_ptr<Agreement> agreement;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);
};

} // namespace settings
