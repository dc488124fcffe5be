#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace djplay
{

class DeviceConnector;
class DeviceObject;

// The name registry: one connector per (deck 0..4, name) under which an
// object registered, joining the controller-side units and application-side
// components of that deck and name. An object is told its connector when it
// registers; from then on its traffic goes through the connector without a
// look-up. Connectors are made on demand and deleted only by clear (the
// process-wide registry clears when it is destroyed, at the end of the
// process).
//
// Threads: register and unregister from any thread but the audio thread,
// under the registry lock (a unit that registers late is given the
// connector's last command inside it). clear takes no lock: only when no
// object uses the registry any more.
class ConnectSystem
{
public:
    static constexpr int kDecks = 5;

    ConnectSystem();
    // Connectors still held are not deleted: owners call clear first.
    virtual ~ConnectSystem();

    ConnectSystem (const ConnectSystem&) = delete;
    ConnectSystem& operator= (const ConnectSystem&) = delete;

    // Decks outside 0..4 are ignored (the object keeps no connector).
    void registerObject (int deck, const juce::String& name, DeviceObject* object, bool asComponent);
    // Creates nothing; an unknown name or object changes nothing.
    void unregisterObject (int deck, const juce::String& name, DeviceObject* object, bool asComponent);
    // Deletes every connector, without telling the objects registered there.
    void clear();

    // The connector of a deck and name, or null (none is made).
    DeviceConnector* findConnector (int deck, const juce::String& name) const;
    // Calls the function with each connector of a deck, in name order,
    // under the registry lock.
    void forEachConnector (int deck, const std::function<void (DeviceConnector&)>& function) const;

protected:
    // Told under the registry lock of each connector it makes, before the
    // object that asked for it joins.
    virtual void connectorMade (DeviceConnector& /*connector*/) {}
    std::recursive_mutex& getRegistryLock() const noexcept { return lock; }

private:
    mutable std::recursive_mutex lock;
    // Keyed by the name's UTF-8 bytes, compared bytewise.
    std::array<std::map<std::string, DeviceObject*>, kDecks> connectors;
};

} // namespace djplay
