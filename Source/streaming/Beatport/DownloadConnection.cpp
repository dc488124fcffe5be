/*
 * Carries a track from the partner client's reader to the owner's callback, with retries. The
 * retry loop calls attempt, which waits for a reader slot, takes the shared reader, polls until
 * its size and handle are known and then copies the bytes. An attempt that returns true has told
 * the callback all it needs; false leaves the reason in status, for the loop to retry or report. A
 * usage taken on the reader is given back before the attempt ends.
 */
#include "DownloadConnection.h"

#include "BeatportService.h"
#include "DownloadWorker.h"

#include <algorithm>
#include <thread>

namespace beatport
{

std::atomic<int> DownloadConnection::retryDelayMs { 1000 };
std::atomic<int> DownloadConnection::slotWaitMs { DownloadConnection::kDefaultSlotWaitMs };

namespace
{
// A missing client counts as logged out, so one comparison covers both cases.
int userStateOf (client* c)
{
    return c != nullptr ? c->user_state.load (std::memory_order_relaxed) : loggedOut;
}
} // namespace

DownloadConnection::DownloadConnection (juce::int64 id, Callback cb, ShouldStop stop)
    : trackId (id), callback (std::move (cb)), shouldStop (std::move (stop))
{
}

bool DownloadConnection::pause (int ms) const
{
    // The last slice is shortened: 250 ms is slept as 100, 100 and 50, with a stop check before
    // each.
    for (int waited = 0; waited < ms; waited += kPollMs)
    {
        if (stopping())
            return true;
        std::this_thread::sleep_for (std::chrono::milliseconds (std::min (kPollMs, ms - waited)));
    }
    return stopping();
}

void DownloadConnection::run()
{
    tryDownload (0);
}

bool DownloadConnection::tryDownload (int attemptNumber)
{
    // Counting from 0 with three retries gives at most four attempts.
    for (int n = attemptNumber;; ++n)
    {
        if (attempt())
            return true;
        DownloadData none;
        if (stopping())
        {
            if (callback)
                callback (none, 0);
            return false;
        }
        const bool final = status == -5 || status == -3 || status == -2 || status == -1006;
        if (final)
        {
            // Where the user's state explains a final failure, that state is reported instead: a
            // read broken off with -5 while the client refreshes becomes -1003.
            const int state = userStateOf (streaming::BeatportService::partnerClient());
            if (state == offlineUser)
                status = -1004;
            else if (state == refreshing)
                status = -1003;
        }
        // The pause is reached only when another attempt is due. It also returns true for a stop,
        // so the block below has to tell a cancel from a failure.
        if (final || n >= kMaxRetries || pause (retryDelayMs.load (std::memory_order_relaxed)))
        {
            if (stopping())
            {
                if (callback)
                    callback (none, 0);
                return false;
            }
            // Capped at -1, because 0 and above mean cancelled or delivered to the callback.
            if (callback)
                callback (none, std::min (status, -1));
            return false;
        }
    }
}

void DownloadConnection::release()
{
    // The flag pairs each usage taken with one removal, so calling this again does nothing.
    if (holdingReader)
        DownloadReader::remove (trackId);
    holdingReader = false;
}

bool DownloadConnection::attempt()
{
    if (! callback)
    {
        status = -2;
        return false;
    }
    auto* c = streaming::BeatportService::partnerClient();
    // Also catches a null client, which is why c can be used without a test from here on.
    if (userStateOf (c) == loggedOut)
    {
        status = -3;
        return false;
    }

    // A reader slot: the partner client opens at most the deck limit's
    // readers, and finished tracks keep theirs for the byte store.
    const int limit = std::max (1, c->deck_limit());
    const int bound = slotWaitMs.load (std::memory_order_relaxed);
    // A track that is already open shares its reader and needs no free slot.
    for (int waited = 0; DownloadReader::openCount() >= limit && ! DownloadReader::isOpen (trackId); waited += kPollMs)
    {
        if (waited >= bound)
        {
            status = -1000 - (int) load::tooManyReaders;
            return false;
        }
        if (pause (kPollMs))
            return false;
    }
    if (stopping())
        return false;

    auto reader = DownloadReader::get (trackId);
    if (reader == nullptr)
    {
        // Not among the final codes, so the loop tries again.
        status = -4;
        return false;
    }
    holdingReader = true;

    for (;;)
    {
        if (stopping())
        {
            release();
            return false;
        }
        const int readerStatus = reader->status.load (std::memory_order_relaxed);
        const int state = userStateOf (streaming::BeatportService::partnerClient());
        auto* handle = reader->handle.load (std::memory_order_relaxed);
        const int size = reader->size.load (std::memory_order_relaxed);
        if (readerStatus < 0)
        {
            // Released before a retry, so that if this was the last usage the next attempt opens a
            // new reader.
            status = std::min (readerStatus, -1);
            release();
            return false;
        }
        if (state != loggedIn)
        {
            status = state == refreshing ? -1003 : state == offlineUser ? -1004 : -4;
            release();
            return false;
        }
        // Reading starts once size and handle are known, even while the reader is still loading.
        // When readTrack returns true it has released the reader itself; otherwise it is released
        // here.
        if (size >= 1 && handle != nullptr)
            return readTrack (*reader, handle, size) || (release(), false);
        if (readerStatus != DownloadReader::kLoading)
        {
            status = -4;
            release();
            return false;
        }
        if (pause (kPollMs))
        {
            release();
            return false;
        }
    }
}

bool DownloadConnection::readTrack (DownloadReader::State& reader, void* handle, int total)
{
    char buffer[kChunkBytes];
    DownloadData data;
    data.trackId = trackId;
    data.totalSize = total;
    int position = 0;
    unsigned char finished = 0;
    while (! stopping() && position < total && finished == 0)
    {
        auto* c = streaming::BeatportService::partnerClient();
        if (c == nullptr)
            break;
        const int n = [&] {
            // The reader can be shared, so reads on its handle take turns; the lock is dropped
            // before the callback runs.
            const std::lock_guard<std::mutex> one (reader.readLock);
            return c->read (handle, buffer, position, std::min (total - position, kChunkBytes), &finished);
        }();
        if (stopping() || userStateOf (c) != loggedIn)
            break;
        if (n >= 1)
        {
            data.chunk.replaceAll (buffer, (size_t) n);
            position += n;
            const bool last = position == total;
            // A refusal by the owner counts as done, so nothing is retried and no further result
            // is sent.
            if (! callback (data, last ? 1 : 2))
            {
                release();
                return true;
            }
            if (last)
            {
                // The byte store's entry keeps the reader until it lets the
                // track go.
                DownloadReader::holdForStore (trackId);
                // Must follow the store's hold: with that usage counted first, this removal can't
                // bring the count to zero and close the reader.
                release();
                return true;
            }
        }
        else if (n == -2)
        {
            // No bytes yet: waits one slice and asks for the same position again, unless the
            // client says it has finished.
            if (finished != 0 || pause (kPollMs))
                break;
        }
        else
            break;
    }
    // This code is final for good reason: an attempt starts at position 0, so a retry would
    // deliver the earlier chunks twice.
    if (! stopping())
        status = -5;
    return false;
}

} // namespace beatport
