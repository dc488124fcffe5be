/*
 * Runs queued work one operation at a time on a worker thread that the first accepted operation
 * starts. The pending deque, the running pointer and the stopping flag are guarded by lock, and
 * changed is notified when work arrives, when an operation ends and when the queue stops.
 * Cancelling only sets flags: a cancelled operation stays queued until run takes it out, skips its
 * work and marks it finished.
 */
#include "OperationQueue.h"

namespace platform
{

OperationQueue::OperationQueue (juce::String queueName) : name (std::move (queueName)) {}

OperationQueue::~OperationQueue()
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        stopping = true;
        for (auto& operation : pending)
            operation->cancel();
        if (running != nullptr)
            running->cancel();
    }
    // Called after the lock is released, because the worker needs it to empty the queue before
    // join can return.
    changed.notify_all();
    if (worker.joinable())
        worker.join();
}

std::shared_ptr<Operation> OperationQueue::addOperation (Operation::Work work)
{
    auto operation = std::make_shared<Operation> (std::move (work));
    addOperation (operation);
    return operation;
}

void OperationQueue::addOperation (std::shared_ptr<Operation> operation)
{
    if (operation == nullptr)
        return;
    {
        const std::lock_guard<std::mutex> guard (lock);
        if (stopping)
            return;
        pending.push_back (std::move (operation));
        if (! worker.joinable())
            worker = std::thread ([this] { run(); });
    }
    changed.notify_all();
}

void OperationQueue::cancelAllOperations()
{
    const std::lock_guard<std::mutex> guard (lock);
    for (auto& operation : pending)
        operation->cancel();
    if (running != nullptr)
        running->cancel();
}

void OperationQueue::waitUntilAllOperationsAreFinished()
{
    std::unique_lock<std::mutex> guard (lock);
    // Both tests are needed: an operation leaves pending before its work begins.
    changed.wait (guard, [this] { return pending.empty() && running == nullptr; });
}

int OperationQueue::operationCount() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return (int) pending.size() + (running != nullptr ? 1 : 0);
}

void OperationQueue::run()
{
    juce::Thread::setCurrentThreadName (name);
    std::unique_lock<std::mutex> guard (lock);
    for (;;)
    {
        // Stopping wakes the worker, but it returns only once pending is empty, so operations
        // cancelled by the destructor are still marked finished.
        changed.wait (guard, [this] { return stopping || ! pending.empty(); });
        if (pending.empty())
            return;
        running = std::move (pending.front());
        pending.pop_front();
        auto operation = running;
        // Unlocked during the work, which may therefore add to this queue or cancel it.
        guard.unlock();
        if (! operation->isCancelled())
            operation->work (*operation);
        operation->finished.store (true, std::memory_order_release);
        guard.lock();
        running = nullptr;
        changed.notify_all();
    }
}

} // namespace platform
