#pragma once

#include <juce_core/juce_core.h>

#include <mutex>

namespace platform
{

// The device's battery as the phone's device object reports it: a level from
// 0 to 1 (−1 when unknown: monitoring is off, or the machine has no battery)
// and a state. On Linux it is read from the kernel's power-supply folder
// (/sys/class/power_supply): the first entry (by name) whose "type" is
// "Battery", its "capacity" (percent) and "status".
//
// While monitoring is on, refresh() reads the folder again and posts
// levelDidChange and stateDidChange (no object) on the default notification
// centre for what changed; the real back-end refreshes once a minute on the
// message thread, tests call refresh() themselves.
//
// Threads: any thread except the audio thread; notifications are posted on
// the thread that refreshes.
class BatteryMonitor
{
public:
    enum State
    {
        unknown = 0,
        unplugged = 1,
        charging = 2,
        full = 3
    };

    static constexpr const char* levelDidChange = "UIDeviceBatteryLevelDidChangeNotification";
    static constexpr const char* stateDidChange = "UIDeviceBatteryStateDidChangeNotification";

    // The device's battery, over /sys/class/power_supply unless a test chose
    // another folder.
    static BatteryMonitor& device();

    // Reads `folder` from now on (tests point it at a folder of their own).
    void setPowerSupplyFolder (const juce::File& folder);

    // Monitoring is counted: on while any of its users has it on.
    void setMonitoringEnabled (bool enabled);
    bool isMonitoringEnabled();

    double batteryLevel();
    State batteryState();

    void refresh();

    ~BatteryMonitor();

private:
    BatteryMonitor();
    struct Reading
    {
        double level = -1.0;
        State state = unknown;
    };
    Reading read() const;
    class Poller;

    std::mutex lock;
    juce::File folder { "/sys/class/power_supply" };
    int monitors = 0;
    Reading last;
    std::unique_ptr<Poller> poller;
};

} // namespace platform
