#include "DeviceManager.h"

#include "ControllerModel.h"
#include "DeviceComponent.h"
#include "DeviceConnector.h"
#include "DeviceEventKeys.h"
#include "DeviceMidi.h"
#include "MidiMap.h"

#include "Source/Platform/Midi/MidiBackend.h"

#include "Source/Common/CommonMessage/CallFunctionOnMessageThread.h"

#include <juce_events/juce_events.h>

#include <algorithm>

namespace djplay
{

DeviceManager::DeviceManager()
    : relayParent ([this] (int deck, const juce::String& element, const juce::String& kind, int value, int extra) {
          sendToOutput (deck, element, kind, value, extra);
      })
{
}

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
    const std::lock_guard<std::recursive_mutex> registry (getRegistryLock());
    {
        const std::lock_guard<std::recursive_mutex> held (lock);
        connectedNames.addIfNotAlreadyThere (deviceName);
        output = newOutput;
    }
    // The new output's units join: each is given its connector's last command.
    dropRelays();
    for (int deck = 0; deck < kDecks && newOutput != nullptr; ++deck)
        forEachConnector (deck, [this] (DeviceConnector& connector) { addRelay (connector); });
}

void DeviceManager::detach (const juce::String& deviceName, Output* oldOutput)
{
    const std::lock_guard<std::recursive_mutex> registry (getRegistryLock());
    bool gone = false;
    {
        const std::lock_guard<std::recursive_mutex> held (lock);
        connectedNames.removeString (deviceName);
        if (output == oldOutput)
        {
            output = nullptr;
            gone = true;
        }
    }
    if (gone)
        dropRelays();
}

void DeviceManager::connectorMade (DeviceConnector& connector)
{
    bool attached = false;
    {
        const std::lock_guard<std::recursive_mutex> held (lock);
        attached = output != nullptr;
    }
    if (attached)
        addRelay (connector);
}

// Under the registry lock, never under lock (a command under way through a
// unit holds its connector's members and waits for lock).
void DeviceManager::dropRelays()
{
    for (auto& relay : relays)
        unregisterObject (relay->getDeviceNumber(), relay->getName(), relay.get(), false);
    relays.clear();
}

void DeviceManager::addRelay (DeviceConnector& connector)
{
    // Joined by hand, after its parent is set, so the command given at once
    // reaches the output.
    auto relay = std::make_unique<DeviceUnit> (connector.getDeviceNumber(), connector.getName(), false);
    relayParent.addChild (relay.get());
    registerObject (connector.getDeviceNumber(), connector.getName(), relay.get(), false);
    relays.push_back (std::move (relay));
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
            // The output's units leave outside the lock: a command under way
            // through one of them holds its connector and waits for the lock.
            const std::lock_guard<std::recursive_mutex> registry (getRegistryLock());
            bool gone = false;
            {
                const std::lock_guard<std::recursive_mutex> held (lock);
                if (! connectedNames.contains (deviceName))
                    return;
                connectedNames.removeString (deviceName);
                if (connectedNames.isEmpty())
                {
                    output = nullptr;
                    gone = true;
                }
            }
            if (gone)
                dropRelays();
        }
        tellListeners (&Listener::deviceDisconnected, normalizeDeviceName (deviceName));
    });
}

// The poller never calls back once its owner (the application) switched it
// off and removed the registry; at exit neither outlives the other in use.
// No component or unit is used after the registry is gone.
DeviceManager::~DeviceManager()
{
    dropRelays();
    clear();
}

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

template <typename Call>
void DeviceManager::deliver (int deviceNumber, const juce::String& element, Call&& call)
{
    CallFunctionOnMessageThread ([this, deviceNumber, element, call] {
        if (auto* connector = findConnector (deviceNumber, element))
            call (*connector);
    });
}

void DeviceManager::deliverButton (int deviceNumber, const juce::String& element, int state)
{
    deliver (deviceNumber, element, [state] (DeviceConnector& c) { c.eventBool (c, state != 0); });
}

void DeviceManager::deliverValue (int deviceNumber, const juce::String& element, int value)
{
    deliver (deviceNumber, element, [value] (DeviceConnector& c) { c.eventInt (c, value); });
}

void DeviceManager::deliverDifference (int deviceNumber, const juce::String& element, int value)
{
    deliver (deviceNumber, element, [value] (DeviceConnector& c) { c.eventDelta (c, value); });
}

void DeviceManager::deliverFloat (int deviceNumber, const juce::String& element, double value)
{
    deliver (deviceNumber, element, [value] (DeviceConnector& c) { c.eventDouble (c, value); });
}

void DeviceManager::deliverCount (int deviceNumber, const juce::String& element, int count)
{
    // The connector sums and hands over on the message thread.
    if (auto* connector = findConnector (deviceNumber, element))
        connector->eventCount (*connector, count);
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
    // Only components join in the component role.
    forEachConnector (deviceNumber, [] (DeviceConnector& connector) {
        connector.forEachComponent ([] (DeviceObject& c) { static_cast<DeviceComponent&> (c).resetIndicator(); });
    });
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

bool DeviceManager::getLastProperty (int deviceNumber, const juce::String& element, const juce::String& key,
                                     DeviceVariant& value) const
{
    auto* connector = findConnector (deviceNumber, element);
    if (connector == nullptr)
        return false;
    DeviceVariant found;
    connector->getProperty (deviceNumber, element, key, found);
    if (found.getType() == DeviceVariant::kEmpty)
        return false;
    value = found;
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
    const std::lock_guard<std::recursive_mutex> registry (getRegistryLock());
    {
        const std::lock_guard<std::recursive_mutex> held (lock);
        connectedNames.clear();
        output = nullptr;
    }
    dropRelays();
}

void DeviceManager::sendToOutput (int deviceNumber, const juce::String& element, const juce::String& kind, int value,
                                  int extra)
{
    const std::lock_guard<std::recursive_mutex> held (lock);
    if (output != nullptr)
        output->controllerOutput (deviceNumber, element, kind, value, extra);
}

} // namespace djplay
