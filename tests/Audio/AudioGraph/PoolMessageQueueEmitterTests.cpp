/*
 * Renders whole blocks on a simulated audio thread and checks which message queues the emitter
 * flushes, and in which block. A queue registers in its constructor with the emitter that is
 * current at that moment, so the tests build the emitter first. Messages are pooled inside a
 * block, ahead of the emitter's own call, which ends the block by moving the pools into the
 * queues. getPoolSize then shows what is still waiting, and popCodes takes out what has arrived,
 * in order. Further tests cover refused registrations, a change or loss of the emitter, and queues
 * built and destroyed on another thread.
 */
#include "Source/Audio/AudioGraph/PoolMessageQueueEmitter.h"
#include "Source/Common/CommonMessage/PoolMessageQueue.h"
#include "support/CheckLog.h"
#include "support/PooledQueueHelpers.h"
#include "support/RealtimeGuard.h"
#include "support/SimulatedAudioThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

using namespace vqxfrm;
using common::CommonMessage;
using common::Message;
using common::PoolMessageQueue;

using testkit::CountedMessage;
using testkit::HoldablePoolQueue;

namespace
{
// The audio side of one graph block: the emitter's post-render call.
struct Graph
{
    explicit Graph (PoolMessageQueueEmitter& emitterIn) : emitter (emitterIn) {}

    // Runs beforeEmitter on the audio thread ahead of the emitter, so a message pooled there can
    // leave in the same block's flush. With no argument the emitter runs alone.
    void block (std::function<void()> beforeEmitter = {})
    {
        audio.renderBlock ([&] (int) {
            if (beforeEmitter)
                beforeEmitter();
            emitter.processBlock (buffer, midi);
        });
    }

    // Held by reference, so the emitter has to outlive the graph; the tests declare it first.
    PoolMessageQueueEmitter& emitter;
    testkit::SimulatedAudioThread audio;
    // Stays at its default, without channels or samples, as the emitter has no channels of its
    // own.
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
};
} // namespace

TEST (PoolMessageQueueEmitter, MessagePooledWhileTheQueueIsLockedArrivesAtTheFirstBlockWithTheLockFree)
{
    // Declared before the queue, so that it is still there when the queue's destructor deletes
    // leftover messages, which count themselves here.
    std::atomic<int> destroyed { 0 };
    PoolMessageQueueEmitter emitter;
    HoldablePoolQueue queue;
    Graph graph (emitter);

    // Both blocks below must return while the lock is held elsewhere. A flush that waited for the
    // lock would hang the test, so it has to give up and leave the message pooled.
    queue.holdListLockElsewhere();
    graph.block ([&] { queue.addToPool (new CountedMessage (destroyed, 1)); });
    graph.block();
    EXPECT_EQ (queue.getPoolSize(), 1); // still waiting

    queue.releaseListLock();
    // Drops whatever the earlier blocks recorded, such as the message being allocated inside the
    // first one, so the count covers only the block that really flushes.
    testkit::RealtimeGuard::resetViolations();
    graph.block();
    EXPECT_EQ (testkit::RealtimeGuard::violationCount(), 0u) << testkit::RealtimeGuard::describeViolations();
    EXPECT_EQ (queue.getPoolSize(), 0);
    EXPECT_EQ (testkit::popCodes (queue, 1), (std::vector<std::int64_t> { 1 }));
}

TEST (PoolMessageQueueEmitter, MessagesKeepTheirOrderAcrossTwoFlushes)
{
    std::atomic<int> destroyed { 0 };
    PoolMessageQueueEmitter emitter;
    HoldablePoolQueue queue;
    Graph graph (emitter);

    graph.block ([&] {
        queue.addToPool (new CountedMessage (destroyed, 'A'));
        queue.addToPool (new CountedMessage (destroyed, 'B'));
    });
    queue.holdListLockElsewhere();
    // A and B are already in the queue while C stays pooled behind the lock. The next block has to
    // append C after them.
    graph.block ([&] { queue.addToPool (new CountedMessage (destroyed, 'C')); });
    queue.releaseListLock();
    graph.block();

    EXPECT_EQ (testkit::popCodes (queue, 3), (std::vector<std::int64_t> { 'A', 'B', 'C' }));
}

// Blocks with nothing pooled anywhere may leave the queues alone, but a
// message pooled after any number of them, into any queue, an old one or one
// registered since, still arrives at the end of the block that pooled it.
TEST (PoolMessageQueueEmitter, MessagePooledAfterIdleBlocksArrivesInTheBlockThatPooledIt)
{
    struct Case
    {
        int idleBlocks;
        int queue; // 0..2: registered before the blocks; 3: registered after them
    };
    // For example, { 3, 3 } renders three idle blocks, registers a fourth queue and pools code 10
    // into it. The second round renders three more idle blocks and pools code 11 into the same
    // queue.
    const Case cases[] = { { 0, 0 }, { 1, 0 }, { 1, 1 }, { 5, 2 }, { 40, 1 }, { 3, 3 }, { 0, 3 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "idle blocks " << c.idleBlocks << ", queue " << c.queue);
        std::atomic<int> destroyed { 0 };
        PoolMessageQueueEmitter emitter;
        std::vector<std::unique_ptr<PoolMessageQueue>> queues;
        for (int i = 0; i < 3; ++i)
            queues.push_back (std::make_unique<PoolMessageQueue>());
        Graph graph (emitter);

        // The second round starts after a real flush, so going idle and waking up again is covered
        // as well as the first wake-up.
        for (int round = 0; round < 2; ++round)
        {
            for (int i = 0; i < c.idleBlocks; ++i)
                graph.block();
            // Index 3 exists only from here on. The second round reuses that queue instead of
            // adding another.
            if (c.queue == 3 && round == 0)
                queues.push_back (std::make_unique<PoolMessageQueue>());

            auto& target = *queues[(std::size_t) c.queue];
            // The code differs by round, so a message left over from round 0 can't pass for the
            // one of round 1.
            graph.block ([&] { target.addToPool (new CountedMessage (destroyed, 10 + round)); });
            // Asserted, as the pop below would wait for a message left pooled.
            ASSERT_EQ (target.getPoolSize(), 0);
            EXPECT_EQ (testkit::popCodes (target, 1), (std::vector<std::int64_t> { 10 + round }));
        }
    }
}

TEST (PoolMessageQueueEmitter, DestroyedQueueIsNoLongerFlushedAndTheOthersStillAre)
{
    std::atomic<int> destroyed { 0 };
    PoolMessageQueueEmitter emitter;
    PoolMessageQueue first;
    // On the heap, so that it can be destroyed while the queues registered before and after it
    // stay.
    auto middle = std::make_unique<PoolMessageQueue>();
    PoolMessageQueue last;
    Graph graph (emitter);

    graph.block ([&] { middle->addToPool (new CountedMessage (destroyed, 0)); });
    middle.reset(); // its queued message goes with it
    EXPECT_EQ (destroyed, 1);

    // This flush has to pass over the place of the destroyed queue and still reach the one
    // registered after it.
    graph.block ([&] {
        first.addToPool (new CountedMessage (destroyed, 1));
        last.addToPool (new CountedMessage (destroyed, 3));
    });
    EXPECT_EQ (testkit::popCodes (first, 1), (std::vector<std::int64_t> { 1 }));
    EXPECT_EQ (testkit::popCodes (last, 1), (std::vector<std::int64_t> { 3 }));
}

TEST (PoolMessageQueueEmitter, QueueBuiltOnTheAudioThreadIsFlushedFromThatVeryBlock)
{
    std::atomic<int> destroyed { 0 };
    PoolMessageQueueEmitter emitter;
    Graph graph (emitter);
    std::optional<PoolMessageQueue> queue;

    // Built inside the block, before the emitter's post-render call.
    graph.block ([&] {
        // Building the queue and the message allocates, which the guard would otherwise count on
        // the audio thread. The suspension ends with this lambda, so the emitter's call that
        // follows is guarded again.
        testkit::RealtimeGuard::Suspend constructionAllocates;
        queue.emplace();
        queue->addToPool (new CountedMessage (destroyed, 5));
    });
    EXPECT_EQ (queue->getPoolSize(), 0);
    EXPECT_EQ (testkit::popCodes (*queue, 1), (std::vector<std::int64_t> { 5 }));
}

TEST (PoolMessageQueueEmitter, QueueBuiltOnAnotherThreadIsFlushedFromTheNextBlock)
{
    std::atomic<int> destroyed { 0 };
    PoolMessageQueueEmitter emitter;
    Graph graph (emitter);
    // Allocated out here, so the block itself only pools a finished message.
    auto* message = new CountedMessage (destroyed, 6);

    PoolMessageQueue queue;
    graph.block ([&] { queue.addToPool (message); });
    EXPECT_EQ (testkit::popCodes (queue, 1), (std::vector<std::int64_t> { 6 }));
}

TEST (PoolMessageQueueEmitter, WorkerWaitingInPopIsWokenByTheEmittersFlush)
{
    std::atomic<int> destroyed { 0 };
    PoolMessageQueueEmitter emitter;
    PoolMessageQueue queue;
    std::vector<std::int64_t> received;
    // Started before anything is pooled, so the worker can already be waiting in popCodes when the
    // flush comes. It alone writes received until it is joined.
    std::thread worker ([&] { received = testkit::popCodes (queue, 3); });

    Graph graph (emitter);
    std::vector<CountedMessage*> messages;
    for (int code = 1; code <= 3; ++code)
        messages.push_back (new CountedMessage (destroyed, code));

    graph.block ([&] {
        for (auto* m : messages)
            queue.addToPool (m);
    });
    // The worker may hold the queue's locks for an instant: then the pool
    // waits for a later block.
    while (queue.getPoolSize() > 0)
        graph.block();

    // Only after the join may this thread read received.
    worker.join();
    EXPECT_EQ (received, (std::vector<std::int64_t> { 1, 2, 3 }));
}

TEST (PoolMessageQueueEmitter, SecondEmitterTakesOverRegistration)
{
    std::atomic<int> destroyed { 0 };
    // Has to exist before the second emitter, whose constructor raises the check looked for below.
    testkit::CheckLog checks;
    PoolMessageQueueEmitter first;
    PoolMessageQueue registeredWithFirst;
    PoolMessageQueueEmitter second;
    EXPECT_TRUE (checks.contains ("PoolMessageQueueEmitter - IPoolMsgQRegistrationSystem"));
    EXPECT_EQ (common::IPoolMsgQRegistrationSystem::getCurrent(), &second);

    // Registers with the second emitter, while the earlier queue stays with the first. Rendering
    // only the first graph therefore delivers message 1 and leaves message 2 pooled until the
    // second graph runs.
    PoolMessageQueue registeredWithSecond;
    Graph firstGraph (first);
    firstGraph.block ([&] {
        registeredWithFirst.addToPool (new CountedMessage (destroyed, 1));
        registeredWithSecond.addToPool (new CountedMessage (destroyed, 2));
    });
    EXPECT_EQ (registeredWithFirst.getPoolSize(), 0);
    EXPECT_EQ (registeredWithSecond.getPoolSize(), 1);

    Graph secondGraph (second);
    secondGraph.block();
    EXPECT_EQ (registeredWithSecond.getPoolSize(), 0);
}

TEST (PoolMessageQueueEmitter, QueuesOutliveTheirEmitterSafelyAndLaterQueuesFindNone)
{
    std::atomic<int> destroyed { 0 };
    testkit::CheckLog checks;
    auto emitter = std::make_unique<PoolMessageQueueEmitter>();
    PoolMessageQueue queue;
    // The queue is still registered at this point, and its own destructor runs later, when there
    // is no emitter left to sign off from.
    emitter.reset();
    EXPECT_EQ (common::IPoolMsgQRegistrationSystem::getCurrent(), nullptr);

    PoolMessageQueue later;
    EXPECT_TRUE (checks.contains ("PoolMessageQueue - PoolMessageQueue"));

    // Both still work through their owners' flushes.
    queue.addToPool (new CountedMessage (destroyed, 1));
    queue.flushPool();
    EXPECT_EQ (testkit::popCodes (queue, 1), (std::vector<std::int64_t> { 1 }));
}

TEST (PoolMessageQueueEmitter, ForeignQueuePointerIsRefused)
{
    testkit::CheckLog checks;
    PoolMessageQueueEmitter emitter;
    // Plain storage that is never built as a queue; only an address inside it is handed over.
    alignas (8) unsigned char notAQueue[sizeof (PoolMessageQueue)] {};
    emitter.addMessageQueue (reinterpret_cast<PoolMessageQueue*> (notAQueue + 2)); // misaligned
    emitter.addMessageQueue (nullptr);
    EXPECT_EQ (checks.count ("PoolMessageQueueEmitter - addMessageQueue"), 2);

    // A pointer that had been stored despite the check would be met by this block's flush.
    Graph graph (emitter);
    graph.block();
    EXPECT_FALSE (checks.contains ("PoolMessageQueueEmitter - processBlock"));
}

TEST (PoolMessageQueueEmitter, QueueBeyondTheFixedRoomIsRefusedAndFlushedByItsOwner)
{
    std::atomic<int> destroyed { 0 };
    testkit::CheckLog checks;
    PoolMessageQueueEmitter emitter;
    std::vector<std::unique_ptr<PoolMessageQueue>> registered;
    // Takes up the whole room, so the next queue is the first one too many.
    for (int i = 0; i < PoolMessageQueueEmitter::kQueueRoom; ++i)
        registered.push_back (std::make_unique<PoolMessageQueue>());
    EXPECT_FALSE (checks.contains ("PoolMessageQueueEmitter - addMessageQueue"));

    PoolMessageQueue beyond;
    EXPECT_EQ (checks.count ("PoolMessageQueueEmitter - addMessageQueue"), 1);

    Graph graph (emitter);
    graph.block ([&] {
        // The queue in the last place is used, to show that the flush reaches the very end of the
        // room.
        registered.back()->addToPool (new CountedMessage (destroyed, 1));
        beyond.addToPool (new CountedMessage (destroyed, 2));
    });
    EXPECT_EQ (registered.back()->getPoolSize(), 0);
    EXPECT_EQ (beyond.getPoolSize(), 1); // not the emitter's: its owner flushes it
    beyond.flushPool();
    EXPECT_EQ (testkit::popCodes (beyond, 1), (std::vector<std::int64_t> { 2 }));

    // A queue that goes makes room for the next one.
    registered.front().reset();
    // The refusal of the earlier queue is still in the log and would make the next expectation
    // fail.
    checks.clear();
    PoolMessageQueue next;
    EXPECT_FALSE (checks.contains ("PoolMessageQueueEmitter - addMessageQueue"));
    graph.block ([&] { next.addToPool (new CountedMessage (destroyed, 3)); });
    EXPECT_EQ (next.getPoolSize(), 0);
}

TEST (PoolMessageQueueEmitter, IsAGraphNodeWithoutChannels)
{
    PoolMessageQueueEmitter emitter;
    juce::AudioProcessor& node = emitter;
    EXPECT_EQ (node.getTotalNumInputChannels(), 0);
    EXPECT_EQ (node.getTotalNumOutputChannels(), 0);
    // The emitter converts to a sync master pointer, and null says that it doesn't act as one.
    EXPECT_EQ (static_cast<ISyncMaster*> (emitter), nullptr);
}

// Queues come and go on other threads while the audio thread flushes every
// block: no flush ever reaches a queue that is gone, and every message
// pooled into a live queue arrives.
TEST (PoolMessageQueueEmitter, QueuesComingAndGoingWhileTheAudioThreadFlushes)
{
    std::atomic<int> destroyed { 0 };
    PoolMessageQueueEmitter emitter;
    PoolMessageQueue steady;
    std::atomic<bool> stop { false };

    std::thread churn ([&] {
        while (! stop)
        {
            // Registers and unregisters on every pass of the loop, so the set of queues changes
            // while blocks are being flushed.
            PoolMessageQueue passing;
            std::this_thread::yield();
        }
    });

    Graph graph (emitter);
    std::vector<CountedMessage*> messages;
    for (int code = 0; code < 200; ++code)
        messages.push_back (new CountedMessage (destroyed, code));
    // One message goes in per block. If a flush can't get a lock, its message stays pooled and
    // leaves together with later ones, so the order has to survive flushes of different sizes.
    for (int code = 0; code < 200; ++code)
        graph.block ([&] { steady.addToPool (messages[(std::size_t) code]); });
    while (steady.getPoolSize() > 0)
        graph.block();

    // The thread must end before the emitter does, as its queues register with it, and destroying
    // a thread that was not joined would terminate the program.
    stop = true;
    churn.join();

    // Checking every code in its place reveals a lost, doubled or reordered message.
    const auto codes = testkit::popCodes (steady, 200);
    for (int code = 0; code < 200; ++code)
        ASSERT_EQ (codes[(std::size_t) code], code);
}
