#pragma once

#include "Source/Platform/UI/AlertController.h"

namespace deck
{

// Told when an automix alert is about to leave the screen, however it goes
// (its button, or a dismissal from elsewhere).
class AutomixAlertDelegate
{
public:
    virtual ~AutomixAlertDelegate() = default;
    virtual void onAlertWillDisappear() = 0;
};

// The automix manager's alert: an alert controller that, when it is about
// to disappear, first does the alert's own handling, then tells its
// delegate (not owned; whoever sets it clears it before it goes).
//
// Threads: the main thread only.
class AutomixAlert : public ui::AlertController
{
public:
    AutomixAlert (const juce::String& title, const juce::String& message);

    AutomixAlertDelegate* delegate = nullptr;

    void viewWillDisappear (bool animated) override;
};

} // namespace deck
