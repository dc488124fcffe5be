/*
 * Turns a Request into one blocking transfer and sorts the answer into success or a kind of
 * failure. The Response constructor does the sending and receiving; the Error constructor then
 * reads the finished response, so callers learn of a failure from its fields.
 */
#include "SpotifyHttp.h"

#include "Source/Platform/Url/UrlSession.h"

namespace spotify::http
{

namespace
{
const char* methodText (int method)
{
    switch (method)
    {
        case 1: return "POST";
        case 2: return "PUT";
        case 3: return "DELETE";
        default: return "GET";
    }
}
} // namespace

Response::Response (const Request& request)
{
    platform::UrlRequest transfer;
    transfer.method = methodText (request.method);
    const bool isGet = transfer.method == std::string ("GET");
    // For a GET the query parameters belong in the address; for the other methods they are left
    // out of it, and the post data goes in the body.
    transfer.url = request.url.toString (isGet).toStdString();

    bool namesContentType = false;
    for (const auto& line : juce::StringArray::fromLines (request.headers))
    {
        const auto trimmed = line.trim();
        if (trimmed.isEmpty())
            continue;
        namesContentType = namesContentType || trimmed.startsWithIgnoreCase ("content-type:");
        transfer.headers.push_back (trimmed.toStdString());
    }
    if (! isGet)
    {
        transfer.body = request.url.getPostData().toStdString();
        if (! namesContentType)
            transfer.headers.push_back ("Content-Type: application/x-www-form-urlencoded");
    }

    const auto reply = platform::UrlSession::perform (transfer);
    // A negative status means no HTTP answer at all; a 404 still counts as connected.
    connected = reply.status >= 0;
    if (! connected)
        return;
    statusCode = (int) reply.status;
    for (const auto& [name, value] : reply.headers)
        headers.set (name, value);
    body = juce::String::fromUTF8 (reply.body.data(), (int) reply.body.size());
}

Error::Error (const Response& response)
{
    if (! response.connected)
    {
        noConnection = true;
        return;
    }
    if (response.statusCode < 400)
        return;

    statusCode = response.statusCode;
    const auto parsed = juce::JSON::parse (response.body);
    const model::Error apiError (parsed);
    // A status in the body that differs from the HTTP status means this is not the web API's error
    // form, so the accounts service's form is tried next.
    if (apiError.status == statusCode)
    {
        message = apiError.message;
        return;
    }
    const model::AuthenticationError accountsError (parsed);
    if (accountsError.error_description.isNotEmpty())
    {
        message = accountsError.error_description;
        return;
    }
    message = response.body;
    messageIsBody = true;
}

} // namespace spotify::http
