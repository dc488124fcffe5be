#include "JogClock.h"

#include <juce_core/juce_core.h>

namespace DjController
{

std::atomic<bool> JogClock::manual { false };
std::atomic<double> JogClock::manualMs { 0.0 };

double JogClock::nowMs() noexcept
{
    if (manual.load (std::memory_order_relaxed))
        return manualMs.load (std::memory_order_relaxed);
    return juce::Time::getMillisecondCounterHiRes();
}

void JogClock::setManualMs (double ms) noexcept
{
    manualMs.store (ms, std::memory_order_relaxed);
    manual.store (true, std::memory_order_relaxed);
}

void JogClock::advanceManualMs (double ms) noexcept
{
    manualMs.store (manualMs.load (std::memory_order_relaxed) + ms, std::memory_order_relaxed);
}

void JogClock::useSystemTime() noexcept
{
    manual.store (false, std::memory_order_relaxed);
}

} // namespace DjController
