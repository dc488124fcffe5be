#include "MidiFilterManager.h"

#include "DeviceManager.h"
#include "DeviceMidi.h"

#include "Source/Common/CommonMessage/CallFunctionOnMessageThread.h"

namespace djplay
{

MidiFilterManager& MidiFilterManager::getInstance()
{
    static MidiFilterManager manager;
    return manager;
}

void MidiFilterManager::setActive (bool on)
{
    active.store (on, std::memory_order_relaxed);
    refresh();
}

void MidiFilterManager::setEntries (std::vector<std::pair<juce::String, int>> nameAndDeck)
{
    {
        const std::lock_guard<std::mutex> held (lock);
        entries = std::move (nameAndDeck);
    }
    refresh();
}

void MidiFilterManager::refresh()
{
    CallFunctionOnMessageThread ([] {
        auto& registry = DeviceManager::getInstance();
        if (auto* connection = registry.getDeviceMidi (registry.getConnectedDeviceName()))
            connection->getMap().reload();
    });
}

void MidiFilterManager::enable (const juce::String& deviceName, bool refreshMap)
{
    active.store (true, std::memory_order_relaxed);
    if (refreshMap)
        refresh (deviceName);
}

void MidiFilterManager::disable (const juce::String& deviceName, bool refreshMap)
{
    active.store (false, std::memory_order_relaxed);
    if (refreshMap)
        refresh (deviceName);
}

void MidiFilterManager::refresh (const juce::String& deviceName)
{
    CallFunctionOnMessageThread ([deviceName] {
        if (auto* connection = DeviceManager::getInstance().getDeviceMidi (deviceName))
            connection->getMap().reload();
    });
}

bool MidiFilterManager::allows (const juce::String& name, int deck) const
{
    const std::lock_guard<std::mutex> held (lock);
    for (const auto& entry : entries)
        if (entry.second == deck && entry.first == name)
            return true;
    return false;
}

} // namespace djplay
