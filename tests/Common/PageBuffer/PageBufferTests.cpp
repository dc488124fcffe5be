/*
 * Exercises a paged buffer of stereo frames whose pages are assigned, filled and read by different
 * threads. Positions and page lengths are counted in elements of two frames, so a page of length 4
 * holds 8 frames. A page goes through preparePagesForWrite, which pairs positions with page
 * indexes, then writePage, which publishes it for the position it was assigned. Readers list pages
 * with listupBufferedPages, which locks them, and then either call read, which lets them go, or
 * exitListedPagesReadLock. The track's samples encode their own frame numbers, so a misplaced or
 * foreign frame shows in its value.
 */
#include "Source/Common/Tools/PageBuffer/PageBuffer.h"
#include "Source/Common/Tools/SystemThreadIdentifier.h"

#include "support/CheckLog.h"
#include "support/RealtimeGuard.h"
#include "support/SimulatedAudioThread.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <array>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace vqxfrm;

namespace
{
// Frame f of the test track reads (f, -f).
std::vector<Float2> trackFrames (int firstFrame, int count)
{
    std::vector<Float2> frames (static_cast<size_t> (count));
    for (int i = 0; i < count; ++i)
        frames[static_cast<size_t> (i)] = Float2 (float (firstFrame + i), -float (firstFrame + i));
    return frames;
}

// Assigns and fills the pages at the given element positions.
void bufferPositions (PageBuffer& buffer, std::vector<int> positions)
{
    // Positions must be non-empty and ascending, as the first and last one give the requested
    // range. The list goes in by reference and can come back shorter when pages are held, hence
    // the size check before the two lists are walked in step.
    std::vector<int> indexes;
    indexes.reserve (positions.size());
    const int length = buffer.getPageLength();
    buffer.preparePagesForWrite (positions.front(), positions.back() + length, positions, indexes, false, false);
    ASSERT_EQ (indexes.size(), positions.size());
    for (size_t i = 0; i < positions.size(); ++i)
    {
        const auto frames = trackFrames (positions[i] * 2, length * 2);
        ASSERT_TRUE (buffer.writePage (indexes[i], positions[i], frames.data(), length * 2));
    }
}

// Lists the elements that cover the frames, then copies them into out, which needs room for count
// frames. True means that at least count frames were delivered.
bool readFrames (PageBuffer& buffer, int firstFrame, int count, std::vector<Float2>& out)
{
    auto list = buffer.makePageList();
    const int firstElement = firstFrame / 2;
    // Rounds outwards to whole elements. Frames 3 to 12 (first 3, count 10) start in element 1 and
    // need 14 / 2 - 1 = 6 elements, that is frames 2 to 13.
    const int elements = (firstFrame + count + 1) / 2 - firstElement;
    if (! buffer.listupBufferedPages (firstElement, elements, list, false, true))
    {
        // A failed listing can already hold some pages, so the locks are given back before
        // leaving.
        buffer.exitListedPagesReadLock (list, 0);
        return false;
    }
    return 2 * buffer.read (out.data(), list, firstFrame, count) >= count;
}
} // namespace

TEST (PageBuffer, PageSizeAndCountAreClamped)
{
    struct Case
    {
        int length, count, expectedLength, expectedCount;
    };
    // Length 2 rises to 4 and count 0 to 1; count 10000 falls to 4096 and length 1048576 to
    // 262144. Values within the limits stay as given.
    for (auto c : { Case { 2, 0, 4, 1 }, Case { 8, 10000, 8, 4096 }, Case { 1 << 20, 3, 262144, 3 } })
    {
        PageBuffer buffer;
        buffer.initialise (c.length, c.count);
        EXPECT_EQ (buffer.getPageLength(), c.expectedLength);
        EXPECT_EQ (buffer.getPageCount(), c.expectedCount);
    }
}

TEST (PageBuffer, ListingOverAPendingMiddlePageFailsAndLeavesNoLockOnceReleased)
{
    PageBuffer buffer;
    buffer.initialise (100, 3);
    bufferPositions (buffer, { 0, 200 });
    std::vector<int> pending { 100 }, index;
    // Page 100 is assigned but not written, so it stays pending between the two filled pages.
    buffer.preparePagesForWrite (100, 200, pending, index, false, false);
    ASSERT_EQ (index.size(), 1u);

    auto list = buffer.makePageList();
    EXPECT_FALSE (buffer.listupBufferedPages (0, 300, list, false, true));
    buffer.exitListedPagesReadLock (list, 0);

    // Every page can be taken for writing again: no reader holds one.
    std::vector<int> far { 1000, 1100, 1200 }, taken;
    // The buffer has three pages and three are asked for, so a single lock left behind by the
    // failed listing would make taken shorter than 3.
    buffer.preparePagesForWrite (1000, 1300, far, taken, false, false);
    EXPECT_EQ (taken.size(), 3u);
}

TEST (PageBuffer, ReadBetweenOddFramesCopiesExactlyTheFramesAsked)
{
    PageBuffer buffer;
    buffer.initialise (4, 4); // 8 frames per page
    bufferPositions (buffer, { 0, 4, 8 });

    struct Case
    {
        int first, count;
    };
    // With page borders at frames 8 and 16, the cases cover a start and end inside pages (3 to
    // 12), a lone odd frame, one frame on each side of a border (7 and 8), all three pages, and a
    // read over both borders (5 to 18).
    for (auto c : { Case { 3, 10 }, Case { 1, 1 }, Case { 7, 2 }, Case { 0, 24 }, Case { 5, 14 } })
    {
        // Four extra frames of 99 act as a fence that shows a copy running past the request.
        std::vector<Float2> out (static_cast<size_t> (c.count) + 4, Float2 (99.0f));
        ASSERT_TRUE (readFrames (buffer, c.first, c.count, out)) << c.first << "+" << c.count;
        for (int i = 0; i < c.count; ++i)
            ASSERT_EQ (out[size_t (i)].left, float (c.first + i)) << c.first << "+" << c.count << " at " << i;
        for (size_t i = size_t (c.count); i < out.size(); ++i)
            ASSERT_EQ (out[i].left, 99.0f) << "wrote past the request";
    }
}

TEST (PageBuffer, LastPageWithAnOddFrameCountEndsInSilence)
{
    PageBuffer buffer;
    buffer.initialise (4, 2);
    std::vector<int> positions { 4 }, indexes;
    buffer.preparePagesForWrite (4, 8, positions, indexes, false, false);
    // Five frames from frame 8 are two whole elements and a single frame. The checks below expect
    // frames 8 to 11 back and silence from frame 12 on, so the unpaired frame is silent too.
    const auto frames = trackFrames (8, 5);
    ASSERT_TRUE (buffer.writePage (indexes[0], 4, frames.data(), 5));

    std::vector<Float2> out (8);
    ASSERT_TRUE (readFrames (buffer, 8, 8, out));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (out[size_t (i)].left, float (8 + i));
    for (int i = 4; i < 8; ++i)
        EXPECT_EQ (out[size_t (i)], Float2()) << "frame " << i;
}

TEST (PageBuffer, WriteForAReassignedPageStoresNothing)
{
    PageBuffer buffer;
    buffer.initialise (4, 1);
    std::vector<int> first { 0 }, indexes;
    buffer.preparePagesForWrite (0, 4, first, indexes, false, false);
    const int page = indexes[0];
    std::vector<int> second { 40 };
    // With only one page in the buffer, the second request has to take the page still pending for
    // position 0.
    buffer.preparePagesForWrite (40, 44, second, indexes, false, false);
    ASSERT_EQ (indexes[0], page);

    const auto frames = trackFrames (0, 8);
    // The late write names position 0 while the page now belongs to 40, so it is refused. The page
    // must not read as buffered for either position: 0 has lost it and 40 has not been written.
    EXPECT_FALSE (buffer.writePage (page, 0, frames.data(), 8));
    EXPECT_FALSE (buffer.isBuffered (0, 4));
    EXPECT_FALSE (buffer.isBuffered (40, 4));
}

TEST (PageBuffer, APagePublishedAsFailedIsReplacedOnlyWhileNoReaderHoldsIt)
{
    PageBuffer buffer;
    buffer.initialise (4, 1);
    std::vector<int> positions { 0 }, indexes;
    buffer.preparePagesForWrite (0, 4, positions, indexes, false, false);
    const int page = indexes[0];
    const auto frames = trackFrames (0, 8);
    // The last argument publishes the page as failed: it counts as buffered, but reads give
    // silence and raise the failed flag, whatever frames were passed.
    ASSERT_TRUE (buffer.writePage (page, 0, frames.data(), 8, true));

    // Silence with the failed mark.
    auto list = buffer.makePageList();
    std::vector<Float2> out (8, Float2 (9.0f));
    bool failed = false;
    ASSERT_TRUE (buffer.listupBufferedPages (0, 4, list, false, true));
    // The result is in elements, so 4 stands for the 8 frames. The read also ends the lock taken
    // by the listing, which is why the page has to be listed again below.
    EXPECT_EQ (buffer.read (out.data(), list, 0, 8, &failed), 4);
    EXPECT_TRUE (failed);
    EXPECT_TRUE (std::all_of (out.begin(), out.end(), [] (const Float2& f) { return f == Float2(); }));

    // A reader holding the page keeps it as it is; once it lets go, the
    // decoded frames replace the silence and the mark.
    ASSERT_TRUE (buffer.listupBufferedPages (0, 4, list, false, true));
    EXPECT_FALSE (buffer.replacePage (page, 0, frames.data(), 8));
    buffer.exitListedPagesReadLock (list, 0);
    EXPECT_TRUE (buffer.replacePage (page, 0, frames.data(), 8));
    // Cleared by hand so that the true from the first read can't be taken for the answer of the
    // second.
    failed = false;
    ASSERT_TRUE (buffer.listupBufferedPages (0, 4, list, false, true));
    EXPECT_EQ (buffer.read (out.data(), list, 0, 8, &failed), 4);
    EXPECT_FALSE (failed);
    EXPECT_EQ (out, frames);

    // The page given another position is no longer replaced for the old one.
    std::vector<int> moved { 40 };
    buffer.preparePagesForWrite (40, 44, moved, indexes, false, false);
    ASSERT_EQ (indexes[0], page);
    EXPECT_FALSE (buffer.isPublishedAt (page, 0));
    EXPECT_FALSE (buffer.replacePage (page, 0, frames.data(), 8));
    EXPECT_FALSE (buffer.isBuffered (40, 4));
}

TEST (PageBuffer, WriterThatLosesItsPageWhilePublishingWithdrawsThePublication)
{
    // The buffering thread publishes while the requester reassigns the same
    // page: whichever order the two take, the page ends pending for the new
    // position and never reads as buffered for the old one.
    for (int round = 0; round < 200; ++round)
    {
        PageBuffer buffer;
        buffer.initialise (64, 1);
        std::vector<int> positions { 0 }, indexes;
        buffer.preparePagesForWrite (0, 64, positions, indexes, false, false);
        const auto frames = trackFrames (0, 128);

        // The result is ignored because both outcomes are legal: the write may finish before the
        // reassignment or lose the page to it. Only the final state is judged.
        std::thread writer ([&] { buffer.writePage (0, 0, frames.data(), 128); });
        std::vector<int> next { 640 }, nextIndexes;
        buffer.preparePagesForWrite (640, 704, next, nextIndexes, false, false);
        writer.join();

        const auto* page = buffer.getPage (0);
        ASSERT_EQ (page->assignedPos.load(), 640);
        // A bufferedPos of -1 marks a page with nothing published. Had the writer's publication
        // survived, 0 would stand here.
        ASSERT_EQ (page->bufferedPos.load(), -1);
    }
}

TEST (PageBuffer, PreparedPositionsStayPairedWhenAReaderHoldsACandidate)
{
    PageBuffer buffer;
    buffer.initialise (10, 4);
    bufferPositions (buffer, { 0, 10, 20, 30 });

    // A reader holds the pages of elements 0 .. 19.
    auto held = buffer.makePageList();
    ASSERT_TRUE (buffer.listupBufferedPages (0, 20, held, false, true));

    // Three positions are wanted, but two of the four pages are locked. One position is dropped
    // from the list, leaving two pairs whose entries must still match index by index.
    std::vector<int> positions { 100, 110, 120 }, indexes;
    buffer.preparePagesForWrite (100, 130, positions, indexes, false, false);
    ASSERT_EQ (positions.size(), indexes.size());
    EXPECT_EQ (positions.size(), 2u);
    for (size_t i = 0; i < positions.size(); ++i)
    {
        EXPECT_EQ (buffer.getPage (indexes[i])->assignedPos.load(), positions[i]);
        // Position 0 belongs to a page the reader holds, so finding it here would mean a locked
        // page had been handed out.
        EXPECT_NE (buffer.getPage (indexes[i])->assignedPos.load(), 0);
    }

    buffer.exitListedPagesReadLock (held, 0);
    std::vector<Float2> out (40);
    // Elements 0 to 19 are still intact, since the locked pages were passed over.
    EXPECT_TRUE (readFrames (buffer, 0, 40, out));
}

TEST (PageBuffer, ReleasedPendingPagesAreRequestedAgain)
{
    PageBuffer buffer;
    buffer.initialise (10, 4);
    std::vector<int> missing;
    missing.reserve (8);
    buffer.getNonBufferedPages (0, 40, missing, false);
    ASSERT_EQ (missing, (std::vector<int> { 0, 10, 20, 30 }));

    std::vector<int> indexes;
    buffer.preparePagesForWrite (0, 40, missing, indexes, false, false);
    std::vector<int> again;
    buffer.getNonBufferedPages (0, 40, again, false);
    EXPECT_TRUE (again.empty()); // pending pages count as present

    // Takes the two lists in step, position i with page i. Without this the pages would stay
    // pending, count as present and not be reported as missing again.
    buffer.releasePendingPages (missing.data(), indexes.data(), int (indexes.size()), false);
    buffer.getNonBufferedPages (0, 40, again, false);
    EXPECT_EQ (again, (std::vector<int> { 0, 10, 20, 30 }));
}

TEST (PageBuffer, StalePendingPagesAreDroppedOnRequest)
{
    PageBuffer buffer;
    buffer.initialise (10, 4);
    std::vector<int> old { 0, 10 }, indexes;
    buffer.preparePagesForWrite (0, 20, old, indexes, false, false);

    std::vector<int> fresh { 500 };
    // The last argument drops pending pages outside the requested range. Two pages were still free
    // for position 500, so 0 and 10 are missing below because they were dropped, not because their
    // pages were needed.
    buffer.preparePagesForWrite (500, 510, fresh, indexes, false, true);

    std::vector<int> missing;
    buffer.getNonBufferedPages (0, 20, missing, false);
    EXPECT_EQ (missing, (std::vector<int> { 0, 10 }));
}

TEST (PageBuffer, BusyRangeListsGiveAnEmptySet)
{
    PageBuffer buffer;
    buffer.initialise (10, 4);
    bufferPositions (buffer, { 0, 10, 30 });

    juce::SparseSet<int> ranges;
    buffer.getBufferedRanges (ranges);
    ASSERT_EQ (ranges.getNumRanges(), 2);
    // Ranges come back in frames: elements 0 to 19 become frames 0 to 40, and the page at 30
    // becomes 60 to 80. Adjacent pages are merged into one range.
    EXPECT_EQ (ranges.getRange (0), juce::Range<int> (0, 40));
    EXPECT_EQ (ranges.getRange (1), juce::Range<int> (60, 80));

    testkit::CheckLog log;
    // Both range lists are taken and not given back, so the third call gets an empty list and a
    // log entry instead of one in use. getBufferedRanges then also has none to work with and
    // empties the caller's set, which held two ranges before.
    auto* first = buffer.getRangesByIdx (0);
    auto* second = buffer.getRangesByIdx (1);
    auto* none = buffer.getRangesByIdx (0);
    EXPECT_NE (first, second);
    EXPECT_TRUE (none->empty());
    buffer.getBufferedRanges (ranges);
    EXPECT_TRUE (ranges.isEmpty());
    EXPECT_TRUE (log.contains ("PageBuffer - getRangesByIdx"));
}

TEST (PageBuffer, ReleasingAnUnpinnedPageKeepsItsCountAtZero)
{
    PageBuffer buffer;
    buffer.initialise (10, 2);
    testkit::CheckLog log;
    buffer.decrimentRefCount (0);
    EXPECT_EQ (buffer.getPage (0)->refCount, 0);
    EXPECT_TRUE (log.contains ("PageBuffer - decrimentRefCount"));
    // Shows that the refused release left no debt: from 0 the pair goes to 1 and back to 0, while
    // a count of -1 would end at -1.
    buffer.incrementRefCount (0);
    buffer.decrimentRefCount (0);
    EXPECT_EQ (buffer.getPage (0)->refCount, 0);
}

TEST (PageBuffer, AudioThreadAnswersFollowThePagesAndAllocateNothing)
{
    PageBuffer buffer;
    buffer.initialise (10, 6);
    bufferPositions (buffer, { 0, 10 });

    testkit::RealtimeGuard::resetViolations();
    testkit::SimulatedAudioThread audio;
    std::vector<int> positions, indexes;
    // Capacity is reserved before the block starts, because growing a vector inside the callback
    // would count as an allocation on the audio thread.
    positions.reserve (size_t (buffer.getReservedListSize()));
    indexes.reserve (size_t (buffer.getReservedListSize()));
    std::vector<Float2> out (40);
    bool answers[6] {};

    // Answers are only stored here and checked after the block, which keeps the test's assertions
    // out of the guarded code.
    audio.renderBlock ([&] (int) {
        answers[0] = buffer.isBuffered (0, 20);
        answers[1] = buffer.isBuffered (5, 10);  // from the cache
        answers[2] = buffer.isBuffered (15, 10); // page 20 missing
        answers[3] = buffer.isBuffered (0, 20);  // walks again
        buffer.getNonBufferedPages (0, 60, positions, false);
        // The range covers the buffered pages 0 and 10, so they are kept and the other four pages
        // go to 20, 30, 40 and 50. Those are pending, not buffered, so the next answer is false.
        buffer.preparePagesForWrite (0, 60, positions, indexes, false, true);
        answers[4] = buffer.isBuffered (20, 10);
        auto& list = buffer.getAudioThreadPageList();
        answers[5] = buffer.listupBufferedPages (0, 20, list, false, true);
        if (answers[5])
            buffer.read (out.data(), list, 0, 40);
        else
            buffer.exitListedPagesReadLock (list, 0);
    });

    EXPECT_TRUE (answers[0]);
    EXPECT_TRUE (answers[1]);
    EXPECT_FALSE (answers[2]);
    EXPECT_TRUE (answers[3]);
    EXPECT_EQ (positions, (std::vector<int> { 20, 30, 40, 50 }));
    EXPECT_FALSE (answers[4]);
    EXPECT_TRUE (answers[5]);
    EXPECT_EQ (out[39].left, 39.0f);
    EXPECT_EQ (testkit::RealtimeGuard::violationCount(), 0u) << testkit::RealtimeGuard::describeViolations();
}

namespace
{
// One-reader one-writer hand-over of (position, page) pairs from the
// requesting thread to the writing thread.
class PairRing
{
public:
    bool push (int position, int page)
    {
        const auto write = writeIndex.load (std::memory_order_relaxed);
        // The difference is the number of pairs waiting, so a push is refused at 256. The acquire
        // load ensures the popping thread has finished copying a slot before it is reused.
        if (write - readIndex.load (std::memory_order_acquire) >= slots.size())
            return false;
        slots[write % slots.size()] = { position, page };
        // The release store comes after the slot is filled; a popping thread that sees the new
        // index therefore sees the pair as well.
        writeIndex.store (write + 1, std::memory_order_release);
        return true;
    }

    bool pop (int& position, int& page)
    {
        const auto read = readIndex.load (std::memory_order_relaxed);
        if (read == writeIndex.load (std::memory_order_acquire))
            return false;
        position = slots[read % slots.size()].first;
        page = slots[read % slots.size()].second;
        // Advanced only after both values are copied, because from here on the slot may be
        // overwritten.
        readIndex.store (read + 1, std::memory_order_release);
        return true;
    }

private:
    std::array<std::pair<int, int>, 256> slots {};
    std::atomic<size_t> writeIndex { 0 }, readIndex { 0 };
};
} // namespace

TEST (PageBuffer, ConcurrentReadsNeverSeeTornOrForeignPages)
{
    // The requesting and reading thread moves a window across the track,
    // a writer fills pages as asked, a third thread reads the ranges. Every
    // read that reports complete must hold exactly the frames asked for.
    constexpr int pageLength = 64;
    PageBuffer buffer;
    buffer.initialise (pageLength, 8);
    PairRing ring;
    std::atomic<bool> stop { false };

    std::thread writer ([&] {
        int position = 0, page = 0;
        while (! stop.load())
        {
            if (! ring.pop (position, page))
            {
                std::this_thread::yield();
                continue;
            }
            const auto frames = trackFrames (position * 2, pageLength * 2);
            // The page may have been reassigned while the pair waited in the ring. The write is
            // then refused, and its result needs no handling here.
            buffer.writePage (page, position, frames.data(), pageLength * 2);
        }
    });

    std::thread rangeReader ([&] {
        juce::SparseSet<int> ranges;
        while (! stop.load())
            buffer.getBufferedRanges (ranges);
    });

    std::vector<int> positions, indexes;
    positions.reserve (size_t (buffer.getReservedListSize()));
    indexes.reserve (size_t (buffer.getReservedListSize()));
    auto& list = buffer.getAudioThreadPageList();
    std::vector<Float2> out (100);
    int completeReads = 0, wrongFrames = 0;

    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds (400);
    for (int step = 0; std::chrono::steady_clock::now() < until; ++step)
    {
        // A window of 4 pages moving forward by one frame block per step,
        // wrapping over a 40-page track.
        const int playFrame = (step * 37) % (40 * pageLength * 2);
        const int element = playFrame / 2;
        // The window is 256 elements long. When it starts inside a page it touches five pages,
        // which still fits in the eight available.
        buffer.getNonBufferedPages (element, element + 4 * pageLength, positions, false);
        if (! positions.empty())
        {
            buffer.preparePagesForWrite (element, element + 4 * pageLength, positions, indexes, false, true);
            for (size_t i = 0; i < indexes.size(); ++i)
            {
                if (! ring.push (positions[i], indexes[i]))
                    buffer.releasePendingPages (positions.data() + i, indexes.data() + i, 1, false);
            }
        }

        // Rounds outwards to whole elements for 100 frames: from frame 37, element 18, it lists
        // 138 / 2 - 18 = 51 elements, covering frames 36 to 137.
        if (buffer.listupBufferedPages (element, (playFrame + 101) / 2 - element, list, false, true))
        {
            if (2 * buffer.read (out.data(), list, playFrame, 100) >= 100)
            {
                ++completeReads;
                for (int i = 0; i < 100; ++i)
                    if (out[size_t (i)].left != float (playFrame + i))
                    {
                        // Only the first wrong frame is described; the rest are just counted, so
                        // one fault doesn't flood the output.
                        if (wrongFrames == 0)
                            ADD_FAILURE() << "frame " << playFrame + i << " read " << out[size_t (i)].left << " at " << i;
                        ++wrongFrames;
                    }
            }
        }
        else
        {
            buffer.exitListedPagesReadLock (list, 0);
        }
    }

    // Both helper threads loop until this flag is set, so it must come before the joins.
    stop.store (true);
    writer.join();
    rangeReader.join();

    // Without at least one complete read, the check for wrong frames would pass having compared
    // nothing.
    EXPECT_GT (completeReads, 0);
    EXPECT_EQ (wrongFrames, 0);
}
