#pragma once

#include <string>

namespace platform
{

// Real-time scheduling of the audio path. At start-up the application turns
// it on with a priority (a setting); from then on the output device's
// rendering thread asks for SCHED_FIFO at that priority as it starts, and the
// threads the rendering thread hands work to (the time-stretch workers) ask
// for SCHED_FIFO one step below it, so that an ordinary process on the same
// core never takes the core from the audio path, and the audio thread still
// comes first. Until it is turned on, threads keep the scheduling they were
// started with (tests and offline tools).
//
// A system that refuses (no RLIMIT_RTPRIO and no CAP_SYS_NICE; rtkit is not
// asked) is reported once at start with what to change, and everything runs
// on at ordinary scheduling.
//
// Threads: enable, disable and lockMemory on the thread that starts the
// application (before the device and the engine start); promote... on the
// thread being promoted, as it starts; the queries on any thread.
class RealtimeScheduling
{
public:
    // The kernel's interrupt threads run at SCHED_FIFO 50: the audio path
    // stays below them, or the sound card's own interrupt would wait for it.
    static constexpr int kHighestAudioPriority = 49;

    struct Report
    {
        bool granted = false;
        int priority = 0; // the audio thread's; workers one below
        std::string line; // one line for the start-up output
    };

    // Turns real-time scheduling on at `priority` (1..98; 0: the highest the
    // system allows, at most kHighestAudioPriority) after probing on a
    // short-lived thread whether the system grants it. When refused it stays
    // off; the report's line says why and what to change.
    static Report enable (int priority = 0);
    // Off again (threads promoted before keep their scheduling).
    static void disable() noexcept;

    // Locks the process's pages in memory, now and later (mlockall), so that
    // the audio path never waits for a page from disk. Not done in sanitizer
    // builds, whose shadow memory cannot be locked. The report's line says
    // whether it was done and what to change when refused.
    static Report lockMemory();

    // The calling thread asks for SCHED_FIFO at the audio priority (the
    // output device's rendering thread) or one below it (workers the audio
    // thread hands work to). False when off or refused; the rendering
    // thread's outcome is kept for audioThreadPolicy().
    static bool promoteAudioThread() noexcept;
    static bool promoteWorkerThread() noexcept;

    // The scheduling policy in effect on the last rendering thread after it
    // asked (SCHED_OTHER, SCHED_FIFO, ...), or -1 before any asked.
    static int audioThreadPolicy() noexcept;
    // The audio priority while on, 0 while off.
    static int audioPriority() noexcept;

    // Tests: every request is refused as the system would refuse it.
    static void refuseForTesting (bool refuse) noexcept;
};

} // namespace platform
