/*
 * Hands blocks from the test thread to one worker thread. The pointer pending is both request and
 * completion signal: the caller sets it under the mutex and sleeps until the worker has run the
 * blocks and cleared it, so the caller's Block outlives its use.
 */
#include "SimulatedAudioThread.h"

#include "RealtimeGuard.h"
#include "Source/Common/Tools/SystemThreadIdentifier.h"

namespace testkit
{

// The class declares thread last, so the mutex, condition and flags that run() reads are
// initialised before it starts.
SimulatedAudioThread::SimulatedAudioThread (bool guardRealtime)
    : guarded (guardRealtime), thread ([this] { run(); })
{
}

SimulatedAudioThread::~SimulatedAudioThread()
{
    {
        std::lock_guard<std::mutex> lock (mutex);
        quit = true;
    }
    wake.notify_all();
    thread.join();
    vqxfrm::SystemThreadIdentifier::clearAudioThreadId();
}

void SimulatedAudioThread::renderBlock (const Block& block) { renderBlocks (1, block); }

void SimulatedAudioThread::renderBlocks (int count, const Block& block)
{
    std::unique_lock<std::mutex> lock (mutex);
    pending = &block;
    pendingCount = count;
    wake.notify_all();
    wake.wait (lock, [this] { return pending == nullptr; });
}

void SimulatedAudioThread::run()
{
    std::unique_lock<std::mutex> lock (mutex);

    for (;;)
    {
        wake.wait (lock, [this] { return quit || pending != nullptr; });
        // Quitting waits for a pending request: the loop ends only when none is left.
        if (pending == nullptr)
            return;

        const auto* block = pending;
        const auto count = pendingCount;
        lock.unlock();

        for (int i = 0; i < count; ++i)
        {
            // The index carries on across calls: after renderBlocks (10, ...) on a new object the
            // next block gets 10.
            const auto index = (int) nextBlockIndex++;
            vqxfrm::SystemThreadIdentifier::setAudioThreadId();
            if (guarded)
            {
                RealtimeGuard guard;
                (*block) (index);
            }
            else
            {
                (*block) (index);
            }
        }

        lock.lock();
        pending = nullptr;
        wake.notify_all();
    }
}

} // namespace testkit
