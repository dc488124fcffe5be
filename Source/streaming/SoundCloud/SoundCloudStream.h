#pragma once

#include "SoundCloudRecords.h"
#include "Source/Platform/Url/HttpInputStream.h"
#include "Source/Platform/Url/UrlSession.h"

#include <atomic>

namespace soundcloud
{

// Reads a SoundCloud track from its stream URL in blocks of at most 98,304
// bytes, each with its own request for "Range: bytes=a-b". open() learns the
// track's length: Content-Length of a HEAD request, or the total of a one-byte
// range's Content-Range; a server that announces neither, or does not answer
// within the connection bound, fails with -1.
// A block answered with status 400 or more raises that status
// (platform::StreamError), no answer raises -1; a connection that ends early
// gives a short block and the next read resumes where it ended.
//
// Threads: the download thread that owns it; reads block for the network.
class SoundCloudStream : public platform::HttpInputStream
{
public:
    static constexpr long kConnectTimeoutMs = 10000;

    explicit SoundCloudStream (MediaInfo info) : mediaInfo (std::move (info)) {}

    // Raises platform::StreamError when the length cannot be learnt.
    void open();

    const MediaInfo& getMediaInfo() const noexcept { return mediaInfo; }

    // A flag another thread sets to end the request under way at once (it
    // then fails as if no answer came); may be null.
    void setAbortFlag (const std::atomic<bool>* flag) noexcept { abort = flag; }

    // What the request that raised platform::StreamError failed on: "HTTP
    // 404", the transport's account of a request that got no reply, or what
    // was wrong with the reply.
    const juce::String& getFailure() const noexcept { return failure; }

protected:
    int readFromNetwork (char* destination, int bytes) override;

private:
    platform::UrlRequest requestFor (const char* method) const;
    // Raises platform::StreamError, noting why, when `response` failed.
    void raiseOnFailure (const platform::UrlResponse& response);
    [[noreturn]] void raise (const juce::String& what);

    const MediaInfo mediaInfo;
    const std::atomic<bool>* abort = nullptr;
    juce::String failure;
};

} // namespace soundcloud
