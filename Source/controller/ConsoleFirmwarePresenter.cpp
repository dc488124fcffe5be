#include "ConsoleFirmwarePresenter.h"

#include <juce_events/juce_events.h>

namespace djplay
{

ConsoleFirmwarePresenter::ConsoleFirmwarePresenter (std::ostream& stream, bool consentGiven)
    : out (stream), consent (consentGiven)
{
}

void ConsoleFirmwarePresenter::showAlert (std::shared_ptr<FirmwareAlert> alert)
{
    out << (alert->title.isNotEmpty() ? alert->title + ": " : juce::String()) << alert->message << std::endl;
    stack.push_back (alert);
    if (alert->actions.empty())
        return;
    // With consent the default button, else the cancel one; an alert with
    // buttons of one style only gets its first.
    const auto* chosen = &alert->actions.front();
    for (const auto& action : alert->actions)
        if (action.cancelStyle != consent)
        {
            chosen = &action;
            break;
        }
    out << "> " << chosen->title << std::endl;
    answer ([this, alert, effect = chosen->effect] {
        if (! stack.empty() && stack.back() == alert)
            stack.pop_back();
        effect();
    });
}

std::shared_ptr<FirmwareAlert> ConsoleFirmwarePresenter::topAlert()
{
    return stack.empty() ? nullptr : stack.back();
}

void ConsoleFirmwarePresenter::dismissTop (bool, std::function<void()> completion)
{
    if (! stack.empty())
        stack.pop_back();
    if (completion)
        answer (std::move (completion));
}

void ConsoleFirmwarePresenter::messageChanged (FirmwareAlert& alert)
{
    const int percent = (int) alert.message.getFloatValue();
    if (percent == printedPercent)
        return;
    printedPercent = percent;
    out << alert.message << std::endl;
}

void ConsoleFirmwarePresenter::showAgreement (std::function<void()> agree, std::function<void()> cancel)
{
    out << "Licence agreement" << std::endl << "> " << (consent ? "agree" : "cancel") << std::endl;
    stack.push_back (nullptr);
    answer ([this, next = consent ? std::move (agree) : std::move (cancel)] {
        if (! stack.empty() && stack.back() == nullptr)
            stack.pop_back();
        next();
    });
}

void ConsoleFirmwarePresenter::answer (std::function<void()> effect)
{
    juce::MessageManager::callAsync ([held = std::weak_ptr<bool> (alive), effect = std::move (effect)] {
        if (held.lock() != nullptr)
            effect();
    });
}

} // namespace djplay
