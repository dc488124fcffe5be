#pragma once

#include "SoundCloudHttp.h"
#include "SoundCloudRecords.h"

#include <functional>
#include <mutex>

namespace platform
{
class SecretStore;
}

namespace soundcloud
{

// The SoundCloud client's configuration, the OAuth credentials of the
// signed-in account and the account record; runs every exchange of the
// client. Credentials are kept in one secret (a 0600 file) across launches,
// never in the settings, a log line or a URL: the access token travels only
// in the Authorization header, and only to the two API hosts.
//
// Threads: any thread except the audio thread. Requests block their caller.
// The credential fields are guarded by a lock, so a request that runs while a
// refresh replaces them sees the old set or the new one.
class SoundCloudAuth : public SoundCloudHttp
{
public:
    struct Config
    {
        juce::String responseType { "code" };
        juce::String clientId, clientSecret;
        juce::String redirectUri;       // scheme "://" web domain
        juce::String authorizeUrl;      // the web site's ".../connect"
        juce::String apiBaseUrl;        // scheme and host, no trailing "/"
        juce::String tokenPath { "oauth2/token" };
        juce::String partnerApiBaseUrl; // scheme and host
    };

    // Milliseconds since 1970-01-01 00:00 UTC.
    using Clock = std::function<juce::int64()>;
    static juce::int64 wallClockMs();

    // Refresh when the token expires within this many ms.
    static constexpr juce::int64 kRefreshMarginMs = 300000;
    // The secret that holds the credentials.
    static constexpr const char* kSecretName = "soundcloud-credentials";

    // `secrets` may be null (nothing is stored); it must outlive the object.
    SoundCloudAuth (Config config, const platform::SecretStore* secrets, Clock clock = wallClockMs);

    const Config& getConfig() const noexcept { return config; }

    juce::String get (const juce::URL& url, int* status, juce::StringPairArray* headers) override;
    juce::String post (const juce::URL& url, int* status, juce::StringPairArray* headers) override;
    juce::String put (const juce::URL& url, int* status, juce::StringPairArray* headers) override;
    juce::URL apiUrl() const override { return juce::URL (config.apiBaseUrl); }
    juce::URL partnerApiUrl() const override { return juce::URL (config.partnerApiBaseUrl); }
    juce::String getClientId() const override { return config.clientId; }
    bool isApiLink (const juce::String& url) const override;

    // Brings back the stored credentials (true when a record was stored).
    bool load();
    // Stores the credentials in memory.
    bool save() const;
    // Forgets the credentials, stored and in memory; the account record stays.
    void clear();

    // "Authorization: " + token type + " " + access token.
    juce::String authorizationHeader() const;

    // Takes a token response; false (and nothing changes) when it carries no
    // access token, as an error document does.
    bool readTokenResponse (const juce::String& text);

    // Exchanges the code of a log-in redirect for tokens: the
    // authorisation-code grant, form-encoded. True when a token response was
    // read.
    bool exchangeCode (const juce::String& code);

    // The refresh-token grant; true when a new token response was read. A
    // rejected refresh keeps the tokens held.
    bool refresh();
    // Refreshes, and stores the result, when the token expires within
    // kRefreshMarginMs.
    void refreshIfExpiring();

    // The account requests: fetchMe reads the signed-in account (an empty
    // text on success, else an error text); fetchFeatures reads whether its
    // plan allows streaming.
    juce::String fetchMe (int* status);
    void fetchFeatures();

    // The log-in page for a redirect carrying `state`; every value encoded.
    juce::String loginPageUrl (const juce::String& state) const;

    juce::String getAccessToken() const;
    juce::String getRefreshToken() const;
    juce::String getAuthorizationCode() const;
    void setAuthorizationCode (const juce::String& code);
    juce::int64 getExpiry() const;
    User getAccount() const;

    // What the last request failed on: "HTTP 503" for a status of 400 or
    // more, or the transport's account of a request that got no reply
    // (certificate refused, host unreachable, time-out); empty after one
    // that was answered. noteFailure sets it for a transfer of the caller's
    // own (a track's bytes).
    juce::String getLastFailure() const;
    void noteFailure (const juce::String& what) override;

private:
    juce::String send (const char* method, const juce::URL& url, int* status, juce::StringPairArray* headers,
                       bool authorised);
    juce::String postToken (const juce::StringPairArray& fields, int* status);

    const Config config;
    const platform::SecretStore* const secrets;
    const Clock clock;

    mutable std::mutex lock;
    juce::String authorizationCode, accessToken, tokenType, scope, refreshToken;
    juce::int64 expiry = 0;
    User account;
    juce::String lastFailure;
};

} // namespace soundcloud
