#pragma once

#include "DeviceServer.h"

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

// The controller device registry: which controller is connected, which
// components are registered under (device number, element name), and the
// delivery of element events to them on the message thread.
//
// As the registry of connected MIDI controllers it is the device-list
// poller's callback: a new input with a mapping file for its normalised name
// is connected (one controller at a time; a further one is only reported
// with otherDeviceDetected), a vanished one removed (deviceDisconnected).
//
// Threads: the delivery and connection operations from any thread but the
// audio thread (they post to the message thread); listeners and components
// are called on the message thread. sendToController from any thread but
// the audio thread. The registry lock is held only around table changes and
// look-ups, never while a component or listener runs. The controller
// operations (initialize, connectDevice, disconnectDevice, removeDevice,
// shutDownDevices) run on the message thread (handed to it otherwise);
// devicesLock is taken after the poller's callback lock.
class DeviceManager : public DeviceServerCallback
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

    // Components of decks outside 0..4 are not registered: they receive
    // nothing and send nothing.
    void registerComponent (DeviceComponent* component);
    void unregisterComponent (DeviceComponent* component);

    // A controller connects or goes (reported to the listeners).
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

    // Element events of the connected controller.
    void deliverButton (int deviceNumber, const juce::String& element, int state);
    void deliverValue (int deviceNumber, const juce::String& element, int value);
    void deliverDifference (int deviceNumber, const juce::String& element, int value);
    void deliverFloat (int deviceNumber, const juce::String& element, double value);
    // A relative count: counts from any thread are summed and handed to the
    // components as one differenceEvent per wake-up of the message thread
    // (also when they sum to 0), however many arrive meanwhile.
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

    // The level a component preset for an element's lit (forOn) or unlit
    // state (presetColour); 127 and 0 when none was.
    int getOutputLevel (int deviceNumber, const juce::String& element, bool forOn) const;

    void sendToController (int deviceNumber, const juce::String& element, const juce::String& kind, int value, int extra);

    // The last indicator command (light, unlight, blink, blinkoff, value) sent
    // to each deck and element, kept while no controller or another one is
    // connected, so a controller that connects later starts from them.
    struct Command
    {
        int deviceNumber = 0;
        juce::String element, kind;
        int value = 0, extra = 0;
    };
    std::vector<Command> getLastCommands() const;
    // The last property (kind "property", element "NAME.KEY") sent to a deck
    // and element: its value and type code. False when none was sent.
    bool getLastProperty (int deviceNumber, const juce::String& element, int& value, int& type) const;

private:
    DeviceManager() = default;
    ~DeviceManager() override;
    void tellListeners (void (Listener::*operation) (const juce::String&), const juce::String& name);

    enum class Kind { button, value, difference, floating };
    void deliver (int deviceNumber, const juce::String& element, Kind kind, double value);
    std::vector<Listener*> listenersCopy() const;

    mutable std::recursive_mutex lock;
    std::set<Listener*> listeners;
    // Name aliases: empty from construction on, never changed.
    const std::unordered_map<juce::String, juce::String> aliases = std::unordered_map<juce::String, juce::String> (101);
    struct PendingCount
    {
        int sum = 0;
        bool posted = false;
    };
    std::map<std::pair<int, juce::String>, PendingCount> pendingCounts;
    std::map<std::pair<int, juce::String>, Command> lastCommands;
    std::map<std::pair<int, juce::String>, Command> lastProperties;
    std::vector<DeviceComponent*> components;
    juce::StringArray connectedNames;
    Output* output = nullptr;
    std::map<std::pair<int, juce::String>, std::pair<int, int>> outputLevels; // (on, off)

    mutable std::recursive_mutex devicesLock;
    std::map<juce::String, std::unique_ptr<DeviceMidi>> devices; // at most one
};

} // namespace djplay
