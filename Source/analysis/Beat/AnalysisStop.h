#pragma once

#include <juce_core/juce_core.h>

#include <chrono>
#include <exception>
#include <thread>

// A stop request reaching the stages that run after the analysis worker's
// first pass (beat clean-up, grid fitting, key detection). Those stages have
// no stop flag of their own: at the points where their long loops give the
// processor away they look at the calling thread's exit request (a
// juce::Thread's; none on any other thread) and leave by throwing
// AnalysisStopped, which the worker catches and reports as a stop.
//
// Threads: called on the analysing thread only.
struct AnalysisStopped : std::exception
{
    const char* what() const noexcept override { return "analysis stopped"; }
};

inline void stopIfRequested()
{
    if (juce::Thread::currentThreadShouldExit())
        throw AnalysisStopped {};
}

// Gives the processor away so a second worker can run, at most once a
// millisecond on the calling thread: the analysis loops pass here every few
// microseconds, and a yield at each pass only hands the processor back and
// forth (a system call, and on a busy machine a context switch, each time),
// while the scheduler's own time slices are milliseconds long.
inline void yieldProcessorNowAndThen()
{
    thread_local std::chrono::steady_clock::time_point lastYield {};
    const auto now = std::chrono::steady_clock::now();
    if (now - lastYield < std::chrono::milliseconds (1))
        return;
    lastYield = now;
    std::this_thread::yield();
}

// Gives the processor away now and then (above), then leaves when the thread
// is asked to stop.
inline void yieldOrStop()
{
    yieldProcessorNowAndThen();
    stopIfRequested();
}
