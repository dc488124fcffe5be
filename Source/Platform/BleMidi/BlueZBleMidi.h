#pragma once

#include "BleMidiCentral.h"

#include <juce_events/juce_events.h>

#include <mutex>
#include <string>
#include <thread>

struct DBusConnection;

namespace platform
{

// The BLE-MIDI central over BlueZ on the D-Bus system bus (libdbus): the
// devices are BlueZ's Device1 objects that list the BLE-MIDI service, named
// by their alias; discovery runs on the first adapter with a filter for that
// service over LE; connect and disconnect are Device1's Connect and
// Disconnect, run on a thread of their own and reported on the main thread.
// BlueZ's MIDI profile then makes the connected device an ALSA sequencer
// port, which the MIDI layer sees as any plugged-in controller.
//
// No bus, no BlueZ service or no adapter: hasAdapter() is false, the list is
// empty and connect and disconnect give noAdapter.
//
// Threads: as the layer; the bus connection is shared under a lock with the
// connect and disconnect threads.
class BlueZBleMidi : public BleMidiCentral, private juce::Timer
{
public:
    // `busAddress` empty: the system bus; otherwise a D-Bus address.
    explicit BlueZBleMidi (std::string busAddress = {});
    ~BlueZBleMidi() override;

    juce::String getKind() const override { return "bluez"; }
    bool hasAdapter() override;
    void startScan() override;
    void stopScan() override;
    std::vector<BleMidiDevice> devices() override;
    void connect (const juce::String& identifier, Done done) override { call (identifier, "Connect", std::move (done)); }
    void disconnect (const juce::String& identifier, Done done) override { call (identifier, "Disconnect", std::move (done)); }

private:
    struct Objects
    {
        bool reached = false;
        std::string adapter; // the first adapter's object path
        std::vector<BleMidiDevice> devices;
    };
    Objects readObjects();
    // The bus connection, opened on first use (libdbus connections may be
    // used from several threads once its thread support is on).
    DBusConnection* sharedBus();
    bool callAdapter (const char* method, bool withFilter);
    void call (const juce::String& identifier, const char* method, Done done);
    void timerCallback() override;

    const std::string address;
    std::mutex lock; // guards connection
    DBusConnection* connection = nullptr;
    bool connectFailed = false;
    std::vector<BleMidiDevice> lastSeen;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);
    std::vector<std::thread> calls;
};

} // namespace platform
