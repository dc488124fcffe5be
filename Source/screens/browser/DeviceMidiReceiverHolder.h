#pragma once

#include "DeviceMidiReceiver.h"

#include <vector>

namespace browser
{

// The browser's focus for the controller: the receivers from the tab bar
// down to the innermost page of the shown tab, and which one has the
// focus. Pushing and popping move the focus without bounds checks against
// the list (rebuilt on each navigation); reading clamps it to the last one.
//
// Threads: the main thread.
class DeviceMidiReceiverHolder
{
public:
    std::vector<DeviceMidiReceiver*> receivers;
    int currentIndex = 0;

    void addReceiver (DeviceMidiReceiver* receiver) { receivers.push_back (receiver); }
    // Empties the list; the focus stays where it was.
    void clear() { receivers.clear(); }
    // None for an empty list; a focus at or past the end is first set to
    // the last receiver.
    DeviceMidiReceiver* currentReceiver();
    void pushReceiver() { ++currentIndex; }
    void popReceiver() { currentIndex = currentIndex - 1 < 0 ? 0 : currentIndex - 1; }
};

} // namespace browser
