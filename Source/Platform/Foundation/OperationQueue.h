#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace platform
{

// One queued piece of work. The work receives its operation so that it can
// ask, between its steps, whether it has been cancelled; a cancelled
// operation that has not started never runs.
class Operation
{
public:
    using Work = std::function<void (const Operation&)>;

    explicit Operation (Work work) : work (std::move (work)) {}

    void cancel() noexcept { cancelled.store (true, std::memory_order_release); }
    // Acquire pairs with the release in cancel(): whatever the canceller did
    // before cancelling is visible to the work that sees the flag.
    bool isCancelled() const noexcept { return cancelled.load (std::memory_order_acquire); }
    bool isFinished() const noexcept { return finished.load (std::memory_order_acquire); }

private:
    friend class OperationQueue;

    Work work;
    std::atomic<bool> cancelled { false };
    // Release when the work has returned (or was skipped), so a waiter that
    // sees it also sees the work's effects.
    std::atomic<bool> finished { false };
};

// A serial queue of operations run in order on a worker thread of its own,
// started on the first operation; at most one operation runs at a time.
// Cancelling marks every queued and running operation: the queued ones are
// dropped, the running one sees its flag and ends early if it looks.
//
// Threads: every method may be called from any thread except the audio
// thread. The destructor cancels what is left and waits for the running
// operation to return.
class OperationQueue
{
public:
    explicit OperationQueue (juce::String name = "OperationQueue");
    ~OperationQueue();

    OperationQueue (const OperationQueue&) = delete;
    OperationQueue& operator= (const OperationQueue&) = delete;

    std::shared_ptr<Operation> addOperation (Operation::Work work);
    void addOperation (std::shared_ptr<Operation> operation);
    void cancelAllOperations();
    // Returns when every operation added before the call has finished or was
    // dropped.
    void waitUntilAllOperationsAreFinished();
    // Queued and running operations.
    int operationCount() const;

private:
    void run();

    const juce::String name;
    mutable std::mutex lock;
    std::condition_variable changed;
    std::deque<std::shared_ptr<Operation>> pending;
    std::shared_ptr<Operation> running;
    bool stopping = false;
    std::thread worker;
};

} // namespace platform
