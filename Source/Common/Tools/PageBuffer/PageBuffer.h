#pragma once

#include "Source/Common/Locks/NonBlockReadWriteLock.h"
#include "Source/Common/SIMD/Float2.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace vqxfrm
{

// The in-memory store behind a paging source: a fixed set of equal pages,
// each holding one run of consecutive stereo frames of a track, reassigned to
// new track positions as the play position moves.
//
// Unit: every position and length here is in elements. One element is two
// consecutive Float2 frames (16 bytes); frame f lies in element f / 2.
//
// A page is empty (bufferedPos < 0, assignedPos < 0), pending (assignedPos >= 0,
// bufferedPos != assignedPos) or buffered (bufferedPos == assignedPos >= 0).
//
// Threads:
//  - readers (the audio thread; other threads with their own page list):
//    listupBufferedPages with read locks, read, isBuffered;
//  - the buffering thread alone: writePage, completeToUpdateRanges;
//  - the requesters of buffering, one thread at a time per buffer (mostly the
//    audio thread): getNonBufferedPages, preparePagesForWrite,
//    releasePendingPages and the reference counts;
//  - any thread: getBufferedRanges;
//  - initialise and clear only while no other thread uses the buffer.
// Nothing on the reader or requester side waits or allocates while the lists
// stay within the room reserved by initialise.
class PageBuffer
{
public:
    static constexpr int kMinPageLength = 4;
    static constexpr int kMaxPageLength = 262144;
    static constexpr int kMaxPageCount = 4096;

    struct Page
    {
        // Holders protecting the page from reuse; requesters only.
        std::int32_t refCount = 0;

        // pageLength elements = 2 * pageLength frames.
        std::unique_ptr<Float2[]> data;

        // First element of the valid content, -1 when not valid. Stored with
        // release after the data is complete; loaded with acquire.
        std::atomic<std::int32_t> bufferedPos { -1 };

        // Element position the page is assigned to, -1 when unassigned;
        // changed only under the write lock.
        std::atomic<std::int32_t> assignedPos { -1 };

        // True when the decoder could not deliver the page: its content is
        // silence standing in for audio. Written before bufferedPos is
        // published, so readers that see the page buffered see this too.
        std::atomic<bool> decodeFailed { false };

        NonBlockReadWriteLock lock;
    };

    using PageList = std::vector<Page*>;
    using RangeList = std::vector<std::pair<std::int32_t, std::int32_t>>;

    PageBuffer() = default;
    ~PageBuffer() = default;

    PageBuffer (const PageBuffer&) = delete;
    PageBuffer& operator= (const PageBuffer&) = delete;

    // Clamps both values, allocates zeroed pages and reserves the lists.
    void initialise (int pageLength, int pageCount);

    // Frees pages and lists.
    void clear();

    int getPageLength() const noexcept { return pageLength; }
    int getPageCount() const noexcept { return pageCount; }
    int getReservedListSize() const noexcept { return reservedListSize; }

    // The list the audio thread's reads fill (reserved, never grows).
    PageList& getAudioThreadPageList() noexcept { return pageList; }

    // A list sized for any listing of this buffer, for other readers.
    PageList makePageList() const;

    // Fills `list` with the pages covering [start, start + length) in position
    // order, selecting by assignedPos or bufferedPos and optionally read-locking
    // them. True when they cover the range exactly; on false the caller
    // releases the read locks with exitListedPagesReadLock (list, 0).
    bool listupBufferedPages (int start, int length, PageList& list, bool byAssigned, bool lockForRead);

    void exitListedPagesReadLock (PageList& list, int from);

    // Copies frameCount frames from firstFrame (frames, not elements) out of
    // pages listed with read locks, releasing each lock after copying. Returns
    // the elements consumed; the read is complete when 2 * result >= frameCount.
    // `anyDecodeFailed`, when given, is set when a listed page holds silence
    // standing in for undecodable audio.
    int read (Float2* frames, PageList& list, int firstFrame, int frameCount, bool* anyDecodeFailed = nullptr);

    // Whether every page covering [start, start + count) is buffered. On the
    // audio thread a range found buffered is cached.
    bool isBuffered (int start, int count);

    // The first element of a page covering [start, start + count) that is
    // published as silence standing in for audio the decoder could not
    // deliver, or -1.
    int failedPageIn (int start, int count);

    // Page starts in [start, end) no page is assigned to, ascending. When
    // addReference, pages already assigned there are pinned once more.
    void getNonBufferedPages (int start, int end, std::vector<int>& positions, bool addReference);

    // Assigns pages to the page starts in `positions` (in their order) and
    // returns their indexes in `pageIndexes`, reusing empty pages and unpinned
    // pages far from [start, end) first. A position whose page could not be
    // taken (every spare page held by a reader) is removed from `positions`, so
    // that positions[i] always pairs with pageIndexes[i]. When dropStale,
    // pending pages left unused are reset to empty.
    void preparePagesForWrite (int start, int end, std::vector<int>& positions, std::vector<int>& pageIndexes,
                               bool setReference, bool dropStale);

    // Returns pages assigned by preparePagesForWrite whose decoding could not be
    // queued to empty, so that their positions are requested again. Pages that
    // meanwhile got another assignment, or that are pinned by other holders,
    // are left alone. Requesters only.
    void releasePendingPages (const int* positions, const int* pageIndexes, int count, bool dropReference);

    // Stores decoded frames in an assigned page and publishes it (buffering
    // thread). frameCount is in frames; an odd last frame is not stored. A page
    // reassigned or already valid stores nothing. When decodeFailed, the page
    // is published as silence marked as failed. True when stored.
    bool writePage (int pageIndex, int position, const Float2* frames, int frameCount, bool decodeFailed = false);

    // Replaces the content of a published page (silence published as failed,
    // or a page the track's length cut short) with decoded frames and clears
    // its failed mark (buffering thread), under the page's write lock so that
    // no reader sees it half written. False when a reader holds the page (try
    // again later) or the page is no longer published at `position`.
    bool replacePage (int pageIndex, int position, const Float2* frames, int frameCount);

    // Whether the page is assigned and published at `position`.
    bool isPublishedAt (int pageIndex, int position) const noexcept;

    // Rebuilds and publishes the list of buffered ranges (buffering thread).
    void completeToUpdateRanges();

    // Takes one of the two range lists (index first); the shared empty list
    // when both are busy.
    RangeList* getRangesByIdx (int index);

    // The buffered ranges merged, in frames. Any thread.
    void getBufferedRanges (juce::SparseSet<int>& out);

    // The merged buffered range, in frames, that holds `element`; empty when
    // none does. Any thread; allocates nothing.
    juce::Range<int> getBufferedRangeContaining (int element);

    void incrementRefCount (int pageIndex);
    void decrimentRefCount (int pageIndex);

    // Index of a page of this buffer, -1 for anything else.
    int indexOf (const Page* page) const noexcept;

    // For inspection by owners and tests.
    const Page* getPage (int pageIndex) const noexcept;

private:
    int pageStartOf (int position) const noexcept;
    // Copies frameCount frames (silence when frames is null) into the page and
    // zeroes the rest of it.
    void storeFrames (Page& page, const Float2* frames, int frameCount);
    bool isPageIndexValid (int pageIndex) const noexcept { return pageIndex >= 0 && pageIndex < pageCount; }
    void releaseRanges (RangeList* list);

    std::int32_t pageLength = 0;
    std::int32_t pageCount = 0;
    std::unique_ptr<Page[]> pages;

    // Element range {start, end) the audio thread last found buffered.
    // Relaxed: it is only a hint that the audio thread keeps for itself;
    // requesters reset it when they reassign pages.
    std::atomic<std::int32_t> cacheStart { -1 };
    std::atomic<std::int32_t> cacheEnd { -1 };

    int reservedListSize = 0;
    std::vector<int> scratch;
    PageList pageList;

    struct Candidate
    {
        int pageIndex;
        int distance;
        bool empty;
    };
    std::vector<Candidate> candidates;

    RangeList ranges[2];
    // 0 free, 1 taken; acquire on taking and release on freeing, so the list's
    // contents pass between the writer and the readers.
    std::atomic<std::int32_t> rangesBusy[2] { { 0 }, { 0 } };
    // Index of the list last published; release/acquire with its contents.
    std::atomic<std::int32_t> current { 0 };
};

} // namespace vqxfrm
