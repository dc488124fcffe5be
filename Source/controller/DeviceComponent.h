#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>
#include <vector>

namespace djplay
{

// A typed value for a controller element's property: type 3 an int, 7 a
// boolean.
struct DeviceVariant
{
    static constexpr int kInt = 3, kBool = 7;
    int type = 0;
    int value = 0;
    static DeviceVariant ofInt (int v) noexcept { return { kInt, v }; }
    static DeviceVariant ofBool (bool v) noexcept { return { kBool, v ? 1 : 0 }; }
};

// A named receiver of one controller element's events for a device number
// (0 common to both decks, 1..4 a deck), and the element's indicator output.
// Registered components receive the element of their name and number from
// the device registry; a component without its own handler (the default
// handlers) passes each event on to its parent.
//
// Indicator outputs go to the connected controller's element, and the
// component records the last state (0 lit, 1 unlit, 2 blinking, 3 nothing
// recorded) and value it sent. The `...IfChanged` forms send only when the
// recorded one differs or none is recorded; a blink is always sent.
//
// Threads: construction, destruction and the event handlers on the message
// thread. Outputs from any thread but the audio thread (the jog indicator
// sends from the UI timer's thread): the recorded state and value are atomic.
class DeviceComponent
{
public:
    static constexpr int kLit = 0, kUnlit = 1, kBlinking = 2, kNothingRecorded = 3;
    static constexpr int kNoValue = -0x7fffffff;

    DeviceComponent (int deviceNumber, const juce::String& name, bool registerWithManager);
    virtual ~DeviceComponent();

    const juce::String& getName() const noexcept { return name; }
    int getDeviceNumber() const noexcept { return deviceNumber; }

    void setParent (DeviceComponent* newParent) noexcept { parent = newParent; }
    DeviceComponent* getParent() const noexcept { return parent; }
    void addChild (DeviceComponent* child) { children.push_back (child); }
    const std::vector<DeviceComponent*>& getChildren() const noexcept { return children; }
    // A registered element of this component: its events come here.
    std::unique_ptr<DeviceComponent> makeChild (const juce::String& childName, int childDeviceNumber);

    // Input events (message thread): button 1 press / 0 release; a 14-bit
    // value 0..16383; a difference; a floating-point value.
    virtual void buttonEvent (DeviceComponent& sender, int state);
    virtual void valueEvent (DeviceComponent& sender, int value);
    virtual void differenceEvent (DeviceComponent& sender, int value);
    virtual void floatEvent (DeviceComponent& sender, double value);

    // Outputs.
    void light (bool on);
    void lightIfChanged (bool on);
    void blink (bool on, int intervalMs, int count, int parameter1 = 1, int parameter2 = 0);
    void sendValue (int value);
    void sendValueIfChanged (int value);
    void presetColour (bool litState, int colour);
    void setTypedValue (const juce::String& key, DeviceVariant value);
    void sendNamedEvent (const juce::String& event, DeviceVariant payload);

    // Whether the controller's connection to this element refuses jumps.
    bool hasJumpProtection() const;

    int getIndicatorState() const noexcept { return state.load (std::memory_order_relaxed); }
    int getLastValue() const noexcept { return lastValue.load (std::memory_order_relaxed); }
    // Forgets what was sent (after a connection), so the next output goes out.
    void resetIndicator() noexcept;

private:
    void send (const char* kind, int value, int extra = 0);

    const int deviceNumber;
    const juce::String name;
    const bool registered;
    DeviceComponent* parent = nullptr;
    std::vector<DeviceComponent*> children;
    // Relaxed: each is a lone word read to skip a repeated output; no other
    // data is published through them.
    std::atomic<int> state { kNothingRecorded };
    std::atomic<int> lastValue { kNoValue };
};

} // namespace djplay
