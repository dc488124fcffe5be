#include "Clock.h"

#include <cmath>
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
        scheduleWake();
}

double Clock::realNow() const
{
    return juce::Time::getMillisecondCounterHiRes() / 1000.0 - realStart;
}

void Clock::advance (double seconds)
{
    advanceTo (current + seconds);
}

void Clock::timerCallback()
{
    advanceTo (realNow());
    scheduleWake();
}

// A JUCE timer's period counts from its last call, so a busy message thread
// stretches every period it delays: waking for the next frame's own time
// instead keeps the frames at 60 a second. The wait is rounded up to the
// timer's whole milliseconds: rounded down, most wakes came before their
// frame, found nothing due and set a 1 ms timer for it, two wakes a frame.
void Clock::scheduleWake()
{
    if (manual)
        return;
    double wake = nextFrame;
    if (const auto call = firstWakingCall(); call != due.end())
        wake = std::min (wake, call->first.first);
    const double ms = std::ceil ((wake - realNow()) * 1000.0);
    startTimer (juce::jlimit (1, 17, (int) ms));
}

std::multimap<std::pair<double, int>, Clock::DueCall>::iterator Clock::firstWakingCall()
{
    return std::find_if (due.begin(), due.end(), [] (const auto& entry) { return ! entry.second.waitsForFrame; });
}

void Clock::advanceTo (double target)
{
    // A real clock runs the calls that wait for a frame only in a wake that
    // ticks one (a wake may come a little before its frame's time).
    const bool frameWake = manual || nextFrame <= target;
    for (;;)
    {
        const auto next = frameWake ? due.begin() : firstWakingCall();
        const bool callDue = next != due.end() && next->first.first <= target;
        const double callTime = callDue ? next->first.first : target;

        // Frames tick before calls due at the same moment; in real mode one
        // tick covers all the time that passed.
        if (nextFrame <= target && (! callDue || nextFrame <= callTime))
        {
            current = std::max (current, manual ? nextFrame : target);
            nextFrame += frameInterval;
            // A real clock that fell a whole frame behind drops the frames
            // it missed and keeps the grid from now.
            if (! manual && nextFrame <= current)
                nextFrame = current + frameInterval;
            tickFrame();
            continue;
        }
        if (! callDue)
            break;

        auto callback = std::move (next->second.callback);
        current = std::max (current, next->first.first);
        due.erase (next);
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
    ids.clear();
    for (auto& entry : frameEndListeners)
        ids.push_back (entry.first);
    for (auto id : ids)
        if (auto found = frameEndListeners.find (id); found != frameEndListeners.end())
        {
            auto listener = found->second;
            listener();
        }
}

void Clock::startRealTicking()
{
    if (! manual && ! isTimerRunning())
        scheduleWake();
}

int Clock::callAt (double time, Callback callback)
{
    return schedule (time, std::move (callback), false);
}

int Clock::callByFrame (double time, Callback callback)
{
    return schedule (time, std::move (callback), true);
}

int Clock::schedule (double time, Callback callback, bool waitsForFrame)
{
    startRealTicking();
    const int id = nextId++;
    due.emplace (std::make_pair (std::max (time, current), id), DueCall { std::move (callback), waitsForFrame });
    if (! manual && ! waitsForFrame && firstWakingCall()->first.second == id)
        scheduleWake();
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

int Clock::addFrameEndListener (std::function<void()> listener)
{
    startRealTicking();
    const int id = nextId++;
    frameEndListeners[id] = std::move (listener);
    return id;
}

void Clock::removeFrameListener (int id)
{
    frameListeners.erase (id);
    frameEndListeners.erase (id);
}

} // namespace ui
