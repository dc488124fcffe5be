#pragma once

#include <juce_core/juce_core.h>

namespace soundcloud
{

// The authenticated HTTP exchanges of the SoundCloud client. A URL's
// parameters go into the query string for GET and into the form-encoded body
// for POST and PUT. The status receives the HTTP status, or -1 when no
// response arrived; either pointer may be null.
//
// Threads: any thread except the audio thread; every call blocks for its
// request.
class SoundCloudHttp
{
public:
    virtual ~SoundCloudHttp() = default;

    virtual juce::String get (const juce::URL& url, int* status, juce::StringPairArray* headers) = 0;
    virtual juce::String post (const juce::URL& url, int* status, juce::StringPairArray* headers) = 0;
    virtual juce::String put (const juce::URL& url, int* status, juce::StringPairArray* headers) = 0;

    virtual juce::URL apiUrl() const = 0;
    virtual juce::URL partnerApiUrl() const = 0;
    virtual juce::String getClientId() const = 0;

    // Whether a link the service sent (a next-page link) points at one of its
    // API hosts, so that it may be fetched with the credentials.
    virtual bool isApiLink (const juce::String& url) const = 0;

    // Records what a reply the caller read was wrong with (a list reply that
    // is not JSON), for the caller's diagnostics; nothing by default.
    virtual void noteFailure (const juce::String& /*what*/) {}
};

} // namespace soundcloud
