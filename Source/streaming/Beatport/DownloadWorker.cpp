/*
 * Shares one partner-client reader per track among its users, with a single worker thread making
 * the changes. Taking, holding and removing a reader are tasks on that thread, so usage counts and
 * cache changes happen one after another in queue order. The client's callback only posts its news
 * there, and connections poll the reader's atomics for it. A separate handle table serves lookups
 * that mustn't take the cache's lock.
 */
#include "DownloadWorker.h"

#include "BeatportService.h"
#include "ReaderHandleTable.h"

namespace beatport
{

namespace
{
std::mutex workerInstanceLock;
DownloadWorker* workerInstance = nullptr; // guarded by workerInstanceLock
bool workerCreating = false;              // guarded by workerInstanceLock

std::mutex cacheLock;
std::map<juce::int64, std::shared_ptr<DownloadReader::State>> cache; // changed on the worker, under cacheLock

// The handles of the cache's readers for the audio thread's play reports:
// written on the worker with the readers' handles, read without a lock.
// Constant-initialised, so the first lookup never runs a constructor.
constinit ReaderHandleTable playingHandles;

bool hasUser (client* c)
{
    return c != nullptr && c->user_state.load (std::memory_order_relaxed) != loggedOut;
}

// Returns a counted pointer, so the state stays alive for its holder even if the worker erases the
// entry once the lock is released.
std::shared_ptr<DownloadReader::State> cached (juce::int64 trackId)
{
    const std::lock_guard<std::mutex> guard (cacheLock);
    auto found = cache.find (trackId);
    return found == cache.end() ? nullptr : found->second;
}
} // namespace

DownloadWorker* DownloadWorker::getInstance()
{
    const std::lock_guard<std::mutex> guard (workerInstanceLock);
    if (workerInstance == nullptr && ! workerCreating)
    {
        workerCreating = true;
        workerInstance = new DownloadWorker();
        workerInstance->startThread();
        workerCreating = false;
    }
    return workerInstance;
}

DownloadWorker::DownloadWorker() : juce::Thread ("DownloadWorker") {}

DownloadWorker::~DownloadWorker()
{
    signalThreadShouldExit();
    // The thread waits on this event without a time limit, so the exit flag has to be set before
    // the signal; otherwise it could wake, see no reason to leave and sleep again.
    wake.signal();
    stopThread (-1);
    {
        const std::lock_guard<std::mutex> guard (workerInstanceLock);
        if (workerInstance == this)
            workerInstance = nullptr;
    }
    // Tasks still queued are dropped without being run.
    const std::lock_guard<std::mutex> guard (taskLock);
    tasks.clear();
}

void DownloadWorker::run()
{
    while (! threadShouldExit())
    {
        wake.wait (-1);
        // One wake-up may stand for several posted tasks, so the queue is emptied before the next
        // wait.
        for (;;)
        {
            std::function<void()> task;
            {
                const std::lock_guard<std::mutex> guard (taskLock);
                if (tasks.empty() || threadShouldExit())
                    break;
                task = std::move (tasks.front());
                tasks.pop_front();
            }
            // Runs outside the lock, so that a task can post another and other threads can queue
            // meanwhile.
            task();
        }
    }
}

void DownloadWorker::post (std::function<void()> task)
{
    if (! task)
        return;
    {
        const std::lock_guard<std::mutex> guard (taskLock);
        tasks.push_back (std::move (task));
    }
    wake.signal();
}

bool DownloadWorker::sync (std::function<void()> task, bool requireUser)
{
    auto* c = streaming::BeatportService::partnerClient();
    // False from here means the task never runs. False from the wait at the end means only that it
    // was late, and it may still run.
    if (! task || c == nullptr || (requireUser && ! hasUser (c)))
        return false;
    // Waiting here would block the worker on a task that only it can run.
    if (juce::Thread::getCurrentThread() == this)
    {
        task();
        return true;
    }
    // Shared with the task, which may signal after the caller has timed out and left. For the same
    // reason a task must capture by value whatever may be gone by then.
    auto done = std::make_shared<juce::WaitableEvent> (true);
    post ([task = std::move (task), done] {
        task();
        done->signal();
    });
    return done->wait (syncBoundMs.load (std::memory_order_relaxed));
}

//==============================================================================
std::shared_ptr<DownloadReader::State> DownloadReader::get (juce::int64 trackId)
{
    auto* worker = DownloadWorker::getInstance();
    if (worker == nullptr)
        return nullptr;

    // A task that runs after its caller gave up gives its usage back.
    struct Handover
    {
        // Caller and task each try to move this on from 0, and only one succeeds, which settles
        // who answers for the usage.
        std::atomic<int> phase { 0 }; // 0 waiting, 1 handed over, 2 abandoned
        std::shared_ptr<State> reader;
    };
    auto handover = std::make_shared<Handover>();
    worker->sync (
        [handover, trackId] {
            auto* c = streaming::BeatportService::partnerClient();
            auto reader = cached (trackId);
            // Only the first request for a track opens a reader; later ones find the entry and
            // just add a usage.
            if (reader == nullptr)
            {
                reader = std::make_shared<State>();
                reader->trackId = trackId;
                {
                    const std::lock_guard<std::mutex> guard (cacheLock);
                    cache[trackId] = reader;
                }
                if (hasUser (c))
                {
                    c->move_to_cache (trackId);
                    // The state and size arrive through the callback. The
                    // handle is kept from the start, also when the client
                    // reports a failure with none, so that the last removal
                    // closes it and the client's reader slot comes free.
                    if (auto* handle = c->open_reader (&DownloadReader::readerCallback, nullptr, trackId))
                    {
                        reader->handle.store (handle, std::memory_order_relaxed);
                        playingHandles.set (trackId, handle);
                    }
                }
            }
            // Counted before the hand-over is decided, so that an abandoned request is undone by
            // an ordinary removal, which closes the reader if nobody else uses it.
            ++reader->usages;
            int expected = 0;
            if (handover->phase.compare_exchange_strong (expected, 1))
                handover->reader = reader;
            else
                removeOnWorker (trackId);
        },
        true);
    // The result of sync isn't needed: if the task was refused or hasn't reached the hand-over
    // yet, this succeeds and the caller gets null.
    int expected = 0;
    if (handover->phase.compare_exchange_strong (expected, 2))
        return nullptr;
    return handover->reader;
}

void DownloadReader::remove (juce::int64 trackId)
{
    // Needs no user, so a usage can still be given back after a log-out. It waits, so normally the
    // slot is free again on return if this was the last usage.
    if (auto* worker = DownloadWorker::getInstance())
        worker->sync ([trackId] { removeOnWorker (trackId); }, false);
}

void DownloadReader::removeLater (juce::int64 trackId)
{
    // Queues the removal without waiting for it, so the reader may still be open when this
    // returns.
    if (auto* worker = DownloadWorker::getInstance())
        worker->post ([trackId] { removeOnWorker (trackId); });
}

void DownloadReader::holdForStore (juce::int64 trackId)
{
    // Tasks run in queue order, so this usage is counted before a removal the same caller asks for
    // afterwards.
    if (auto* worker = DownloadWorker::getInstance())
        worker->sync (
            [trackId] {
                if (auto reader = cached (trackId))
                    ++reader->usages;
            },
            false);
}

void DownloadReader::removeOnWorker (juce::int64 trackId)
{
    auto reader = cached (trackId);
    if (reader == nullptr)
        return;
    // With the connection and the store both holding the reader the count is 2: the connection's
    // removal leaves 1, and the store's closes it.
    if (--reader->usages > 0)
        return;
    auto* c = streaming::BeatportService::partnerClient();
    // Play reports stop naming the handle before it closes.
    playingHandles.clear (trackId);
    // The exchange empties the handle before the client closes it, so a thread that loads it from
    // now on finds null.
    if (auto* handle = reader->handle.exchange (nullptr); handle != nullptr && hasUser (c))
        c->close_reader (handle);
    // Erased after the close, so that openCount goes on counting the slot until the client has
    // been told to give it up.
    const std::lock_guard<std::mutex> guard (cacheLock);
    cache.erase (trackId);
}

int DownloadReader::openCount()
{
    // Counts cache entries, including readers that are still loading or got no handle.
    const std::lock_guard<std::mutex> guard (cacheLock);
    return (int) cache.size();
}

bool DownloadReader::isOpen (juce::int64 trackId)
{
    return cached (trackId) != nullptr;
}

void* DownloadReader::playingHandle (juce::int64 trackId) noexcept
{
    return playingHandles.find (trackId);
}

void DownloadReader::readerCallback (client* c, void*, long long trackId, load::status status, int size, int, void* handle)
{
    // News that arrives once nobody is logged in is dropped.
    if (! hasUser (c))
        return;
    // Failures become negative: a load status of 6 is stored as -1006, which the connection passes
    // on.
    const int mapped = status == load::complete ? kLoaded : status == load::progress ? kLoading : -1000 - (int) status;
    // Never waits for the worker: this may run inside open_reader on it.
    if (auto* worker = DownloadWorker::getInstance())
        worker->post ([trackId, mapped, size, handle] {
            // Looked up by track instead of keeping the state, so news for a reader already
            // removed finds no entry and is ignored.
            if (auto reader = cached (trackId))
            {
                // A report without a size or handle leaves the values already known in place.
                if (size > 0)
                    reader->size.store (size, std::memory_order_relaxed);
                if (handle != nullptr)
                {
                    reader->handle.store (handle, std::memory_order_relaxed);
                    playingHandles.set (trackId, handle);
                }
                reader->status.store (mapped, std::memory_order_relaxed);
            }
        });
}

} // namespace beatport
