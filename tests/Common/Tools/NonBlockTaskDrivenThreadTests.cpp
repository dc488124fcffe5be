#include "Source/Common/Tools/NonBlockTaskDrivenThread.h"
#include "support/CheckLog.h"
#include "support/RealtimeGuard.h"
#include "support/SimulatedAudioThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace vqxfrm;

namespace
{
// What the worker did, written on the worker thread, read by the test once
// the worker has caught up.
struct WorkLog
{
    void add (std::vector<int>& list, int id)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        list.push_back (id);
    }

    std::vector<int> snapshot (const std::vector<int>& list)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return list;
    }

    std::mutex mutex;
    std::vector<int> executed, cancelled;
    std::atomic<int> tasksDestroyed { 0 }, cancelersDestroyed { 0 };
    std::atomic<bool> ranOnOtherThread { true };
    std::thread::id testThread = std::this_thread::get_id();
};

class IdTask : public NonBlockTask
{
public:
    IdTask (WorkLog& logIn, int idIn, bool cancellableIn = true, bool throwsIn = false)
        : log (logIn), id (idIn), cancellable (cancellableIn), throws (throwsIn)
    {
    }
    ~IdTask() override { ++log.tasksDestroyed; }

    void execute() override
    {
        if (std::this_thread::get_id() == log.testThread)
            log.ranOnOtherThread = false;
        if (throws)
            throw std::runtime_error ("task failed");
        log.add (log.executed, id);
    }

    bool isCancellable() const override { return cancellable; }
    void onCancelled() override { log.add (log.cancelled, id); }

    WorkLog& log;
    int id;
    bool cancellable, throws;
};

// Cancels every task below `limit`; finished at the first task at or above.
class BelowLimitCanceler : public NonBlockTaskDrivenThread::ICanceler
{
public:
    BelowLimitCanceler (WorkLog& logIn, int limitIn) : log (logIn), limit (limitIn) {}
    ~BelowLimitCanceler() override { ++log.cancelersDestroyed; }

    bool shouldCancel (NonBlockTask& task) override
    {
        if (static_cast<IdTask&> (task).id < limit)
            return true;
        markFinished();
        return false;
    }

    WorkLog& log;
    int limit;
};

// Never cancels and never finishes: it only watches.
class WatchingCanceler : public NonBlockTaskDrivenThread::ICanceler
{
public:
    bool shouldCancel (NonBlockTask&) override
    {
        ++asked;
        return false;
    }
    static inline std::atomic<int> asked { 0 };
};

class HookedThread : public NonBlockTaskDrivenThread
{
public:
    explicit HookedThread (bool startsIn) : NonBlockTaskDrivenThread ("HookedWorker", 1024, 64, 50), starts (startsIn) {}
    ~HookedThread() override { stopThread (-1); }

    bool onThreadStart() override
    {
        started = true;
        return starts;
    }
    void onThreadExit() override { exited = true; }

    const bool starts;
    std::atomic<bool> started { false }, exited { false };
};

bool waitFor (const std::function<bool()>& done, int timeoutMs = 5000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
    while (! done())
    {
        if (std::chrono::steady_clock::now() > end)
            return done();
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    return true;
}
} // namespace

TEST (NonBlockTaskDrivenThread, TasksRunInPostingOrderOnTheWorkerThread)
{
    WorkLog log;
    NonBlockTaskDrivenThread worker ("OrderWorker", 1024, 64, 50);
    worker.startThread();

    std::vector<int> expected;
    for (int id = 0; id < 200; ++id)
    {
        while (! worker.postTask<IdTask> (log, id))
            std::this_thread::yield();
        expected.push_back (id);
    }

    ASSERT_TRUE (waitFor ([&] { return log.snapshot (log.executed).size() == expected.size(); }));
    EXPECT_EQ (log.snapshot (log.executed), expected);
    EXPECT_TRUE (log.ranOnOtherThread);
    EXPECT_EQ (worker.getThreadName(), "OrderWorker");
}

TEST (NonBlockTaskDrivenThread, CancelersDropTasksInTurnUntilEachIsFinished)
{
    WorkLog log;
    NonBlockTaskDrivenThread worker ("CancelWorker", 1024, 64, 50);

    // Queued before the thread starts, so the outcome does not depend on
    // timing: the first canceler drops 1 and 2 and finishes at 3, where the
    // second takes over, drops 3 and 4 and finishes at 5. Task 0 is not
    // cancellable and is never shown to a canceler.
    worker.postCanceler<BelowLimitCanceler> (log, 3);
    worker.postCanceler<BelowLimitCanceler> (log, 5);
    worker.postTask<IdTask> (log, 0, false);
    for (int id = 1; id <= 6; ++id)
        worker.postTask<IdTask> (log, id);

    worker.startThread();
    ASSERT_TRUE (waitFor ([&] { return log.tasksDestroyed == 7; }));

    EXPECT_EQ (log.snapshot (log.executed), (std::vector<int> { 0, 5, 6 }));
    EXPECT_EQ (log.snapshot (log.cancelled), (std::vector<int> { 1, 2, 3, 4 }));
    EXPECT_EQ (log.cancelersDestroyed, 2);
}

TEST (NonBlockTaskDrivenThread, CancelerThatNeitherCancelsNorFinishesLetsTasksRun)
{
    WorkLog log;
    WatchingCanceler::asked = 0;
    NonBlockTaskDrivenThread worker ("WatchWorker", 1024, 64, 50);
    worker.postCanceler<WatchingCanceler>();
    for (int id = 0; id < 3; ++id)
        worker.postTask<IdTask> (log, id);

    worker.startThread();
    ASSERT_TRUE (waitFor ([&] { return log.tasksDestroyed == 3; }));
    EXPECT_EQ (log.snapshot (log.executed), (std::vector<int> { 0, 1, 2 }));
    EXPECT_EQ (WatchingCanceler::asked, 3);
}

TEST (NonBlockTaskDrivenThread, ThrowingTaskIsFreedAndTheLoopGoesOn)
{
    WorkLog log;
    NonBlockTaskDrivenThread worker ("ThrowWorker", 1024, 64, 50);
    worker.postTask<IdTask> (log, 0);
    worker.postTask<IdTask> (log, 1, true, true);
    worker.postTask<IdTask> (log, 2);

    worker.startThread();
    ASSERT_TRUE (waitFor ([&] { return log.tasksDestroyed == 3; }));
    EXPECT_EQ (log.snapshot (log.executed), (std::vector<int> { 0, 2 }));
}

TEST (NonBlockTaskDrivenThread, RefusingStartHookEndsTheThreadWithoutRunningTasks)
{
    WorkLog log;
    {
        HookedThread worker (false);
        worker.postTask<IdTask> (log, 0);
        worker.startThread();
        ASSERT_TRUE (waitFor ([&] { return worker.started && ! worker.isThreadRunning(); }));
        EXPECT_FALSE (worker.exited);
    }
    EXPECT_TRUE (log.snapshot (log.executed).empty());
    EXPECT_EQ (log.tasksDestroyed, 1); // destroyed with the ring, unrun
}

TEST (NonBlockTaskDrivenThread, ExitHookRunsWhenTheThreadIsStopped)
{
    HookedThread worker (true);
    worker.startThread();
    ASSERT_TRUE (waitFor ([&] { return worker.started.load(); }));
    worker.stopThread (-1);
    EXPECT_TRUE (worker.exited);
}

TEST (NonBlockTaskDrivenThread, DestructionDestroysQueuedTasksWithoutRunningThem)
{
    WorkLog log;
    {
        NonBlockTaskDrivenThread worker ("IdleWorker", 1024, 64, 50);
        for (int id = 0; id < 4; ++id)
            worker.postTask<IdTask> (log, id);
        worker.postCanceler<BelowLimitCanceler> (log, 2);
    }
    EXPECT_TRUE (log.snapshot (log.executed).empty());
    EXPECT_EQ (log.tasksDestroyed, 4);
    EXPECT_EQ (log.cancelersDestroyed, 1);
}

TEST (NonBlockTaskDrivenThread, OversizedTaskIsRefused)
{
    struct LargeTask : public NonBlockTask
    {
        void execute() override {}
        std::byte payload[96] {};
    };

    NonBlockTaskDrivenThread worker ("SizeWorker", 1024, 64, 50);
    EXPECT_FALSE (worker.postTask<LargeTask>());
}

TEST (NonBlockTaskDrivenThread, TaskPostedOnTheAudioThreadWakesTheWorkerAtOnce)
{
    // The idle wait is far longer than the test allows: only a wake given by
    // the audio thread's post lets the task run in time.
    WorkLog log;
    NonBlockTaskDrivenThread worker ("WokenWorker", 1024, 64, 60000);
    worker.startThread();
    std::this_thread::sleep_for (std::chrono::milliseconds (20)); // let it go idle

    testkit::SimulatedAudioThread audio;
    testkit::RealtimeGuard::resetViolations();
    for (int id = 0; id < 3; ++id)
    {
        audio.renderBlock ([&] (int) { worker.postTask<IdTask> (log, id); });
        ASSERT_TRUE (waitFor ([&] { return log.snapshot (log.executed).size() == std::size_t (id + 1); }, 20000));
    }
    EXPECT_EQ (testkit::RealtimeGuard::violationCount(), 0u) << testkit::RealtimeGuard::describeViolations();
}

namespace
{
// Blocks until the test lets it go. Its state is static: the task object
// lives in the ring of a worker that may be gone when it returns.
class StuckTask : public NonBlockTask
{
public:
    void execute() override
    {
        entered = true;
        while (! released)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        returned = true;
    }

    static inline std::atomic<bool> entered { false }, released { false }, returned { false };
};
} // namespace

TEST (NonBlockTaskDrivenThread, TaskThatNeverReturnsIsReportedAndDoesNotHangTheOwner)
{
    testkit::CheckLog checks;
    auto worker = std::make_unique<NonBlockTaskDrivenThread> ("StuckWorker", 1024, 64, 50);
    worker->postTask<StuckTask>();
    worker->startThread();
    ASSERT_TRUE (waitFor ([&] { return StuckTask::entered.load(); }));

    worker.reset(); // returns after the bounded wait
    EXPECT_EQ (checks.count ("NonBlockTaskDrivenThread - stopWorker"), 1);

    // When the task does return at last, its worker touches nothing of the
    // destroyed thread object.
    StuckTask::released = true;
    ASSERT_TRUE (waitFor ([&] { return StuckTask::returned.load(); }));
    std::this_thread::sleep_for (std::chrono::milliseconds (50));
}

// An owner whose tasks use its own members waits on for a late task: the
// lateness is reported once, the stop returns only after the task has, and
// nothing is left running.
TEST (NonBlockTaskDrivenThread, AStopThatWaitsOnReportsALateTaskAndReturnsOnceItHas)
{
    testkit::CheckLog checks;
    std::atomic<bool> entered { false }, released { false }, returned { false };
    struct HeldTask : public NonBlockTask
    {
        HeldTask (std::atomic<bool>& e, std::atomic<bool>& l, std::atomic<bool>& r) : enteredFlag (e), releasedFlag (l), returnedFlag (r) {}
        void execute() override
        {
            enteredFlag = true;
            while (! releasedFlag)
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
            returnedFlag = true;
        }
        std::atomic<bool>&enteredFlag, &releasedFlag, &returnedFlag;
    };
    NonBlockTaskDrivenThread worker ("HeldWorker", 1024, 64, 50);
    worker.postTask<HeldTask> (entered, released, returned);
    worker.startThread();
    ASSERT_TRUE (waitFor ([&] { return entered.load(); }));

    std::atomic<bool> stopped { false };
    bool result = false;
    std::thread owner ([&] {
        result = worker.stopWorker (1, NonBlockTaskDrivenThread::LateTask::waitOn);
        stopped = true;
    });
    // Reported once the timeout has passed, and still waiting.
    const bool reported = waitFor ([&] { return checks.count ("NonBlockTaskDrivenThread - stopWorker") == 1; });
    EXPECT_TRUE (reported);
    EXPECT_FALSE (stopped.load());
    released = true;
    owner.join();
    EXPECT_TRUE (result);
    EXPECT_TRUE (returned.load());
    EXPECT_FALSE (worker.isThreadRunning());
    EXPECT_EQ (checks.count ("NonBlockTaskDrivenThread - stopWorker"), 1);
}

TEST (NonBlockTaskDrivenThread, StopWaitsForATaskThatReturnsInTime)
{
    testkit::CheckLog checks;
    WorkLog log;
    std::atomic<bool> started { false };
    struct SlowTask : public NonBlockTask
    {
        explicit SlowTask (std::atomic<bool>& s) : startedFlag (s) {}
        void execute() override
        {
            startedFlag = true;
            std::this_thread::sleep_for (std::chrono::milliseconds (200));
        }
        std::atomic<bool>& startedFlag;
    };
    NonBlockTaskDrivenThread worker ("SlowWorker", 1024, 64, 50);
    worker.postTask<SlowTask> (started);
    worker.startThread();
    ASSERT_TRUE (waitFor ([&] { return started.load(); }));
    EXPECT_TRUE (worker.stopWorker());
    EXPECT_FALSE (worker.isThreadRunning());
    EXPECT_TRUE (checks.read().empty());
}

namespace
{
// A worker whose idle hook counts its calls and says whether it has more to
// do, with a 1 ms wait timeout: an idle worker that kept polling would call
// the hook about once a millisecond.
class IdleCountingThread : public NonBlockTaskDrivenThread
{
public:
    explicit IdleCountingThread (bool moreToDoIn) : NonBlockTaskDrivenThread ("IdleCounter", 1024, 64, 1), moreToDo (moreToDoIn) {}
    ~IdleCountingThread() override { stopWorker(); }

    bool onIdle() override
    {
        ++idleCalls;
        return moreToDo;
    }

    const bool moreToDo;
    std::atomic<int> idleCalls { 0 };
};
} // namespace

TEST (NonBlockTaskDrivenThread, IdleHookWithNothingLeftLetsTheWorkerSleepUntilTheNextTask)
{
    WorkLog log;
    IdleCountingThread worker (false);
    worker.startThread();
    ASSERT_TRUE (waitFor ([&] { return worker.idleCalls.load() == 1; }));
    std::this_thread::sleep_for (std::chrono::milliseconds (100));
    EXPECT_EQ (worker.idleCalls.load(), 1);

    // A task still wakes it, and the ring found empty after it asks the hook again.
    worker.postTask<IdTask> (log, 7);
    ASSERT_TRUE (waitFor ([&] { return log.snapshot (log.executed) == std::vector<int> { 7 }; }));
    ASSERT_TRUE (waitFor ([&] { return worker.idleCalls.load() == 2; }));
    std::this_thread::sleep_for (std::chrono::milliseconds (100));
    EXPECT_EQ (worker.idleCalls.load(), 2);

    // The exit wakes the sleeping worker.
    EXPECT_TRUE (worker.stopWorker());
}

TEST (NonBlockTaskDrivenThread, IdleHookWithMoreToDoIsCalledAgainAfterEachTimeout)
{
    IdleCountingThread worker (true);
    worker.startThread();
    EXPECT_TRUE (waitFor ([&] { return worker.idleCalls.load() >= 5; }));
}
