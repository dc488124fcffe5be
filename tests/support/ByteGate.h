#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>

namespace testkit
{

// Lets a server send only as many bytes as the test has allowed so far: a
// LoopbackServer::ByteResource's beforeSending calls pass, which blocks
// until the budget covers the piece.
//
// Threads: allow on the test's thread, pass on the server's.
struct ByteGate
{
    void allow (std::size_t bytes)
    {
        {
            const std::lock_guard<std::mutex> guard (lock);
            budget += bytes;
        }
        changed.notify_all();
    }
    void pass (std::size_t bytes)
    {
        std::unique_lock<std::mutex> guard (lock);
        changed.wait (guard, [&] { return sent + bytes <= budget; });
        sent += bytes;
    }
    std::size_t bytesSent()
    {
        const std::lock_guard<std::mutex> guard (lock);
        return sent;
    }

    std::mutex lock;
    std::condition_variable changed;
    std::size_t budget = 0, sent = 0;
};

} // namespace testkit
