// Feeds arbitrary bytes to the Spotify client as an answer body: the first
// two bytes choose the HTTP status, the rest is the body. The classification
// must keep its invariants (an answer of 400 or more is never OK and keeps
// its status; below 400 is OK with status 200) and every model must parse it
// and write it back without harm.

#include "Source/streaming/Spotify/SpotifyHttp.h"

#include <cstdio>
#include <cstdlib>

namespace
{
void check (bool condition, const char* what)
{
    if (! condition)
    {
        std::fprintf (stderr, "spotify models fuzzer: %s\n", what);
        std::abort();
    }
}

template <typename T>
void parseAndWrite (const juce::var& json)
{
    T model (json);
    const auto problem = model.parse();
    check (problem.isEmpty() || problem == spotify::model::Model::kInvalidJson, "unknown parse result");
    T again;
    again.loadFromText (model.toFileText());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    spotify::http::Response response;
    response.connected = true;
    response.statusCode = 100 + ((data[0] << 8) | data[1]) % 500;
    response.body = juce::String::fromUTF8 (reinterpret_cast<const char*> (data + 2), (int) size - 2);

    const spotify::http::Error error (response);
    if (response.statusCode >= 400)
    {
        check (! error.isOk(), "a failed answer read as OK");
        check (error.statusCode == response.statusCode, "the status of a failed answer was lost");
        check (! error.messageIsBody || error.message == response.body, "a body message that is not the body");
    }
    else
    {
        check (error.isOk() && error.statusCode == 200, "an answer below 400 read as failed");
    }
    const spotify::http::Result<spotify::model::UserPrivate> user (response);
    const spotify::http::Result<spotify::model::Token> token (response);

    const auto json = juce::JSON::parse (response.body);
    parseAndWrite<spotify::model::Token> (json);
    parseAndWrite<spotify::model::UserPrivate> (json);
    parseAndWrite<spotify::model::Error> (json);
    parseAndWrite<spotify::model::AuthenticationError> (json);
    return 0;
}
