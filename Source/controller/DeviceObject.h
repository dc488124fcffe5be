#pragma once

#include "DeviceVariant.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <deque>

namespace djplay
{

// Every object of controller traffic: a deck (0 common to the controller, 1
// to 4 a deck), a registration name and a type (31 unless it is a mapped
// element), a parent it sends commands up to, children (deleted with it when
// marked owned), and the connector the name registry joined it to.
//
// Events (eventBool ... eventCount) flow from controller-side units through
// their connector to the application-side components of the same deck and
// name; commands (outputOnOff ... getProperty) flow back. The base does
// nothing with any of them; isTakeOver answers false.
//
// Threads: the tree (parent, children) is built and torn down on one thread;
// the connector is set by the registry under its lock and read by the
// threads that deliver.
class DeviceObject
{
public:
    static constexpr int kPlainType = 31;

    DeviceObject (int deck, const juce::String& name, int type = kPlainType);
    virtual ~DeviceObject();

    DeviceObject (const DeviceObject&) = delete;
    DeviceObject& operator= (const DeviceObject&) = delete;

    int getDeviceNumber() const noexcept { return deck; }
    const juce::String& getName() const noexcept { return name; }
    int getType() const noexcept { return type; }

    DeviceObject* getParent() const noexcept { return parent; }
    // Adds the child at the end of the children and makes this its parent;
    // owned children are deleted with this object.
    void addChild (DeviceObject* child, bool owned = false);
    const std::deque<DeviceObject*>& getChildren() const noexcept { return children; }
    bool isOwnedByParent() const noexcept { return ownedByParent; }

    DeviceObject* getConnector() const noexcept { return connector.load (std::memory_order_acquire); }
    // The name registry's: joins the object to its connector (null: none).
    void setConnector (DeviceObject* newConnector) noexcept { connector.store (newConnector, std::memory_order_release); }

    virtual void eventBool (DeviceObject& source, bool value);
    virtual void eventInt (DeviceObject& source, int value);
    virtual void eventDelta (DeviceObject& source, int value);
    virtual void eventDouble (DeviceObject& source, double value);
    virtual void eventVariant (DeviceObject& source, const juce::String& key, const DeviceVariant& value);
    virtual void eventCount (DeviceObject& source, int value);

    virtual void outputOnOff (int deck, const juce::String& name, bool on);
    virtual void outputBlink (int deck, const juce::String& name, bool on, int periodMs, int repeat, int start,
                              int end);
    virtual void outputValue (int deck, const juce::String& name, std::uint8_t value);
    virtual void outputLongValue (int deck, const juce::String& name, std::int64_t value);
    virtual void setOutputLevel (int deck, const juce::String& name, bool forOn, std::uint8_t level);
    virtual void getOutputLevel (int deck, const juce::String& name, bool forOn, std::uint8_t& level);
    virtual void setProperty (int deck, const juce::String& name, const juce::String& key, const DeviceVariant& value);
    virtual void getProperty (int deck, const juce::String& name, const juce::String& key, DeviceVariant& value);
    virtual bool isTakeOver();

private:
    const int deck;
    const juce::String name;
    const int type;
    bool ownedByParent = false;
    DeviceObject* parent = nullptr;
    std::deque<DeviceObject*> children;
    std::atomic<DeviceObject*> connector { nullptr };
};

} // namespace djplay
