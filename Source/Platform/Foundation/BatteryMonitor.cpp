/*
 * Keeps the last battery reading taken from the power-supply folder and answers level and state
 * queries from that copy, without touching the file system. Switching monitoring on takes the
 * first reading; after that refresh(), called by the timer or directly, replaces it and posts what
 * changed. One mutex guards the folder, the user count, the reading and the timer pointer, and
 * read() relies on its caller to hold it.
 */
#include "BatteryMonitor.h"

#include "NotificationCenter.h"

#include <juce_events/juce_events.h>

namespace platform
{

class BatteryMonitor::Poller : private juce::Timer
{
public:
    explicit Poller (BatteryMonitor& m) : monitor (m) { startTimer (60000); }
    ~Poller() override { stopTimer(); }

private:
    void timerCallback() override { monitor.refresh(); }
    BatteryMonitor& monitor;
};

// Constructor and destructor are defined here because destroying the unique_ptr member needs the
// complete Poller, which only this file has.
BatteryMonitor::BatteryMonitor() = default;
BatteryMonitor::~BatteryMonitor() = default;

BatteryMonitor& BatteryMonitor::device()
{
    static BatteryMonitor monitor;
    return monitor;
}

void BatteryMonitor::setPowerSupplyFolder (const juce::File& newFolder)
{
    const std::lock_guard<std::mutex> held (lock);
    folder = newFolder;
    if (monitors > 0)
        last = read();
}

void BatteryMonitor::setMonitoringEnabled (bool enabled)
{
    const std::lock_guard<std::mutex> held (lock);
    // The clamp drops an unmatched switch-off: from 0 the count stays 0, so the next switch-on
    // still gives 1 and starts monitoring.
    monitors = juce::jmax (0, monitors + (enabled ? 1 : -1));
    if (monitors == 0)
    {
        last = {};
        poller.reset();
        return;
    }
    if (enabled && monitors == 1)
    {
        last = read();
        // The timer lives on the message thread; without one, only refresh()
        // reads the folder again.
        if (juce::MessageManager::getInstanceWithoutCreating() != nullptr
            && juce::MessageManager::getInstanceWithoutCreating()->isThisTheMessageThread())
            poller = std::make_unique<Poller> (*this);
    }
}

bool BatteryMonitor::isMonitoringEnabled()
{
    const std::lock_guard<std::mutex> held (lock);
    return monitors > 0;
}

double BatteryMonitor::batteryLevel()
{
    const std::lock_guard<std::mutex> held (lock);
    return last.level;
}

BatteryMonitor::State BatteryMonitor::batteryState()
{
    const std::lock_guard<std::mutex> held (lock);
    return last.state;
}

BatteryMonitor::Reading BatteryMonitor::read() const
{
    auto entries = folder.findChildFiles (juce::File::findDirectories, false);
    entries.sort();
    for (const auto& entry : entries)
    {
        if (entry.getChildFile ("type").loadFileAsString().trim() != "Battery")
            continue;
        const auto capacity = entry.getChildFile ("capacity").loadFileAsString().trim();
        // A battery without a plain decimal capacity is passed over and the next entry is tried.
        if (capacity.isEmpty() || ! capacity.containsOnly ("0123456789"))
            continue;
        Reading reading;
        // A capacity of "57" gives 0.57; anything above "100" is held at 1.0.
        reading.level = juce::jlimit (0.0, 1.0, capacity.getIntValue() / 100.0);
        const auto status = entry.getChildFile ("status").loadFileAsString().trim();
        reading.state = status == "Charging"  ? charging
                      : status == "Full"      ? full
                      : status == "Discharging" || status == "Not charging" ? unplugged
                                                : unknown;
        return reading;
    }
    return {};
}

void BatteryMonitor::refresh()
{
    bool levelChanged = false, stateChanged = false;
    {
        const std::lock_guard<std::mutex> held (lock);
        if (monitors == 0)
            return;
        const auto now = read();
        levelChanged = now.level != last.level;
        stateChanged = now.state != last.state;
        last = now;
    }
    // Posted after the lock is released: the mutex is not recursive, so an observer calling
    // batteryLevel() from inside post() would deadlock.
    auto& centre = NotificationCenter::defaultCenter();
    if (stateChanged)
        centre.post (stateDidChange);
    if (levelChanged)
        centre.post (levelDidChange);
}

} // namespace platform
