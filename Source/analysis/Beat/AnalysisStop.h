#pragma once

#include <juce_core/juce_core.h>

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

// Gives the processor away so a second worker can run, then leaves when the
// thread is asked to stop.
inline void yieldOrStop()
{
    std::this_thread::yield();
    stopIfRequested();
}
