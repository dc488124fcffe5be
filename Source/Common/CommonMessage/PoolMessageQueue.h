#pragma once

#include "CommonMessage.h"
#include "CommonMessageQueue.h"
#include "IPoolMsgQRegistrationSystem.h"
#include "Source/Common/Tools/ExistenceConfirmable.h"

#include <atomic>
#include <cstdint>

namespace common
{

// A CommonMessageQueue fed from the audio thread without waiting: the audio
// thread appends its messages to a private pool and moves the pool into the
// queue only when the queue's locks can be taken at once; otherwise the
// messages wait in the pool. The registration system in use (the engine's
// pooled-queue emitter) retries the move once per audio block.
//
// Threads:
// - addToPool, tryFlushPool: the audio thread (the owner's real-time side).
// - flushPool: the owner, when the audio thread no longer uses the pool.
// - pop: the one consumer (worker) thread.
// - Construct and destroy off the audio thread; the destructor unregisters,
//   so the emitter never reaches a destroyed queue.
class PoolMessageQueue : public CommonMessageQueue
{
public:
    PoolMessageQueue();

    // Unregisters, deletes every pooled message, then the queued ones.
    ~PoolMessageQueue() override;

    // Appends `message` to the pool (the pool owns it). Never allocates.
    void addToPool (CommonMessage* message) noexcept;

    // Moves the pool into the queue if its locks are free at once; keeps it
    // otherwise. Never waits.
    void tryFlushPool() noexcept;

    // Moves the pool into the queue, waiting for its locks.
    void flushPool() noexcept;

    int getPoolSize() const noexcept { return pool.size(); }

    // Messages appended to any queue's pool since the process began: a
    // registration system that found every pool empty and sees this count
    // unchanged knows every pool is still empty without touching the queues.
    // Acquire: pairs with addToPool's release, which counts a message only
    // once it is in its pool.
    static std::uint64_t countPoolAppends() noexcept { return poolAppends.load (std::memory_order_acquire); }

    // The liveness test: not null, aligned, word intact. Any thread.
    static bool confirm (const PoolMessageQueue* queue) noexcept;

    // Free for the owning worker's own use; false after construction.
    bool workerFlag = false;

private:
    friend class IPoolMsgQRegistrationSystem;

    vqxfrm::LivenessWord liveness;
    MessageList pool; // audio thread only
    static inline std::atomic<std::uint64_t> poolAppends { 0 };
    // The system this queue is registered with; changed under the
    // registration mutex (or the system's own lock), so relaxed suffices.
    std::atomic<IPoolMsgQRegistrationSystem*> registration { nullptr };
};

} // namespace common
