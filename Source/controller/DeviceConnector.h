#pragma once

#include "DeviceObject.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>

namespace djplay
{

// Where the units and components of one deck and name meet (made by the
// name registry, ConnectSystem). Events from a unit are recorded and handed
// to every component, each as its own source; commands from a component are
// recorded and handed to every unit. It keeps the last bool, integer and
// double event, the last command (replayed to a unit that joins later), the
// on and off output levels, a take-over flag and named properties, and
// answers getProperty for them ("eventBoolValue", "eventIntValue",
// "eventDoubleValue", "connectedUnitCount", "isMonochromePad" and
// "isFullColorPad" asked of the units, any stored key).
//
// Counts (eventCount) from any thread are summed and delivered as one
// eventCount per wake-up of the message thread, also when they sum to 0.
//
// Threads: deliveries from any thread but the audio thread share the
// members' read lock; joining and leaving take it for writing. The recorded
// values are plain fields written by whichever thread delivers.
class DeviceConnector : public DeviceObject, private juce::AsyncUpdater
{
public:
    static constexpr int kOn = 0, kOff = 1, kBlinking = 2, kNoCommand = 3;

    DeviceConnector (int deck, const juce::String& name);
    ~DeviceConnector() override;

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
    bool isTakeOver() override;

    // The registry's, under its lock: adds the object to the components or
    // the units (once) and sets its connector; a unit is given the last
    // command at once (as is every unit already there).
    void join (DeviceObject* object, bool asComponent);
    // Removes the object from the role's set and clears its connector.
    void leave (DeviceObject* object, bool asComponent);

    int getCommandState() const noexcept { return commandState; }
    // Gives the last command again to every unit (none when none was given).
    void replayCommand();
    // Calls the function with each component, in address order.
    void forEachComponent (const std::function<void (DeviceObject&)>& function);

private:
    void handleAsyncUpdate() override;
    template <typename Function>
    void toComponents (Function&& function);
    template <typename Function>
    void toUnits (Function&& function);

    // The recorded values are lone words, written and read relaxed by
    // whichever thread delivers: no other data is published through them.
    std::atomic<bool> takeOver { false };
    std::atomic<std::uint8_t> onLevel { 127 }, offLevel { 0 };
    std::atomic<bool> hasBool { false }, lastBool { false };
    std::atomic<bool> hasInt { false };
    std::atomic<int> lastInt { 0 };
    std::atomic<bool> hasDouble { false };
    std::atomic<double> lastDouble { 0.0 };
    std::atomic<int> pendingCount { 0 };
    std::set<DeviceObject*> components, units;
    juce::ReadWriteLock membersLock;
    std::recursive_mutex propertiesLock;
    std::atomic<int> commandState { kNoCommand };
    std::atomic<int> blinkPeriod { 0 }, blinkRepeat { 0 };
    std::atomic<std::uint8_t> blinkStart { 0 }, blinkEnd { 0 };
    std::atomic<std::uint8_t> lastValue { 0 };
    std::atomic<std::int64_t> lastLongValue { 0 };
    std::map<std::string, DeviceVariant> properties;
};

} // namespace djplay
