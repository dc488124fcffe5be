#include "PageBufferedInputStream.h"

#include "Source/Common/Tools/ThreadPriority.h"

#include <algorithm>
#include <cstring>
#include <thread>

namespace vqxfrm
{

namespace
{
constexpr int kReadAheadPriority = 7; // on the engine's 0..10 scale
constexpr int kShortWaitYields = 200;
constexpr int kWakeAfterPages = 8; // of the 49 pages the window reaches ahead

int pageOf (std::int64_t byte) noexcept
{
    return (int) (byte / PageBufferedInputStream::kPageSize);
}
} // namespace

PageBufferedInputStream::PageBufferedInputStream (std::unique_ptr<LocalInputStream> sourceToUse)
    : juce::Thread ("PageBufferedInputStream"),
      totalLength (sourceToUse != nullptr ? sourceToUse->getTotalLength() : 0),
      lastPage (pageOf (totalLength)),
      wholeFile (totalLength < kWindowBytes),
      source (std::move (sourceToUse)),
      // A whole-file stream only ever uses the slots of its own pages.
      pageData ((size_t) (wholeFile ? ((std::int64_t) lastPage + 1) * kPageSize : kWindowBytes), 0)
{
    if (source != nullptr)
        position.store (source->getPosition(), std::memory_order_relaxed);

    for (auto& flag : loaded)
        flag.store (0, std::memory_order_relaxed);

    startThread (threadPriorityFromLevel (kReadAheadPriority));
    wakeEvent.signal();
}

PageBufferedInputStream::~PageBufferedInputStream()
{
    signalThreadShouldExit();
    wakeEvent.signal();
    // The thread ends within one page load: yield briefly before polling.
    for (int i = 0; i < kShortWaitYields && isThreadRunning(); ++i)
        std::this_thread::yield();
    while (isThreadRunning())
        juce::Thread::sleep (2);
    stopThread (0);
}

bool PageBufferedInputStream::isExhausted()
{
    return position.load (std::memory_order_relaxed) >= totalLength;
}

bool PageBufferedInputStream::setPosition (juce::int64 newPosition)
{
    position.store (std::max<juce::int64> (newPosition, 0), std::memory_order_relaxed);
    return true;
}

int PageBufferedInputStream::slotOf (int page) const noexcept
{
    int slot = (ringStart + page - windowFirst) % kNumSlots;
    if (slot < 0)
        slot += kNumSlots;
    return slot;
}

bool PageBufferedInputStream::isPageLoaded (int page) const noexcept
{
    return loaded[(size_t) slotOf (page)].load (std::memory_order_acquire) != 0;
}

bool PageBufferedInputStream::runCovers (int firstPage, int lastPageNeeded) const noexcept
{
    const int first = validFirst.load (std::memory_order_acquire);
    const int last = validLast.load (std::memory_order_acquire);
    return first != -1 && last != -1 && firstPage >= first && lastPageNeeded <= last;
}

int PageBufferedInputStream::read (void* destination, int maxBytesToRead)
{
    if (destination == nullptr || maxBytesToRead <= 0)
        return 0;

    auto* out = static_cast<char*> (destination);
    int done = 0;

    while (done < maxBytesToRead)
    {
        const std::int64_t pos = position.load (std::memory_order_relaxed);
        if (pos >= totalLength)
        {
            position.store (totalLength, std::memory_order_relaxed);
            break;
        }

        std::int64_t chunk = std::min<std::int64_t> (maxBytesToRead - done, totalLength - pos);

        // The window reaches 49 pages past the current page; a piece must not
        // need a page beyond it, or it would wait for a page that is never
        // loaded. (The last page needed is that of the byte at pos + chunk.)
        if (! wholeFile)
        {
            const std::int64_t windowEnd = ((std::int64_t) pageOf (pos) + kAheadPages) * kPageSize;
            chunk = std::min<std::int64_t> (chunk, windowEnd - pos - 1);
        }

        copyOut (pos, out + done, (int) chunk);
        position.store (pos + chunk, std::memory_order_relaxed);
        // The thread's window follows the current page only: a read that
        // stays on its page gives it nothing to do, and waking it for each
        // small read, or each page, would only hand the processor back and
        // forth. It is woken when the reads have gone a few pages forward
        // (it then loads those pages in one go, far ahead of the reads) or
        // back since it was last woken; a read that finds its pages missing
        // wakes it at once (copyOut).
        if (! wholeFile)
        {
            const int page = pageOf (pos + chunk);
            if (page < pageWoken || page - pageWoken >= kWakeAfterPages)
            {
                pageWoken = page;
                wakeEvent.signal();
            }
        }
        done += (int) chunk;
    }

    return done;
}

void PageBufferedInputStream::copyOut (std::int64_t from, char* destination, int numBytes)
{
    const int firstPage = pageOf (std::min (from, totalLength - 1));
    const int lastPageNeeded = pageOf (std::min (from + numBytes, totalLength - 1));

    for (int attempt = 0;; ++attempt)
    {
        if (runCovers (firstPage, lastPageNeeded))
        {
            const juce::SpinLock::ScopedLockType lock (pageLock);
            // The thread may have moved the window since the test above.
            if (runCovers (firstPage, lastPageNeeded))
            {
                const std::int64_t offset = (std::int64_t) slotOf (firstPage) * kPageSize + from % kPageSize;
                const std::int64_t toEnd = (std::int64_t) pageData.size() - offset;
                const int firstPart = (int) std::min<std::int64_t> (numBytes, toEnd);
                std::memcpy (destination, pageData.data() + offset, (size_t) firstPart);
                if (firstPart < numBytes)
                    std::memcpy (destination + firstPart, pageData.data(), (size_t) (numBytes - firstPart));
                return;
            }
        }

        if (attempt == 0)
            wakeEvent.signal();

        // A page load takes a few microseconds from the cache: yield a little
        // before falling back to 1 ms sleeps.
        if (attempt < kShortWaitYields)
            std::this_thread::yield();
        else
            juce::Thread::sleep (1);
    }
}

int PageBufferedInputStream::countLoadedPages()
{
    const juce::SpinLock::ScopedLockType lock (pageLock);
    int count = 0;
    for (int page = 0; page <= lastPage; ++page)
        if (page >= windowFirst && page <= windowLast && isPageLoaded (page))
            ++count;
    return count;
}

void PageBufferedInputStream::run()
{
    while (! threadShouldExit())
    {
        wakeEvent.wait (-1);
        while (! threadShouldExit())
            if (! loadNextPage())
                break;
    }
}

void PageBufferedInputStream::recomputeValidRun (int currentPage)
{
    if (currentPage < windowFirst || currentPage > windowLast || ! isPageLoaded (currentPage))
    {
        validFirst.store (-1, std::memory_order_release);
        validLast.store (-1, std::memory_order_release);
        return;
    }

    int first = currentPage;
    while (first - 1 >= windowFirst && isPageLoaded (first - 1))
        --first;
    int last = currentPage;
    while (last + 1 <= windowLast && isPageLoaded (last + 1))
        ++last;

    // Invalidate before widening or narrowing, so that no reader ever sees a
    // pair mixing the old and the new run.
    validFirst.store (-1, std::memory_order_release);
    validLast.store (last, std::memory_order_release);
    validFirst.store (first, std::memory_order_release);
}

bool PageBufferedInputStream::loadNextPage()
{
    const std::int64_t pos = position.load (std::memory_order_relaxed);
    const int cur = (int) std::min<std::int64_t> (pos / kPageSize, lastPage);

    {
        const juce::SpinLock::ScopedLockType lock (pageLock);

        if (! wholeFile)
        {
            int wantFirst = 0;
            int wantLast = kNumSlots - 1;
            if (cur >= kBehindPages)
            {
                wantFirst = cur - kBehindPages;
                wantLast = cur + kAheadPages - 1;
                if (wantLast > lastPage)
                {
                    wantFirst = lastPage - kNumSlots + 1;
                    wantLast = lastPage;
                }
            }

            const int shift = wantFirst - windowFirst;
            if (shift != 0)
            {
                if (std::abs (shift) < kNumSlots)
                {
                    // Slots whose pages leave the window: at the old start for
                    // a forward shift, at the old end for a backward one.
                    const int firstLeaving = shift > 0 ? ringStart : slotOf (wantFirst);
                    for (int i = 0; i < std::abs (shift); ++i)
                        loaded[(size_t) ((firstLeaving + i) % kNumSlots)].store (0, std::memory_order_relaxed);

                    ringStart = ((ringStart + shift) % kNumSlots + kNumSlots) % kNumSlots;
                    windowFirst = wantFirst;
                    windowLast = wantLast;
                    recomputeValidRun (cur);
                }
                else
                {
                    for (auto& flag : loaded)
                        flag.store (0, std::memory_order_relaxed);
                    ringStart = 0;
                    windowFirst = wantFirst;
                    windowLast = wantLast;
                    validFirst.store (-1, std::memory_order_release);
                    validLast.store (-1, std::memory_order_release);
                }
            }
        }
    }

    // Only this thread writes the run and the window, so reading them here
    // without the lock sees the latest values.
    const int first = validFirst.load (std::memory_order_relaxed);
    const int last = validLast.load (std::memory_order_relaxed);
    const bool noRun = first == -1 || last == -1 || cur < first || cur > last;

    int page = cur;
    bool ahead = true;
    if (! noRun)
    {
        const int aheadRating = (last < lastPage && last < windowLast) ? (last - cur >= kAheadPages / 2 ? 1 : 0) : 2;
        const int behindRating = (first > 0 && first > windowFirst) ? (cur - first >= kBehindPages / 2 ? 1 : 0) : 2;
        if (aheadRating == 2 && behindRating == 2)
            return false;

        ahead = aheadRating <= behindRating;
        page = ahead ? std::min (lastPage, last + 1) : std::max (first - 1, 0);
    }

    const int slot = slotOf (page);
    if (loaded[(size_t) slot].load (std::memory_order_relaxed) == 0)
    {
        // The slot lies outside the valid run, so no reader copies from it.
        source->setPosition ((juce::int64) page * kPageSize);
        source->read (pageData.data() + (size_t) slot * kPageSize, kPageSize);
        loaded[(size_t) slot].store (1, std::memory_order_release);
    }

    if (noRun)
    {
        validFirst.store (-1, std::memory_order_release);
        validLast.store (page, std::memory_order_release);
        validFirst.store (page, std::memory_order_release);
    }
    else if (ahead)
    {
        validLast.store (page, std::memory_order_release);
    }
    else
    {
        validFirst.store (page, std::memory_order_release);
    }
    return true;
}

} // namespace vqxfrm
