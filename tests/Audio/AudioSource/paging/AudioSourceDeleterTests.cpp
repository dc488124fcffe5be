/*
 * Checks on which thread a stereo source is destroyed, and when. Off the audio thread, deleteAsync
 * destroys the source before it returns; on the simulated audio thread the source passes to a
 * deleter thread, and the block must finish without realtime violations. The watched source
 * reports its destruction into a record owned by the test, which must outlive the source. Tests
 * that rely on the deleter thread poll that record, since the deletion comes at some later moment.
 */
#include "MemoryAudioSource.h"
#include "PagingTestSupport.h"

#include "Source/Common/Tools/NonBlockTaskDrivenThread.h"

#include "support/CheckLog.h"
#include "support/RealtimeGuard.h"
#include "support/SimulatedAudioThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace vqxfrm;
using pagingtest::MemoryAudioSource;

namespace
{
// Records the thread its destructor runs on and can hold that thread until
// the test lets it go.
class WatchedSource : public MemoryAudioSource
{
public:
    // Kept outside the source so it can be read after the source is gone. The flags and the
    // counter are atomic because two threads use them, and the mutex guards the list of names.
    // Release starts true, so a blocking source waits only where a test has closed it first.
    struct Record
    {
        std::atomic<int> destroyed { 0 };
        std::atomic<bool> blockStarted { false };
        std::atomic<bool> release { true };
        std::mutex mutex;
        std::vector<std::string> threadNames;
    };

    WatchedSource (Record& recordIn, bool blocks = false) : MemoryAudioSource (1000), record (recordIn), blocking (blocks) {}

    ~WatchedSource() override
    {
        if (blocking)
        {
            record.blockStarted.store (true);
            while (! record.release.load())
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
        // JUCE returns null for a thread it didn't start, and an empty name is recorded in that
        // case.
        auto* thread = juce::Thread::getCurrentThread();
        {
            std::lock_guard<std::mutex> lock (record.mutex);
            record.threadNames.push_back (thread != nullptr ? thread->getThreadName().toStdString() : "");
        }
        // Counted last, so a test that sees the new count also finds the thread name in place.
        ++record.destroyed;
    }

private:
    Record& record;
    bool blocking;
};

} // namespace

TEST (AudioSourceDeleter, DeletionOffTheAudioThreadHappensBeforeReturning)
{
    WatchedSource::Record record;
    IStereoAudioSource::deleteAsync (new WatchedSource (record));
    // Checked without waiting, because the destructor has already run on the calling thread.
    EXPECT_EQ (record.destroyed.load(), 1);
    EXPECT_TRUE (IStereoAudioSource::getDeleterThread().isThreadRunning());
}

TEST (AudioSourceDeleter, SourceReleasedOnTheAudioThreadDiesOnTheDeleterThread)
{
    WatchedSource::Record record;
    auto* source = new WatchedSource (record);
    StereoAudioSourcePtr<WatchedSource> holder (source);

    testkit::RealtimeGuard::resetViolations();
    testkit::SimulatedAudioThread audio;
    audio.renderBlock ([&] (int) { holder.reset(); });
    EXPECT_EQ (testkit::RealtimeGuard::violationCount(), 0u) << testkit::RealtimeGuard::describeViolations();

    ASSERT_TRUE (pagingtest::waitUntil ([&] { return record.destroyed.load() == 1; }));
    // Taken after the wait: holding the mutex while polling would block the destructor that the
    // test is waiting for.
    std::lock_guard<std::mutex> lock (record.mutex);
    EXPECT_EQ (record.threadNames, std::vector<std::string> { "AudioSourceDeleter" });
}

TEST (AudioSourceDeleter, DeletionsBeyondTheRingWhileTheDeleterIsBusyAreNotLost)
{
    WatchedSource::Record record;
    record.release.store (false);
    testkit::SimulatedAudioThread audio;

    audio.renderBlock ([&] (int) { IStereoAudioSource::deleteAsync (new WatchedSource (record, true)); });
    // The deleter must be inside the blocking destructor before the other sources arrive, or it
    // could empty its ring as they come in.
    ASSERT_TRUE (pagingtest::waitUntil ([&] { return record.blockStarted.load(); }));

    // Built off the audio thread, released on it within one block: far more
    // than the deleter's ring holds while the deleter is stuck.
    std::vector<WatchedSource*> sources;
    for (int i = 0; i < 60; ++i)
        sources.push_back (new WatchedSource (record));
    // The first block created its source on the audio thread, so earlier counts are discarded and
    // just the releases are measured.
    testkit::RealtimeGuard::resetViolations();
    audio.renderBlock ([&] (int) {
        for (auto* source : sources)
            IStereoAudioSource::deleteAsync (source);
    });
    EXPECT_EQ (testkit::RealtimeGuard::violationCount(), 0u) << testkit::RealtimeGuard::describeViolations();
    // Still zero: the blocking source counts itself after its wait, and the audio thread must not
    // have destroyed the overflow itself.
    EXPECT_EQ (record.destroyed.load(), 0);

    record.release.store (true);
    // The 60 queued sources and the blocking one make 61. Waiting for them also keeps the record
    // alive until the last destructor has written to it.
    EXPECT_TRUE (pagingtest::waitUntil ([&] { return record.destroyed.load() == 61; })) << record.destroyed.load();
}

TEST (AudioSourceDeleter, DeadSourceIsRefused)
{
    testkit::CheckLog log;
    // A null source is reported to the check log, and the call returns normally.
    IStereoAudioSource::deleteAsync (nullptr);
    EXPECT_TRUE (log.contains ("AudioSourceDeleter - deleteAsync"));
}
