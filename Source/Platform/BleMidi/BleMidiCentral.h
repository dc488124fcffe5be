#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <vector>

namespace platform
{

// One Bluetooth LE device that offers the BLE-MIDI service.
struct BleMidiDevice
{
    juce::String identifier; // stable while the device is known (BlueZ: its object path)
    juce::String name;
    bool connected = false;

    bool operator== (const BleMidiDevice& o) const { return identifier == o.identifier && name == o.name && connected == o.connected; }
};

// The platform's Bluetooth LE MIDI central: finds nearby devices offering
// the BLE-MIDI service, connects and disconnects them. A connected device
// reaches the system as a MIDI port of the MIDI layer (Platform/Midi), which
// the controller layer picks up as any plugged-in controller.
//
// One back-end is chosen at start-up and reached through get(); nothing
// above this layer knows which one runs.
//
// Threads: every call on the main thread; the outcome of connect and
// disconnect and the change callback come on the main thread.
class BleMidiCentral
{
public:
    // The BLE-MIDI service.
    static constexpr const char* kMidiServiceUuid = "03b80e5a-ede8-4b33-a751-6ce34ec4c700";

    enum class Result
    {
        done,
        noAdapter,     // no Bluetooth adapter (or no Bluetooth service at all)
        unknownDevice, // not among the devices (or it vanished meanwhile)
        failed,        // the platform refused or gave up
    };
    using Done = std::function<void (Result)>;

    virtual ~BleMidiCentral() = default;

    // "bluez" or "scripted".
    virtual juce::String getKind() const = 0;
    // Whether a Bluetooth adapter is there to use.
    virtual bool hasAdapter() = 0;
    // Discovery of BLE-MIDI devices, from start to stop.
    virtual void startScan() = 0;
    virtual void stopScan() = 0;
    // The BLE-MIDI devices known now.
    virtual std::vector<BleMidiDevice> devices() = 0;
    // Connects or disconnects a device; `done` is called once, later or at
    // once, with the outcome (never after the back-end is gone).
    virtual void connect (const juce::String& identifier, Done done) = 0;
    virtual void disconnect (const juce::String& identifier, Done done) = 0;

    // Called when the device list or a device's state may have changed.
    void setChangeCallback (std::function<void()> callback) { changed = std::move (callback); }

    // The back-end in use; made on first use when none was set (BlueZ).
    static BleMidiCentral& get();
    // Installs the back-end (null: the next get() makes one). At start-up
    // and by tests, never while a pairing screen is open.
    static void set (std::unique_ptr<BleMidiCentral> central);

protected:
    void announceChange()
    {
        if (changed)
            changed();
    }

private:
    std::function<void()> changed;
};

} // namespace platform
