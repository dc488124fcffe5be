#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <mutex>
#include <vector>

namespace djplay
{

// Called on the UI timer's own thread with the tick count (wrapping at
// 2^32), while the timer holds its lock. A listener must return quickly and
// never wait for the message thread: the message thread waits for a running
// tick when it registers a listener or stops the timer.
class UiTimerCallback
{
public:
    virtual ~UiTimerCallback() = default;
    virtual void onUiTimer (std::uint32_t tick) = 0;
};

// The high-resolution tick that drives the controller-side indicators (8 ms
// while a controller is connected). Listeners are added and removed under
// its lock, so none is called before it was added or after it was removed.
//
// Threads: getInstance, start, stop and the listener set from the message
// thread; ticks on the timer's thread.
class UiTimer : private juce::HighResolutionTimer
{
public:
    static UiTimer& getInstance();
    // Deletes the instance (application shut-down), under the singleton lock.
    static void deleteInstance();
    ~UiTimer() override;

    void addListener (UiTimerCallback* listener);
    void removeListener (UiTimerCallback* listener);
    void start (int periodMs);
    // Returns once no tick runs any more: at the end of a running tick, which
    // never waits for the caller (at once when called from a tick).
    void stop();
    bool isRunning() const { return isTimerRunning(); }

private:
    UiTimer() = default;
    void hiResTimerCallback() override;

    std::recursive_mutex lock;
    std::vector<UiTimerCallback*> listeners;
    std::uint32_t tick = 0; // timer thread only
};

} // namespace djplay
