#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>

namespace testkit
{

// Lets a server send only as many bytes as the test has allowed so far: a
// LoopbackServer::ByteResource's beforeSending calls pass, which blocks
// until the budget covers the piece.
//
// The gate opens for good when it goes (a test that stops at a failed
// assertion must not leave a server thread waiting on it): a server that
// outlives the gate reaches its state through passer(), which keeps it.
//
// Threads: allow on the test's thread, pass on the server's.
class ByteGate
{
public:
    ByteGate() = default;
    ByteGate (const ByteGate&) = delete;
    ByteGate& operator= (const ByteGate&) = delete;
    ~ByteGate() { state->allow (std::numeric_limits<std::size_t>::max()); }

    void allow (std::size_t bytes) { state->allow (bytes); }
    void pass (std::size_t bytes) { state->pass (bytes); }
    std::size_t bytesSent() { return state->bytesSent(); }

    // A beforeSending that may outlive the gate.
    std::function<void (std::size_t)> passer() const
    {
        return [kept = state] (std::size_t bytes) { kept->pass (bytes); };
    }

private:
    struct State
    {
        void allow (std::size_t bytes)
        {
            {
                const std::lock_guard<std::mutex> guard (lock);
                budget = bytes > std::numeric_limits<std::size_t>::max() - budget ? std::numeric_limits<std::size_t>::max()
                                                                                  : budget + bytes;
            }
            changed.notify_all();
        }
        void pass (std::size_t bytes)
        {
            std::unique_lock<std::mutex> guard (lock);
            changed.wait (guard, [&] { return budget == std::numeric_limits<std::size_t>::max() || sent + bytes <= budget; });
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

    std::shared_ptr<State> state = std::make_shared<State>();
};

} // namespace testkit
