#pragma once

#include "ExistenceConfirmable.h"
#include "FastMessageBuffer.h"
#include "SerialNumbered.h"

#include <juce_core/juce_core.h>

#include <cstdint>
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
//   the audio thread). They wake the worker only when the caller is not the
//   audio thread (the wake takes the event's mutex); tasks posted on the
//   audio thread are picked up within the wait timeout.
// - run, the hooks, NonBlockTask and ICanceler calls: the worker thread.
// - Destructor: the owner. A derived class stops the thread in its own
//   destructor (stopThread) before its members go; tasks still queued are
//   destroyed without running.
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
            wakeUnlessAudioThread();
        return posted;
    }

    // Queues a Canceler built from `args`; false when the ring has no room.
    template <typename Canceler, typename... Args>
    bool postCanceler (Args&&... args)
    {
        return cancelers.template post<Canceler> (std::forward<Args> (args)...);
    }

    void run() override;

protected:
    // Called first on the worker thread; returning false ends the thread.
    virtual bool onThreadStart() { return true; }

    // Called last on the worker thread when it was asked to exit.
    virtual void onThreadExit() {}

private:
    void runOrCancel (NonBlockTask& task, CancelerRing::ScopedMessageBlock& canceler);
    void wakeUnlessAudioThread();

    TaskRing tasks;
    CancelerRing cancelers;
    const int waitTimeoutMs;
};

} // namespace vqxfrm
