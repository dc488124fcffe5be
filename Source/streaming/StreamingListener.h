#pragma once

#include <juce_core/juce_core.h>

namespace streaming
{

enum SignInErrorType : int
{
    partnerClientFailure = 0,
    accountCheckFailed = 1,
    emptyAuthorisationCode = 3
};

// Told of a streaming service's log-in changes and errors. Callbacks run
// synchronously on the thread that raised them (a list operation's worker, the
// main thread or a download thread); listeners that touch the screens hand
// the work to the main thread themselves.
class StreamingListener
{
public:
    virtual ~StreamingListener() = default;

    virtual void didLogin() {}
    virtual void didLoginCancel() {}
    virtual void didLoginError (SignInErrorType) {}
    virtual void didLogout() {}
    virtual void didRefresh() {}
    virtual void didStreamError (const juce::String& /*location*/) {}
    virtual void didDownloadLimitError() {}
    virtual void didDownloadStorageError() {}
    virtual void didLicenseError() {}
    virtual void didPlaybackCall() {}
};

} // namespace streaming
