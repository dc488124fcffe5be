/*
 * Queues track downloads for decks and for blocked readers, and runs a limited number of them at
 * once. Requests wait in pending until the manager thread moves them to running and starts their
 * download threads; callbacks from those threads answer the request and hand the ended thread back
 * through ended, to be joined by the manager thread. The lists are shared under one recursive
 * lock, and new work, a log-in or a finished download is followed by wake(), because the manager
 * thread waits without a time limit. Deck requests go ahead of readers' requests, and a track is
 * fetched by one running request at a time.
 */
#include "SoundCloudDownloadManager.h"

#include "SoundCloudCompressDataManager.h"
#include "SoundCloudService.h"
#include "SoundCloudThreadWithProgress.h"

#include "Source/streaming/StreamingManager.h"

#include <algorithm>

namespace soundcloud
{

namespace
{
// How often a blocked reader looks again at its thread's exit request and at the cache, in
// milliseconds.
constexpr int kReaderWaitStepMs = 100;
} // namespace

// What a blocked reader waits on; set when its request ends in any way.
struct SoundCloudDownloadManager::ReaderWait
{
    // Manual reset: once signalled it stays so, and every later wait on it returns at once. The
    // waiting loop in requestTrack allows for that.
    juce::WaitableEvent done { true };
};

// One request: its track and deck (-1 for a reader), where its answer goes
// (a deck's completion message, or a reader's wait) and its download thread.
// Deleting a request wakes its reader.
struct SoundCloudDownloadManager::Request
{
    // Acts for requests that are dropped unanswered; answer() and a re-queue both leave reader
    // empty.
    ~Request()
    {
        if (reader != nullptr)
            reader->done.signal();
    }

    juce::String location;
    int deck = -1;
    // Weak, so a listener deleted while its download runs simply gets no message.
    juce::WeakReference<juce::MessageListener> target;
    juce::Message::Ptr completion;
    // Shared with the requestTrack call that waits on it, so the event lives until both sides have
    // let go.
    std::shared_ptr<ReaderWait> reader;
    std::unique_ptr<SoundCloudDownloadThread> thread;

    bool isReaders() const noexcept { return reader != nullptr; }
};

class SoundCloudDownloadManager::ManagerThread : public juce::Thread
{
public:
    explicit ManagerThread (SoundCloudDownloadManager& m) : juce::Thread ("SoundCloudManagerThread"), manager (m) {}
    void run() override { manager.managerThreadRun(); }

private:
    SoundCloudDownloadManager& manager;
};

SoundCloudDownloadManager::InstanceSlot SoundCloudDownloadManager::instanceSlot;

// Runs make without the slot's lock, because the lock is not recursive and the code that make runs
// may ask for the instance again. Such a call finds creating set and gets null, as does a call
// after the instance was released, so callers must check the result.
SoundCloudDownloadManager* SoundCloudDownloadManager::instanceOf (InstanceSlot& slot,
                                                                  const std::function<SoundCloudDownloadManager*()>& make)
{
    {
        const std::lock_guard<std::mutex> guard (slot.lock);
        if (slot.instance != nullptr || slot.gone || slot.creating)
            return slot.instance;
        slot.creating = true;
    }
    auto* made = make();
    const std::lock_guard<std::mutex> guard (slot.lock);
    slot.instance = made;
    slot.creating = false;
    return slot.instance;
}

// True only for the manager held in the slot. A manager built directly over a store gets false,
// and its destructor then leaves the process-wide requester and client listener alone. Setting
// gone keeps instanceOf from making another manager afterwards.
bool SoundCloudDownloadManager::releaseInstance (InstanceSlot& slot, const SoundCloudDownloadManager* manager)
{
    const std::lock_guard<std::mutex> guard (slot.lock);
    if (slot.instance != manager)
        return false;
    slot.instance = nullptr;
    slot.gone = true;
    return true;
}

SoundCloudDownloadManager* SoundCloudDownloadManager::getInstance()
{
    return instanceOf (instanceSlot, [] {
        // The pool first, so that it is deleted after the manager at shut-down.
        SoundCloudDownloadConnection::getInstance();
        return new SoundCloudDownloadManager();
    });
}

// Neither registers with the service nor starts the manager thread; requests stay in pending until
// startManager is called.
SoundCloudDownloadManager::SoundCloudDownloadManager (SoundCloudCompressDataManager& storeIn) : store (storeIn) {}

SoundCloudDownloadManager::SoundCloudDownloadManager() : SoundCloudDownloadManager (SoundCloudCompressDataManager::getInstance())
{
    if (auto* s = service())
    {
        if (auto* c = s->getClient())
            c->addListener (this);
        // Read after the listener is added, so that a log-in from before the registration is not
        // missed.
        loggedIn.store (s->isLoggedIn(), std::memory_order_relaxed);
    }
    // Looks the manager up at each call instead of capturing this, so a call after the instance
    // was released finds null and does nothing.
    SoundCloudCompressDataManager::getInstance().setTrackRequester ([] (const juce::String& key) {
        if (auto* manager = getInstance())
            manager->requestTrack (key);
    });
    startManager();
}

void SoundCloudDownloadManager::startManager()
{
    // Assigned before the thread starts, because managerThreadRun reads managerThread in its loop
    // condition.
    managerThread = std::make_unique<ManagerThread> (*this);
    managerThread->startThread();
}

SoundCloudDownloadManager::~SoundCloudDownloadManager()
{
    // The hooks that bring in new requests and log-in events are removed before the manager thread
    // is stopped.
    if (releaseInstance (instanceSlot, this))
    {
        SoundCloudCompressDataManager::getInstance().setTrackRequester ({});
        if (auto* s = service())
            if (auto* c = s->getClient())
                c->removeListener (this);
    }
    stopManager();
}

void SoundCloudDownloadManager::stopManager()
{
    if (managerThread == nullptr)
        return;
    cancelAllDownloads();
    loggedIn.store (false, std::memory_order_relaxed);
    managerThread->signalThreadShouldExit();
    // The manager thread may be in its untimed wait, which the exit signal alone does not end; the
    // join below would then never return.
    wake();
    managerThread->stopThread (-1);

    // The requests are moved out under the lock but stopped after it is released: a download that
    // is just finishing takes the same lock in downloadFinished, and each side could wait for the
    // other.
    std::vector<std::unique_ptr<Request>> left;
    {
        const std::lock_guard<std::recursive_mutex> guard (lock);
        for (auto& r : running)
            left.push_back (std::move (r));
        running.clear();
    }
    // Cancelled downloads end at once; their finished callbacks find no entry.
    for (auto& r : left)
        if (r->thread != nullptr)
            r->thread->stopDownload();
    left.clear();
    ended.clear();
    managerThread.reset();
}

streaming::SoundCloudService* SoundCloudDownloadManager::service() const
{
    if (! streaming::StreamingManager::exists())
        return nullptr;
    return dynamic_cast<streaming::SoundCloudService*> (
        streaming::StreamingManager::getInstance().getService (streaming::StreamingManager::soundCloudService));
}

std::unique_ptr<SoundCloudDownloadManager::Request>
SoundCloudDownloadManager::makeRequest (const juce::String& location, int deck, bool withProgress,
                                        streaming::StreamingProgressInterface* sink)
{
    auto request = std::make_unique<Request>();
    request->location = location;
    request->deck = deck;
    request->thread = createThread (location, deck, withProgress, sink);
    return request;
}

// The thread object is made along with the request but started only by startNext. A request still
// in pending can therefore already show progress or an error through its sink. Without a sink a
// deck's request gets the plain thread.
std::unique_ptr<SoundCloudDownloadThread> SoundCloudDownloadManager::createThread (
    const juce::String& location, int deck, bool withProgress, streaming::StreamingProgressInterface* sink)
{
    if (withProgress && sink != nullptr)
        return std::make_unique<SoundCloudThreadWithProgress> (location, deck, sink);
    return std::make_unique<SoundCloudDownloadThread> (location, deck);
}

void SoundCloudDownloadManager::askLogIn()
{
    if (auto* s = service())
        s->requestLogIn (true);
}

void SoundCloudDownloadManager::wake()
{
    // Taken and let go first: the manager thread holds the lock from its
    // checks until its wait lets it go, so the call cannot fall between them
    // and be missed.
    {
        const std::lock_guard<std::recursive_mutex> guard (lock);
    }
    workArrived.notify_all();
}

void SoundCloudDownloadManager::requestDownload (const juce::String& location, int deck,
                                                 juce::MessageListener* target, juce::Message* completionIn,
                                                 streaming::StreamingProgressInterface* sink)
{
    // Takes a reference before the checks, so a message nobody else holds is freed by the early
    // return.
    juce::Message::Ptr completion (completionIn);
    if (target == nullptr || completion == nullptr)
        return;
    {
        const std::lock_guard<std::recursive_mutex> guard (lock);
        // Must precede the search below, since it may erase entries and shift the place found. The
        // lock is recursive, so taking it again inside is fine.
        cancelDeckDownloads (deck);
        const auto firstReader = std::find_if (pending.begin(), pending.end(), [] (const auto& r) { return r->isReaders(); });
        // Kept as an index because the inserts below invalidate iterators. Without a waiting
        // reader it equals the size, and the request goes to the end.
        auto index = (size_t) std::distance (pending.begin(), firstReader);

        auto request = makeRequest (location, deck, true, sink);
        request->target = target;
        request->completion = completion;
        pending.insert (pending.begin() + (std::ptrdiff_t) index, std::move (request));

        // Readers' downloads give way: each is re-queued behind this request
        // and its running download cancelled.
        for (auto it = running.rbegin(); it != running.rend(); ++it)
        {
            auto& old = **it;
            if (! old.isReaders())
                continue;
            auto again = makeRequest (old.location, old.deck, false, nullptr);
            // The wait moves to the new request, so the end of the cancelled download does not
            // wake the reader.
            again->reader = std::move (old.reader);
            pending.insert (pending.begin() + (std::ptrdiff_t) index + 1, std::move (again));
            old.thread->cancelDownload();
        }
        // Each new request allows one more log-in prompt.
        loginAsked = false;
    }
    wake();
}

// Blocks the calling thread until the track is ready, its wait is signalled, the thread is asked
// to exit or the bound passes. It reports no result, so the caller has to look in the cache. When
// the bound passes the request is left in place and its download goes on.
void SoundCloudDownloadManager::requestTrack (const juce::String& location)
{
    auto& cache = store;
    auto* caller = juce::Thread::getCurrentThread();
    const bool analysis = caller != nullptr && caller->getThreadName().startsWith (kAnalysisThreadPrefix);
    // Decks play while the track downloads; analysis needs the whole track.
    auto ready = [&] { return analysis ? cache.isComplete (location) : cache.contains (location); };
    if (ready())
        return;
    // The message thread neither waits nor queues a request; blocking it would hold up all message
    // delivery.
    if (auto* mm = juce::MessageManager::getInstanceWithoutCreating(); mm != nullptr && mm->isThisTheMessageThread())
        return;
    if (caller != nullptr && caller->threadShouldExit())
        return;

    auto wait = std::make_shared<ReaderWait>();
    {
        const std::lock_guard<std::recursive_mutex> guard (lock);
        auto request = makeRequest (location, -1, false, nullptr);
        request->reader = wait;
        pending.push_back (std::move (request));
        loginAsked = false;
    }
    wake();

    const auto bound = requestWaitMs.load (std::memory_order_relaxed);
    // The first playable bytes answer a deck's reader; an analysis goes on
    // waiting for the whole track while its download runs.
    auto downloading = [&] {
        const std::lock_guard<std::recursive_mutex> guard (lock);
        for (const auto* list : { &pending, &running })
            for (const auto& r : *list)
                if (r->location == location)
                    return true;
        return false;
    };
    // Counts rounds of 100 ms rather than measured time: a bound of 1000 gives at most ten rounds.
    for (int waited = 0; waited < bound; waited += kReaderWaitStepMs)
    {
        if (wait->done.wait (kReaderWaitStepMs))
        {
            if (! analysis || ! downloading())
                return;
            // The event stays signalled, so the wait above now returns at once; without this pause
            // the loop would spin and use up its bound immediately.
            juce::Thread::sleep (kReaderWaitStepMs);
        }
        if (caller != nullptr && caller->threadShouldExit())
        {
            cancelTrackDownloads (location);
            return;
        }
        if (ready())
            return;
    }
}

bool SoundCloudDownloadManager::isRequested (const juce::String& location, int deck) const
{
    const std::lock_guard<std::recursive_mutex> guard (lock);
    for (const auto* list : { &pending, &running })
        for (const auto& r : *list)
            if (r->location == location && r->deck == deck)
                return true;
    return false;
}

// While this deck's own request is queued or running, an available entry is enough; otherwise the
// track must be complete. A half-downloaded track thus gives false with such a request and true
// without one.
bool SoundCloudDownloadManager::isNeedDownload (const juce::String& location, int deck)
{
    auto& cache = store;
    return isRequested (location, deck) ? ! cache.contains (location) : ! cache.isComplete (location);
}

// Waiting requests are erased at once, while running ones stay listed until downloadFinished
// removes them, so they still count against the limit. Readers' requests share deck -1.
void SoundCloudDownloadManager::cancelDeckDownloads (int deck)
{
    const std::lock_guard<std::recursive_mutex> guard (lock);
    pending.erase (std::remove_if (pending.begin(), pending.end(), [deck] (const auto& r) { return r->deck == deck; }),
                   pending.end());
    for (auto& r : running)
        if (r->deck == deck && r->thread != nullptr)
            r->thread->cancelDownload();
}

// Touches readers' requests only; a deck's request for the same track goes on. Erasing a waiting
// request wakes its reader.
void SoundCloudDownloadManager::cancelTrackDownloads (const juce::String& location)
{
    const std::lock_guard<std::recursive_mutex> guard (lock);
    auto readersOfTrack = [&] (const auto& r) { return r->location == location && r->deck < 0; };
    pending.erase (std::remove_if (pending.begin(), pending.end(), readersOfTrack), pending.end());
    for (auto& r : running)
        if (readersOfTrack (r) && r->thread != nullptr)
            r->thread->cancelDownload();
}

void SoundCloudDownloadManager::cancelAllDownloads()
{
    const std::lock_guard<std::recursive_mutex> guard (lock);
    // Destroying the requests wakes their readers; decks get no completion message.
    pending.clear();
    for (auto& r : running)
        if (r->thread != nullptr)
            r->thread->cancelDownload();
}

int SoundCloudDownloadManager::getRunningCount() const
{
    const std::lock_guard<std::recursive_mutex> guard (lock);
    return (int) running.size();
}

int SoundCloudDownloadManager::getPendingCount() const
{
    const std::lock_guard<std::recursive_mutex> guard (lock);
    return (int) pending.size();
}

void SoundCloudDownloadManager::loginStateChanged (bool nowLoggedIn)
{
    if (nowLoggedIn)
    {
        loggedIn.store (true, std::memory_order_relaxed);
        wake();
    }
    else
        cancelAllDownloads();
}

void SoundCloudDownloadManager::loginFailed (const juce::String&)
{
    cancelAllDownloads();
    loggedIn.store (false, std::memory_order_relaxed);
}

// Holds the lock except while it joins threads, asks for a log-in or reads the limit. After each
// of these the state may have changed, so it is checked again before the wait.
void SoundCloudDownloadManager::managerThreadRun()
{
    std::unique_lock<std::recursive_mutex> guard (lock);
    while (! managerThread->threadShouldExit())
    {
        // Threads that ended are joined here, never on the message thread.
        auto finished = std::move (ended);
        // A moved-from container has no guaranteed content, so it is emptied explicitly.
        ended.clear();
        if (! finished.empty())
        {
            // A thread in this list may still be inside downloadFinished, about to take the lock
            // in wake(). Joining it with the lock held would deadlock.
            guard.unlock();
            for (auto& t : finished)
                t->stopThread (-1);
            finished.clear();
            guard.lock();
            continue;
        }

        if (! loggedIn.load (std::memory_order_relaxed))
        {
            if (! pending.empty() && ! loginAsked)
            {
                // Set before the lock is released, so the user is asked once until a new request
                // clears it.
                loginAsked = true;
                guard.unlock();
                askLogIn();
                guard.lock();
                continue;
            }
        }
        else
        {
            // The limit may come from a client that raises its events with
            // its own lock held, and those events take this lock: it is read
            // with this lock released, so the two are never held the other
            // way round.
            guard.unlock();
            const int limit = runningLimit();
            guard.lock();
            // The exit signal and its wake may have come while the lock was free, with nobody
            // waiting; going on to the wait would miss them.
            if (managerThread->threadShouldExit())
                break;
            startNext (limit);
        }

        // Gives up one level of the recursive lock, so this thread must hold it exactly once here.
        // A spurious wake-up only repeats the checks.
        workArrived.wait (guard);
    }
}

// Call with the lock held. Takes the first waiting request whose track is not being fetched: with
// a limit of 2, A running and A, B pending, B starts and the second A waits until the first has
// ended.
void SoundCloudDownloadManager::startNext (int limit)
{
    auto& cache = store;
    while ((int) running.size() < limit)
    {
        auto next = std::find_if (pending.begin(), pending.end(), [&] (const auto& p) {
            return std::none_of (running.begin(), running.end(), [&] (const auto& r) { return r->location == p->location; });
        });
        if (next == pending.end())
            return;
        running.push_back (std::move (*next));
        pending.erase (next);
        auto& request = *running.back();
        auto& thread = *request.thread;
        // Set before the thread starts. The callbacks capture this, which is why stopManager stops
        // the downloads before the manager goes.
        thread.setCallbacks ({ [this] (SoundCloudDownloadThread& t) { trackReady (t); },
                               [this] (const juce::String& key, double x) { broadcastProgress (key, x); },
                               [this] (SoundCloudDownloadThread& t) { downloadFinished (t); },
                               [this] (const juce::String& key, int code) { broadcastError (key, code); } });
        // The call below erases this entry from running, so request must not be used after it.
        if (cache.isComplete (request.location))
            downloadFinished (thread); // answered from the cache, nothing fetched
        else
            thread.startDownload();
    }
}

// Call with the lock held. Both members are cleared once used, so a request answered by trackReady
// gets no second message from downloadFinished.
void SoundCloudDownloadManager::answer (Request& request)
{
    if (request.reader != nullptr)
    {
        request.reader->done.signal();
        request.reader.reset();
    }
    if (request.completion != nullptr)
    {
        if (auto* target = request.target.get())
            target->postMessage (request.completion.get());
        request.completion = nullptr;
    }
}

// Answers the request while its download goes on, so it stays in running. Other requests for the
// track keep waiting in pending.
void SoundCloudDownloadManager::trackReady (SoundCloudDownloadThread& thread)
{
    const std::lock_guard<std::recursive_mutex> guard (lock);
    for (auto& r : running)
        if (r->thread.get() == &thread)
            answer (*r);
}

// Shows the running fetch's progress on the requests that wait behind it for the same track.
void SoundCloudDownloadManager::broadcastProgress (const juce::String& location, double progress)
{
    const std::lock_guard<std::recursive_mutex> guard (lock);
    for (auto& r : pending)
        if (r->location == location)
            if (auto* withProgress = dynamic_cast<SoundCloudThreadWithProgress*> (r->thread.get());
                withProgress != nullptr && withProgress->isActive())
                withProgress->setProgress (progress);
}

void SoundCloudDownloadManager::broadcastError (const juce::String& location, int code)
{
    // The requests of the track that wait behind the failed fetch show its
    // failure at once, rather than nothing until their own fetch fails.
    const std::lock_guard<std::recursive_mutex> guard (lock);
    for (auto it = pending.rbegin(); it != pending.rend(); ++it)
        if ((*it)->location == location)
            if (auto* withProgress = dynamic_cast<SoundCloudThreadWithProgress*> ((*it)->thread.get());
                withProgress != nullptr && withProgress->isActive())
                withProgress->setError (code);
}

void SoundCloudDownloadManager::downloadFinished (SoundCloudDownloadThread& thread)
{
    auto& cache = store;
    {
        const std::lock_guard<std::recursive_mutex> guard (lock);
        auto entry = std::find_if (running.begin(), running.end(), [&] (const auto& r) { return r->thread.get() == &thread; });
        // The entry is already gone when stopManager has taken the requests out.
        if (entry == running.end())
            return;
        const auto location = (*entry)->location;
        const bool complete = cache.isComplete (location);
        const bool nowLoggedIn = loggedIn.load (std::memory_order_relaxed);
        if (nowLoggedIn && complete)
        {
            // This request and every waiting request of the track are
            // answered from the cache.
            answer (**entry);
            for (auto& p : pending)
                if (p->location == location)
                    answer (*p);
        }
        // Logged in with a complete track, the waiting requests were just answered and can go.
        // Logged out, they go unanswered, though their readers are woken. Logged in with an
        // incomplete track, they stay, and startNext fetches it again.
        if ((nowLoggedIn && complete) || ! nowLoggedIn)
            pending.erase (std::remove_if (pending.begin(), pending.end(),
                                           [&] (const auto& p) { return p->location == location; }),
                           pending.end());
        // This call may be running on that very thread, which cannot join or delete itself, so the
        // manager thread does it.
        ended.push_back (std::move ((*entry)->thread));
        running.erase (entry);
    }
    // Lets the manager thread join the ended thread and fill the free place.
    wake();
}

} // namespace soundcloud
