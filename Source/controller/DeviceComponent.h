#pragma once

#include "DeviceObject.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>
#include <mutex>

namespace djplay
{

class ConnectSystem;
class DeviceComponentEventDelegate;

// The application side of a deck (0 common to the controller, 1..4 a deck)
// and name: registered as a component with the name registry (the device
// registry unless another is given), it receives the events of the units of
// its deck and name through their connector and gives them commands through
// it.
//
// An event it does not handle itself goes, under its mutex and with the
// source unchanged, to its delegate when one is set, else to its parent.
// Commands record the state (0 on or a value, 1 off, 2 blinking, 3 nothing
// recorded or no unit connected) and the time, and go to the connector. The
// `...IfChanged` forms give the command only when the recorded one differs
// or none is recorded; a blink is always given.
//
// Threads: construction, destruction and the event handlers on the message
// thread (counts and screens' relays arrive there). Commands from any thread
// but the audio thread (the jog indicator commands from the UI timer's
// thread): the recorded state and values are atomic.
class DeviceComponent : public DeviceObject
{
public:
    static constexpr int kLit = 0, kUnlit = 1, kBlinking = 2, kNothingRecorded = 3;

    DeviceComponent (int deck, const juce::String& name, bool registerNow);
    // Deck 0, registered with the given registry (none when null).
    DeviceComponent (const juce::String& name, ConnectSystem* registry);
    ~DeviceComponent() override;

    bool isRegistered() const noexcept { return registered; }
    void setDelegate (DeviceComponentEventDelegate* newDelegate) noexcept { delegate = newDelegate; }
    // A registered component of the same registry whose events come here.
    std::unique_ptr<DeviceComponent> makeChild (const juce::String& childName, int childDeck);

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

    // The same commands for this component's own deck and name. A value
    // outside 0..255 goes as a long value.
    void outputOnOff (bool on) { outputOnOff (getDeviceNumber(), getName(), on); }
    void outputOnOffIfChanged (bool on);
    void outputBlink (bool on, int periodMs, int repeat, int start = 1, int end = 0)
    {
        outputBlink (getDeviceNumber(), getName(), on, periodMs, repeat, start, end);
    }
    void outputValue (int value);
    void outputValueIfChanged (int value);
    void setOutputLevel (bool forOn, int level) { setOutputLevel (getDeviceNumber(), getName(), forOn, (std::uint8_t) level); }
    void setProperty (const juce::String& key, const DeviceVariant& value)
    {
        setProperty (getDeviceNumber(), getName(), key, value);
    }

    // Whether the controller's connection to this element refuses jumps.
    bool hasJumpProtection() const;

    int getIndicatorState() const noexcept { return state.load (std::memory_order_relaxed); }
    // The last value given by outputValue (int), or kNoValue.
    static constexpr int kNoValue = -0x7fffffff;
    int getLastValue() const noexcept { return lastSent.load (std::memory_order_relaxed); }
    std::uint8_t getLastByteValue() const noexcept { return lastValue.load (std::memory_order_relaxed); }
    std::int64_t getLastLongValue() const noexcept { return lastLongValue.load (std::memory_order_relaxed); }
    // Milliseconds since the Unix epoch of the last command (0: none yet).
    std::uint64_t getLastCommandTime() const noexcept { return lastCommandTime.load (std::memory_order_relaxed); }
    juce::var& getAuxiliary() noexcept { return auxiliary; }
    // Forgets what was sent (after a connection), so the next output goes out.
    void resetIndicator() noexcept;

private:
    void stamp() noexcept;
    void afterValue();
    template <typename Call>
    void passOn (Call&& call);

    ConnectSystem* const system;
    const bool registered;
    // Relaxed: each is a lone word read to skip a repeated output; no other
    // data is published through them.
    std::atomic<int> state { kNothingRecorded };
    std::atomic<std::uint8_t> lastValue { 0 };
    std::atomic<std::int64_t> lastLongValue { 0 };
    std::atomic<int> lastSent { kNoValue };
    juce::var auxiliary;
    std::atomic<std::uint64_t> lastCommandTime { 0 };
    DeviceComponentEventDelegate* delegate = nullptr;
    std::recursive_mutex mutex;
};

} // namespace djplay
