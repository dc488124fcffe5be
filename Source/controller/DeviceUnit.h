#pragma once

#include "DeviceObject.h"

namespace djplay
{

class ConnectSystem;

// The controller side of a deck and name: it raises events (to its
// connector, which hands them to the components) and receives commands
// (passed up to its parent, in the end the controller connection). Its
// output levels are its connector's.
//
// Registered as a unit with the process-wide registry (the device registry)
// unless another registry is given; unregisters when destroyed. A subclass
// leaves in its own destructor (see LeavesRegistryFirst), and one that
// answers commands registers once whole (registerWith).
class DeviceUnit : public DeviceObject
{
public:
    DeviceUnit (int deck, const juce::String& name, bool registerNow, int type = kPlainType);
    // Registered with the given registry (none when null).
    DeviceUnit (int deck, const juce::String& name, ConnectSystem* registry, int type = kPlainType);
    ~DeviceUnit() override;

    bool isRegistered() const noexcept { return registered; }
    // Leaves the registry now: no event or command passes through it
    // afterwards (destruction then has nothing to undo).
    void unregister();

    void eventBool (DeviceObject& source, bool value) override;
    void eventInt (DeviceObject& source, int value) override;
    void eventDelta (DeviceObject& source, int value) override;
    void eventDouble (DeviceObject& source, double value) override;
    void eventVariant (DeviceObject& source, const juce::String& key, const DeviceVariant& value) override;
    void eventCount (DeviceObject& source, int value) override;

    void outputOnOff (int deck, const juce::String& name, bool on) override;
    void outputBlink (int deck, const juce::String& name, bool on, int periodMs, int repeat, int start,
                      int end) override;
    void outputValue (int deck, const juce::String& name, std::uint8_t value) override;
    void outputLongValue (int deck, const juce::String& name, std::int64_t value) override;
    void setOutputLevel (int deck, const juce::String& name, bool forOn, std::uint8_t level) override;
    void getOutputLevel (int deck, const juce::String& name, bool forOn, std::uint8_t& level) override;
    void setProperty (int deck, const juce::String& name, const juce::String& key, const DeviceVariant& value) override;
    void getProperty (int deck, const juce::String& name, const juce::String& key, DeviceVariant& value) override;

    // The controller connection opens and closes here (0: opened).
    virtual int open() { return 0; }
    virtual void close() {}
    virtual int getDeck() { return getDeviceNumber(); }
    virtual int getUnitQuery() { return 0; }

protected:
    // Registers an object made unregistered, once it is whole: the command
    // its connector replays to it then reaches its own overrides.
    void registerWith (ConnectSystem& registry);

private:
    ConnectSystem* system;
    bool registered;
};

// A unit class made the most-derived one: it leaves the registry in its own
// destructor, before any part of the unit goes. Leaving takes its
// connector's lock, so a command another thread handed the unit has ended
// by then and none follows; left to ~DeviceUnit, a command could reach the
// unit while its derived parts are already destroyed. A final unit class
// calls unregister first in its destructor instead.
template <typename Unit>
class LeavesRegistryFirst final : public Unit
{
public:
    using Unit::Unit;
    ~LeavesRegistryFirst() override { this->unregister(); }
};

} // namespace djplay
