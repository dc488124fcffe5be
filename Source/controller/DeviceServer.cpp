#include "DeviceServer.h"

#include "DeviceEventKeys.h"

#include "Source/Platform/Midi/MidiBackend.h"

#include <memory>
#include <vector>

namespace djplay
{
namespace
{
std::mutex serverInstanceLock;
// Made on first use, so that it goes at exit before the framework's statics.
std::unique_ptr<DeviceServer>& serverInstance()
{
    static std::unique_ptr<DeviceServer> instance;
    return instance;
}
} // namespace

DeviceServer& DeviceServer::getInstance()
{
    const std::lock_guard<std::mutex> held (serverInstanceLock);
    if (serverInstance() == nullptr)
        serverInstance().reset (new DeviceServer());
    return *serverInstance();
}

void DeviceServer::deleteInstance()
{
    std::unique_ptr<DeviceServer> gone;
    const std::lock_guard<std::mutex> held (serverInstanceLock);
    gone = std::move (serverInstance());
}

DeviceServer::DeviceServer()
{
    platform::MidiBackend::get().addChangeListener (this);
}

DeviceServer::~DeviceServer()
{
    stopTimer (kPollTimer);
    if (auto* backend = platform::MidiBackend::getWithoutCreating())
        backend->removeChangeListener (this);
}

void DeviceServer::switchPolling (bool on)
{
    if (! on)
    {
        stopTimer (kPollTimer);
        return;
    }
    if (isTimerRunning (kPollTimer))
        return;
    knownInputs.clear();
    startTimer (kPollTimer, kTickMs);
}

void DeviceServer::addCallback (DeviceServerCallback* callback)
{
    const std::lock_guard<std::recursive_mutex> held (callbackLock);
    callbacks.insert (callback);
}

void DeviceServer::removeCallback (DeviceServerCallback* callback)
{
    const std::lock_guard<std::recursive_mutex> held (callbackLock);
    callbacks.erase (callback);
}

void DeviceServer::timerCallback (int timerId)
{
    if (timerId != kPollTimer)
        return;
    if (skipTick == 0)
        pollNow();
    skipTick = (skipTick + 1) % 2;
}

void DeviceServer::pollNow()
{
    auto current = platform::MidiBackend::get().findDevices (true);
    for (int i = current.size(); --i >= 0;)
        if (current[i].trim().isEmpty())
            current.remove (i);

    const auto tell = [this] (bool connect, const juce::String& name) {
        const std::lock_guard<std::recursive_mutex> held (callbackLock);
        // A copy: a callback may remove itself or another meanwhile.
        const std::vector<DeviceServerCallback*> copy (callbacks.begin(), callbacks.end());
        for (auto* callback : copy)
            if (callbacks.count (callback) != 0)
            {
                if (connect)
                    callback->connectDevice (DeviceEventKeys::DeviceMIDI, name);
                else
                    callback->disconnectDevice (DeviceEventKeys::DeviceMIDI, name);
            }
    };
    for (const auto& name : knownInputs)
        if (! current.contains (name))
            tell (false, name);
    const auto before = knownInputs;
    knownInputs = current;
    for (const auto& name : current)
        if (! before.contains (name))
            tell (true, name);
}

void DeviceServer::actionListenerCallback (const juce::String& message)
{
    const auto pieces = juce::StringArray::fromTokens (message, ",", "");
    if (pieces.size() < 2 || ! pieces[0].equalsIgnoreCase ("disconnect"))
        return;
    const auto& name = pieces[1];
    if (! knownInputs.contains (name))
        return;
    const std::lock_guard<std::recursive_mutex> held (callbackLock);
    const std::vector<DeviceServerCallback*> copy (callbacks.begin(), callbacks.end());
    for (auto* callback : copy)
        if (callbacks.count (callback) != 0)
            callback->disconnectDevice (DeviceEventKeys::DeviceMIDI, name);
    knownInputs.remove (knownInputs.indexOf (name));
}

} // namespace djplay
