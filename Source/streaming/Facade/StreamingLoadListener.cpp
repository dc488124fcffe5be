/*
 * Links loading work with the streaming facade in both directions. A fetched-file message arriving
 * at handleMessage becomes a load on a deck, while progress and error reports are wrapped as calls
 * and relayed to the main thread. Both paths look the facade up at the moment of use and drop the
 * work when none exists.
 */
#include "StreamingLoadListener.h"

#include "StreamingInfoMessage.h"
#include "YvqStreamingManager.h"

#include <atomic>
#include <mutex>

namespace streaming
{

namespace
{
// Acquire/release: a thread that sees the pointer sees the built object.
std::atomic<StreamingLoadListener*> instance { nullptr };
std::mutex creationLock;
bool creating = false; // guarded by creationLock: blocks re-entry while it is made
} // namespace

StreamingLoadListener* StreamingLoadListener::getInstance()
{
    if (auto* listener = instance.load (std::memory_order_acquire))
        return listener;
    const std::lock_guard<std::mutex> held (creationLock);
    // Second check, for a thread that waited while another built the listener. Relaxed is enough
    // here because the pointer was stored under this same lock.
    if (auto* listener = instance.load (std::memory_order_relaxed))
        return listener;
    if (creating)
        return nullptr;
    creating = true;
    auto* listener = new StreamingLoadListener();
    // Published only after construction has finished, since the first check in this method reads
    // the pointer without the lock.
    instance.store (listener, std::memory_order_release);
    creating = false;
    return listener;
}

StreamingLoadListener::~StreamingLoadListener()
{
    auto* self = this;
    // Clears the pointer only if it still names this object. The exchange overwrites its expected
    // value on failure, hence the local copy of this.
    instance.compare_exchange_strong (self, nullptr, std::memory_order_acq_rel);
}

void StreamingLoadListener::handleMessage (const juce::Message& message)
{
    const auto* info = dynamic_cast<const StreamingInfoMessage*> (&message);
    // The cast gives null for other message types, so these are ignored, as are info messages with
    // another code.
    if (info == nullptr || info->messageCode != StreamingInfoMessage::kLoadFetchedFile)
        return;
    if (auto* facade = YvqStreamingManager::existingManager())
        facade->loadStreamingFile (info->playerNumber, info->songInfo, info->playFlag);
}

void StreamingLoadListener::showProgress (int playerNumber)
{
    relay ([playerNumber] (YvqStreamingManager& facade) { facade.showProgress (playerNumber); });
}

void StreamingLoadListener::hideProgress (int playerNumber)
{
    relay ([playerNumber] (YvqStreamingManager& facade) { facade.hideProgress (playerNumber); });
}

void StreamingLoadListener::progressValue (int playerNumber, double progress)
{
    relay ([playerNumber, progress] (YvqStreamingManager& facade) { facade.progressValue (playerNumber, progress); });
}

void StreamingLoadListener::progressMessage (int playerNumber, const juce::String& message)
{
    // The text is captured by value, because the relayed call may run after the caller's string
    // has gone.
    relay ([playerNumber, message] (YvqStreamingManager& facade) { facade.progressMessage (playerNumber, message); });
}

void StreamingLoadListener::errorStatus (int playerNumber, int status)
{
    relay ([playerNumber, status] (YvqStreamingManager& facade) { facade.errorStatus (playerNumber, status); });
}

void StreamingLoadListener::relay (std::function<void (YvqStreamingManager&)> call)
{
    // The shared facade is released on the main thread, so it is looked up
    // there: a download thread never holds it.
    YvqStreamingManager::callbackOnMainThread ([call = std::move (call)] {
        // Null when the facade was released before the queued call ran; the report is then
        // dropped.
        if (auto* facade = YvqStreamingManager::existingManager())
            call (*facade);
    });
}

} // namespace streaming
