#pragma once

#include "Source/Common/CommonMessage/CommonMessage.h"
#include "Source/Common/CommonMessage/PoolMessageQueue.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace testkit
{

// A CommonMessage (kind 2) that counts its destructions.
class CountedMessage : public common::CommonMessage
{
public:
    CountedMessage (std::atomic<int>& destroyedIn, std::int64_t code) : CommonMessage (2, code), destroyed (destroyedIn) {}
    ~CountedMessage() override { ++destroyed; }

    std::atomic<int>& destroyed;
};

// A pooled queue whose list lock a helper thread can hold, the way its
// worker does in the middle of a pop.
class HoldablePoolQueue : public common::PoolMessageQueue
{
public:
    ~HoldablePoolQueue() override
    {
        if (holder.joinable())
            releaseListLock();
    }

    // Takes the list lock on a thread of its own and keeps it until
    // releaseListLock.
    void holdListLockElsewhere()
    {
        keepHolding = true;
        held = false;
        // The list lock first, then the helper's mutex, always in that order.
        holder = std::thread ([this] {
            getListLock().lock();
            {
                std::unique_lock<std::mutex> lock (mutex);
                held = true;
                wake.notify_all();
                wake.wait (lock, [this] { return ! keepHolding; });
            }
            getListLock().unlock();
        });
        std::unique_lock<std::mutex> lock (mutex);
        wake.wait (lock, [this] { return held; });
    }

    void releaseListLock()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            keepHolding = false;
        }
        wake.notify_all();
        holder.join();
    }

private:
    std::mutex mutex;
    std::condition_variable wake;
    bool held = false, keepHolding = true;
    std::thread holder;
};

// Pops `count` messages (waiting for each) and answers their codes.
inline std::vector<std::int64_t> popCodes (common::CommonMessageQueue& queue, int count)
{
    std::vector<std::int64_t> codes;
    for (int i = 0; i < count; ++i)
    {
        std::unique_ptr<common::Message> message (queue.pop());
        codes.push_back (static_cast<common::CommonMessage&> (*message).code);
    }
    return codes;
}

} // namespace testkit
