#pragma once

#include "LBDBData.h"

#include <juce_core/juce_core.h>

#include <functional>

namespace db
{

// Where the library's change notifications go: by default to the process's
// notification centre, delivered later on the main thread in posting order.
using NotificationPoster = std::function<void (const juce::String& name, const juce::NamedValueSet& userInfo)>;

struct LibraryNotifier
{
    // Queues the notification on the main thread (platform::MainQueue) and
    // posts it there through platform::NotificationCenter::defaultCenter().
    static NotificationPoster mainThreadPoster();

    // A poster that drops every notification (processes without a message
    // loop).
    static NotificationPoster silentPoster();

    // The user information of a change notification: none without a record;
    // "nameID" for the taglist table; otherwise "uniqueID" (the record's id
    // as a number) and "audioType" (its low 16 bits).
    static juce::NamedValueSet userInfoFor (const juce::String& name, const LBDBData* data);
};

} // namespace db
