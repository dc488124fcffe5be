/*
 * Hands a periodic tick from a high-resolution timer thread to the registered listeners, through
 * one lazily created instance. The listener lock is held for the whole round of calls, so adding
 * or removing from another thread waits until the round is over.
 */
#include "djplay_UiTimer.h"

#include <algorithm>

namespace djplay
{

namespace
{
std::mutex& singletonLock()
{
    static std::mutex lock;
    return lock;
}
UiTimer* instance = nullptr; // guarded by singletonLock
} // namespace

UiTimer& UiTimer::getInstance()
{
    const std::lock_guard<std::mutex> held (singletonLock());
    if (instance == nullptr)
        instance = new UiTimer();
    return *instance;
}

void UiTimer::deleteInstance()
{
    const std::lock_guard<std::mutex> held (singletonLock());
    delete instance;
    instance = nullptr;
}

UiTimer::~UiTimer()
{
    // Stopped before the members go, since a running callback still uses the lock and the
    // listeners.
    stop();
}

void UiTimer::addListener (UiTimerCallback* listener)
{
    const std::lock_guard<std::recursive_mutex> held (lock);
    if (std::find (listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back (listener);
}

void UiTimer::removeListener (UiTimerCallback* listener)
{
    const std::lock_guard<std::recursive_mutex> held (lock);
    listeners.erase (std::remove (listeners.begin(), listeners.end(), listener), listeners.end());
}

void UiTimer::start (int periodMs)
{
    startTimer (periodMs);
}

void UiTimer::stop()
{
    // Waits for a running callback to finish.
    stopTimer();
}

void UiTimer::hiResTimerCallback()
{
    const std::lock_guard<std::recursive_mutex> held (lock);
    for (auto* listener : listeners)
        listener->onUiTimer (tick);
    // Raised after the calls, so the first round passes 0.
    ++tick;
}

} // namespace djplay
