#pragma once

#include "CueSheetTrackList.h"
#include "Source/Platform/Url/UrlSession.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>
#include <vector>

namespace platform
{
class SecretStore;
class UserDefaults;
class WebLogin;
} // namespace platform

namespace vqxfrm
{

// The requests that publish a recording on Mixcloud, and the account's
// access token. It sends nothing itself: the upload flow sends the requests
// and reads the replies.
//
// The token lives in the secret store (a 0600 file), never in the settings
// file, and reaches the service only in the upload URL's query (the form the
// service takes), which goes out over HTTPS only and is never logged. The
// client id and secret come from the configuration (the client secret from
// the secret store), never from the source.
//
// Threads: any thread except the audio thread; setup() is called once at
// start-up before any other call (a lock guards the configuration).
class MixcloudApi
{
public:
    struct Config
    {
        juce::String webBaseUrl { "https://www.mixcloud.com" };
        juce::String apiBaseUrl { "https://api.mixcloud.com" };
        juce::String clientId, clientSecret;
        // The application's URL scheme, so that the redirect comes back to it.
        juce::String redirectUri { "wsyi-z5rgt9nj://mixcloud.com" };
    };

    static constexpr const char* kTokenSecretName = "mixcloud-token";
    static constexpr const char* kClientSecretName = "mixcloud-client-secret";
    // Where earlier versions kept the token, in the settings file.
    static constexpr const char* kLegacyTokenKey = "MixcloudToken";

    // Settings keys of the configuration.
    static constexpr const char* kClientIdKey = "mixcloud.client_id";
    static constexpr const char* kClientSecretKey = "mixcloud.client_secret";
    static constexpr const char* kWebUrlKey = "mixcloud.web_url";
    static constexpr const char* kApiUrlKey = "mixcloud.api_url";
    static constexpr const char* kRedirectUriKey = "mixcloud.redirect_uri";

    // `secrets` may be null (no token is kept); it must outlive every call.
    static void setup (const Config& config, const platform::SecretStore* secrets);
    static Config getConfig();
    // The configuration from the settings. A client secret or a token found
    // in the settings file is moved into `secrets` and out of the file.
    static Config configFrom (platform::UserDefaults& defaults, const platform::SecretStore* secrets);

    // The log-in page for a redirect carrying `state`; every value encoded.
    static juce::String loginUrl (const juce::String& state);
    // The access-token request for a log-in redirect, or nothing when the
    // redirect is not Mixcloud's (it must begin with the redirect URI), has
    // no "code" parameter, or does not carry the state of the open log-in
    // page (`login` accepts each state once, so one code is exchanged once).
    static std::optional<platform::UrlRequest> createOauthRequest (const juce::String& redirect, platform::WebLogin& login);
    // The access-token address of a code.
    static std::string oauthUrl (const juce::String& code);
    // The value of "access_token" of a reply, or empty.
    static juce::String getTokenFromJson (const std::string& reply);

    static bool storeToken (const juce::String& token);
    static juce::String readToken();
    static void deleteToken();

    // Writes the upload body to `bodyFile`: "name", per entry
    // "sections-<i>-artist", "-song" and "-start_time" (whole seconds),
    // "picture" (the PNG `artworkPng`, "user.png") and "mp3" (the bytes of
    // `audio` under `fileName`, "audio/mp4"). Nothing when the body cannot be
    // written or `cancelled` says so.
    static std::optional<platform::UrlRequest> createUploadFile (const juce::File& bodyFile, const juce::File& audio,
                                                                 const juce::String& fileName, const juce::String& title,
                                                                 const std::string& artworkPng,
                                                                 const std::vector<TrackListEntry>& entries,
                                                                 const std::function<bool()>& cancelled = {});
};

} // namespace vqxfrm
