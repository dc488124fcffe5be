// Work handed to the message thread: at once on it, as a message from other
// threads, and through a callback buffer, without allocating, from the audio
// thread.
#include "Source/Audio/Messaging/MessageThreadExecutor.h"
#include "support/CheckLog.h"
#include "support/MessageThread.h"
#include "support/RealtimeGuard.h"
#include "support/SimulatedAudioThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

using namespace vqxfrm;

namespace
{
// Records where and in which order the work ran.
struct ExecutorLedger
{
    std::vector<int> order;
    std::vector<bool> onMessageThread;
};

// The task holds a pointer and an int, so building one needs no heap memory. It doesn't own the
// ledger, which must still exist when the task finally executes.
struct LedgerTask : public AudioThreadCallbackTask
{
    LedgerTask (ExecutorLedger* l, int v) noexcept : ledger (l), value (v) {}
    void execute() override
    {
        // The two vectors grow in step, so entry i of one belongs to entry i of the other.
        ledger->order.push_back (value);
        ledger->onMessageThread.push_back (juce::MessageManager::getInstance()->isThisTheMessageThread());
    }
    ExecutorLedger* ledger;
    int value;
};
} // namespace

TEST (MessageThreadExecutor, OnTheMessageThreadWorkRunsAtOnceAndAnEmptyFunctionThrows)
{
    int ran = 0;
    EXPECT_TRUE (MessageThreadExecutor::post ([&] { ++ran; }));
    EXPECT_EQ (ran, 1);

    ExecutorLedger ledger;
    // The arguments after the callbacker are those of the LedgerTask constructor. A null
    // callbacker is enough here because on the message thread the task needs no buffer.
    EXPECT_TRUE (MessageThreadExecutor::post<LedgerTask> (nullptr, &ledger, 7));
    EXPECT_EQ (ledger.order, std::vector<int> ({ 7 }));

    // The function is called within post itself, so the exception reaches the caller instead of
    // surfacing later in the message loop.
    EXPECT_THROW (MessageThreadExecutor::post (std::function<void()>()), std::bad_function_call);
}

TEST (MessageThreadExecutor, FromAnotherThreadBothFormsArriveOnTheMessageThreadInOrder)
{
    ExecutorLedger ledger;
    std::thread worker ([&] {
        EXPECT_TRUE (MessageThreadExecutor::post ([&] {
            ledger.order.push_back (1);
            ledger.onMessageThread.push_back (juce::MessageManager::getInstance()->isThisTheMessageThread());
        }));
        EXPECT_TRUE (MessageThreadExecutor::post<LedgerTask> (nullptr, &ledger, 2));
    });
    // Joining first means both posts have returned, and the ledger can be read here without a
    // lock.
    worker.join();
    EXPECT_TRUE (ledger.order.empty()); // nothing runs before the message loop does

    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] { return ledger.order.size() == 2; }));
    EXPECT_EQ (ledger.order, std::vector<int> ({ 1, 2 }));
    EXPECT_EQ (ledger.onMessageThread, std::vector<bool> ({ true, true }));
}

TEST (MessageThreadExecutor, FromTheAudioThreadTasksTravelInTheCallbackBufferWithoutAllocating)
{
    AudioThreadCallbacker callbacker (4096);
    ExecutorLedger ledger;
    testkit::CheckLog log;
    // Clears what earlier tests may have counted, so the zero expected below speaks for this block
    // alone.
    testkit::RealtimeGuard::resetViolations();

    std::vector<bool> accepted;
    // push_back inside the block would otherwise have to grow the vector, an allocation of the
    // test's own on the audio thread.
    accepted.reserve (4);
    testkit::SimulatedAudioThread audio;
    audio.renderBlock ([&] (int) {
        accepted.push_back (MessageThreadExecutor::post<LedgerTask> (&callbacker, &ledger, 1));
        accepted.push_back (MessageThreadExecutor::post<LedgerTask> (&callbacker, &ledger, 2));
        // The function form would copy and allocate here: refused.
        accepted.push_back (MessageThreadExecutor::post ([] {}));
        // No callbacker to carry it.
        accepted.push_back (MessageThreadExecutor::post<LedgerTask> (nullptr, &ledger, 3));
    });

    if (testkit::RealtimeGuard::isAvailable())
    {
        EXPECT_EQ (testkit::RealtimeGuard::violationCount(), 0u) << testkit::RealtimeGuard::describeViolations();
    }
    EXPECT_EQ (accepted, std::vector<bool> ({ true, true, false, false }));
    // One message for each of the two refused posts: the function form and the task without a
    // callbacker.
    EXPECT_EQ (log.count ("MessageThreadExecutor - post"), 2);
    EXPECT_TRUE (ledger.order.empty());

    // Calling the tick by hand delivers both tasks on this thread, with no pumping or waiting.
    callbacker.timerCallback(); // the buffer's 16 ms tick on the message thread
    EXPECT_EQ (ledger.order, std::vector<int> ({ 1, 2 }));
    EXPECT_EQ (ledger.onMessageThread, std::vector<bool> ({ true, true }));
}

TEST (MessageThreadExecutor, AFullCallbackBufferDropsTheTaskWithACheckMessage)
{
    // The buffer is too small for the 64 posts below. The test relies on some fitting and some
    // not, not on an exact capacity.
    AudioThreadCallbacker callbacker (256, 64);
    ExecutorLedger ledger;
    testkit::CheckLog log;
    int accepted = 0, refused = 0;
    testkit::SimulatedAudioThread audio;
    audio.renderBlock ([&] (int) {
        for (int i = 0; i < 64; ++i)
            (MessageThreadExecutor::post<LedgerTask> (&callbacker, &ledger, i) ? accepted : refused)++;
    });
    EXPECT_GT (accepted, 0);
    EXPECT_GT (refused, 0);
    // Each refused post leaves its own message; a full buffer doesn't report just once.
    EXPECT_EQ (log.count ("MessageThreadExecutor - post"), refused);

    callbacker.timerCallback();
    // The accepted tasks must be the first ones posted: if 5 fit, the ledger reads 0, 1, 2, 3, 4.
    // A post accepted after a refusal would leave a gap in the values. The size is asserted first
    // because the loop indexes up to accepted.
    ASSERT_EQ (static_cast<int> (ledger.order.size()), accepted);
    for (int i = 0; i < accepted; ++i)
        EXPECT_EQ (ledger.order[static_cast<std::size_t> (i)], i);
}
