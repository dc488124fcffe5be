#include "NonBlockTaskDrivenThread.h"

#include "SystemThreadIdentifier.h"

namespace vqxfrm
{

NonBlockTaskDrivenThread::NonBlockTaskDrivenThread (const juce::String& threadName, int taskRingBytes,
                                                    int maxTaskBytes, int waitTimeout)
    : juce::Thread (threadName),
      tasks (taskRingBytes, maxTaskBytes),
      cancelers (kCancelerRingBytes, kCancelerMessageBytes),
      waitTimeoutMs (waitTimeout)
{
}

NonBlockTaskDrivenThread::~NonBlockTaskDrivenThread()
{
    // Waits for the current task to finish: a killed thread would leave the
    // rings half-read.
    stopThread (-1);
}

void NonBlockTaskDrivenThread::run()
{
    if (! onThreadStart())
        return;

    // The canceler consulted last stays with the loop until it is finished.
    CancelerRing::ScopedMessageBlock canceler;

    while (! threadShouldExit())
    {
        auto* const block = tasks.readMessageBlock();
        if (block == nullptr)
        {
            wait (waitTimeoutMs);
            continue;
        }

        TaskRing::ScopedMessageBlock task (block);

        try
        {
            runOrCancel (*task.get(), canceler);
        }
        catch (...)
        {
            // A failing task must not end the thread; it is freed like any
            // other and the loop goes on.
        }
    }

    canceler.clear();
    onThreadExit();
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

void NonBlockTaskDrivenThread::wakeUnlessAudioThread()
{
    if (! SystemThreadIdentifier::isAudioThread())
        notify();
}

} // namespace vqxfrm
