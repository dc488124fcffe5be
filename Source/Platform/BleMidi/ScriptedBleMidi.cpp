/*
 * Keeps devices in a plain list and at most one waiting request per identifier. begin() answers at
 * once when there is no adapter or no such device; otherwise the request waits until finish() or
 * removeDevice() takes it out and answers it.
 */
#include "ScriptedBleMidi.h"

#include <algorithm>

namespace platform
{

std::vector<BleMidiDevice> ScriptedBleMidi::devices()
{
    return adapter ? list : std::vector<BleMidiDevice>();
}

void ScriptedBleMidi::addDevice (const juce::String& identifier, const juce::String& name, bool connected)
{
    // Adding a known identifier replaces the device: a waiting request ends with unknownDevice,
    // and the change is announced twice, for the removal and for the addition.
    removeDevice (identifier);
    list.push_back ({ identifier, name, connected });
    announceChange();
}

void ScriptedBleMidi::removeDevice (const juce::String& identifier)
{
    const auto found = std::find_if (list.begin(), list.end(), [&] (const BleMidiDevice& d) { return d.identifier == identifier; });
    if (found == list.end())
        return;
    // Copied because erase() invalidates the iterator, and the hook needs the name afterwards.
    const auto gone = *found;
    list.erase (found);
    if (gone.connected && connectionHook)
        connectionHook (gone.name, false);
    if (const auto waiting = pending.find (identifier); waiting != pending.end())
    {
        auto done = std::move (waiting->second.done);
        pending.erase (waiting);
        if (done)
            done (Result::unknownDevice);
    }
    announceChange();
}

void ScriptedBleMidi::begin (const juce::String& identifier, bool connecting, Done done)
{
    const bool known = std::any_of (list.begin(), list.end(), [&] (const BleMidiDevice& d) { return d.identifier == identifier; });
    if (! adapter || ! known)
    {
        if (done)
            done (adapter ? Result::unknownDevice : Result::noAdapter);
        return;
    }
    pending[identifier] = { connecting, std::move (done) };
}

void ScriptedBleMidi::finish (const juce::String& identifier, bool ok)
{
    const auto waiting = pending.find (identifier);
    if (waiting == pending.end())
        return;
    // Taken out before any callback runs, so done may start a new request for the same device
    // without it being erased here.
    auto job = std::move (waiting->second);
    pending.erase (waiting);
    if (ok)
        for (auto& device : list)
            if (device.identifier == identifier && device.connected != job.connecting)
            {
                // Reached only on a real change: finishing a connect on a device that was added as
                // connected leaves the hook silent.
                device.connected = job.connecting;
                if (connectionHook)
                    connectionHook (device.name, device.connected);
            }
    if (job.done)
        job.done (ok ? Result::done : Result::failed);
    announceChange();
}

} // namespace platform
