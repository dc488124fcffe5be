#pragma once

#include "LocalInputStream.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace vqxfrm
{

// An input stream over a local file whose own thread keeps a window of up to
// 100 pages of 12,288 bytes in memory around the read position, reading
// ahead and behind, so that decoders read from memory. A file shorter than
// 100 pages is loaded whole and the window never moves.
//
// Threads: the owner (one thread at a time: the file reader's caller) calls
// the InputStream operations; the stream's thread "PageBufferedInputStream"
// loads pages. pageLock guards the window bookkeeping and the copy out of
// the ring; pages are loaded outside the lock into slots that lie outside
// the valid run, which is the only part readers copy from.
class PageBufferedInputStream : public juce::InputStream, public juce::Thread
{
public:
    static constexpr int kPageSize = 12288;
    static constexpr int kAheadPages = 50;  // the current page and 49 after it
    static constexpr int kBehindPages = 50;
    static constexpr int kNumSlots = kAheadPages + kBehindPages;
    static constexpr std::int64_t kWindowBytes = (std::int64_t) kNumSlots * kPageSize;

    // Takes over `source` (already opened) and starts the read-ahead thread.
    explicit PageBufferedInputStream (std::unique_ptr<LocalInputStream> source);

    // Stops the thread (waiting for it without a time limit) and frees the
    // pages and the source.
    ~PageBufferedInputStream() override;

    juce::int64 getTotalLength() override { return totalLength; }
    bool isExhausted() override;
    juce::int64 getPosition() override { return position.load (std::memory_order_relaxed); }

    // Stores max(newPosition, 0); a position past the end is accepted and
    // the next read returns 0. Does not wake the thread.
    bool setPosition (juce::int64 newPosition) override;

    // Copies up to `maxBytesToRead` bytes from the position, waiting for the
    // read-ahead thread to load the pages needed. A request longer than the
    // window ahead is served in pieces that each fit it.
    int read (void* destination, int maxBytesToRead) override;

    // Read-ahead state, for the buffering percentage. Any thread.
    bool isWholeFile() const noexcept { return wholeFile; }
    int getLastPage() const noexcept { return lastPage; }
    int getValidFirst() const noexcept { return validFirst.load (std::memory_order_acquire); }
    int getValidLast() const noexcept { return validLast.load (std::memory_order_acquire); }
    // Pages 0..last page whose slot holds them.
    int countLoadedPages();

private:
    void run() override;

    // One pass of the thread's loop: moves the window to the current page and
    // loads one page. False when nothing is left to load.
    bool loadNextPage();

    void copyOut (std::int64_t from, char* destination, int numBytes);
    bool runCovers (int firstPage, int lastPageNeeded) const noexcept;
    int slotOf (int page) const noexcept;
    bool isPageLoaded (int page) const noexcept;
    void recomputeValidRun (int currentPage);

    const std::int64_t totalLength;
    const int lastPage;   // page holding the byte at the total length
    const bool wholeFile;

    std::unique_ptr<LocalInputStream> source; // used by the thread only

    // Written by the owner, read by the thread: relaxed, the thread only
    // needs a recent value to place its window.
    std::atomic<std::int64_t> position { 0 };
    // The current page when the owner's reads last woke the thread (owner
    // only).
    int pageWoken = 0;

    // The ring of slots: 100 pages, or the file's own pages when it is held
    // whole.
    std::vector<char> pageData;
    // One flag per slot. Set by the thread after a page is loaded; read under
    // pageLock by the owner and, for the percentage, by any thread.
    std::array<std::atomic<std::uint8_t>, kNumSlots> loaded {};

    // Window bookkeeping: written by the thread under pageLock.
    int ringStart = 0;
    int windowFirst = 0;
    int windowLast = kNumSlots - 1;

    // The run of consecutive loaded pages containing the current page, -1
    // when none. Written only by the thread, with release after the page
    // bytes are in place; read with acquire by the owner's wait.
    std::atomic<int> validFirst { -1 };
    std::atomic<int> validLast { -1 };

    juce::WaitableEvent wakeEvent; // auto-reset
    juce::SpinLock pageLock;

    JUCE_DECLARE_NON_COPYABLE (PageBufferedInputStream)
};

} // namespace vqxfrm
