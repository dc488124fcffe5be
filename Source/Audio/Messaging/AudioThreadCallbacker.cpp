#include "AudioThreadCallbacker.h"

#include <mutex>
#include <pthread.h>
#include <thread>

namespace vqxfrm
{

namespace
{
// Whether the wakers may still ask the message manager for an update. JUCE's
// shutdown deletes its DeletedAtShutdown objects before the message manager,
// so the gate, closed by one of them, closes before the manager's deletion
// begins; a waker asks only while it holds the lock and finds the gate open,
// so once the gate is closed none reaches the manager, and a wake that comes
// later is dropped (its task stays queued and is destroyed with the ring).
// A callbacker made while a message manager exists opens it again.
struct MessageManagerGate
{
    std::mutex lock;
    // True exactly while a closer waits for the shutdown.
    bool open = false;
};

// A function-local static, built before the first callbacker finishes
// building, so it outlives every static callbacker.
MessageManagerGate& messageManagerGate()
{
    static MessageManagerGate gate;
    return gate;
}

class MessageManagerGateCloser : private juce::DeletedAtShutdown
{
public:
    ~MessageManagerGateCloser() override
    {
        auto& gate = messageManagerGate();
        const std::scoped_lock held (gate.lock);
        gate.open = false;
    }
};

void openMessageManagerGate()
{
    auto& gate = messageManagerGate();
    const std::scoped_lock held (gate.lock);
    if (gate.open || juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return;
    new MessageManagerGateCloser(); // owned by JUCE's shutdown list
    gate.open = true;
}
} // namespace

// Waits for the posts that find the timer standing and has the message thread
// take their tasks. Named "AudioCallbacks".
class AudioThreadCallbacker::Waker
{
public:
    explicit Waker (AudioThreadCallbacker& ownerIn) : owner (ownerIn), thread ([this] { run(); }) {}

    ~Waker()
    {
        // Release: pairs with the acquire after the wait.
        exiting.store (true, std::memory_order_release);
        owner.wakeSignal.signal();
        thread.join();
    }

private:
    void run()
    {
        pthread_setname_np (pthread_self(), "AudioCallbacks");
        for (;;)
        {
            owner.wakeSignal.wait (-1);
            if (exiting.load (std::memory_order_acquire))
                return;
            auto& gate = messageManagerGate();
            const std::scoped_lock held (gate.lock);
            if (gate.open)
                owner.triggerAsyncUpdate();
        }
    }

    AudioThreadCallbacker& owner;
    std::atomic<bool> exiting { false };
    std::thread thread;
};

AudioThreadCallbacker::AudioThreadCallbacker (int ringBytes, int maxMessageBytes)
    : FastMessageBuffer (ringBytes, maxMessageBytes), waker (std::make_unique<Waker> (*this))
{
    openMessageManagerGate();
    startTimer (kTimerPeriodMs);
}

AudioThreadCallbacker::~AudioThreadCallbacker()
{
    // The waker goes first, so no wake reaches a callbacker being destroyed;
    // the timer is stopped before the ring goes, so no tick can reach a
    // destroyed ring.
    waker.reset();
    cancelPendingUpdate();
    stopTimer();
}

bool AudioThreadCallbacker::runQueuedTasks()
{
    // Tasks published while this runs are executed too if the drain reaches
    // them; a damaged block stops the drain until the next tick.
    bool ran = false;
    while (auto* const block = readMessageBlock())
    {
        const ScopedMessageBlock task (block);
        task->execute();
        ran = true;
    }
    return ran;
}

void AudioThreadCallbacker::timerCallback()
{
    if (runQueuedTasks())
        return;

    // A whole tick without a task: the timer stands until a post wakes it.
    stopTimer();
    ticking.store (false, std::memory_order_seq_cst);
    std::atomic_thread_fence (std::memory_order_seq_cst);
    // A task published before the flag fell woke nobody: it is taken now.
    if (hasMessageBlock() && ! ticking.exchange (true, std::memory_order_seq_cst))
    {
        startTimer (kTimerPeriodMs);
        runQueuedTasks();
    }
}

void AudioThreadCallbacker::handleAsyncUpdate()
{
    startTimer (kTimerPeriodMs);
    runQueuedTasks();
}

void AudioThreadCallbacker::wakeIfStanding() noexcept
{
    // The task is published; the fence orders that before the flag is read.
    std::atomic_thread_fence (std::memory_order_seq_cst);
    if (! ticking.load (std::memory_order_relaxed))
        if (! ticking.exchange (true, std::memory_order_seq_cst))
            wakeSignal.signal();
}

AudioThreadCallbacker& AudioThreadCallbacker::getDefault()
{
    static AudioThreadCallbacker callbacker (kDefaultRingBytes, kMaxMessageBytes);
    return callbacker;
}

} // namespace vqxfrm
