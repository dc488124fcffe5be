#pragma once

#include "SpotifyModels.h"

#include <juce_core/juce_core.h>

namespace spotify::http
{

// One request of the Spotify client: method 0 GET, 1 POST, 2 PUT,
// 3 DELETE (any other value is sent as GET), the full address, and extra
// header lines ("Name: value", one per line). A POST body travels as the
// URL's post data.
struct Request
{
    Request (int methodIn, juce::URL urlIn) : method (methodIn), url (std::move (urlIn)) {}
    virtual ~Request() = default;

    int method = 0;
    juce::URL url;
    juce::String headers;
};

// Performs a request on the calling thread (blocking until the whole body is
// read or the transport gives up) through the system's URL layer. Methods
// other than GET send the post data form-encoded unless the header lines
// name a content type.
struct Response
{
    Response() = default;
    explicit Response (const Request& request);
    virtual ~Response() = default;

    bool connected = false;
    int statusCode = 0;
    juce::StringPairArray headers;
    juce::String body; // empty when not connected
};

// The client's error record; the default is success.
struct Error
{
    Error() = default;
    // Classifies a response: no response sets noConnection; a status below
    // 400 is success (statusCode then reads 200 whatever it was); 400 or
    // more keeps the status and takes the web API's error message when its
    // status agrees, else the accounts service's error description, else
    // the whole body (messageIsBody).
    explicit Error (const Response& response);
    virtual ~Error() = default;

    bool isOk() const noexcept
    {
        return code == 0 && ! unauthorised && ! noConnection && statusCode < 400 && message.isEmpty() && ! messageIsBody;
    }

    int code = 0; // 1: the account's product is not premium
    bool unauthorised = false;
    bool noConnection = false;
    int statusCode = 200;
    juce::String message;
    bool messageIsBody = false;
};

// An error and the model parsed from the answer; the body is parsed only
// when the error is OK (an answer that is no JSON object gives an empty
// model beside an OK error).
template <typename T>
struct Result
{
    Result() = default;
    explicit Result (const Response& response) : error (response)
    {
        if (error.isOk())
            value = T (juce::JSON::parse (response.body));
    }
    virtual ~Result() = default;

    Error error;
    T value;
};

} // namespace spotify::http
