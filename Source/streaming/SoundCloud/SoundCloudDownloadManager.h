#pragma once

#include "SoundCloudClient.h"
#include "SoundCloudDownloadThread.h"

#include "Source/streaming/StreamingProgressInterface.h"

#include <juce_events/juce_events.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace streaming
{
class SoundCloudService;
}

namespace soundcloud
{

// Decides which SoundCloud track is fetched when. Decks ask through the
// service's requestDownload (their completion message is posted to their
// listener once five seconds of audio are there); readers ask through
// requestTrack, which blocks their thread within a bound. At most two
// downloads run; a further request waits. A deck's request goes ahead of
// every reader's and pre-empts running reader downloads (re-queued behind
// it); a second request of a track that is being fetched waits for that
// fetch and is answered from the cache. A failed log-in cancels everything
// and wakes every reader.
//
// The manager thread starts downloads and deletes the ones that ended; it
// sleeps until a request arrives or a download ends. Cancelling sets the
// downloads' abort flags and never waits, so the message thread never blocks
// here.
//
// Threads: requestDownload, the cancels, isNeedDownload and the log-in
// events on any thread (never the audio thread); requestTrack on a reader's
// thread (it returns at once on the message thread); the download callbacks
// on the download and connection threads. One lock guards both lists.
class SoundCloudDownloadManager : public SoundCloudClient::Listener, public juce::DeletedAtShutdown
{
public:
    static constexpr int kMaxRunning = 2;
    static constexpr int kDefaultRequestWaitMs = 60000;
    static constexpr const char* kAnalysisThreadPrefix = "CBeatAnalyzeThread:";

    // The process-wide manager, made on first use (null once deleted at
    // shut-down). It registers with the registry's SoundCloud service.
    static SoundCloudDownloadManager* getInstance();
    ~SoundCloudDownloadManager() override;

    // A deck's request: replaces whatever that deck asked for before. When
    // the deck can load, `completion` (owned from now on) is posted to
    // `target`. Progress goes to `sink` (held weakly; may be null).
    void requestDownload (const juce::String& location, int deck, juce::MessageListener* target,
                          juce::Message* completion, streaming::StreamingProgressInterface* sink);

    // A reader's request: returns when the track is available (complete, on
    // an analysis thread), its request ended, the calling thread is asked to
    // exit (which cancels the readers' requests of the track) or the bound
    // passed.
    void requestTrack (const juce::String& location);

    // Whether a deck must still wait for the track before it can load.
    bool isNeedDownload (const juce::String& location, int deck);
    // Whether a request of `deck` for the track waits or runs (its fetch
    // has not ended).
    bool isRequested (const juce::String& location, int deck) const;

    void cancelDeckDownloads (int deck);
    void cancelTrackDownloads (const juce::String& location);
    void cancelAllDownloads();

    void setRequestWaitMs (int ms) noexcept { requestWaitMs.store (ms, std::memory_order_relaxed); }

    // For tests and diagnostics.
    int getRunningCount() const;
    int getPendingCount() const;

    void loginStateChanged (bool loggedIn) override;
    void loginFailed (const juce::String& text) override;

protected:
    // A manager of another service's downloads over `store`. The subclass
    // connects to its service, calls startManager when it is built and
    // stopManager first thing in its destructor.
    explicit SoundCloudDownloadManager (SoundCloudCompressDataManager& store);
    void startManager();
    // Cancels every download and stops the manager thread; idempotent.
    void stopManager();

    // The download thread of a request (a deck's with progress to `sink`).
    virtual std::unique_ptr<SoundCloudDownloadThread> createThread (const juce::String& location, int deck,
                                                                    bool withProgress,
                                                                    streaming::StreamingProgressInterface* sink);
    // How many downloads may run at once (manager thread, without the
    // manager's lock).
    virtual int runningLimit() { return kMaxRunning; }
    // Asks the service for a log-in while requests wait (manager thread).
    virtual void askLogIn();

    // Where a process-wide manager is kept: made on first use, null while it
    // is being made and once it has been deleted.
    struct InstanceSlot
    {
        std::mutex lock;
        SoundCloudDownloadManager* instance = nullptr; // guarded by lock
        bool gone = false;                             // guarded by lock
        bool creating = false;                         // guarded by lock
    };
    // The slot's manager; the first call makes it with `make` (outside the
    // lock, so that the manager's constructor may call getInstance).
    static SoundCloudDownloadManager* instanceOf (InstanceSlot& slot, const std::function<SoundCloudDownloadManager*()>& make);
    // Empties the slot for good when it holds `manager`; whether it did.
    static bool releaseInstance (InstanceSlot& slot, const SoundCloudDownloadManager* manager);

    SoundCloudCompressDataManager& store;

private:
    struct ReaderWait;
    struct Request;

    SoundCloudDownloadManager();

    static InstanceSlot instanceSlot;

    std::unique_ptr<Request> makeRequest (const juce::String& location, int deck, bool withProgress,
                                          streaming::StreamingProgressInterface* sink);
    void managerThreadRun();
    void startNext (int limit);
    void trackReady (SoundCloudDownloadThread& thread);
    void broadcastProgress (const juce::String& location, double progress);
    void broadcastError (const juce::String& location, int code);
    void downloadFinished (SoundCloudDownloadThread& thread);
    void answer (Request& request);
    void wake();
    streaming::SoundCloudService* service() const;

    class ManagerThread;
    std::unique_ptr<ManagerThread> managerThread;

    mutable std::recursive_mutex lock;
    std::vector<std::unique_ptr<Request>> pending, running;
    std::vector<std::unique_ptr<SoundCloudDownloadThread>> ended; // to be deleted by the manager thread
    std::condition_variable_any workArrived;
    bool loginAsked = false;

    // Written by the log-in events, read by the manager thread and the
    // download callbacks; relaxed: each reader acts on the value it sees.
    std::atomic<bool> loggedIn { false };
    std::atomic<int> requestWaitMs { kDefaultRequestWaitMs };
};

} // namespace soundcloud
