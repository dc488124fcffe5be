#pragma once

#include <juce_events/juce_events.h>

#include <mutex>
#include <set>

namespace djplay
{

// Told by the device-list poller which MIDI inputs appeared and vanished.
class DeviceServerCallback
{
public:
    virtual ~DeviceServerCallback() = default;
    virtual void connectDevice (const juce::Identifier& kind, const juce::String& name) = 0;
    virtual void disconnectDevice (const juce::Identifier& kind, const juce::String& name) = 0;
};

// The device-list poller: reads the MIDI back-end's input list every 300 ms
// (every second tick of a 150 ms timer) and reports vanished names, then new
// ones, as "DeviceMIDI" to its callbacks; a "disconnect,NAME" broadcast of
// the back-end (an open output's destination vanished) disconnects a known
// input of that name at once.
//
// Threads: the message thread only (timer, broadcasts, switching, polling);
// callbacks may be added and removed from any thread.
class DeviceServer : private juce::MultiTimer, private juce::ActionListener
{
public:
    static constexpr int kPollTimer = 1, kTickMs = 150;

    static DeviceServer& getInstance();
    // Destroys the instance (the registry does so when it goes).
    static void deleteInstance();

    void switchPolling (bool on);
    bool isPolling() const { return isTimerRunning (kPollTimer); }

    void addCallback (DeviceServerCallback* callback);
    void removeCallback (DeviceServerCallback* callback);

    // One poll at once, as a tick that polls does.
    void pollNow();

    ~DeviceServer() override;

private:
    DeviceServer();
    void timerCallback (int timerId) override;
    void actionListenerCallback (const juce::String& message) override;

    int skipTick = 0;
    juce::StringArray knownInputs;
    std::recursive_mutex callbackLock; // held while callbacks run
    std::set<DeviceServerCallback*> callbacks;
};

} // namespace djplay
