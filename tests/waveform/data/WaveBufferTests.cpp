/*
 * Drives one WaveBuffer per test against generated tracks, so that the expected columns can be
 * worked out separately and compared exactly. A read either delivers columns from stored blocks of
 * 512 or returns -1 and, if the track is open, queues the blocks it lacks. Apart from the one test
 * that starts the worker thread, each test calls openTrack and serveQueue itself, so a miss, the
 * computing and the next read follow in a fixed order on one thread.
 */
#include "ColumnTestSupport.h"

#include "Source/waveform/data/WaveBuffer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <thread>

using namespace wavetest;
using waveform::WaveBuffer;
using Requests = std::vector<std::pair<int, int>>;

namespace
{

// The value depends on the frame number alone, so a block computed by itself and a single pass
// from frame 0 see the same samples. The second channel is the first inverted at half level, which
// keeps the two distinguishable.
FrameFunction toneFrames()
{
    return [] (std::int64_t i) {
        const auto v = (float) (0.4 * std::sin (0.05 * (double) i) + 0.2 * std::sin (0.9 * (double) i));
        return vqxfrm::Float2 { v, -0.5f * v };
    };
}

Requests blocks (int first, int last)
{
    Requests r;
    for (int b = first; b <= last; ++b)
        r.emplace_back (b * 512, 512);
    return r;
}

// Compares the first count columns of a with those of b from bFrom on, without a tolerance:
// results computed block by block have to equal the one-pass results exactly.
bool sameColumns (const Columns& a, const Columns& b, int bFrom, int count)
{
    for (int ch = 0; ch < waveform::kNumWaveChannels; ++ch)
        for (int i = 0; i < count; ++i)
            if (a.at (ch, i) != b.at (ch, bFrom + i))
                return false;
    return true;
}

} // namespace

TEST (WaveBuffer, AColdReadQueuesItsWindowAndReadsOnceComputed)
{
    const auto track = GeneratedTracks::add ("coldread", { 44100, 44100 * 20, toneFrames() });
    WaveBuffer worker (track, 1);
    Columns out (600);
    EXPECT_EQ (worker.readWaveData (700, out.outputs(), 600, true), -1) << "no reader yet: nothing queued";
    EXPECT_TRUE (worker.getQueuedRequests().empty());

    ASSERT_TRUE (worker.openTrack());
    // 20 s give 20,000 columns, a thousand a second; the 3 s at 48 kHz in the next test give 3,000
    // by the same measure.
    EXPECT_EQ (worker.getTotalColumns(), 20000);
    EXPECT_EQ (worker.readWaveData (700, out.outputs(), 600, true), -1);
    EXPECT_EQ (out.at (0, 0), -1.0f) << "a miss leaves the outputs alone";
    EXPECT_EQ (worker.getQueuedRequests(), blocks (0, 10));

    worker.serveQueue();
    EXPECT_EQ (worker.getStoredBlocks().size(), 11u);
    // This hit queues more work too: its window ends at 1,300, and 1,300 + 6,144 = 7,444 lies in
    // block 14, while blocks 0 to 10 are already stored.
    ASSERT_EQ (worker.readWaveData (700, out.outputs(), 600, true), 600);
    GeneratedConverter onePass (44100, 44100 * 20, toneFrames());
    // Columns 700 to 1,299 cross the block border at 1,024, so a seam between two separately
    // computed blocks would show here.
    EXPECT_TRUE (sameColumns (out, onePass.columns (0, 1300), 700, 600));
    // Reading forward prefetches 6,144 columns past the window.
    EXPECT_EQ (worker.getQueuedRequests(), blocks (11, 14));

    // Moving back prefetches 5,120 columns behind, in front of the queue.
    worker.serveQueue();
    ASSERT_EQ (worker.readWaveData (7000, out.outputs(), 100, false), 100);
    EXPECT_EQ (worker.getQueuedRequests(), Requests {});
    ASSERT_EQ (worker.readWaveData (5200, out.outputs(), 100, true), 100);
}

TEST (WaveBuffer, AReadPastTheEndDeliversWhatIsLeftThenZeros)
{
    const auto track = GeneratedTracks::add ("nearend", { 48000, 48000 * 3, toneFrames() });
    WaveBuffer worker (track, 1);
    ASSERT_TRUE (worker.openTrack());
    const int total = worker.getTotalColumns();
    ASSERT_EQ (total, 3000);
    Columns out (100);
    EXPECT_EQ (worker.readWaveData (total - 40, out.outputs(), 100, true), -1);
    worker.serveQueue();
    // Only 3,000 - 2,960 = 40 columns exist and the return value counts just those; the other 60
    // are overwritten with zeros, so nothing earlier remains in the outputs.
    ASSERT_EQ (worker.readWaveData (total - 40, out.outputs(), 100, true), 40);
    for (int ch = 0; ch < waveform::kNumWaveChannels; ++ch)
        for (int i = 40; i < 100; ++i)
            ASSERT_EQ (out.at (ch, i), 0.0f);
    EXPECT_NE (out.at (waveform::kChannelMaximum, 39), 0.0f);
    // A read that starts at or after the last column has nothing to compute, so this -1 queues no
    // block and asking again would not change it.
    EXPECT_EQ (worker.readWaveData (total, out.outputs(), 100, true), -1);
    EXPECT_EQ (worker.readWaveData (total + 5, out.outputs(), 100, true), -1);
    EXPECT_TRUE (worker.getQueuedRequests().empty());
}

TEST (WaveBuffer, AFullStoreDropsTwiceTheNewBlocksAtTheFarEnd)
{
    // 3,520 blocks at 8 kHz; the first 3,516 are stored.
    const auto track = GeneratedTracks::add ("fullstore", { 8000, 3520u * 512u * 8u, silentFrames() });
    WaveBuffer worker (track, 1);
    ASSERT_TRUE (worker.openTrack());
    worker.requestRange (0, WaveBuffer::kMaxStoredBlocks * 512, true);
    worker.serveQueue();
    ASSERT_EQ ((int) worker.getStoredBlocks().size(), WaveBuffer::kMaxStoredBlocks);

    Columns out (100);
    // Room is made when blocks are queued, not when they are computed, as serveQueue is not called
    // again. Four new blocks drop eight, and with the read at the high end those are blocks 0 to
    // 7.
    EXPECT_EQ (worker.readWaveData (3518 * 512, out.outputs(), 100, true), -1);
    EXPECT_EQ (worker.getQueuedRequests(), blocks (3516, 3519));
    const auto stored = worker.getStoredBlocks();
    ASSERT_EQ ((int) stored.size(), WaveBuffer::kMaxStoredBlocks - 8);
    EXPECT_EQ (stored.front(), 8 * 512);
    EXPECT_EQ (stored.back(), 3515 * 512);
}

TEST (WaveBuffer, AColourModeChangeEmptiesTheStoreAndRecomputesInTheNewMode)
{
    const auto track = GeneratedTracks::add ("colourmode", { 44100, 44100 * 10, toneFrames() });
    WaveBuffer worker (track, 1);
    ASSERT_TRUE (worker.openTrack());
    Columns out (300);
    worker.readWaveData (1000, out.outputs(), 300, true);
    worker.serveQueue();
    ASSERT_EQ (worker.readWaveData (1000, out.outputs(), 300, true), 300);

    // The stored columns belong to the old mode, so they go at once, together with the waiting
    // requests; the next read misses and has to queue its window afresh.
    worker.setColorMode (0);
    EXPECT_TRUE (worker.getStoredBlocks().empty());
    EXPECT_TRUE (worker.getQueuedRequests().empty());
    EXPECT_EQ (worker.readWaveData (1000, out.outputs(), 300, true), -1);
    worker.serveQueue();
    ASSERT_EQ (worker.readWaveData (1000, out.outputs(), 300, true), 300);
    GeneratedConverter modeZero (44100, 44100 * 10, toneFrames(), 0);
    EXPECT_TRUE (sameColumns (out, modeZero.columns (0, 1300), 1000, 300));
}

TEST (WaveBuffer, ABlockInWorkAtAColourModeChangeIsNotStored)
{
    // The track's decoder holds the worker inside block 0 until released.
    std::mutex m;
    std::condition_variable cv;
    bool inBlock = false, released = false;
    const auto held = [&, tone = toneFrames()] (std::int64_t i) {
        // Only frame 0 waits, and only until released is set. The wait gives up m while it sleeps,
        // which lets the test take the lock to read inBlock and later to set released.
        if (i == 0)
        {
            std::unique_lock<std::mutex> l (m);
            if (! released)
            {
                inBlock = true;
                cv.notify_all();
                cv.wait (l, [&] { return released; });
            }
        }
        return tone (i);
    };
    const auto track = GeneratedTracks::add ("inwork", { 44100, 44100 * 30, held });
    WaveBuffer worker (track, 1);
    worker.start();
    Columns out (100);
    // Reads miss until the worker has opened the track.
    for (int i = 0; i < 10000 && worker.getQueuedRequests().empty() && ! inBlock; ++i)
    {
        worker.readWaveData (0, out.outputs(), 100, true);
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    {
        std::unique_lock<std::mutex> l (m);
        // The predicate is tested before waiting, so a notification sent before this point is not
        // lost.
        ASSERT_TRUE (cv.wait_for (l, std::chrono::seconds (20), [&] { return inBlock; }));
    }
    worker.setColorMode (0);
    // Block 20 lies far enough from block 0 that this read does not ask for block 0 again. If
    // block 0 is found in the store later, it can only be the old-mode result.
    worker.readWaveData (20 * 512, out.outputs(), 100, true);
    {
        const std::lock_guard<std::mutex> l (m);
        released = true;
    }
    cv.notify_all();
    for (int i = 0; i < 20000 && worker.readWaveData (20 * 512, out.outputs(), 100, true) < 0; ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    const auto stored = worker.getStoredBlocks();
    // Stored blocks are listed by their first column, so the value 0 stands for block 0.
    EXPECT_EQ (std::count (stored.begin(), stored.end(), 0), 0) << "the block in work was dropped";
    EXPECT_EQ (std::count (stored.begin(), stored.end(), 20 * 512), 1);
    // Stopping empties the store, so the read that succeeded just before misses again.
    worker.stop();
    EXPECT_EQ (worker.readWaveData (20 * 512, out.outputs(), 100, true), -1);
    EXPECT_TRUE (worker.getStoredBlocks().empty());
}

TEST (WaveBuffer, AnUnknownTrackReadsNothing)
{
    WaveBuffer worker ("no such track.gentrack", 1);
    EXPECT_FALSE (worker.openTrack());
    EXPECT_TRUE (worker.hasFailedToOpen());
    Columns out (10);
    EXPECT_EQ (worker.readWaveData (0, out.outputs(), 10, true), -1);
    EXPECT_TRUE (worker.getQueuedRequests().empty());
}
