#pragma once

#include "BleMidiCentral.h"

#include <map>

namespace platform
{

// A Bluetooth LE MIDI central driven by the test: devices appear, vanish and
// finish their connections when the test says. A connect or disconnect stays
// pending until finish(); a device that vanishes meanwhile ends it with
// unknownDevice. The connection hook lets a test make the MIDI port a real
// device would bring (a loopback MIDI device of the same name).
//
// Threads: the main thread, as the layer.
class ScriptedBleMidi : public BleMidiCentral
{
public:
    explicit ScriptedBleMidi (bool adapter = true) : adapter (adapter) {}

    juce::String getKind() const override { return "scripted"; }
    bool hasAdapter() override { return adapter; }
    void startScan() override { scanning = adapter; }
    void stopScan() override { scanning = false; }
    std::vector<BleMidiDevice> devices() override;
    void connect (const juce::String& identifier, Done done) override { begin (identifier, true, std::move (done)); }
    void disconnect (const juce::String& identifier, Done done) override { begin (identifier, false, std::move (done)); }

    void addDevice (const juce::String& identifier, const juce::String& name, bool connected = false);
    void removeDevice (const juce::String& identifier);
    // Ends the pending connect or disconnect of a device: done or failed.
    void finish (const juce::String& identifier, bool ok = true);
    bool isPending (const juce::String& identifier) const { return pending.count (identifier) != 0; }
    bool isScanning() const { return scanning; }

    // Called with the device's name when it becomes connected (true) or
    // disconnected (false).
    std::function<void (const juce::String& name, bool connected)> connectionHook;

private:
    struct Pending
    {
        bool connecting;
        Done done;
    };
    void begin (const juce::String& identifier, bool connecting, Done done);

    bool adapter, scanning = false;
    std::vector<BleMidiDevice> list;
    std::map<juce::String, Pending> pending;
};

} // namespace platform
