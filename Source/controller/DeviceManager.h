#pragma once

#include "ConnectSystem.h"
#include "ControllerOutputRelay.h"
#include "DeviceServer.h"
#include "DeviceUnit.h"

#include <juce_core/juce_core.h>

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

namespace djplay
{

class DeviceComponent;
class DeviceMidi;

// The controller device registry: which controller is connected, and the
// process-wide name registry (ConnectSystem) where the components of each
// deck and element name meet the controller's units; element events are
// delivered to the components on the message thread.
//
// As the registry of connected MIDI controllers it is the device-list
// poller's callback: a new input with a mapping file for its normalised name
// is connected (one controller at a time; a further one is only reported
// with otherDeviceDetected), a vanished one removed (deviceDisconnected).
//
// Threads: the delivery and connection operations from any thread but the
// audio thread (they post to the message thread); listeners and components
// are called on the message thread; components' commands reach the output
// on the thread that gives them (any but the audio thread). The lock is
// held only around table changes and look-ups and while the output takes a
// command, never while a component or listener runs; the name registry's
// lock is taken before it. The controller
// operations (initialize, connectDevice, disconnectDevice, removeDevice,
// shutDownDevices) run on the message thread (handed to it otherwise);
// devicesLock is taken after the poller's callback lock.
class DeviceManager : public DeviceServerCallback, public ConnectSystem
{
public:
    // Told on the message thread, always with the normalised name; every
    // operation is empty by default. Listeners may remove listeners (also
    // themselves) while being told.
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void deviceConnected (const juce::String& /*name*/) {}
        virtual void deviceDisconnected (const juce::String& /*name*/) {}
        virtual void otherDeviceDetected (const juce::String& /*name*/) {}
    };

    // Where indicator outputs go: the connected controller.
    class Output
    {
    public:
        virtual ~Output() = default;
        // kind: light, unlight, blink, blinkoff, value, colour, property, event.
        virtual void controllerOutput (int deviceNumber, const juce::String& element, const juce::String& kind, int value,
                                       int extra) = 0;
        // A one-byte value of the controller's map by name; false when the
        // map has no such object.
        virtual bool controllerValue (const juce::String& /*name*/, int& /*value*/) { return false; }
        // Whether the connection of an element guards against jumps of its
        // physical control (a value far from the last one is refused).
        virtual bool hasJumpProtection (int /*deviceNumber*/, const juce::String& /*element*/) { return false; }
    };

    static DeviceManager& getInstance();

    // A listener is held once however often it is added; listeners are
    // told in the order of their addresses.
    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    // The port name a controller's connection opens for a device name: the
    // alias held for it when there is one and it is not empty, else the
    // name. Nothing adds aliases, so it is the name. Takes no lock.
    juce::String getDeviceAlias (const juce::String& deviceName) const;
    // Whether a non-empty alias is held for the name (its controller then
    // runs without output).
    bool hasDeviceAlias (const juce::String& deviceName) const;

    // A controller connects or goes (reported to the listeners). While a
    // controller's output is attached, one unit per deck and name of the
    // registry stands for it: the components' commands reach the output
    // through them, and each is given its connector's last command when it
    // joins (so a controller that connects starts from the commands given
    // before). A controller whose mapped elements are units of their own
    // connects without an output (null).
    void connect (const juce::String& deviceName, Output* output);
    void disconnect (const juce::String& deviceName);
    // A controller's output, without telling the listeners; detach forgets
    // it (when it is still the output in use).
    void attach (const juce::String& deviceName, Output* output);
    void detach (const juce::String& deviceName, Output* output);
    // Tells every listener deviceConnected with the normalised name.
    void notifyDeviceConnected (const juce::String& deviceName);

    // MIDI controllers: every input disabled, the registry becomes the
    // poller's callback.
    void initialize();
    void connectDevice (const juce::Identifier& kind, const juce::String& name) override;
    void disconnectDevice (const juce::Identifier& kind, const juce::String& name) override;
    // Tells the listeners, then closes and destroys the connection without
    // resetting the controller's outputs.
    void removeDevice (const juce::String& name);
    // The controller starts afresh: removed as removeDevice does, then
    // connected again while its endpoint is still there (new map, keep-alive
    // on), as if it had been plugged in.
    void reconnectDevice (const juce::String& name);
    // Polling off, every controller removed (listeners told), every
    // connection destroyed, the registry off the poller.
    void shutDownDevices();
    // The connection of a controller: by its endpoint name, else the first
    // whose normalised name is the name or ends in a blank and the name
    // ("KZT-410" finds "BRENMAR KZT-410", never "KZT-4100"). Message thread.
    DeviceMidi* getDeviceMidi (const juce::String& name) const;

    // Element events of the connected controller, to the connector of the
    // deck and name (none: nobody listens).
    void deliverButton (int deviceNumber, const juce::String& element, int state);
    void deliverValue (int deviceNumber, const juce::String& element, int value);
    void deliverDifference (int deviceNumber, const juce::String& element, int value);
    void deliverFloat (int deviceNumber, const juce::String& element, double value);
    // A relative count: counts from any thread are summed by the connector
    // and handed to the components as one eventCount per wake-up of the
    // message thread (also when they sum to 0), however many arrive.
    void deliverCount (int deviceNumber, const juce::String& element, int count);

    // The names of the connected controllers; their number.
    int getConnectedDeviceNames (juce::StringArray& names) const;
    juce::String getConnectedDeviceName() const;
    // Forgets the indicator states of every component of a device number.
    void getConnectedObjects (int deviceNumber);
    // A value of the connected controller's map; false without one.
    bool getControllerValue (const juce::String& name, int& value) const;
    // Whether the connected controller guards the element against jumps;
    // false without a controller.
    bool hasJumpProtection (int deviceNumber, const juce::String& element) const;
    // Destroys every connection (no listener told; they reset the
    // controller's outputs) and forgets the connected names.
    void clearDevices();

    // The last property a component set for a deck and element under the
    // key; false when none was.
    bool getLastProperty (int deviceNumber, const juce::String& element, const juce::String& key,
                          DeviceVariant& value) const;

private:
    DeviceManager();
    ~DeviceManager() override;
    void tellListeners (void (Listener::*operation) (const juce::String&), const juce::String& name);

    template <typename Call>
    void deliver (int deviceNumber, const juce::String& element, Call&& call);
    std::vector<Listener*> listenersCopy() const;
    void connectorMade (DeviceConnector& connector) override;
    // Under the registry lock.
    void addRelay (DeviceConnector& connector);
    void dropRelays();
    void sendToOutput (int deviceNumber, const juce::String& element, const juce::String& kind, int value, int extra);

    mutable std::recursive_mutex lock;
    std::set<Listener*> listeners;
    // Name aliases: empty from construction on, never changed.
    const std::unordered_map<juce::String, juce::String> aliases = std::unordered_map<juce::String, juce::String> (101);
    juce::StringArray connectedNames;
    Output* output = nullptr;
    // The attached output's units, under the registry lock.
    ControllerOutputRelay relayParent;
    std::vector<std::unique_ptr<DeviceUnit>> relays;

    mutable std::recursive_mutex devicesLock;
    std::map<juce::String, std::unique_ptr<DeviceMidi>> devices; // at most one
};

} // namespace djplay
