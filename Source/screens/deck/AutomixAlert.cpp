/*
 * Passes the alert's disappearance on to an optional delegate, once the base class has done its
 * own part.
 */
#include "AutomixAlert.h"

namespace deck
{

AutomixAlert::AutomixAlert (const juce::String& title, const juce::String& message)
    : ui::AlertController (title, message, Style::alert)
{
}

void AutomixAlert::viewWillDisappear (bool animated)
{
    ui::AlertController::viewWillDisappear (animated);
    if (delegate != nullptr)
        delegate->onAlertWillDisappear();
}

} // namespace deck
