#include "Clock.h"

#include <vector>

namespace ui
{

Clock& Clock::shared()
{
    static Clock clock;
    return clock;
}

Clock::Clock()
{
    realStart = juce::Time::getMillisecondCounterHiRes() / 1000.0;
}

void Clock::setManual (bool shouldBeManual)
{
    manual = shouldBeManual;
    due.clear();
    current = 0.0;
    nextFrame = frameInterval;
    frames = 0;
    realStart = juce::Time::getMillisecondCounterHiRes() / 1000.0;
    if (manual)
        stopTimer();
    else
        startTimerHz (60);
}

void Clock::advance (double seconds)
{
    advanceTo (current + seconds);
}

void Clock::timerCallback()
{
    advanceTo (juce::Time::getMillisecondCounterHiRes() / 1000.0 - realStart);
}

void Clock::advanceTo (double target)
{
    for (;;)
    {
        const bool callDue = ! due.empty() && due.begin()->first.first <= target;
        const double callTime = callDue ? due.begin()->first.first : target;

        // Frames tick before calls due at the same moment; in real mode one
        // tick covers all the time that passed.
        if (nextFrame <= target && (! callDue || nextFrame <= callTime))
        {
            current = std::max (current, manual ? nextFrame : target);
            nextFrame = manual ? nextFrame + frameInterval : current + frameInterval;
            tickFrame();
            continue;
        }
        if (! callDue)
            break;

        auto entry = due.begin();
        auto callback = std::move (entry->second);
        current = std::max (current, entry->first.first);
        due.erase (entry);
        callback();
    }
    current = std::max (current, target);
}

void Clock::tickFrame()
{
    ++frames;
    // A listener may add or remove listeners: walk a copy of the ids.
    std::vector<int> ids;
    for (auto& entry : frameListeners)
        ids.push_back (entry.first);
    for (auto id : ids)
        if (auto found = frameListeners.find (id); found != frameListeners.end())
        {
            auto listener = found->second;
            listener (current);
        }
}

void Clock::startRealTicking()
{
    if (! manual && ! isTimerRunning())
        startTimerHz (60);
}

int Clock::callAt (double time, Callback callback)
{
    startRealTicking();
    const int id = nextId++;
    due.emplace (std::make_pair (std::max (time, current), id), std::move (callback));
    return id;
}

void Clock::cancel (int id)
{
    for (auto it = due.begin(); it != due.end(); ++it)
        if (it->first.second == id)
        {
            due.erase (it);
            return;
        }
}

int Clock::addFrameListener (std::function<void (double)> listener)
{
    startRealTicking();
    const int id = nextId++;
    frameListeners[id] = std::move (listener);
    return id;
}

void Clock::removeFrameListener (int id) { frameListeners.erase (id); }

} // namespace ui
