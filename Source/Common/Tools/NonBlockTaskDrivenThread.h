#pragma once

#include "ExistenceConfirmable.h"
#include "FastMessageBuffer.h"
#include "SerialNumbered.h"
#include "WakeSignal.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>

namespace vqxfrm
{

// A job for a NonBlockTaskDrivenThread, constructed in the thread's task ring
// by its poster and executed on the worker thread.
class NonBlockTask : public virtual ExistenceConfirmable,
                     public SerialNumbered<fourCharCode ("nbts"), AtomicSerialCounter>
{
public:
    virtual ~NonBlockTask() = default;

    // Runs the job on the worker thread.
    virtual void execute() = 0;

    // Whether the thread's cancelers are asked about this task.
    virtual bool isCancellable() const { return true; }

    // Told on the worker thread when a canceler dropped the task unrun.
    virtual void onCancelled() {}
};

// A worker thread fed through two lock-free rings: a ring of NonBlockTasks and
// a ring of cancelers that may drop queued tasks before they run. Posting
// never allocates or locks, so the audio thread may post.
//
// Threads:
// - postTask and postCanceler: one writer thread per ring at a time (often
//   the audio thread). postTask wakes the worker with a WakeSignal, which
//   neither blocks nor allocates, so a task posted on the audio thread is
//   picked up at once; the wait timeout is only a backstop.
// - run, the hooks, NonBlockTask and ICanceler calls: the worker thread.
// - Destructor: the owner. A derived class stops the thread in its own
//   destructor (stopWorker) before its members go; tasks still queued are
//   destroyed without running. Stopping waits at most kStopTimeoutMs for
//   the running task: a task that does not return by then is reported, and
//   the worker is abandoned (it touches nothing of this object again), so
//   the owner, or the program's exit, never hangs on it; an owner whose
//   tasks use its own members waits on instead (LateTask::waitOn).
class NonBlockTaskDrivenThread : public juce::Thread
{
public:
    // Decides, task by task in queue order, which queued tasks to drop.
    class ICanceler : public virtual ExistenceConfirmable
    {
    public:
        virtual ~ICanceler() = default;

        // True to drop `task` unrun. A canceler that has passed the last task
        // it concerns calls markFinished(); it is then freed and the next
        // canceler takes over. Worker thread.
        virtual bool shouldCancel (NonBlockTask& task) = 0;

        bool isFinished() const noexcept { return finished != 0; }

    protected:
        void markFinished() noexcept { finished = 1; }

    private:
        std::uint8_t finished = 0;
    };

    using TaskRing = FastMessageBuffer<NonBlockTask, juce::DummyCriticalSection>;
    using CancelerRing = FastMessageBuffer<ICanceler, juce::DummyCriticalSection>;

    static constexpr int kCancelerRingBytes = 4096;
    static constexpr int kCancelerMessageBytes = 64;
    static constexpr int kStopTimeoutMs = 2000;

    // The owner starts the thread (startThread with threadPriorityFromLevel).
    NonBlockTaskDrivenThread (const juce::String& threadName, int taskRingBytes, int maxTaskBytes,
                              int waitTimeoutMs);
    ~NonBlockTaskDrivenThread() override;

    // Queues a Task built from `args`; false when the ring has no room.
    template <typename Task, typename... Args>
    bool postTask (Args&&... args)
    {
        const bool posted = tasks.template post<Task> (std::forward<Args> (args)...);
        if (posted)
            wake();
        return posted;
    }

    // Queues a Canceler built from `args`; false when the ring has no room.
    template <typename Canceler, typename... Args>
    bool postCanceler (Args&&... args)
    {
        return cancelers.template post<Canceler> (std::forward<Args> (args)...);
    }

    void run() override;

    // What a stop does with a task that has not returned by its timeout.
    enum class LateTask
    {
        // Reports it and abandons the worker, so the owner never hangs on
        // it: for owners whose tasks use nothing of the owner.
        abandon,
        // Reports it and waits on until it returns: for owners whose tasks
        // read and write the owner's own members, which must outlive them.
        waitOn
    };

    // Asks the worker to exit and waits up to timeoutMs for it. True when it
    // has exited (or never ran); false, with a check message, when its task
    // did not return in time and the worker was abandoned. With waitOn a late
    // task is reported once and waited for, and the result is true. The
    // owner's thread.
    bool stopWorker (int timeoutMs = kStopTimeoutMs, LateTask late = LateTask::abandon);

protected:
    // Called first on the worker thread; returning false ends the thread.
    virtual bool onThreadStart() { return true; }

    // Called last on the worker thread when it was asked to exit.
    virtual void onThreadExit() {}

    // Called on the worker thread whenever the task ring is found empty,
    // before the worker waits. Returns whether it has more to do while idle:
    // true calls it again after the wait timeout (at least once per timeout
    // while idle), false lets the worker sleep until the next task or the
    // exit. Stopping treats it as a running task.
    virtual bool onIdle() { return true; }

private:
    // Wakes the worker when the framework asks it to exit (stopThread).
    class ExitWaker : public juce::Thread::Listener
    {
    public:
        explicit ExitWaker (WakeSignal& wakeIn) noexcept : wake (wakeIn) {}
        void exitSignalSent() override { wake.signal(); }

    private:
        WakeSignal& wake;
    };

    void runOrCancel (NonBlockTask& task, CancelerRing::ScopedMessageBlock& canceler);
    static void parkIfAbandoned (std::atomic<int>& phase);
    void wake() noexcept { wakeSignal.signal(); }

    TaskRing tasks;
    CancelerRing cancelers;
    const int waitTimeoutMs;
    WakeSignal wakeSignal;
    ExitWaker exitWaker { wakeSignal };
    // Where the worker is: between tasks, in a task, or abandoned in a task
    // by its owner. Outlives this object when the worker is abandoned: the
    // worker keeps its own reference and, when its task returns, parks
    // instead of returning into a destroyed object. Changed by
    // compare-exchange (acquire-release), so exactly one side decides.
    enum WorkerPhase : int { kBetweenTasks, kInTask, kAbandoned };
    std::shared_ptr<std::atomic<int>> workerPhase = std::make_shared<std::atomic<int>> (kBetweenTasks);
};

} // namespace vqxfrm
