#include "StreamingListenerList.h"

#include <algorithm>

namespace streaming
{

void StreamingListenerList::addListener (StreamingListener* listener)
{
    if (listener == nullptr)
        return;
    const std::lock_guard<std::recursive_mutex> guard (lock);
    if (std::find (listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back (listener);
}

void StreamingListenerList::removeListener (StreamingListener* listener)
{
    const std::lock_guard<std::recursive_mutex> guard (lock);
    if (auto found = std::find (listeners.begin(), listeners.end(), listener); found != listeners.end())
        listeners.erase (found);
}

bool StreamingListenerList::contains (StreamingListener* listener) const
{
    return std::find (listeners.begin(), listeners.end(), listener) != listeners.end();
}

int StreamingListenerList::getNumListeners() const
{
    const std::lock_guard<std::recursive_mutex> guard (lock);
    return (int) listeners.size();
}

} // namespace streaming
