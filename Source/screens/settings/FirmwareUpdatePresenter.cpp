/*
 * Puts the alerts and the agreement screen of the firmware update flow on the window and takes
 * them away again. The flow itself runs in the navigator, which is built on this presenter;
 * install creates both and hooks the launch into the preference view. A list of shown screens
 * links an alert object of the flow to the controller displaying it, so that its message can be
 * changed later. The screens are held weakly there, and entries whose screen has gone are dropped
 * before the list is added to or searched for the top alert.
 */
#include "FirmwareUpdatePresenter.h"
#include "PreferenceView.h"

#include "Source/Common/Tools/LogSink.h"
#include "Source/Platform/Foundation/MainQueue.h"
#include "Source/Platform/UI/AlertController.h"
#include "Source/Platform/UI/Label.h"
#include "Source/Platform/UI/Window.h"
#include "Source/controller/UpdateNavigator.h"
#include "Source/screens/shell/AgreementViewController.h"

#include <algorithm>

namespace settings
{
namespace
{
constexpr double kAgreementWidth = 850.0, kAgreementHeight = 1068.0;

// The application's flow and its presenter (install .. uninstall).
struct Installed
{
    // The order of these two matters: members are destroyed in reverse, so the navigator goes
    // before the presenter it works with.
    std::unique_ptr<FirmwareUpdatePresenter> presenter;
    std::unique_ptr<djplay::UpdateNavigator> navigator;
};

Installed& installed()
{
    static Installed flow;
    return flow;
}

// The alert's message label: the second label of its box.
ui::Label* messageLabelOf (ui::AlertController& alert)
{
    auto* root = alert.getView();
    if (root == nullptr || root->subviews().empty())
        return nullptr;
    // Relies on how the alert builds its view: the box is the root's first subview, and title and
    // message are its first two labels. An alert with fewer labels gives null, and its text then
    // stays as it is.
    int labels = 0;
    for (const auto& child : root->subviews().front()->subviews())
        if (auto* label = dynamic_cast<ui::Label*> (child.get()); label != nullptr && ++labels == 2)
            return label;
    return nullptr;
}
} // namespace

// The agreement screen's answers, each once.
class FirmwareUpdatePresenter::Agreement : public shell::AgreementViewControllerDelegate
{
public:
    Agreement (std::function<void()> agreeIn, std::function<void()> cancelIn) : agree (std::move (agreeIn)), cancel (std::move (cancelIn)) {}
    void didOnAgree() override { run (agree); }
    void didOnCancel() override { run (cancel); }

private:
    void run (std::function<void()>& chosen)
    {
        // The chosen answer is moved out before both are cleared, as it refers to one of them. It
        // then runs from a local variable: it may open another agreement, which replaces this
        // object, so no member is touched after the call. A second press, or cancel after agree,
        // finds nothing to run.
        auto effect = std::move (chosen);
        agree = nullptr;
        cancel = nullptr;
        if (effect)
            effect();
    }
    std::function<void()> agree, cancel;
};

FirmwareUpdatePresenter::FirmwareUpdatePresenter() = default;

FirmwareUpdatePresenter::~FirmwareUpdatePresenter()
{
    *alive = false;
}

ui::ViewController* FirmwareUpdatePresenter::topmostPresented()
{
    auto* window = ui::Window::keyWindow();
    auto* top = window != nullptr ? window->rootViewController() : nullptr;
    // With nothing presented the result is null, not the root controller. With an alert over a
    // settings screen over the root, the loop below ends at the alert.
    if (top == nullptr || top->presentedViewController() == nullptr)
        return nullptr;
    while (top->presentedViewController() != nullptr)
        top = top->presentedViewController();
    return top;
}

void FirmwareUpdatePresenter::prune()
{
    shown.erase (std::remove_if (shown.begin(), shown.end(),
                                 [] (const Shown& s) {
                                     auto screen = s.screen.lock();
                                     return screen == nullptr || screen->presentingViewController() == nullptr;
                                 }),
                 shown.end());
}

void FirmwareUpdatePresenter::showAlert (std::shared_ptr<djplay::FirmwareAlert> alert)
{
    if (alert == nullptr)
        return;
    auto controller = ui::AlertController::alert (alert->title, alert->message);
    for (const auto& action : alert->actions)
        controller->addAction ({ action.title, action.cancelStyle ? ui::AlertController::ActionStyle::cancel : ui::AlertController::ActionStyle::normal,
                                 action.effect });
    // Pruning must come before the new entry is added: its controller is not presented yet, so
    // pruning afterwards would throw it out again.
    prune();
    shown.push_back ({ alert, controller });
    ui::showAlertController (controller);
    vqxfrm::LogSink::write (("Settings: firmware alert: " + alert->title + " | " + alert->message).toStdString());
}

ui::AlertController* FirmwareUpdatePresenter::controllerOf (const djplay::FirmwareAlert& alert) const
{
    // Alerts are matched by address, not by content, so the flow has to pass the same object it
    // showed. The agreement's entry holds a null alert and cannot match.
    for (const auto& s : shown)
        if (s.alert.get() == &alert)
            if (auto screen = s.screen.lock(); screen != nullptr && screen->presentingViewController() != nullptr)
                return dynamic_cast<ui::AlertController*> (screen.get());
    return nullptr;
}

std::shared_ptr<djplay::FirmwareAlert> FirmwareUpdatePresenter::topAlert()
{
    prune();
    auto* top = topmostPresented();
    if (top == nullptr || dynamic_cast<ui::AlertController*> (top) == nullptr)
        return nullptr;
    for (const auto& s : shown)
        if (s.screen.lock().get() == top)
            return s.alert;
    // Another alert on top (not the flow's): the flow treats it as its own,
    // as the top-most alert controller.
    return std::make_shared<djplay::FirmwareAlert>();
}

void FirmwareUpdatePresenter::dismissTop (bool animated, std::function<void()> completion)
{
    // Only an alert or the flow's agreement screen goes, never the screen
    // the flow was started from.
    auto* top = topmostPresented();
    if (top != nullptr && (dynamic_cast<ui::AlertController*> (top) != nullptr || dynamic_cast<shell::AgreementViewController*> (top) != nullptr))
    {
        top->dismiss (animated, std::move (completion));
        return;
    }
    // With nothing to dismiss the completion is still owed, but it is posted to the main queue so
    // that it does not run inside the caller. It is dropped if the presenter has gone by then; the
    // test is whether the shared flag still exists, not its value.
    if (completion)
        platform::MainQueue::dispatchAsync ([weak = std::weak_ptr<bool> (alive), completion] {
            if (weak.lock() != nullptr)
                completion();
        });
}

void FirmwareUpdatePresenter::messageChanged (djplay::FirmwareAlert& alert)
{
    if (auto* controller = controllerOf (alert))
        if (auto* label = messageLabelOf (*controller))
            label->setText (alert.message);
}

void FirmwareUpdatePresenter::showAgreement (std::function<void()> agree, std::function<void()> cancel)
{
    // Replaces the answers of any earlier agreement, whose callbacks are then no longer held here.
    agreement = std::make_shared<Agreement> (std::move (agree), std::move (cancel));
    auto screen = std::make_shared<shell::AgreementViewController>();
    screen->setAgreementDelegate (agreement);
    screen->preferredContentSize = { kAgreementWidth, kAgreementHeight };
    prune();
    shown.push_back ({ nullptr, screen });
    auto* window = ui::Window::keyWindow();
    auto* top = topmostPresented();
    // topmostPresented leaves out the root, so the root is used when nothing lies over it. Without
    // a window nothing is presented, and the entry added above is pruned next time because its
    // screen no longer exists.
    if (top == nullptr && window != nullptr)
        top = window->rootViewController();
    if (top != nullptr)
        top->present (screen, true);
}

void FirmwareUpdatePresenter::install (djplay::FWUpdaterSlot& slot)
{
    auto& flow = installed();
    // The old navigator must go first, since the next line destroys the presenter it was using.
    flow.navigator.reset();
    flow.presenter = std::make_unique<FirmwareUpdatePresenter>();
    flow.navigator = std::make_unique<djplay::UpdateNavigator> (*flow.presenter, slot);
    // The launcher looks the navigator up at each call and captures nothing, so it cannot hold on
    // to one that a later install has replaced.
    PreferenceView::firmwareUpdateLauncher() = [] (int launchType, const juce::String& deviceName) {
        if (auto* running = navigator())
            running->launch (launchType, deviceName);
    };
}

void FirmwareUpdatePresenter::uninstall()
{
    // The launcher is taken away first so that no launch can come in during the teardown; after
    // that the navigator goes before its presenter.
    PreferenceView::firmwareUpdateLauncher() = nullptr;
    auto& flow = installed();
    flow.navigator.reset();
    flow.presenter.reset();
}

djplay::UpdateNavigator* FirmwareUpdatePresenter::navigator()
{
    // Null before install and after uninstall, so callers have to test it, as the launcher does.
    return installed().navigator.get();
}

} // namespace settings
