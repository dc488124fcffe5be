#pragma once

#include <juce_events/juce_events.h>

#include <limits>
#include <map>

namespace testkit
{

// Delivers a juce::MultiTimer's callbacks on a simulated clock instead of
// the message loop, so a test can interleave them with audio blocks at
// exact times (milliseconds of audio). A timer started with interval I at
// time T (by the code under test, from a callback or after restart) is due
// at T + I; a timer that stays running after its callback is due again one
// interval after the time it was due.
//
// Threads: the test's thread, which plays both the message thread and the
// audio thread.
class SimulatedTimers
{
public:
    SimulatedTimers (juce::MultiTimer& timersIn, std::initializer_list<int> ids) : timers (timersIn)
    {
        for (int id : ids)
            due[id] = kNone;
    }

    // Counts the running timers from `nowMs` (call after the code under
    // test started them outside a callback).
    void restart (double nowMs)
    {
        for (auto& [id, when] : due)
            when = timers.isTimerRunning (id) ? nowMs + timers.getTimerInterval (id) : kNone;
    }

    // Runs every callback due at or before `nowMs`, in time order.
    void runUntil (double nowMs)
    {
        for (;;)
        {
            int next = -1;
            double when = kNone;
            for (const auto& [id, at] : due)
                if (at <= nowMs && at < when && timers.isTimerRunning (id))
                {
                    next = id;
                    when = at;
                }
            if (next < 0)
                return;
            due[next] = kNone;
            timers.timerCallback (next);
            for (auto& [id, at] : due)
                if (! timers.isTimerRunning (id))
                    at = kNone;
                else if (at == kNone)
                    at = when + timers.getTimerInterval (id);
        }
    }

private:
    static constexpr double kNone = std::numeric_limits<double>::infinity();
    juce::MultiTimer& timers;
    std::map<int, double> due;
};

} // namespace testkit
