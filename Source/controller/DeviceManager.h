#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace djplay
{

class DeviceComponent;

// The controller device registry: which controller is connected, which
// components are registered under (device number, element name), and the
// delivery of element events to them on the message thread.
//
// Threads: the delivery and connection operations from any thread but the
// audio thread (they post to the message thread); listeners and components
// are called on the message thread. sendToController from any thread but
// the audio thread. The registry lock is held only around table changes and
// look-ups, never while a component or listener runs.
class DeviceManager
{
public:
    // Told on the message thread; every operation is empty by default.
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void deviceConnected (const juce::String& /*name*/) {}
        virtual void deviceDisconnected (const juce::String& /*name*/) {}
        virtual void otherDeviceDetected (const juce::String& /*name*/) {}
        virtual void deviceListChanged() {}
        virtual void pairingRequested (const juce::String&) {}
        virtual void deviceReset (const juce::String&) {}
        virtual void deviceError (const juce::String&, int) {}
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

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    // Components of decks outside 0..4 are not registered: they receive
    // nothing and send nothing.
    void registerComponent (DeviceComponent* component);
    void unregisterComponent (DeviceComponent* component);

    // A controller connects or goes (reported to the listeners).
    void connect (const juce::String& deviceName, Output* output);
    void disconnect (const juce::String& deviceName);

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
    void clearDevices();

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

    enum class Kind { button, value, difference, floating };
    void deliver (int deviceNumber, const juce::String& element, Kind kind, double value);
    std::vector<Listener*> listenersCopy() const;

    mutable std::recursive_mutex lock;
    std::vector<Listener*> listeners;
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
};

} // namespace djplay
