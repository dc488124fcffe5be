#pragma once

#include "Source/Platform/UI/AlertController.h"

#include <functional>
#include <memory>

namespace deck
{

// The caution alerts: user-facing errors and warnings by code (1000 to
// 1035), each a modal alert with the code's text and one button. One
// caution is on screen at a time: a new one first dismisses the one that is
// up (without animation; its buttons' handlers never run).
//
// Threads: a caution may be raised on any thread except the audio thread;
// it is built and shown on the main thread, at once when raised there, else
// in the order the raises reach the main queue.
class CautionAlert
{
public:
    // The one cell holding the caution on screen (null when none).
    struct Slot
    {
        std::shared_ptr<ui::AlertController> alert;
    };
    // Made on first use under a lock, then lives for the process.
    static Slot& cautionAlertSlot();

    struct Text
    {
        juce::String title, message;
    };
    // 1032: the titled network caution; a code of the table: no title and
    // the code's text; any other code: empty title and message.
    static Text textOf (int code);

    // A code alert with an OK button.
    static void show (int code);
    // A two-button code alert: the first (cancel-style) button titled with
    // the text of `firstKey` (Cancel when empty), the second with that of
    // `secondKey` (OK when empty); each clears the slot, then runs its
    // action when there is one.
    static void show (int code, const juce::String& firstKey, const juce::String& secondKey,
                      std::function<void()> firstAction, std::function<void()> secondAction);
    // An alert with a message of its own and an OK button.
    static void showMessage (const juce::String& message);
};

} // namespace deck
