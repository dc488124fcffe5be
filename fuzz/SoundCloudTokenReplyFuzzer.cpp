// Feeds arbitrary bytes to the SoundCloud client as a token reply: it must
// either take an access token (with the expiry from the injected clock and a
// lifetime of any size) or leave the credentials exactly as they were.

#include "Source/streaming/SoundCloud/SoundCloudAuth.h"

#include <cstdio>
#include <cstdlib>

namespace
{
void check (bool condition, const char* what)
{
    if (! condition)
    {
        std::fprintf (stderr, "token-reply fuzzer: %s\n", what);
        std::abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    soundcloud::SoundCloudAuth auth ({}, nullptr, [] { return (juce::int64) 1700000000000; });
    check (auth.readTokenResponse (R"({"access_token":"before","expires_in":60,"refresh_token":"r"})"), "seed reply refused");
    const auto reply = juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) size);
    if (! auth.readTokenResponse (reply))
    {
        check (auth.getAccessToken() == "before", "a refused reply changed the access token");
        check (auth.getRefreshToken() == "r", "a refused reply changed the refresh token");
        check (auth.getExpiry() == 1700000060000, "a refused reply changed the expiry");
    }
    else
        check (auth.getAccessToken().isNotEmpty(), "an accepted reply without a token");
    return 0;
}
