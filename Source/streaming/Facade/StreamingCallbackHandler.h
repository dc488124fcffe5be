#pragma once

#include "StreamingDelegate.h"

#include "Source/streaming/StreamingListener.h"

#include <functional>
#include <memory>
#include <mutex>

namespace streaming
{

// Turns one service's listener events, raised on whatever thread the service
// runs, into calls of a StreamingDelegate on the main thread with the
// service's id. An event raised on the main thread reaches the delegate
// before the event returns; one raised elsewhere is queued on the main queue
// and arrives later, in the order of raising.
//
// The delegate is reached through a Target that the delegate's owner shares
// with its handlers: detach() under the target's lock makes every event still
// queued skip the call, so the delegate may go while events are in flight.
//
// Threads: events on any thread; delivery on the main thread under the
// target's recursive lock.
class StreamingCallbackHandler : public StreamingListener
{
public:
    struct Target
    {
        explicit Target (StreamingDelegate* d) : delegate (d) {}

        // Runs `call` with the delegate under the lock, unless detached.
        void deliver (const std::function<void (StreamingDelegate&)>& call);
        // After this returns no delivery reaches the delegate.
        void detach();

    private:
        std::recursive_mutex lock;
        StreamingDelegate* delegate; // guarded by lock
    };

    StreamingCallbackHandler (int serviceID, std::shared_ptr<Target> target);

    int getServiceID() const noexcept { return serviceID; }

    void didLogin() override;
    void didLoginCancel() override;
    void didLoginError (SignInErrorType) override;
    void didLogout() override;
    void didRefresh() override;
    void didStreamError (const juce::String& location) override;
    void didDownloadLimitError() override;
    void didDownloadStorageError() override;
    void didPlaybackCall() override;

private:
    void onMainThread (void (StreamingDelegate::*event) (int));

    const int serviceID;
    const std::shared_ptr<Target> target;
};

} // namespace streaming
