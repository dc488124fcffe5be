/*
 * Keeps decoded frames in a fixed pool of pages that are recycled as the wanted range moves.
 * getNonBufferedPages finds the positions without a page, preparePagesForWrite assigns pages to
 * them, writePage fills and publishes a page, and listupBufferedPages with read locks and copies
 * pages out. A page's assignedPos is what it is meant to hold and bufferedPos what it does hold;
 * its content counts as valid when both are equal, and -1 means none. Positions count elements of
 * two Float2 frames and are multiples of pageLength. Published ranges are kept in two lists that
 * swap roles.
 */
#include "PageBuffer.h"

#include "Source/Common/Tools/CheckMessage.h"
#include "Source/Common/Tools/SystemThreadIdentifier.h"

#include <algorithm>
#include <cstring>

namespace vqxfrm
{

namespace
{
// The alignment must be a power of two, since the mask is alignment - 1: for 4 it tests the two
// lowest address bits. Null counts as misaligned, so callers need no separate null check.
bool isAligned (const void* pointer, std::uintptr_t alignment) noexcept
{
    return pointer != nullptr && (reinterpret_cast<std::uintptr_t> (pointer) & (alignment - 1)) == 0;
}

// Stand-by result of getRangesByIdx when both lists are busy. Callers recognise it by its address,
// and it has to stay empty because every buffer shares it.
PageBuffer::RangeList& sharedEmptyRanges()
{
    static PageBuffer::RangeList empty;
    return empty;
}
} // namespace

// Allocates all pages and lists up front, so that later calls can fill the lists without
// allocating.
void PageBuffer::initialise (int pageLengthIn, int pageCountIn)
{
    pageLength = std::clamp (pageLengthIn, kMinPageLength, kMaxPageLength);
    pageCount = std::clamp (pageCountIn, 1, kMaxPageCount);

    pages.reset (new Page[static_cast<size_t> (pageCount)]);
    // Each element takes two Float2 frames, hence twice pageLength.
    for (int i = 0; i < pageCount; ++i)
        pages[i].data.reset (new Float2[static_cast<size_t> (pageLength) * 2]);

    cacheStart.store (-1, std::memory_order_relaxed);
    cacheEnd.store (-1, std::memory_order_relaxed);
    current.store (0, std::memory_order_relaxed);
    rangesBusy[0].store (0, std::memory_order_relaxed);
    rangesBusy[1].store (0, std::memory_order_relaxed);

    // Rounds to the next multiple of 8 above one and a half times the page count: 10 pages give
    // (10 + 5 + 8) / 8 * 8 = 16. The result is at least pageCount, so one entry per page fits.
    reservedListSize = ((pageCount + pageCount / 2 + 8) / 8) * 8;
    scratch.clear();
    scratch.reserve (static_cast<size_t> (reservedListSize));
    pageList.clear();
    pageList.reserve (static_cast<size_t> (reservedListSize));
    candidates.clear();
    candidates.reserve (static_cast<size_t> (reservedListSize));
    for (auto& list : ranges)
    {
        list.clear();
        list.reserve (static_cast<size_t> (reservedListSize));
    }
}

void PageBuffer::clear()
{
    // With the pages gone, the zero pageCount below is what makes the query methods return early
    // instead of dividing by a zero pageLength.
    pages.reset();
    pageLength = 0;
    pageCount = 0;
    reservedListSize = 0;
    cacheStart.store (-1, std::memory_order_relaxed);
    cacheEnd.store (-1, std::memory_order_relaxed);
    // Swapping with an empty temporary frees the memory, which clear() on a vector would keep.
    std::vector<int>().swap (scratch);
    PageList().swap (pageList);
    std::vector<Candidate>().swap (candidates);
    for (auto& list : ranges)
        RangeList().swap (list);
}

// Callers should get their lists here: listupBufferedPages refuses a list whose capacity is below
// the number of pages it needs, as it will not grow one.
PageBuffer::PageList PageBuffer::makePageList() const
{
    PageList list;
    list.reserve (static_cast<size_t> (reservedListSize));
    return list;
}

const PageBuffer::Page* PageBuffer::getPage (int pageIndex) const noexcept
{
    return isPageIndexValid (pageIndex) ? &pages[pageIndex] : nullptr;
}

int PageBuffer::pageStartOf (int position) const noexcept
{
    // floor division, also for negative positions
    const int quotient = position / pageLength;
    // Integer division truncates towards zero, so negative positions need one more step down: with
    // pageLength 100, position -30 gives start 0, which is above it, and so -100, while -100 stays
    // -100.
    const int start = quotient * pageLength;
    return start > position ? start - pageLength : start;
}

//==============================================================================
bool PageBuffer::listupBufferedPages (int start, int length, PageList& list, bool byAssigned, bool lockForRead)
{
    // The unsigned comparison also catches negative lengths, which convert to values of 2^31 or
    // more.
    if (pageCount == 0 || start < 0
        || static_cast<unsigned int> (length) > static_cast<unsigned int> (pageLength) * static_cast<unsigned int> (pageCount))
    {
        VQX_CHECK_FAILED ("listupBufferedPages");
        return false;
    }

    list.clear();
    if (length < 1)
        return false;

    // With pageLength 100, start 250 and length 200, first is 200, last is 400 and three pages are
    // wanted.
    const int first = pageStartOf (start);
    const int last = pageStartOf (start + length - 1);
    const int wanted = (last - first) / pageLength + 1;

    if (static_cast<int> (list.capacity()) < wanted)
    {
        VQX_CHECK_FAILED ("listupBufferedPages");
        return false;
    }

    for (int i = 0; i < pageCount && static_cast<int> (list.size()) < wanted; ++i)
    {
        auto& page = pages[i];
        const auto key = byAssigned ? page.assignedPos.load (std::memory_order_acquire)
                                    : page.bufferedPos.load (std::memory_order_acquire);
        // Since first is not negative here, this also skips pages whose key is -1.
        if (key < first || key > last)
            continue;

        if (key % pageLength != 0)
        {
            VQX_CHECK_FAILED ("listupBufferedPages");
            continue;
        }

        if (lockForRead)
        {
            // A page that refuses the read lock is passed over, not waited for; the list then has
            // a gap and the call returns false.
            if (! page.lock.enterRead())
                continue;

            // Under the read lock the assignment cannot change; a page that
            // was reassigned between the key's load and the lock is not valid
            // content for this range.
            if (! byAssigned && page.bufferedPos.load (std::memory_order_acquire) != page.assignedPos.load (std::memory_order_acquire))
            {
                page.lock.exitRead();
                continue;
            }
        }

        // Pages lie in the pool in no particular order, so each is inserted at its place by
        // position. The capacity check above keeps the insert from reallocating.
        const auto assigned = page.assignedPos.load (std::memory_order_acquire);
        auto insertAt = list.begin();
        while (insertAt != list.end() && (*insertAt)->assignedPos.load (std::memory_order_acquire) <= assigned)
            ++insertAt;
        list.insert (insertAt, &page);
    }

    if (list.empty() || list.front()->assignedPos.load (std::memory_order_acquire) != first
        || list.back()->assignedPos.load (std::memory_order_acquire) != last)
        return false;

    // The right first and last page are not enough: a missing page in between or two pages on one
    // position must fail as well.
    for (size_t i = 1; i < list.size(); ++i)
        if (list[i]->assignedPos.load (std::memory_order_acquire)
            != list[i - 1]->assignedPos.load (std::memory_order_acquire) + pageLength)
            return false;

    return true;
}

// Releases the locks from index `from` to the end, so a caller can keep the pages before it; a
// negative index means the whole list.
void PageBuffer::exitListedPagesReadLock (PageList& list, int from)
{
    for (size_t i = static_cast<size_t> (std::max (0, from)); i < list.size(); ++i)
    {
        auto* page = list[i];
        if (! isAligned (page, alignof (Page)))
        {
            VQX_CHECK_FAILED ("exitListedPagesReadLock");
            continue;
        }
        page->lock.exitRead();
    }
}

// Copies frames out of pages that are already read-locked and sorted, the first of which must
// contain firstFrame. It unlocks the pages as it goes and returns the number of elements covered,
// not of frames.
int PageBuffer::read (Float2* frames, PageList& list, int firstFrame, int frameCount, bool* anyDecodeFailed)
{
    if (frameCount < 1 || firstFrame < 0 || pageLength == 0)
        return 0;

    // Frames 5 to 8 (firstFrame 5, frameCount 4) touch elements 2, 3 and 4: endFrame is 9, and 10
    // / 2 - 2 gives 3 elements.
    const int firstElement = firstFrame / 2;
    const int endFrame = firstFrame + frameCount;
    const int elementsWanted = (endFrame + 1) / 2 - firstElement;

    int offset = firstElement % pageLength;
    int consumed = 0;
    int written = 0;

    for (auto* page : list)
    {
        if (! isAligned (page, alignof (Page)))
        {
            VQX_CHECK_FAILED ("read");
            continue;
        }

        if (consumed < elementsWanted)
        {
            const int run = std::min (pageLength - offset, elementsWanted - consumed);
            int fromFrame = offset * 2;
            int toFrame = (offset + run) * 2; // exclusive

            // An odd first frame is the second half of its element and an odd end frame cuts its
            // last element in half. For frames 5 to 8 with pageLength 4, the first page yields its
            // frames 5 to 7 and the second its frame 0.
            if (consumed == 0 && (firstFrame & 1) != 0)
                ++fromFrame;
            if (consumed + run == elementsWanted && (endFrame & 1) != 0)
                --toFrame;

            const int count = std::min (toFrame - fromFrame, frameCount - written);
            if (count > 0)
            {
                std::memcpy (static_cast<void*> (frames + written), page->data.get() + fromFrame,
                             sizeof (Float2) * static_cast<size_t> (count));
                written += count;
            }

            // The flag is only ever raised here, so the caller sets it to false beforehand and can
            // gather it over several reads.
            if (anyDecodeFailed != nullptr && page->decodeFailed.load (std::memory_order_relaxed))
                *anyDecodeFailed = true;

            consumed += run;
            offset = 0;
        }

        // Outside the test above, so that surplus pages in the list, from which nothing is copied,
        // are unlocked too.
        page->lock.exitRead();
    }

    return consumed;
}

// Returns the position of a valid page in the span whose decoding failed, or -1. The search
// follows pool order, so with several failures it need not be the earliest position.
int PageBuffer::failedPageIn (int start, int count)
{
    if (pageCount == 0 || count < 1)
        return -1;
    const int first = pageStartOf (start);
    const int last = pageStartOf (start + count - 1);
    for (int i = 0; i < pageCount; ++i)
    {
        const auto buffered = pages[i].bufferedPos.load (std::memory_order_acquire);
        if (buffered >= first && buffered <= last && buffered == pages[i].assignedPos.load (std::memory_order_acquire)
            && pages[i].decodeFailed.load (std::memory_order_relaxed))
            return buffered;
    }
    return -1;
}

// Tells whether every page touched by the span holds valid content. On the audio thread a
// confirmed range is remembered, so repeated questions about it skip the scan of the pool.
bool PageBuffer::isBuffered (int start, int count)
{
    if (pageCount == 0
        || static_cast<unsigned int> (count) > static_cast<unsigned int> (pageLength) * static_cast<unsigned int> (pageCount))
    {
        VQX_CHECK_FAILED ("isBuffered");
        return false;
    }

    const bool onAudioThread = SystemThreadIdentifier::isAudioThread();
    const int end = std::max (start + count, start);

    // An empty cache has an end of -1, which no span ending at 0 or later can satisfy.
    if (onAudioThread && cacheStart.load (std::memory_order_relaxed) <= start
        && cacheEnd.load (std::memory_order_relaxed) >= end)
        return true;

    // A count of zero is treated as one, so it asks about the page that contains start.
    const int first = pageStartOf (start);
    const int last = pageStartOf (start + std::max (count, 1) - 1);
    const int wanted = (last - first) / pageLength + 1;

    int found = 0;
    for (int i = 0; i < pageCount && found < wanted; ++i)
    {
        const auto buffered = pages[i].bufferedPos.load (std::memory_order_acquire);
        if (buffered >= first && buffered <= last && buffered == pages[i].assignedPos.load (std::memory_order_acquire))
            ++found;
    }

    if (found >= wanted)
    {
        if (onAudioThread)
        {
            const int newStart = first;
            const int newEnd = last + pageLength;
            const int oldStart = cacheStart.load (std::memory_order_relaxed);
            const int oldEnd = cacheEnd.load (std::memory_order_relaxed);
            // Ranges are joined only when they touch or overlap, as a gap between them has not
            // been checked. A cached [0, 400) and a new [400, 500) become [0, 500), while a new
            // [600, 700) replaces the old range.
            if (oldStart >= 0 && newStart <= oldEnd && oldStart <= newEnd)
            {
                cacheStart.store (std::min (oldStart, newStart), std::memory_order_relaxed);
                cacheEnd.store (std::max (oldEnd, newEnd), std::memory_order_relaxed);
            }
            else
            {
                cacheStart.store (newStart, std::memory_order_relaxed);
                cacheEnd.store (newEnd, std::memory_order_relaxed);
            }
        }
        return true;
    }

    if (onAudioThread)
    {
        cacheStart.store (-1, std::memory_order_relaxed);
        cacheEnd.store (-1, std::memory_order_relaxed);
    }
    return false;
}

//==============================================================================
void PageBuffer::getNonBufferedPages (int start, int end, std::vector<int>& positions, bool addReference)
{
    positions.clear();
    scratch.clear();
    if (pageCount == 0 || end - 1 < start)
        return;

    const int first = pageStartOf (start);
    const int lastStart = pageStartOf (end - 1);
    int wanted = (lastStart - first) / pageLength + 1;

    if (wanted > static_cast<int> (scratch.capacity()))
    {
        // More pages than the buffer could ever hold: the nearest ones only.
        VQX_CHECK_FAILED ("getNonBufferedPages");
        wanted = static_cast<int> (scratch.capacity());
    }

    // scratch serves as a checklist with one slot per wanted position, ticked off with -1. With
    // pageLength 100, start 150 and end 420 it holds 100, 200, 300 and 400; pages assigned to 200
    // and 400 tick slots 1 and 3, leaving 100 and 300 to report.
    for (int i = 0; i < wanted; ++i)
        scratch.push_back (first + i * pageLength);
    const int spanEnd = first + wanted * pageLength;

    int matched = 0;
    for (int i = 0; i < pageCount && matched < wanted; ++i)
    {
        auto& page = pages[i];
        const auto assigned = page.assignedPos.load (std::memory_order_acquire);
        if (assigned < first || assigned >= spanEnd)
            continue;

        if (assigned % pageLength != 0)
        {
            VQX_CHECK_FAILED ("getNonBufferedPages");
            continue;
        }

        auto& slot = scratch[static_cast<size_t> ((assigned - first) / pageLength)];
        if (slot < 0)
            continue; // a second page on one position counts once
        slot = -1;
        if (addReference)
            ++page.refCount;
        ++matched;
    }

    for (auto position : scratch)
        if (position >= 0)
            positions.push_back (position);
}

// Chooses pages to recycle for the given positions and assigns them. On return positions and
// pageIndexes run in parallel and hold only the requests that got a page, so the caller must use
// the shortened lists.
void PageBuffer::preparePagesForWrite (int start, int end, std::vector<int>& positions, std::vector<int>& pageIndexes,
                                       bool setReference, bool dropStale)
{
    pageIndexes.clear();

    if (positions.empty() || static_cast<int> (positions.size()) > pageCount)
    {
        VQX_CHECK_FAILED ("preparePagesForWrite");
        positions.clear();
        return;
    }

    // Widens the span to whole pages: with pageLength 100, start 250 and end 420, pages assigned
    // from 200 up to but excluding 500 are kept.
    const int high = ((end + pageLength - 1) / pageLength) * pageLength;
    const int low = std::min (pageStartOf (start), high);

    candidates.clear();
    for (int i = 0; i < pageCount; ++i)
    {
        auto& page = pages[i];
        const auto buffered = page.bufferedPos.load (std::memory_order_acquire);
        const auto assigned = page.assignedPos.load (std::memory_order_acquire);
        const bool empty = buffered < 0 && assigned < 0;

        // Referenced pages and pages inside the span are not up for recycling; an empty page
        // always is.
        if (! empty && (page.refCount > 0 || (assigned >= low && assigned < high)))
            continue;

        // The gap between the page and the span, 0 when they meet. With pageLength 100, start 1000
        // and end 1200, a page at 300 is 600 away and one at 1500 is 300 away, so the first goes
        // earlier. A page without content is measured from -1.
        int distance = 0;
        if (buffered + pageLength < start)
            distance = start - pageLength - buffered;
        else if (buffered > end)
            distance = buffered - end;

        candidates.push_back ({ i, distance, empty });
    }

    // Empty pages first, then the pages farthest from [start, end]; equal
    // keys keep page order. std::sort allocates nothing.
    std::sort (candidates.begin(), candidates.end(), [] (const Candidate& a, const Candidate& b) {
        if (a.empty != b.empty)
            return a.empty;
        // The page index as last key makes the order definite, since std::sort does not preserve
        // the order of equal elements.
        if (! a.empty && a.distance != b.distance)
            return a.distance > b.distance;
        return a.pageIndex < b.pageIndex;
    });

    const int available = static_cast<int> (candidates.size());
    const int requested = static_cast<int> (positions.size());
    if (available < requested)
        VQX_CHECK_FAILED ("preparePagesForWrite");

    // The first position gets candidate used - 1, the last one candidate 0; a
    // candidate whose write lock is held by a reader is passed over for the
    // next spare one beyond them.
    const int used = std::min (available, requested);
    int nextSpare = used;
    size_t kept = 0;

    for (int i = 0; i < requested; ++i)
    {
        const int position = positions[static_cast<size_t> (i)];
        if (position < 0 || position % pageLength != 0)
        {
            VQX_CHECK_FAILED ("prepareForWrite");
            continue;
        }

        // With 3 requests and 5 candidates, the requests take candidates 2, 1 and 0, and 3 and 4
        // are spares. With only 2 candidates, the third request starts at -1, finds no spare and
        // is dropped.
        int candidateIndex = i < used ? used - 1 - i : -1;
        Page* page = nullptr;
        while (page == nullptr)
        {
            if (candidateIndex < 0)
            {
                if (nextSpare >= available)
                    break;
                candidateIndex = nextSpare++;
            }

            auto& candidatePage = pages[candidates[static_cast<size_t> (candidateIndex)].pageIndex];
            if (candidatePage.lock.enterWrite())
                page = &candidatePage;
            // Sends the next round to the spares when the lock was refused.
            candidateIndex = -1;
        }

        if (page == nullptr)
            continue;

        if (setReference)
            page->refCount = 1;
        // Sequentially consistent: a buffering thread that publishes this page
        // for its previous position either sees the new assignment or has its
        // publication overwritten by the reset of bufferedPos below.
        page->assignedPos.exchange (position);
        // The reset has to follow the new assignment. In the reverse order writePage could publish
        // the old position in between, and the stale bufferedPos would make it refuse the page's
        // new content.
        page->bufferedPos.store (-1);
        page->decodeFailed.store (false, std::memory_order_relaxed);
        page->lock.exitWrite();

        // Compacts in place: kept never exceeds i, so no position is overwritten before it has
        // been looked at.
        positions[kept++] = position;
        pageIndexes.push_back (static_cast<int> (page - pages.get()));
    }
    positions.resize (kept);

    // Cancels outstanding requests on the candidates left over. They become empty pages, first in
    // line for the next call, and a late writePage for the old position is turned down.
    if (dropStale)
    {
        for (int c = std::max (used, nextSpare); c < available; ++c)
        {
            auto& page = pages[candidates[static_cast<size_t> (c)].pageIndex];
            const auto assigned = page.assignedPos.load();
            if (assigned < 0 || page.bufferedPos.load() == assigned)
                continue; // not pending
            if (! page.lock.enterWrite())
                continue;
            page.refCount = 0;
            page.assignedPos.exchange (-1);
            page.bufferedPos.store (-1);
            page.lock.exitWrite();
        }
    }

    // The remembered range may include a page that was just reassigned, and isBuffered would go on
    // confirming it.
    cacheStart.store (-1, std::memory_order_relaxed);
    cacheEnd.store (-1, std::memory_order_relaxed);
}

// Takes back requests made by preparePagesForWrite, given its parallel lists. Pages that were
// filled or reassigned in the meantime are left alone.
void PageBuffer::releasePendingPages (const int* positions, const int* pageIndexes, int count, bool dropReference)
{
    for (int i = 0; i < count; ++i)
    {
        if (! isPageIndexValid (pageIndexes[i]))
            continue;

        auto& page = pages[pageIndexes[i]];
        if (page.assignedPos.load() != positions[i] || page.bufferedPos.load() == positions[i])
            continue;

        if (dropReference && page.refCount > 0)
            --page.refCount;
        // Another holder's reference keeps the request alive, and so does a refused write lock.
        if (page.refCount > 0 || ! page.lock.enterWrite())
            continue;

        page.assignedPos.exchange (-1);
        page.bufferedPos.store (-1);
        page.lock.exitWrite();
    }
}

//==============================================================================
bool PageBuffer::writePage (int pageIndex, int position, const Float2* frames, int frameCount, bool decodeFailed)
{
    // An odd last frame is ignored by the halving. The frames pointer must be valid in form even
    // for a failed decode, although silence is stored then.
    if (! isPageIndexValid (pageIndex) || frameCount < 2 || frameCount / 2 > pageLength
        || position % pageLength != 0 || ! isAligned (frames, 4))
    {
        VQX_CHECK_FAILED ("writePage");
        return false;
    }

    auto& page = pages[pageIndex];
    if (page.bufferedPos.load() >= 0 || page.assignedPos.load() != position)
        return false;

    // No lock is taken: bufferedPos is still negative, so readers that select by it do not pick
    // this page.
    storeFrames (page, decodeFailed ? nullptr : frames, frameCount);
    // Set ahead of bufferedPos, whose store makes the flag and the frames visible to whoever loads
    // the new position.
    page.decodeFailed.store (decodeFailed, std::memory_order_relaxed);

    // Sequentially consistent, paired with preparePagesForWrite: either the
    // reassignment is seen here and the publication withdrawn, or the
    // reassigning requester's reset of bufferedPos comes after this store.
    page.bufferedPos.store (position);
    bool stored = true;
    if (page.assignedPos.load() != position)
    {
        auto published = position;
        // Withdraws only this call's own publication; a plain store could wipe out a value that
        // another thread has set since.
        page.bufferedPos.compare_exchange_strong (published, -1);
        stored = false;
    }

    completeToUpdateRanges();
    return stored;
}

void PageBuffer::storeFrames (Page& page, const Float2* frames, int frameCount)
{
    const int elements = frameCount / 2;
    auto* data = page.data.get();
    // Silences the part after the given frames, as a recycled page still has its old content
    // there. With pageLength 100 and 150 frames, frames 150 to 199 are zeroed.
    std::memset (static_cast<void*> (data + elements * 2), 0, sizeof (Float2) * static_cast<size_t> (pageLength - elements) * 2);
    if (frames == nullptr)
        std::memset (static_cast<void*> (data), 0, sizeof (Float2) * static_cast<size_t> (elements) * 2);
    else
        std::memcpy (static_cast<void*> (data), frames, sizeof (Float2) * static_cast<size_t> (elements) * 2);
}

bool PageBuffer::isPublishedAt (int pageIndex, int position) const noexcept
{
    if (! isPageIndexValid (pageIndex))
        return false;
    const auto& page = pages[pageIndex];
    return page.assignedPos.load() == position && page.bufferedPos.load() == position;
}

// Exchanges the content of a page that stays published, for instance one marked as failed. Unlike
// writePage it needs the write lock, because readers may be using the page. A false result can
// just mean the lock was refused.
bool PageBuffer::replacePage (int pageIndex, int position, const Float2* frames, int frameCount)
{
    if (! isPageIndexValid (pageIndex) || frameCount < 2 || frameCount / 2 > pageLength
        || position % pageLength != 0 || ! isAligned (frames, 4))
    {
        VQX_CHECK_FAILED ("replacePage");
        return false;
    }

    auto& page = pages[pageIndex];
    if (! page.lock.enterWrite())
        return false;

    // Under the write lock neither the assignment changes nor a reader copies
    // the page; the lock's release on exit publishes the new content and
    // flag to the next reader's acquire.
    const bool stored = isPublishedAt (pageIndex, position);
    if (stored)
    {
        storeFrames (page, frames, frameCount);
        page.decodeFailed.store (false, std::memory_order_relaxed);
    }
    page.lock.exitWrite();
    return stored;
}

// Rebuilds the list that is not current from the valid pages, then makes it the current one, so
// readers can go on using the other list meanwhile.
void PageBuffer::completeToUpdateRanges()
{
    const int target = 1 - current.load (std::memory_order_acquire);
    auto* list = getRangesByIdx (target);
    if (list == &sharedEmptyRanges())
    {
        VQX_CHECK_FAILED ("completeToUpdateRanges");
        return;
    }

    list->clear();
    for (int i = 0; i < pageCount; ++i)
    {
        const auto buffered = pages[i].bufferedPos.load (std::memory_order_acquire);
        // The capacity test keeps push_back from allocating.
        if (buffered >= 0 && buffered == pages[i].assignedPos.load() && list->size() < list->capacity())
            list->push_back ({ buffered, buffered + pageLength });
    }

    // getRangesByIdx may have handed out the other list than the one asked for, so the index is
    // taken from the list itself.
    const int index = list == &ranges[0] ? 0 : 1;
    rangesBusy[index].store (0, std::memory_order_release);
    current.store (index, std::memory_order_release);
}

// Claims a list for exclusive use, preferring the given index; the caller gives it back with
// releaseRanges. It tries the two lists alternately, three times each, and never blocks.
PageBuffer::RangeList* PageBuffer::getRangesByIdx (int index)
{
    if (index > 1 || index < 0)
    {
        VQX_CHECK_FAILED ("getRangesByIdx");
        return &sharedEmptyRanges();
    }

    for (int attempt = 0; attempt < 6; ++attempt)
    {
        const int candidate = (attempt % 2 == 0) ? index : 1 - index;
        std::int32_t expected = 0;
        if (rangesBusy[candidate].compare_exchange_strong (expected, 1, std::memory_order_acquire, std::memory_order_relaxed))
            return &ranges[candidate];
    }

    VQX_CHECK_FAILED ("getRangesByIdx");
    return &sharedEmptyRanges();
}

void PageBuffer::releaseRanges (RangeList* list)
{
    if (list == &ranges[0])
        rangesBusy[0].store (0, std::memory_order_release);
    else if (list == &ranges[1])
        rangesBusy[1].store (0, std::memory_order_release);
    else
        VQX_CHECK_FAILED ("getBufferedRanges");
}

// Reports the valid content in frames, with adjoining pages merged.
void PageBuffer::getBufferedRanges (juce::SparseSet<int>& out)
{
    out.clear();
    if (pageCount == 0)
        return;

    // The list is held only while it is copied, so that a rebuild finds it free again soon.
    auto* list = getRangesByIdx (current.load (std::memory_order_acquire));
    juce::SparseSet<int> merged;
    for (const auto& range : *list)
        if (range.second > range.first)
            merged.addRange ({ range.first, range.second });
    releaseRanges (list);

    for (int i = 0; i < merged.getNumRanges(); ++i)
    {
        const auto range = merged.getRange (i);
        // Elements become frames: [100, 200) turns into [200, 400).
        out.addRange ({ range.getStart() * 2, range.getEnd() * 2 });
    }
}

// Returns -1 for null and for a pointer outside the pool.
int PageBuffer::indexOf (const Page* page) const noexcept
{
    if (page == nullptr || pages == nullptr || page < pages.get() || page >= pages.get() + pageCount)
        return -1;
    return static_cast<int> (page - pages.get());
}

// Returns the unbroken stretch of valid content around an element, in frames, or an empty range
// when the element is not buffered.
juce::Range<int> PageBuffer::getBufferedRangeContaining (int element)
{
    if (pageCount == 0)
        return {};

    auto* list = getRangesByIdx (current.load (std::memory_order_acquire));
    int low = element, high = element; // the range grown so far: [low, high)
    bool found = false;

    // Grows the range by every published range that touches it until nothing
    // changes; the list is short (one entry per page).
    for (bool grew = true; grew;)
    {
        grew = false;
        for (const auto& range : *list)
        {
            const bool touches = found ? (range.first <= high && range.second >= low)
                                       : (range.first <= element && element < range.second);
            // Ranges already inside the grown one are skipped, or grew would be set in every pass
            // and the loop would not end.
            if (! touches || (found && range.first >= low && range.second <= high))
                continue;
            low = found ? std::min (low, range.first) : range.first;
            high = found ? std::max (high, range.second) : range.second;
            found = grew = true;
        }
    }
    releaseRanges (list);

    if (! found)
        return {};
    return { low * 2, high * 2 };
}

// While the count is above zero, preparePagesForWrite does not recycle a page that has an
// assignment or content.
void PageBuffer::incrementRefCount (int pageIndex)
{
    if (isPageIndexValid (pageIndex))
        ++pages[pageIndex].refCount;
}

void PageBuffer::decrimentRefCount (int pageIndex)
{
    if (! isPageIndexValid (pageIndex))
        return;

    auto& page = pages[pageIndex];
    // An unmatched release is reported and the count held at zero, since a negative count would
    // swallow a later reference.
    if (page.refCount <= 0)
    {
        VQX_CHECK_FAILED ("decrimentRefCount");
        page.refCount = 0;
        return;
    }
    --page.refCount;
}

} // namespace vqxfrm
