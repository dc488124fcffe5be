#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <vector>

namespace djplay
{

// One alert of the firmware update flow: localised title and message, and
// its buttons in the order they were added. The flow may change the message
// of an alert on screen (the installing progress).
struct FirmwareAlert
{
    enum class Kind
    {
        updateAvailable,
        verifying,
        upToDate,
        updateGuide,
        cancelled,
        downloading,
        installing,
        complete,
        networkError,
        updateError
    };

    struct Action
    {
        juce::String title;
        bool cancelStyle = false; // otherwise the default style
        std::function<void()> effect;
    };

    Kind kind = Kind::verifying;
    juce::String title, message;
    std::vector<Action> actions;
};

// Where the flow's alerts and the agreement screen appear: the screens'
// alert presenter in the application, the console in djmidi, a recording in
// tests. A tapped action dismisses its alert first, then runs its effect;
// the agreement screen likewise dismisses itself before it calls back.
//
// Threads: message thread only.
class FirmwareAlertPresenter
{
public:
    virtual ~FirmwareAlertPresenter() = default;

    // Puts the alert on top.
    virtual void showAlert (std::shared_ptr<FirmwareAlert> alert) = 0;
    // The alert on top, or null when nothing is shown or the top is not an
    // alert (the agreement screen).
    virtual std::shared_ptr<FirmwareAlert> topAlert() = 0;
    // Removes what is on top; completion runs once it is gone.
    virtual void dismissTop (bool animated, std::function<void()> completion) = 0;
    // The flow changed the message of an alert on screen.
    virtual void messageChanged (FirmwareAlert& alert) { (void) alert; }
    // The licence agreement with its two outcomes.
    virtual void showAgreement (std::function<void()> agree, std::function<void()> cancel) = 0;
};

} // namespace djplay
