#include "DeviceMidiReceiverHolder.h"

#include <algorithm>

namespace browser
{

DeviceMidiReceiver* DeviceMidiReceiverHolder::currentReceiver()
{
    if (receivers.empty())
        return nullptr;
    if (currentIndex >= (int) receivers.size())
        currentIndex = (int) receivers.size() - 1;
    // A focus below the list (never made by pop) reads the first receiver.
    return receivers[(size_t) std::max (0, currentIndex)];
}

} // namespace browser
