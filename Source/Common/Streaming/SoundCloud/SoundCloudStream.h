#pragma once

#include "SoundCloudRecords.h"
#include "Source/Platform/Url/HttpInputStream.h"

namespace soundcloud
{

// Reads a SoundCloud track from its stream URL in blocks of at most 98,304
// bytes, each with its own request for "Range: bytes=a-b". open() learns the
// track's length: Content-Length of a HEAD request, or the total of a one-byte
// range's Content-Range; a server that announces neither fails with -1.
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

protected:
    int readFromNetwork (char* destination, int bytes) override;

private:
    const MediaInfo mediaInfo;
};

} // namespace soundcloud
