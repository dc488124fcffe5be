#pragma once

#include "ViewController.h"

namespace ui
{

class Button;

// A message with a title and buttons (actions), shown as a centred alert or
// an action sheet (a popover from its source view). Tapping an action
// dismisses the alert, then runs the action's handler.
//
// Threads: the main thread only.
class AlertController : public ViewController
{
public:
    enum class Style { alert, actionSheet };
    enum class ActionStyle { normal, cancel, destructive };

    struct Action
    {
        juce::String title;
        ActionStyle style = ActionStyle::normal;
        std::function<void()> handler;
    };

    AlertController (const juce::String& title, const juce::String& message, Style style = Style::alert);

    // A new alert in alert style.
    static std::shared_ptr<AlertController> alert (const juce::String& title, const juce::String& message);

    void addAction (Action action);
    const std::vector<Action>& actions() const { return actionList; }
    const juce::String message;
    const Style style;

    // The button of an action, by its title (for tests and touches).
    Button* buttonFor (const juce::String& actionTitle) const;

protected:
    std::shared_ptr<View> loadView() override;
    void viewDidLoad() override;

private:
    std::vector<Action> actionList;
    std::vector<std::shared_ptr<Button>> buttons;
};

// Shows `alert` over the key window: on the root controller's presented
// controller when there is one, else on the root controller; animated. The
// alert's popover source view is set to the presenting controller's view.
void showAlert (std::shared_ptr<AlertController> alert);

// Shows `alert` without animation on the top-most presented controller of
// the key window (the root controller when nothing is presented).
void showAlertController (std::shared_ptr<AlertController> alert);

} // namespace ui
