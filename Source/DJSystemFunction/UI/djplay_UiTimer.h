#pragma once

#include <juce_core/juce_core.h>

#include <mutex>
#include <vector>

namespace djplay
{

// Called on the UI timer's own thread with the tick count, while the timer
// holds its lock.
class UiTimerCallback
{
public:
    virtual ~UiTimerCallback() = default;
    virtual void onUiTimer (int tick) = 0;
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
    // Returns once no tick runs any more.
    void stop();
    bool isRunning() const { return isTimerRunning(); }

private:
    UiTimer() = default;
    void hiResTimerCallback() override;

    std::recursive_mutex lock;
    std::vector<UiTimerCallback*> listeners;
    int tick = 0;
};

} // namespace djplay
