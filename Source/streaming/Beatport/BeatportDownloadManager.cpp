#include "BeatportDownloadManager.h"

#include "BeatportCompressDataManager.h"
#include "BeatportService.h"
#include "BeatportThreadWithProgressWindow.h"
#include "BeatportTrackTransfer.h"
#include "DownloadWorker.h"

#include "Source/streaming/SoundCloud/SoundCloudThreadWithProgress.h"

namespace beatport
{

BeatportDownloadManager::InstanceSlot BeatportDownloadManager::instanceSlot;

BeatportDownloadManager* BeatportDownloadManager::getInstance()
{
    return static_cast<BeatportDownloadManager*> (instanceOf (instanceSlot, [] {
        // The worker first, so that it is deleted after the manager at shut-down.
        DownloadWorker::getInstance();
        return new BeatportDownloadManager();
    }));
}

BeatportDownloadManager::BeatportDownloadManager() : SoundCloudDownloadManager (BeatportCompressDataManager::getInstance())
{
    if (auto* service = streaming::BeatportService::registered())
        if (auto* wrapper = service->getClient())
        {
            wrapper->listeners.add (this);
            if (auto* c = wrapper->partner.get(); c != nullptr && c->user_state.load (std::memory_order_relaxed) != beatport::loggedOut)
            {
                BeatportCompressDataManager::setSignedIn (true);
                loginStateChanged (true);
            }
        }
    store.setTrackRequester ([] (const juce::String& path) {
        if (auto* manager = getInstance())
            manager->requestTrack (path);
    });
    // The track's reader goes with its entry; the removal is queued, never
    // waited for on the message thread.
    store.setExpiryHandler ([] (const juce::String& path) { DownloadReader::removeLater (BeatportCompressDataManager::trackIdOf (path)); });
    startManager();
}

BeatportDownloadManager::~BeatportDownloadManager()
{
    BeatportCompressDataManager::setSignedIn (false);
    stopManager();
    store.setTrackRequester ({});
    store.setExpiryHandler ({});
    if (auto* service = streaming::BeatportService::registered())
        if (auto* wrapper = service->getClient())
            wrapper->listeners.remove (this);
    releaseInstance (instanceSlot, this);
}

std::unique_ptr<soundcloud::SoundCloudDownloadThread>
BeatportDownloadManager::createThread (const juce::String& location, int deck, bool withProgress,
                                       streaming::StreamingProgressInterface* sink)
{
    std::unique_ptr<soundcloud::SoundCloudDownloadThread> thread;
    if (withProgress && sink != nullptr)
        thread = std::make_unique<soundcloud::SoundCloudThreadWithProgress> (location, deck, sink, kThreadNamePrefix);
    else if (withProgress)
        // A deck's download without a sink shows its progress in a window.
        thread = std::make_unique<BeatportThreadWithProgressWindow> (location, deck, kThreadNamePrefix);
    else
        thread = std::make_unique<soundcloud::SoundCloudDownloadThread> (location, deck, kThreadNamePrefix);
    thread->setBody ([] (soundcloud::SoundCloudDownloadThread& t) { BeatportTrackTransfer::run (t); });
    return thread;
}

int BeatportDownloadManager::runningLimit()
{
    auto* c = streaming::BeatportService::partnerClient();
    return c != nullptr ? std::max (1, c->deck_limit()) : 1;
}

void BeatportDownloadManager::askLogIn()
{
    auto* service = streaming::BeatportService::registered();
    auto* wrapper = service != nullptr ? service->getClient() : nullptr;
    if (wrapper == nullptr)
        return;
    // A remembered user is refreshed silently; no page opens from here.
    wrapper->openLoginWindow.store (false, std::memory_order_relaxed);
    if (wrapper->partner == nullptr)
        wrapper->listeners.call ([] (BeatportClient::Listener& l) { l.error (BeatportClient::kNoClientText); });
    else if (wrapper->partner->user_state.load (std::memory_order_relaxed) == beatport::loggedOut)
        wrapper->partner->start_login();
}

void BeatportDownloadManager::loggedIn (bool success)
{
    if (success)
        BeatportCompressDataManager::setSignedIn (true);
    loginStateChanged (success);
}

void BeatportDownloadManager::error (const char* text)
{
    BeatportCompressDataManager::setSignedIn (false);
    loginFailed (juce::String::fromUTF8 (text != nullptr ? text : ""));
}

void BeatportDownloadManager::loggedOut()
{
    BeatportCompressDataManager::setSignedIn (false);
    loginFailed ({});
}

} // namespace beatport
