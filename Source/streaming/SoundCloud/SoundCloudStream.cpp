#include "SoundCloudStream.h"

#include "Source/Platform/Url/UrlSession.h"

#include <cstring>

namespace soundcloud
{

namespace
{
// The total of "bytes a-b/total", or -1.
juce::int64 totalOfContentRange (const std::string& value)
{
    const auto slash = value.find ('/');
    if (value.rfind ("bytes", 0) != 0 || slash == std::string::npos || value.compare (slash + 1, 1, "*") == 0)
        return -1;
    const auto total = juce::String (value.substr (slash + 1)).getLargeIntValue();
    return total > 0 ? total : -1;
}
} // namespace

void SoundCloudStream::raiseOnFailure (const platform::UrlResponse& response)
{
    if (response.status < 0)
        raise (response.error.empty() ? juce::String ("no reply") : juce::String (response.error));
    if (response.status >= 400)
    {
        failure = "HTTP " + juce::String (response.status);
        throw platform::StreamError { (int) response.status };
    }
}

void SoundCloudStream::raise (const juce::String& what)
{
    failure = what;
    throw platform::StreamError { -1 };
}

platform::UrlRequest SoundCloudStream::requestFor (const char* method) const
{
    platform::UrlRequest request;
    request.method = method;
    request.url = mediaInfo.streamUrl.toStdString();
    request.connectTimeoutMs = kConnectTimeoutMs;
    request.abort = abort;
    return request;
}

void SoundCloudStream::open()
{
    // The length comes in the answer's headers: a server that connects but
    // does not answer within the connection bound fails the open, as one
    // that cannot be reached does.
    auto headRequest = requestFor ("HEAD");
    headRequest.totalTimeoutMs = kConnectTimeoutMs;
    const auto head = platform::UrlSession::perform (headRequest);
    raiseOnFailure (head);
    const auto announced = juce::String (head.header ("Content-Length")).getLargeIntValue();
    if (head.header ("Content-Length").empty() || announced <= 0)
    {
        auto probe = requestFor ("GET");
        probe.headers.emplace_back ("Range: bytes=0-0");
        probe.maxBodyBytes = 1;
        probe.totalTimeoutMs = kConnectTimeoutMs;
        const auto answer = platform::UrlSession::perform (probe);
        raiseOnFailure (answer);
        const auto total = totalOfContentRange (answer.header ("Content-Range"));
        if (answer.status != 206 || total <= 0)
            raise ("no length: HTTP " + juce::String (answer.status) + " without a range");
        setTotalLength (total);
        return;
    }
    setTotalLength (announced);
}

int SoundCloudStream::readFromNetwork (char* destination, int bytes)
{
    const auto start = getPosition();
    const auto end = std::min (getTotalLength(), start + bytes);
    if (start >= end)
        return 0;

    auto request = requestFor ("GET");
    request.headers.push_back ("Range: bytes=" + std::to_string (start) + "-" + std::to_string (end - 1));
    request.maxBodyBytes = (size_t) (end - start);
    const auto response = platform::UrlSession::perform (request);
    raiseOnFailure (response);
    // A server that ignores the range sends the resource from its start.
    if (response.status != 206 && start != 0)
        raise ("HTTP " + juce::String (response.status) + " to a range request");
    const auto got = std::min (response.body.size(), (size_t) (end - start));
    std::memcpy (destination, response.body.data(), got);
    return (int) got;
}

} // namespace soundcloud
