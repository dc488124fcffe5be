#pragma once

#include "CueSheetTrackList.h"
#include "Source/Platform/Url/UrlSession.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>
#include <vector>

namespace vqxfrm
{

// The SoundCloud requests of the upload flow: the account check, the
// refresh-token request and the upload of a recording. The credentials are
// the streaming side's (the caller hands them in); the access token travels
// only in the Authorization header, never in a URL. It sends nothing itself.
//
// Threads: any thread except the audio thread; setup() once at start-up.
class SoundcloudApi
{
public:
    struct Config
    {
        juce::String apiBaseUrl { "https://api.soundcloud.com" };
    };

    static void setup (const Config& config);
    static Config getConfig();

    // "Authorization: OAuth " + the token (no header for an empty token).
    static void authorise (platform::UrlRequest& request, const juce::String& accessToken);

    // GET <api>/me with the token in the Authorization header.
    static platform::UrlRequest createMeHttp (const juce::String& accessToken);
    // POST <api>/oauth2/token/ of a multipart body (from
    // createRefreshTokenHttpBody), bounded to 10 s.
    static platform::UrlRequest createOauth2Http (const std::string& body, const std::string& contentType);
    // The refresh grant's multipart body: client_id, client_secret,
    // grant_type "refresh_token" and refresh_token; `contentType` receives
    // the body's content type with its boundary.
    static std::string createRefreshTokenHttpBody (const juce::String& refreshToken, const juce::String& clientId,
                                                   const juce::String& clientSecret, std::string& contentType);
    static juce::String getTokenFromJson (const std::string& reply);
    static juce::String getRefreshTokenFromJson (const std::string& reply);

    // One line per entry, numbered from 1: "n. PERFORMER - TITLE [INDEX]\n".
    static juce::String descriptionText (const std::vector<TrackListEntry>& entries);

    // Writes the upload body to `bodyFile`: track[title], track[sharing]
    // "public", track[description], track[artwork_data] (the PNG, "user.png")
    // and track[asset_data] (the bytes of `audio` under `fileName`,
    // "audio/mp4"). Nothing when the body cannot be written or `cancelled`
    // says so.
    static std::optional<platform::UrlRequest> createUploadFile (const juce::String& accessToken, const juce::File& bodyFile,
                                                                 const juce::File& audio, const juce::String& fileName,
                                                                 const juce::String& title, const std::string& artworkPng,
                                                                 const std::vector<TrackListEntry>& entries,
                                                                 const std::function<bool()>& cancelled = {});
};

} // namespace vqxfrm
