#pragma once

namespace streaming
{

// What the streaming facade hears of a service's log-in and fetch events,
// each with the id of the service that raised it (0 SoundCloud, 1 Beatport).
// Every operation is optional: the defaults ignore the event.
//
// Threads: called on the main (message) thread only, by the service's
// StreamingCallbackHandler.
class StreamingDelegate
{
public:
    virtual ~StreamingDelegate() = default;

    virtual void didLogin (int /*serviceID*/) {}
    virtual void didLoginCancel (int /*serviceID*/) {}
    virtual void didLoginError (int /*serviceID*/) {}
    virtual void didLogout (int /*serviceID*/) {}
    virtual void didRefresh (int /*serviceID*/) {}
    virtual void didiStreamError (int /*serviceID*/) {}
    virtual void didDownloadLimitError (int /*serviceID*/) {}
    virtual void didDownloadStorageError (int /*serviceID*/) {}
    virtual void didPlaybackCall (int /*serviceID*/) {}
};

} // namespace streaming
