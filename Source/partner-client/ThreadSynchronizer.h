#pragma once

#include <atomic>
#include <mutex>

namespace beatport::os
{

// A recursive lock with a stopping mark: "acquire if running" takes the lock
// only while the mark is clear. The client's entry points and reply
// handlers use it so that nothing runs on a session being torn down; an
// asset uses one as its lock with a "closed" mark that is never cleared.
//
// Threads: any thread.
class thread_synchronizer
{
public:
    class guard
    {
    public:
        guard() = default;
        explicit guard (thread_synchronizer* owner) : owner (owner) {}
        guard (guard&& other) noexcept : owner (other.owner) { other.owner = nullptr; }
        guard& operator= (guard&&) = delete;
        ~guard() { release(); }

        bool held() const { return owner != nullptr; }
        explicit operator bool() const { return held(); }
        void release()
        {
            if (owner != nullptr)
                owner->lock.unlock();
            owner = nullptr;
        }

    private:
        thread_synchronizer* owner = nullptr;
    };

    guard acquire_if_running()
    {
        lock.lock();
        // Read under the lock; relaxed suffices, the lock orders it.
        if (stopping.load (std::memory_order_relaxed))
        {
            lock.unlock();
            return guard();
        }
        return guard (this);
    }

    void stop()
    {
        const std::lock_guard<std::recursive_mutex> hold (lock);
        stopping.store (true, std::memory_order_relaxed);
    }

    void resume()
    {
        const std::lock_guard<std::recursive_mutex> hold (lock);
        stopping.store (false, std::memory_order_relaxed);
    }

    bool is_stopping() const { return stopping.load (std::memory_order_relaxed); }

    std::recursive_mutex lock;

private:
    std::atomic<bool> stopping { false };
};

} // namespace beatport::os
