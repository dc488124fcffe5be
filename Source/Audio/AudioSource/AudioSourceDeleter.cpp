#include "IStereoAudioSource.h"

#include "Source/Audio/AudioSource/AudioSourceInfo/EngineObjectDeleter.h"
#include "Source/Common/Tools/CheckMessage.h"
#include "Source/Common/Tools/NonBlockTaskDrivenThread.h"
#include "Source/Common/Tools/SystemThreadIdentifier.h"
#include "Source/Common/Tools/ThreadPriority.h"

#include <array>
#include <atomic>
#include <mutex>
#include <thread>

namespace vqxfrm
{

namespace
{
constexpr int kDeleterRingBytes = 1024;
constexpr int kDeleterMessageBytes = 64;
constexpr int kDeleterThreadPriority = 3;

// Every queued deletion wakes the deleter (the wake neither blocks nor
// allocates, so the audio thread gives it too); it also looks for work at
// this interval.
constexpr int kDeleterWaitTimeoutMs = 20;
} // namespace

// Sources released on the audio thread whose deletion task found the deleter's
// ring full wait in a lock-free list linked through the sources themselves,
// so queuing never allocates and never fails. Every deletion task empties the
// list after its own deletion.
//
// Why nothing is left behind: a full ring holds at least two unfreed tasks
// (one task is far smaller than the ring), and the worker runs them one at a
// time, so at least one of them has not started when the source is pushed and
// will take it. The deleter thread's tasks that are never run (process exit)
// push their sources too, and the list is emptied once more at exit.
//
// Threads: push on any thread; deleteAwaiting on the deleter thread, on a
// thread deleting a source directly, and at exit.
class AudioSourceDeleter
{
public:
    static void push (IStereoAudioSource* source) noexcept
    {
        auto* head = awaiting().load (std::memory_order_relaxed);
        do
            source->nextAwaitingDeletion = head;
        // Release: the link written above is visible to whoever takes the list.
        while (! awaiting().compare_exchange_weak (head, source, std::memory_order_release, std::memory_order_relaxed));
    }

    static void deleteAwaiting()
    {
        // Acquire: pairs with the release of push, so the links are visible.
        auto* source = awaiting().exchange (nullptr, std::memory_order_acquire);
        while (source != nullptr)
        {
            auto* next = source->nextAwaitingDeletion;
            if (ExistenceConfirmable::confirm (source))
                delete source;
            else
                VQX_CHECK_FAILED ("execute");
            source = next;
        }
    }

    // Other counted engine objects (beat grids, their holders) released on
    // the audio thread when the ring is full wait in a fixed table. False
    // when the table is full too.
    static bool pushObject (RefCountedObjEx* object) noexcept
    {
        for (auto& slot : awaitingObjects())
        {
            RefCountedObjEx* expected = nullptr;
            // Release: the object's last state is visible to the deleter.
            if (slot.compare_exchange_strong (expected, object, std::memory_order_release, std::memory_order_relaxed))
                return true;
        }
        return false;
    }

    static void deleteAwaitingObjects()
    {
        for (auto& slot : awaitingObjects())
            // Acquire: pairs with the release of pushObject.
            if (auto* object = slot.exchange (nullptr, std::memory_order_acquire))
                delete object;
    }

private:
    static constexpr int kAwaitingObjectSlots = 64;

    static std::array<std::atomic<RefCountedObjEx*>, kAwaitingObjectSlots>& awaitingObjects() noexcept
    {
        static std::array<std::atomic<RefCountedObjEx*>, kAwaitingObjectSlots> table {};
        return table;
    }

    static std::atomic<IStereoAudioSource*>& awaiting() noexcept
    {
        static std::atomic<IStereoAudioSource*> head { nullptr };
        return head;
    }
};

namespace
{
// Deletes one source on the deleter thread (a null source only empties the
// waiting list).
class DeleteTask : public NonBlockTask
{
public:
    explicit DeleteTask (IStereoAudioSource* sourceIn) noexcept : source (sourceIn) {}

    ~DeleteTask() override
    {
        // A task destroyed unrun (the thread stopped first) keeps its source
        // for the final clean-up instead of leaking it.
        if (source != nullptr)
            AudioSourceDeleter::push (source);
    }

    void execute() override
    {
        auto* const toDelete = std::exchange (source, nullptr);
        if (toDelete != nullptr)
        {
            if (ExistenceConfirmable::confirm (toDelete))
                delete toDelete;
            else
                VQX_CHECK_FAILED ("execute");
        }

        AudioSourceDeleter::deleteAwaiting();
        AudioSourceDeleter::deleteAwaitingObjects();
    }

private:
    IStereoAudioSource* source;
};

// Deletes one counted engine object (a beat grid or its holder) released on
// the audio thread.
class DeleteEngineObjectTask : public NonBlockTask
{
public:
    explicit DeleteEngineObjectTask (RefCountedObjEx* objectIn) noexcept : object (objectIn) {}

    ~DeleteEngineObjectTask() override
    {
        if (object != nullptr && ! AudioSourceDeleter::pushObject (object))
            delete object; // at process exit only: the deleter is gone
    }

    void execute() override
    {
        delete std::exchange (object, nullptr);
        AudioSourceDeleter::deleteAwaiting();
        AudioSourceDeleter::deleteAwaitingObjects();
    }

private:
    RefCountedObjEx* object;
};

// The audio-thread disposer of counted engine objects: queue to the deleter
// thread, or wait in the table (emptied by the tasks already queued) when the
// ring is full.
bool disposeOnDeleterThread (RefCountedObjEx* object) noexcept
{
    auto& deleter = IStereoAudioSource::getDeleterThread();
    if (deleter.postTask<DeleteEngineObjectTask> (object))
        return true;
    if (! AudioSourceDeleter::pushObject (object))
        return false;
    deleter.postTask<DeleteTask> (nullptr);
    return true;
}

// The deleter thread. Its start is complete only once the thread runs its
// loop: a thread still starting while the process exits would meet the
// framework's thread bookkeeping already torn down.
class AudioSourceDeleterThread : public NonBlockTaskDrivenThread
{
public:
    AudioSourceDeleterThread()
        : NonBlockTaskDrivenThread ("AudioSourceDeleter", kDeleterRingBytes, kDeleterMessageBytes, kDeleterWaitTimeoutMs)
    {
    }

    // A deletion that never returns is reported and left behind: the
    // program's exit does not wait for it.
    ~AudioSourceDeleterThread() override { stopWorker(); }

    // Starts the thread unless it runs, and returns once it runs its loop.
    // Serialised by the caller.
    void startAndWait (int priorityLevel)
    {
        if (isThreadRunning())
            return;
        running.store (false, std::memory_order_relaxed);
        startThread (threadPriorityFromLevel (priorityLevel));
        while (isThreadRunning() && ! running.load (std::memory_order_acquire))
            std::this_thread::yield();
    }

protected:
    bool onThreadStart() override
    {
        running.store (true, std::memory_order_release);
        return true;
    }

private:
    std::atomic<bool> running { false };
};

struct DeleteAwaitingAtExit
{
    ~DeleteAwaitingAtExit()
    {
        EngineObjectDeleter::setAudioThreadDisposer (nullptr);
        AudioSourceDeleter::deleteAwaiting();
        AudioSourceDeleter::deleteAwaitingObjects();
    }
};

// Constructed before any deleter thread, so destroyed after it.
DeleteAwaitingAtExit deleteAwaitingAtExit;
} // namespace

namespace
{
AudioSourceDeleterThread& deleterThread()
{
    static AudioSourceDeleterThread deleter;
    return deleter;
}
} // namespace

NonBlockTaskDrivenThread& IStereoAudioSource::getDeleterThread()
{
    return deleterThread();
}

void IStereoAudioSource::startDeleterThread()
{
    // Sources are built off the audio thread, often on several threads at
    // once; the first one starts the thread.
    static std::mutex startLock;
    {
        const std::lock_guard<std::mutex> lock (startLock);
        deleterThread().startAndWait (kDeleterThreadPriority);
    }
    EngineObjectDeleter::setAudioThreadDisposer (&disposeOnDeleterThread);
}

void IStereoAudioSource::deleteAsync (IStereoAudioSource* source)
{
    if (! ExistenceConfirmable::confirm (source))
    {
        VQX_CHECK_FAILED ("deleteAsync");
        return;
    }

    if (! SystemThreadIdentifier::isAudioThread())
    {
        delete source;
        return;
    }

    auto& deleter = getDeleterThread();
    if (deleter.postTask<DeleteTask> (source))
        return;

    // The ring is full: the source waits in the list, and a task that only
    // empties the list is queued when there is room by now; otherwise one of
    // the tasks already queued will empty it.
    AudioSourceDeleter::push (source);
    deleter.postTask<DeleteTask> (nullptr);
}

} // namespace vqxfrm
