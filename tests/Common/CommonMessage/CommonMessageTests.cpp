/*
 * Posts messages to receivers and takes them from a plain queue, checking order, thread and
 * ownership. Posted messages wait until the test pumps the message loop, so a test first posts,
 * then pumps until the expected number of destructions is reached, and only then looks at what the
 * receiver recorded. The destruction counter thus serves both as the signal that delivery is over
 * and as the proof that nothing leaked. The queue tests need no loop: there the popping side owns
 * the message. The last group sends functions to the message thread.
 */
#include "Source/Common/CommonMessage/CallFunctionOnMessageThread.h"
#include "Source/Common/CommonMessage/CommonMessage.h"
#include "Source/Common/CommonMessage/CommonMessageQueue.h"
#include "Source/Common/CommonMessage/CommonMessageReceiver.h"
#include "support/MessageThread.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

using namespace common;

namespace
{
// A CommonMessage that counts its destructions.
class DestroyCountedMessage : public CommonMessage
{
public:
    DestroyCountedMessage (std::atomic<int>& destroyedIn, std::int32_t kind, std::int64_t code = 0)
        : CommonMessage (kind, code), destroyed (destroyedIn)
    {
    }
    ~DestroyCountedMessage() override { ++destroyed; }

    // Refers to a counter in the test, which has to outlive the message. It is atomic because
    // messages may be made, freed and checked on different threads.
    std::atomic<int>& destroyed;
};

// A plain message of the family that is not a CommonMessage.
class PlainMessage : public Message
{
public:
    explicit PlainMessage (std::atomic<int>& destroyedIn) : destroyed (destroyedIn) {}
    ~PlainMessage() override { ++destroyed; }

    std::atomic<int>& destroyed;
};

// Records the codes it handles, in order, and on which thread.
class RecordingReceiver : public CommonMessageReceiver
{
public:
    // The vectors have no lock: they rely on the handler running on the message thread, which is
    // also the thread that pumps and then reads them.
    void handleCommonMessage (CommonMessage& message) override
    {
        codes.push_back (message.code);
        kinds.push_back (message.kind);
        if (! juce::MessageManager::getInstance()->isThisTheMessageThread())
            offMessageThread = true;
    }

    std::vector<std::int64_t> codes;
    std::vector<std::int32_t> kinds;
    // Once set it stays set, so a single call on a wrong thread is enough to fail the test.
    bool offMessageThread = false;
};
} // namespace

TEST (CommonMessage, PostedMessageReachesItsReceiverOnTheMessageThreadAndIsFreed)
{
    std::atomic<int> destroyed { 0 };
    RecordingReceiver receiver;
    EXPECT_TRUE (MessageListener::postMessage (&receiver, new DestroyCountedMessage (destroyed, 2, 17)));
    EXPECT_TRUE (receiver.codes.empty()); // delivered later, never inside the post

    // Waiting for the destruction covers both steps, since the message has to live until its
    // handler has returned.
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] { return destroyed == 1; }));
    EXPECT_EQ (receiver.codes, (std::vector<std::int64_t> { 17 }));
    EXPECT_EQ (receiver.kinds, (std::vector<std::int32_t> { 2 }));
    EXPECT_FALSE (receiver.offMessageThread);
}

TEST (CommonMessage, MessageForAListenerDestroyedBeforeDeliveryIsDroppedAndFreed)
{
    std::atomic<int> destroyed { 0 };
    auto receiver = std::make_unique<RecordingReceiver>();
    EXPECT_TRUE (MessageListener::postMessage (receiver.get(), new DestroyCountedMessage (destroyed, 2, 1)));
    // The message is still waiting at this point, as the loop has not been pumped since the post.
    // With the receiver gone, the freed message is all that is left to observe.
    receiver.reset();

    EXPECT_TRUE (testkit::pumpMessagesUntil ([&] { return destroyed == 1; }));
}

TEST (CommonMessage, MessageWithoutListenerIsQueuedDeliveredToNobodyAndFreed)
{
    std::atomic<int> destroyed { 0 };
    EXPECT_TRUE (MessageListener::postMessage (nullptr, new DestroyCountedMessage (destroyed, 2)));
    EXPECT_TRUE (testkit::pumpMessagesUntil ([&] { return destroyed == 1; }));
}

TEST (CommonMessage, ReceiverHandlesOnlyCommonMessagesOfTheFamily)
{
    struct Case
    {
        const char* name;
        bool isCommonMessage;
        std::int32_t tag;
        bool handled;
    };
    const Case cases[] = {
        { "common message", true, Message::kFamilyTag, true },
        { "foreign tag", true, 0x4321, false },
        { "plain family message", false, Message::kFamilyTag, false },
    };

    for (const auto& c : cases)
    {
        std::atomic<int> destroyed { 0 };
        RecordingReceiver receiver;
        // The cast gives both branches one common pointer type; without it the conditional would
        // not compile.
        Message* message = c.isCommonMessage ? static_cast<Message*> (new DestroyCountedMessage (destroyed, 3, 5))
                                             : new PlainMessage (destroyed);
        // Set after construction, so the second case is a real CommonMessage that is turned away
        // for its tag alone, and the third has the right tag but the wrong class.
        message->tag = c.tag;
        MessageListener::postMessage (&receiver, message);

        // The message must be freed whether it was handled or not, so this wait works for all
        // three cases.
        ASSERT_TRUE (testkit::pumpMessagesUntil ([&] { return destroyed == 1; })) << c.name;
        EXPECT_EQ (receiver.codes.size(), c.handled ? 1u : 0u) << c.name;
    }
}

TEST (CommonMessage, HandlersRunInPostingOrderWhateverThreadPosted)
{
    constexpr int kPerThread = 200;
    std::atomic<int> destroyed { 0 };
    RecordingReceiver receiver;

    // Codes carry the posting thread in the thousands and a sequence below.
    std::thread poster ([&] {
        for (int i = 0; i < kPerThread; ++i)
            MessageListener::postMessage (&receiver, new DestroyCountedMessage (destroyed, 2, 1000 + i));
    });
    for (int i = 0; i < kPerThread; ++i)
        MessageListener::postMessage (&receiver, new DestroyCountedMessage (destroyed, 2, 2000 + i));
    // How the two loops interleave is left open; only the order within each thread is checked
    // below.
    poster.join();

    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] { return destroyed == 2 * kPerThread; }));
    ASSERT_EQ (receiver.codes.size(), std::size_t (2 * kPerThread));

    // Indexed by code / 1000, which is 1 or 2 here, so slot 0 stays unused. Starting at -1 lets
    // sequence number 0 pass.
    std::int64_t last[3] = { -1, -1, -1 };
    for (const auto code : receiver.codes)
    {
        auto& previous = last[code / 1000];
        // Code 2005 goes to slot 2 with sequence 5, which must be above the last one seen there.
        // As repeats fail too, the count of 400 above means that none was lost.
        EXPECT_GT (code % 1000, previous);
        previous = code % 1000;
    }
    EXPECT_FALSE (receiver.offMessageThread);
}

TEST (CommonMessageQueue, PopWaitsForTheNextPush)
{
    std::atomic<int> destroyed { 0 };
    CommonMessageQueue queue;
    std::atomic<Message*> popped { nullptr };

    std::thread consumer ([&] { popped = queue.pop(); });
    // Gives the consumer time to reach its wait. Had pop returned null at once, the next check
    // would still pass, but the comparison after the join would fail.
    std::this_thread::sleep_for (std::chrono::milliseconds (20));
    EXPECT_EQ (popped.load(), nullptr); // nothing to take yet

    auto* message = new DestroyCountedMessage (destroyed, 2, 9);
    queue.push (message);
    consumer.join();
    EXPECT_EQ (popped.load(), message);
    // pop hands the message over to its caller, so the test has to delete it.
    delete popped.load();
    EXPECT_EQ (destroyed, 1);
}

TEST (CommonMessageQueue, TwoPushesBeforeAPopAreTakenOldestFirst)
{
    std::atomic<int> destroyed { 0 };
    CommonMessageQueue queue;
    auto* first = new DestroyCountedMessage (destroyed, 2, 1);
    auto* second = new DestroyCountedMessage (destroyed, 2, 2);
    queue.push (first);
    queue.push (second);

    // The declarators are initialised from left to right, so a gets the first pop and b the
    // second.
    std::unique_ptr<Message> a (queue.pop()), b (queue.pop());
    EXPECT_EQ (a.get(), first);
    EXPECT_EQ (b.get(), second);
}

TEST (CommonMessageQueue, NullPushedBeforeARealMessageIsSkipped)
{
    std::atomic<int> destroyed { 0 };
    CommonMessageQueue queue;
    auto* real = new DestroyCountedMessage (destroyed, 2, 1);

    // The pause gives the consumer a chance to wake for the null and go back to waiting. If pop
    // handed the null out, the comparison below would fail.
    std::thread pusher ([&] {
        queue.push (nullptr);
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
        queue.push (real);
    });
    std::unique_ptr<Message> popped (queue.pop());
    pusher.join();
    EXPECT_EQ (popped.get(), real);
}

TEST (CommonMessageQueue, DestroyingTheQueueDeletesEachQueuedMessageOnce)
{
    std::atomic<int> destroyed { 0 };
    {
        CommonMessageQueue queue;
        for (int i = 0; i < 3; ++i)
            queue.push (new DestroyCountedMessage (destroyed, 2, i));
        // One message is freed here by its taker and two are left for the queue's destructor: 1 +
        // 2 = 3.
        delete queue.pop();
        EXPECT_EQ (destroyed, 1);
    }
    EXPECT_EQ (destroyed, 3);
}

TEST (CommonMessageQueue, ManyProducersOneConsumerKeepEachProducersOrder)
{
    constexpr int kProducers = 4, kPerProducer = 2000;
    std::atomic<int> destroyed { 0 };
    CommonMessageQueue queue;

    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p)
        producers.emplace_back ([&, p] {
            // Producer 2 sends 200000 to 201999, so dividing by 100000 gives the producer and the
            // remainder its sequence number.
            for (int i = 0; i < kPerProducer; ++i)
                queue.push (new DestroyCountedMessage (destroyed, 2, p * 100000 + i));
        });

    std::vector<int> lastSeen (kProducers, -1);
    bool ordered = true;
    // Takes exactly the 4 * 2000 = 8000 messages that are pushed; one pop more would wait for
    // good.
    for (int n = 0; n < kProducers * kPerProducer; ++n)
    {
        std::unique_ptr<Message> message (queue.pop());
        const auto code = static_cast<CommonMessage&> (*message).code;
        auto& last = lastSeen[(std::size_t) (code / 100000)];
        // Stricter than growing order: each code must follow the last one directly, so a lost or
        // repeated message fails as well. The start value -1 makes 0 the first one expected.
        ordered = ordered && code % 100000 == last + 1;
        last = int (code % 100000);
    }

    for (auto& producer : producers)
        producer.join();
    EXPECT_TRUE (ordered);
    EXPECT_EQ (destroyed, kProducers * kPerProducer);
}

TEST (CallFunctionOnMessageThread, RunsAtOnceOnTheMessageThread)
{
    // A plain bool is enough, since the function runs on this same thread before the call returns.
    bool ran = false;
    djplay::CallFunctionOnMessageThread ([&] { ran = true; });
    EXPECT_TRUE (ran);
}

TEST (CallFunctionOnMessageThread, FromAnotherThreadReturnsAtOnceAndRunsOnTheMessageThreadLater)
{
    std::atomic<bool> ran { false }, onMessageThread { false }, returned { false };

    std::thread caller ([&] {
        // The references stay valid after the calling thread has ended, because they lead to the
        // test's own locals and the test waits for ran.
        djplay::CallFunctionOnMessageThread ([&] {
            onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
            ran = true;
        });
        returned = true;
    });
    // The message thread is blocked in this join, so a call that waited for its function to run
    // would hang here.
    caller.join();

    EXPECT_TRUE (returned);
    EXPECT_FALSE (ran); // the message thread has not pumped since
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] { return ran.load(); }));
    EXPECT_TRUE (onMessageThread);
}

TEST (CallFunctionOnMessageThread, EmptyFunctionIsIgnored)
{
    std::thread caller ([] { djplay::CallFunctionOnMessageThread ({}); });
    caller.join();
    EXPECT_NO_THROW (djplay::CallFunctionOnMessageThread ({}));
    // Lets anything the two calls may have queued run before the test ends.
    testkit::pumpMessages (20);
}
