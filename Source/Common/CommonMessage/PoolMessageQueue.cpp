#include "PoolMessageQueue.h"

#include "Source/Common/Tools/CheckMessage.h"

namespace common
{

PoolMessageQueue::PoolMessageQueue()
{
    // Without a registration system the queue still works; only its owner's
    // own flushes move the pool.
    if (! IPoolMsgQRegistrationSystem::registerQueue (*this))
        VQX_CHECK_FAILED ("PoolMessageQueue");
}

PoolMessageQueue::~PoolMessageQueue()
{
    IPoolMsgQRegistrationSystem::unregisterQueue (*this);
    pool.deleteAll();
    liveness.kill();
}

void PoolMessageQueue::addToPool (CommonMessage* message) noexcept
{
    pool.pushBack (message);
    poolAppends.fetch_add (1, std::memory_order_release);
}

void PoolMessageQueue::tryFlushPool() noexcept { tryAppendAll (pool); }

void PoolMessageQueue::flushPool() noexcept { appendAll (pool); }

bool PoolMessageQueue::confirm (const PoolMessageQueue* queue) noexcept
{
    return queue != nullptr && (reinterpret_cast<std::uintptr_t> (queue) & 3u) == 0 && queue->liveness.isAlive();
}

} // namespace common
