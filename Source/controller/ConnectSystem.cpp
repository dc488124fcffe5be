#include "ConnectSystem.h"

#include "DeviceConnector.h"

namespace djplay
{

ConnectSystem::ConnectSystem()
{
    // JUCE counts the live objects of its classes in counters that are
    // static objects made with the first object of a class, and reports
    // those still alive when a counter ends. The process-wide registry is a
    // static object too, which deletes its connectors when it ends: a
    // connector made and dropped here starts the counters of a connector's
    // parts before the registry is complete, so they end after it (statics
    // end in the reverse order of their making) and see its connectors gone.
    const DeviceConnector first (0, {});
}

ConnectSystem::~ConnectSystem() = default;

void ConnectSystem::registerObject (int deck, const juce::String& name, DeviceObject* object, bool asComponent)
{
    if (deck < 0 || deck >= kDecks || object == nullptr)
        return;
    const std::lock_guard<std::recursive_mutex> held (lock);
    auto& map = connectors[(size_t) deck];
    const auto key = name.toStdString();
    auto found = map.find (key);
    if (found == map.end())
    {
        found = map.emplace (key, new DeviceConnector (deck, name)).first;
        connectorMade (*static_cast<DeviceConnector*> (found->second));
    }
    if (found->second == nullptr)
        return;
    static_cast<DeviceConnector*> (found->second)->join (object, asComponent);
}

void ConnectSystem::unregisterObject (int deck, const juce::String& name, DeviceObject* object, bool asComponent)
{
    if (deck < 0 || deck >= kDecks || object == nullptr)
        return;
    const std::lock_guard<std::recursive_mutex> held (lock);
    const auto& map = connectors[(size_t) deck];
    const auto found = map.find (name.toStdString());
    if (found == map.end() || found->second == nullptr)
        return;
    static_cast<DeviceConnector*> (found->second)->leave (object, asComponent);
}

void ConnectSystem::clear()
{
    for (auto& map : connectors)
    {
        for (auto& entry : map)
            delete entry.second;
        map.clear();
    }
}

DeviceConnector* ConnectSystem::findConnector (int deck, const juce::String& name) const
{
    if (deck < 0 || deck >= kDecks)
        return nullptr;
    const std::lock_guard<std::recursive_mutex> held (lock);
    const auto& map = connectors[(size_t) deck];
    const auto found = map.find (name.toStdString());
    return found != map.end() ? static_cast<DeviceConnector*> (found->second) : nullptr;
}

void ConnectSystem::forEachConnector (int deck, const std::function<void (DeviceConnector&)>& function) const
{
    if (deck < 0 || deck >= kDecks)
        return;
    const std::lock_guard<std::recursive_mutex> held (lock);
    for (const auto& entry : connectors[(size_t) deck])
        if (entry.second != nullptr)
            function (*static_cast<DeviceConnector*> (entry.second));
}

} // namespace djplay
