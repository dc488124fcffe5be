#include "DeviceManager.h"

#include "ControllerModel.h"
#include "DeviceComponent.h"
#include "DeviceEventKeys.h"
#include "DeviceMidi.h"
#include "MidiMap.h"

#include "Source/Platform/Midi/MidiBackend.h"

#include "Source/Common/CommonMessage/CallFunctionOnMessageThread.h"

#include <juce_events/juce_events.h>

#include <algorithm>

namespace djplay
{

DeviceManager& DeviceManager::getInstance()
{
    static DeviceManager manager;
    return manager;
}

void DeviceManager::addListener (Listener* listener)
{
    const std::lock_guard<std::recursive_mutex> held (lock);
    listeners.insert (listener);
}

void DeviceManager::removeListener (Listener* listener)
{
    const std::lock_guard<std::recursive_mutex> held (lock);
    listeners.erase (listener);
}

std::vector<DeviceManager::Listener*> DeviceManager::listenersCopy() const
{
    const std::lock_guard<std::recursive_mutex> held (lock);
    return { listeners.begin(), listeners.end() };
}

juce::String DeviceManager::getDeviceAlias (const juce::String& deviceName) const
{
    const auto found = aliases.find (deviceName);
    return found != aliases.end() && found->second.isNotEmpty() ? found->second : deviceName;
}

bool DeviceManager::hasDeviceAlias (const juce::String& deviceName) const
{
    const auto found = aliases.find (deviceName);
    return found != aliases.end() && found->second.isNotEmpty();
}

void DeviceManager::registerComponent (DeviceComponent* component)
{
    if (component->getDeviceNumber() < 0 || component->getDeviceNumber() > 4)
        return;
    const std::lock_guard<std::recursive_mutex> held (lock);
    components.push_back (component);
}

void DeviceManager::unregisterComponent (DeviceComponent* component)
{
    const std::lock_guard<std::recursive_mutex> held (lock);
    components.erase (std::remove (components.begin(), components.end(), component), components.end());
}

void DeviceManager::tellListeners (void (Listener::*operation) (const juce::String&), const juce::String& name)
{
    // The lock is not held while a listener runs; one removed by an earlier
    // listener is skipped.
    for (auto* listener : listenersCopy())
    {
        bool registered = false;
        {
            const std::lock_guard<std::recursive_mutex> held (lock);
            registered = listeners.count (listener) != 0;
        }
        if (registered)
            (listener->*operation) (name);
    }
}

void DeviceManager::attach (const juce::String& deviceName, Output* newOutput)
{
    const std::lock_guard<std::recursive_mutex> held (lock);
    connectedNames.addIfNotAlreadyThere (deviceName);
    output = newOutput;
}

void DeviceManager::detach (const juce::String& deviceName, Output* oldOutput)
{
    const std::lock_guard<std::recursive_mutex> held (lock);
    connectedNames.removeString (deviceName);
    if (output == oldOutput)
        output = nullptr;
}

void DeviceManager::notifyDeviceConnected (const juce::String& deviceName)
{
    CallFunctionOnMessageThread (
        [this, name = normalizeDeviceName (deviceName)] { tellListeners (&Listener::deviceConnected, name); });
}

void DeviceManager::connect (const juce::String& deviceName, Output* newOutput)
{
    attach (deviceName, newOutput);
    notifyDeviceConnected (deviceName);
}

void DeviceManager::disconnect (const juce::String& deviceName)
{
    CallFunctionOnMessageThread ([this, deviceName] {
        {
            const std::lock_guard<std::recursive_mutex> held (lock);
            if (! connectedNames.contains (deviceName))
                return;
            connectedNames.removeString (deviceName);
            if (connectedNames.isEmpty())
                output = nullptr;
        }
        tellListeners (&Listener::deviceDisconnected, normalizeDeviceName (deviceName));
    });
}

// The poller never calls back once its owner (the application) switched it
// off and removed the registry; at exit neither outlives the other in use.
DeviceManager::~DeviceManager() = default;

void DeviceManager::initialize()
{
    CallFunctionOnMessageThread ([this] { DeviceServer::getInstance().addCallback (this); });
}

void DeviceManager::connectDevice (const juce::Identifier& kind, const juce::String& name)
{
    if (kind != DeviceEventKeys::DeviceMIDI)
        return;
    CallFunctionOnMessageThread ([this, name] {
        const std::lock_guard<std::recursive_mutex> held (devicesLock);
        if (name.equalsIgnoreCase (platform::MidiBackend::kErrorName) || devices.count (name) != 0)
            return;
        const auto model = normalizeDeviceName (name);
        if (! devices.empty())
        {
            tellListeners (&Listener::otherDeviceDetected, model);
            return;
        }
        // A controller without a mapping file is left alone.
        if (! MidiMap::getMappingFile (model).existsAsFile() && ! MidiMap::getUserMappingFile (model).existsAsFile())
            return;
        auto connection = std::make_unique<DeviceMidi> (name);
        if (! connection->open())
            return;
        devices[name] = std::move (connection);
    });
}

void DeviceManager::disconnectDevice (const juce::Identifier& kind, const juce::String& name)
{
    if (kind != DeviceEventKeys::DeviceMIDI)
        return;
    CallFunctionOnMessageThread ([this, name] {
        removeDevice (name);
        bool empty = false;
        {
            const std::lock_guard<std::recursive_mutex> held (devicesLock);
            empty = devices.empty();
        }
        // Any controller going offers the first listed input at once.
        if (empty)
            if (const auto inputs = platform::MidiBackend::get().findDevices (true); ! inputs.isEmpty())
                connectDevice (DeviceEventKeys::DeviceMIDI, inputs[0]);
    });
}

void DeviceManager::removeDevice (const juce::String& name)
{
    const std::lock_guard<std::recursive_mutex> held (devicesLock);
    const auto found = devices.find (name);
    if (name.equalsIgnoreCase (platform::MidiBackend::kErrorName) || found == devices.end())
        return;
    tellListeners (&Listener::deviceDisconnected, normalizeDeviceName (name));
    // A listener may have removed it meanwhile.
    const auto still = devices.find (name);
    if (still == devices.end())
        return;
    auto connection = std::move (still->second);
    devices.erase (still);
    connection->setClosing();
    connection.reset();
}

void DeviceManager::reconnectDevice (const juce::String& name)
{
    CallFunctionOnMessageThread ([this, name] {
        {
            const std::lock_guard<std::recursive_mutex> held (devicesLock);
            if (devices.count (name) == 0)
                return;
        }
        removeDevice (name);
        if (platform::MidiBackend::get().findDevices (true).contains (name))
            connectDevice (DeviceEventKeys::DeviceMIDI, name);
    });
}

void DeviceManager::shutDownDevices()
{
    CallFunctionOnMessageThread ([this] {
        DeviceServer::getInstance().switchPolling (false);
        juce::StringArray names;
        {
            const std::lock_guard<std::recursive_mutex> held (devicesLock);
            for (const auto& entry : devices)
                names.add (entry.first);
        }
        for (const auto& name : names)
            removeDevice (name);
        DeviceServer::getInstance().removeCallback (this);
    });
}

DeviceMidi* DeviceManager::getDeviceMidi (const juce::String& name) const
{
    const std::lock_guard<std::recursive_mutex> held (devicesLock);
    if (const auto found = devices.find (name); found != devices.end())
        return found->second.get();
    for (const auto& entry : devices)
        if (isDeviceOfModel (entry.first, name))
            return entry.second.get();
    return nullptr;
}

void DeviceManager::deliver (int deviceNumber, const juce::String& element, Kind kind, double value)
{
    CallFunctionOnMessageThread ([this, deviceNumber, element, kind, value] {
        std::vector<DeviceComponent*> targets;
        {
            const std::lock_guard<std::recursive_mutex> held (lock);
            for (auto* component : components)
                if (component->getDeviceNumber() == deviceNumber && component->getName() == element)
                    targets.push_back (component);
        }
        // Components live and die on this thread: none goes during the loop
        // unless a handler deletes one, which none does.
        for (auto* component : targets)
            switch (kind)
            {
                case Kind::button: component->buttonEvent (*component, (int) value); break;
                case Kind::value: component->valueEvent (*component, (int) value); break;
                case Kind::difference: component->differenceEvent (*component, (int) value); break;
                case Kind::floating: component->floatEvent (*component, value); break;
            }
    });
}

void DeviceManager::deliverButton (int deviceNumber, const juce::String& element, int state)
{
    deliver (deviceNumber, element, Kind::button, state);
}

void DeviceManager::deliverValue (int deviceNumber, const juce::String& element, int value)
{
    deliver (deviceNumber, element, Kind::value, value);
}

void DeviceManager::deliverDifference (int deviceNumber, const juce::String& element, int value)
{
    deliver (deviceNumber, element, Kind::difference, value);
}

void DeviceManager::deliverFloat (int deviceNumber, const juce::String& element, double value)
{
    deliver (deviceNumber, element, Kind::floating, value);
}

void DeviceManager::deliverCount (int deviceNumber, const juce::String& element, int count)
{
    bool post = false;
    {
        const std::lock_guard<std::recursive_mutex> held (lock);
        auto& pending = pendingCounts[{ deviceNumber, element }];
        pending.sum += count;
        post = ! std::exchange (pending.posted, true);
    }
    // Posted even from the message thread, so counts of one turn are summed.
    if (! post || juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return;
    juce::MessageManager::callAsync ([this, deviceNumber, element] {
        int sum = 0;
        {
            const std::lock_guard<std::recursive_mutex> held (lock);
            auto& pending = pendingCounts[{ deviceNumber, element }];
            sum = std::exchange (pending.sum, 0);
            pending.posted = false;
        }
        deliver (deviceNumber, element, Kind::difference, sum);
    });
}

int DeviceManager::getConnectedDeviceNames (juce::StringArray& names) const
{
    const std::lock_guard<std::recursive_mutex> held (lock);
    names = connectedNames;
    return names.size();
}

juce::String DeviceManager::getConnectedDeviceName() const
{
    const std::lock_guard<std::recursive_mutex> held (lock);
    return connectedNames.isEmpty() ? juce::String() : connectedNames[0];
}

void DeviceManager::getConnectedObjects (int deviceNumber)
{
    const std::lock_guard<std::recursive_mutex> held (lock);
    for (auto* component : components)
        if (component->getDeviceNumber() == deviceNumber)
            component->resetIndicator();
}

bool DeviceManager::getControllerValue (const juce::String& name, int& value) const
{
    const std::lock_guard<std::recursive_mutex> held (lock);
    return output != nullptr && output->controllerValue (name, value);
}

bool DeviceManager::hasJumpProtection (int deviceNumber, const juce::String& element) const
{
    const std::lock_guard<std::recursive_mutex> held (lock);
    return output != nullptr && output->hasJumpProtection (deviceNumber, element);
}

std::vector<DeviceManager::Command> DeviceManager::getLastCommands() const
{
    const std::lock_guard<std::recursive_mutex> held (lock);
    std::vector<Command> commands;
    for (const auto& entry : lastCommands)
        commands.push_back (entry.second);
    return commands;
}

bool DeviceManager::getLastProperty (int deviceNumber, const juce::String& element, int& value, int& type) const
{
    const std::lock_guard<std::recursive_mutex> held (lock);
    const auto found = lastProperties.find ({ deviceNumber, element });
    if (found == lastProperties.end())
        return false;
    value = found->second.value;
    type = found->second.extra;
    return true;
}

void DeviceManager::clearDevices()
{
    std::map<juce::String, std::unique_ptr<DeviceMidi>> gone;
    {
        const std::lock_guard<std::recursive_mutex> held (devicesLock);
        gone.swap (devices);
    }
    gone.clear();
    const std::lock_guard<std::recursive_mutex> held (lock);
    connectedNames.clear();
    output = nullptr;
}

int DeviceManager::getOutputLevel (int deviceNumber, const juce::String& element, bool forOn) const
{
    const std::lock_guard<std::recursive_mutex> held (lock);
    const auto found = outputLevels.find ({ deviceNumber, element });
    if (found == outputLevels.end())
        return forOn ? 127 : 0;
    return forOn ? found->second.first : found->second.second;
}

void DeviceManager::sendToController (int deviceNumber, const juce::String& element, const juce::String& kind, int value,
                                      int extra)
{
    if (deviceNumber < 0 || deviceNumber > 4)
        return;
    const std::lock_guard<std::recursive_mutex> held (lock);
    if (kind == "light" || kind == "unlight" || kind == "blink" || kind == "blinkoff" || kind == "value")
        lastCommands[{ deviceNumber, element }] = { deviceNumber, element, kind, value, extra };
    if (kind == "colour")
    {
        auto& levels = outputLevels.try_emplace ({ deviceNumber, element }, 127, 0).first->second;
        (extra != 0 ? levels.first : levels.second) = value;
    }
    else if (kind == "property")
        lastProperties[{ deviceNumber, element }] = { deviceNumber, element, kind, value, extra };
    if (output != nullptr)
        output->controllerOutput (deviceNumber, element, kind, value, extra);
}

} // namespace djplay
