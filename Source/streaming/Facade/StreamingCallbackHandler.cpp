/*
 * Carries a service's events to a delegate on the main thread. Each listener event names the
 * matching delegate method, and onMainThread binds it to the service's id and hands it to the
 * facade's main-thread callback. When that runs, the shared target checks under its lock that the
 * delegate is still attached before calling it.
 */
#include "StreamingCallbackHandler.h"

#include "YvqStreamingManager.h"

namespace streaming
{

void StreamingCallbackHandler::Target::deliver (const std::function<void (StreamingDelegate&)>& call)
{
    // Held during the call as well, so detach on another thread waits for a running delivery. The
    // lock is recursive because the delegate may detach, or raise a further event, from inside its
    // own call.
    const std::lock_guard<std::recursive_mutex> held (lock);
    if (delegate != nullptr)
        call (*delegate);
}

void StreamingCallbackHandler::Target::detach()
{
    const std::lock_guard<std::recursive_mutex> held (lock);
    delegate = nullptr;
}

StreamingCallbackHandler::StreamingCallbackHandler (int id, std::shared_ptr<Target> t) : serviceID (id), target (std::move (t))
{
}

void StreamingCallbackHandler::onMainThread (void (StreamingDelegate::*event) (int))
{
    // The queued call holds the target, never the handler, which may be gone
    // by the time it runs.
    auto deliver = [to = target, id = serviceID, event] { to->deliver ([&] (StreamingDelegate& d) { (d.*event) (id); }); };
    YvqStreamingManager::callbackOnMainThread (std::move (deliver));
}

void StreamingCallbackHandler::didLogin() { onMainThread (&StreamingDelegate::didLogin); }
void StreamingCallbackHandler::didLoginCancel() { onMainThread (&StreamingDelegate::didLoginCancel); }
// The error type stops here: the delegate learns only which service failed.
void StreamingCallbackHandler::didLoginError (SignInErrorType) { onMainThread (&StreamingDelegate::didLoginError); }
void StreamingCallbackHandler::didLogout() { onMainThread (&StreamingDelegate::didLogout); }
void StreamingCallbackHandler::didRefresh() { onMainThread (&StreamingDelegate::didRefresh); }
void StreamingCallbackHandler::didStreamError (const juce::String&) { onMainThread (&StreamingDelegate::didiStreamError); }
void StreamingCallbackHandler::didDownloadLimitError() { onMainThread (&StreamingDelegate::didDownloadLimitError); }
void StreamingCallbackHandler::didDownloadStorageError() { onMainThread (&StreamingDelegate::didDownloadStorageError); }
void StreamingCallbackHandler::didPlaybackCall() { onMainThread (&StreamingDelegate::didPlaybackCall); }

} // namespace streaming
