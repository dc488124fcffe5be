#include "FWUpdater.h"

namespace djplay
{

void FWUpdater::addListener (Listener* listener)
{
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void FWUpdater::removeListener (Listener* listener)
{
    listeners.removeFirstMatchingValue (listener);
}

void FWUpdater::callListeners (const std::function<void (Listener&)>& call)
{
    for (int i = listeners.size(); --i >= 0;)
    {
        if (i >= listeners.size())
            i = listeners.size() - 1;
        if (i < 0)
            break;
        call (*listeners.getUnchecked (i));
    }
}

} // namespace djplay
