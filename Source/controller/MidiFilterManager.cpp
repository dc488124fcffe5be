/*
 * Keeps one process-wide flag and a locked list of (name, deck) pairs, and brings changes to them
 * into a controller's map by reloading it. The setters store the new state before they ask for the
 * reload, so the map is read with it. The single-entry edits and clearFilters change the list
 * alone and need a refresh to take effect. Reloads and dump requests look the controller up inside
 * the message-thread call, so they act on what is connected when that call runs.
 */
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
        // The inner block lets go of the lock before refresh(), since a map's reload consults the
        // list through allows(), which takes the same non-recursive mutex.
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
        auto& registry = DeviceManager::getInstance();
        auto* connection = registry.getDeviceMidi (deviceName);
        if (connection == nullptr)
        {
            juce::StringArray names;
            registry.getConnectedDeviceNames (names);
            for (const auto& name : names)
                if (name.contains ("KZT-410") && (connection = registry.getDeviceMidi (name)) != nullptr)
                    break;
        }
        if (connection != nullptr)
            connection->getMap().reload();
    });
}

void MidiFilterManager::addFilter (const juce::String& name, int deck)
{
    const std::lock_guard<std::mutex> held (lock);
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        if (it->second == deck && it->first == name)
            return;
    entries.emplace_back (name, deck);
}

void MidiFilterManager::removeFilter (const juce::String& name, int deck)
{
    const std::lock_guard<std::mutex> held (lock);
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        if (it->second == deck && it->first == name)
        {
            // The base() of a reverse iterator lies one past its element, hence the step to the
            // next: for the last of three entries, it.base() is the end and the next one's base is
            // index 2, the entry to erase.
            entries.erase (std::next (it).base());
            entries.shrink_to_fit();
            return;
        }
}

void MidiFilterManager::clearFilters()
{
    const std::lock_guard<std::mutex> held (lock);
    // Swapping with an empty vector gives back the storage too, which clear() would keep.
    std::vector<std::pair<juce::String, int>>().swap (entries);
}

size_t MidiFilterManager::numFilters() const
{
    const std::lock_guard<std::mutex> held (lock);
    return entries.size();
}

void MidiFilterManager::setTempoPickupRearm (std::function<void()> rearm)
{
    tempoPickupRearm = std::move (rearm);
}

void MidiFilterManager::requestControlDump()
{
    // Re-arming comes first, so the positions the controller answers with meet a pick-up that is
    // ready for them.
    if ((allows ("TempoSlider", 1) || allows ("TempoSlider", 2)) && tempoPickupRearm)
        tempoPickupRearm();
    CallFunctionOnMessageThread ([] {
        auto& registry = DeviceManager::getInstance();
        if (auto* connection = registry.getDeviceMidi (registry.getConnectedDeviceName()))
            connection->requestDump();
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
