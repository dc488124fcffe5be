#include "BlinkManager.h"

#include <algorithm>
#include <atomic>

namespace djplay
{

namespace
{
// Acquire/release: a manager seen through the pointer is fully built.
std::atomic<BlinkManager*> instance { nullptr };
std::mutex instanceLock;
} // namespace

BlinkManager& BlinkManager::getInstance()
{
    if (auto* manager = instance.load (std::memory_order_acquire))
        return *manager;
    const std::lock_guard<std::mutex> held (instanceLock);
    if (instance.load (std::memory_order_relaxed) == nullptr)
    {
        auto* made = new BlinkManager (Ticks::byTimer);
        instance.store (made, std::memory_order_release);
    }
    return *instance.load (std::memory_order_relaxed);
}

BlinkManager::~BlinkManager()
{
    stopTimer();
    BlinkManager* self = this;
    instance.compare_exchange_strong (self, nullptr, std::memory_order_acq_rel);
}

void BlinkManager::setBlink (const void* key, int periodMs, BlinkCallback* callback, int repeatCount, int startState,
                             int endState)
{
    const std::lock_guard<std::recursive_mutex> held (mutex);
    const int periodTicks = periodMs / kTickMs;
    const int totalTicks = (int) ((std::int64_t) periodTicks * repeatCount);
    auto found = entries.find (key);
    if (found != entries.end())
    {
        auto& entry = found->second;
        entry.periodTicks = periodTicks;
        entry.totalTicks = totalTicks;
        entry.startState = startState != 0;
        entry.endState = endState != 0;
        entry.callback = callback;
        // An endless blink that is updated keeps its counters and state.
        if (totalTicks >= 0)
        {
            entry.elapsedTicks = 0;
            entry.currentState = ! entry.startState;
            entry.localTicks = 0;
        }
        followNeeds();
        return;
    }
    Entry entry;
    entry.periodTicks = periodTicks;
    entry.totalTicks = totalTicks;
    entry.startState = startState != 0;
    entry.endState = endState != 0;
    // Opposite to the first state, so a finite blink reports at its first tick.
    entry.currentState = ! entry.startState;
    entry.callback = callback;
    entries.emplace (key, entry);
    followNeeds();
}

void BlinkManager::removeBlink (const void* key)
{
    const std::lock_guard<std::recursive_mutex> held (mutex);
    entries.erase (key);
    followNeeds();
}

void BlinkManager::removeCallback (BlinkCallback* callback)
{
    const std::lock_guard<std::recursive_mutex> held (mutex);
    for (auto it = entries.begin(); it != entries.end();)
        it = it->second.callback == callback ? entries.erase (it) : std::next (it);
    followNeeds();
}

bool BlinkManager::isBlinking (const void* key) const
{
    const std::lock_guard<std::recursive_mutex> held (mutex);
    return entries.count (key) != 0;
}

bool BlinkManager::needsTicks() const
{
    const std::lock_guard<std::recursive_mutex> held (mutex);
    // A finite blink past its end (elapsedTicks > totalTicks) reports nothing more.
    return std::any_of (entries.begin(), entries.end(), [] (const auto& item) {
        return item.second.totalTicks < 0 || item.second.elapsedTicks <= item.second.totalTicks;
    });
}

void BlinkManager::followNeeds()
{
    if (! ticksByTimer)
        return;
    // A running timer is left as it is: starting it again would move its
    // next tick, and with it the phase of the blinks that run.
    const bool needed = needsTicks();
    if (needed && ! isTimerRunning())
        startTimer (kTickMs);
    else if (! needed && isTimerRunning())
        stopTimer();
}

void BlinkManager::tick()
{
    const std::lock_guard<std::recursive_mutex> held (mutex);
    for (auto& item : entries)
    {
        const void* const key = item.first;
        auto& entry = item.second;
        const auto report = [&entry, key] (bool on) {
            if (entry.callback != nullptr)
                entry.callback->onBlink (key, on ? 1 : 2);
        };
        if (entry.totalTicks < 0)
        {
            // A period of 0 ticks leaves the counter itself as the remainder.
            const auto period = (std::uint64_t) entry.periodTicks;
            const std::uint64_t phase = period == 0 ? tickCount : tickCount % period;
            const bool on = phase < period / 2;
            if (on != entry.currentState)
            {
                entry.currentState = on;
                report (on);
            }
        }
        else if (entry.elapsedTicks < entry.totalTicks)
        {
            const auto period = (std::uint64_t) entry.periodTicks;
            const bool secondHalf = (entry.localTicks % period) >= period / 2;
            const bool state = entry.startState != secondHalf;
            if (state != entry.currentState)
            {
                entry.currentState = state;
                report (state);
            }
            ++entry.localTicks;
            ++entry.elapsedTicks;
        }
        else if (entry.elapsedTicks == entry.totalTicks)
        {
            entry.currentState = entry.endState;
            report (entry.endState);
            ++entry.elapsedTicks;
        }
    }
    ++tickCount;
    followNeeds();
}

} // namespace djplay
