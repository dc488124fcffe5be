#pragma once

#include "PreferenceListener.h"

#include <juce_core/juce_core.h>

// Announces that a setting's stored value changed: posts the setting's
// notification name on the default notification centre (no object, no user
// information), then calls the matching operation of every registered
// PreferenceListener, from the last registered to the first. A title with no
// announcement ("Unit", the link rows, an unknown one) posts and calls
// nothing.
//
// Threads: any thread except the audio thread; everything runs on the
// caller's thread. The listener list has one lock: a post walks a snapshot of
// it and calls a listener only while it is still registered. removeListener
// returns only once no call of that listener runs on another thread, so a
// listener may leave (or be destroyed right after leaving) while posts run,
// and a listener may remove itself from inside its own call.
struct PreferenceNotification
{
    static void postNotification (const juce::String& title);

    // The notification name a title posts; empty for none.
    static juce::String notificationName (const juce::String& title);

    // Adds a listener once (a second add changes nothing).
    static void addListener (PreferenceListener* listener);
    static void removeListener (PreferenceListener* listener);
    static int numListeners();
};
