#include "NonBlockTaskDrivenThread.h"

#include "CheckMessage.h"

#include <chrono>
#include <cxxabi.h>
#include <pthread.h>
#include <thread>
#include <utility>

namespace vqxfrm
{

NonBlockTaskDrivenThread::NonBlockTaskDrivenThread (const juce::String& threadName, int taskRingBytes,
                                                    int maxTaskBytes, int waitTimeout)
    : juce::Thread (threadName),
      tasks (taskRingBytes, maxTaskBytes),
      cancelers (kCancelerRingBytes, kCancelerMessageBytes),
      waitTimeoutMs (waitTimeout)
{
    addListener (&exitWaker);
}

NonBlockTaskDrivenThread::~NonBlockTaskDrivenThread()
{
    stopWorker (kStopTimeoutMs);
    removeListener (&exitWaker);
}

bool NonBlockTaskDrivenThread::stopWorker (int timeoutMs, LateTask late)
{
    if (! isThreadRunning())
        return true;

    signalThreadShouldExit(); // wakes the worker through exitWaker
    bool reported = false;
    for (;;)
    {
        if (waitForThreadToExit (timeoutMs))
            return true;

        if (late == LateTask::waitOn)
        {
            if (! std::exchange (reported, true))
                VQX_CHECK_FAILED ("stopWorker");
            continue;
        }

        // Between tasks the worker is on its way out: wait on.
        int phase = kInTask;
        if (workerPhase->compare_exchange_strong (phase, kAbandoned, std::memory_order_acq_rel))
            break;
    }

    // The running task has not returned. The worker is left where it is: it
    // never takes cancellation (it could not unwind through the framework's
    // thread entry), and once its task returns it parks without touching
    // this object. The framework's forced stop then only forgets the thread,
    // so that the framework's own destructor does not wait for it.
    VQX_CHECK_FAILED ("stopWorker");
    stopThread (0);
    return false;
}

void NonBlockTaskDrivenThread::run()
{
    // A forced stop must never unwind this thread (see stopWorker).
    pthread_setcancelstate (PTHREAD_CANCEL_DISABLE, nullptr);
    const auto phase = workerPhase;

    if (! onThreadStart())
        return;

    // The canceler consulted last stays with the loop until it is finished.
    CancelerRing::ScopedMessageBlock canceler;

    while (! threadShouldExit())
    {
        auto* const block = tasks.readMessageBlock();
        if (block == nullptr)
        {
            // The idle hook counts as a task: an owner that gives up waiting
            // for it abandons the worker the same way.
            phase->store (kInTask, std::memory_order_release);
            const bool moreIdleWork = onIdle();
            parkIfAbandoned (*phase);
            wakeSignal.wait (moreIdleWork ? waitTimeoutMs : -1);
            continue;
        }

        TaskRing::ScopedMessageBlock task (block);
        phase->store (kInTask, std::memory_order_release);

        try
        {
            runOrCancel (*task.get(), canceler);
        }
        catch (abi::__forced_unwind&)
        {
            throw;
        }
        catch (...)
        {
            // A failing task must not end the thread; it is freed like any
            // other and the loop goes on.
        }

        parkIfAbandoned (*phase);
    }

    canceler.clear();
    onThreadExit();
}

void NonBlockTaskDrivenThread::parkIfAbandoned (std::atomic<int>& phase)
{
    // The owner gave up waiting for this task and is gone, rings and all:
    // touch nothing, keep the thread parked until the process ends.
    int inTask = kInTask;
    if (! phase.compare_exchange_strong (inTask, kBetweenTasks, std::memory_order_acq_rel))
        for (;;)
            std::this_thread::sleep_for (std::chrono::hours (1));
}

void NonBlockTaskDrivenThread::runOrCancel (NonBlockTask& task, CancelerRing::ScopedMessageBlock& canceler)
{
    if (task.isCancellable())
    {
        for (;;)
        {
            if (! canceler)
            {
                auto* const next = cancelers.readMessageBlock();
                if (next == nullptr)
                    break;
                canceler.reset (next);
            }

            const bool cancelled = canceler->shouldCancel (task);
            const bool finished = canceler->isFinished();

            if (cancelled)
                task.onCancelled();

            if (finished)
                canceler.clear();

            if (cancelled)
                return;

            // Neither cancelled nor finished: this canceler waits for later
            // tasks, and asking it again about this one would loop forever.
            if (! finished)
                break;
        }
    }

    task.execute();
}

} // namespace vqxfrm
