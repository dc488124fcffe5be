#pragma once

#include "SoundCloudService.h"
#include "Source/Platform/Url/UrlSession.h"

namespace platform
{
class SecretStore;
class UserDefaults;
} // namespace platform

namespace streaming
{

// The settings of the streaming clients, read from the user defaults with
// their defaults. Secrets (log-in tokens, the client secret) are never
// settings: they live in the secret folder beside the settings file.
//
// Threads: any thread except the audio thread.
struct SoundCloudSettings
{
    static constexpr const char* clientId = "soundcloud.client_id";
    static constexpr const char* clientSecret = "soundcloud.client_secret";
    static constexpr const char* redirectScheme = "soundcloud.redirect_scheme";
    static constexpr const char* webDomain = "soundcloud.web_domain";
    static constexpr const char* webUrl = "soundcloud.web_url";
    static constexpr const char* apiUrl = "soundcloud.api_url";
    static constexpr const char* partnerApiUrl = "soundcloud.partner_api_url";
    static constexpr const char* caFile = "url.ca_file";
    static constexpr const char* connectTimeoutMs = "url.connect_timeout_ms";
    static constexpr const char* lowSpeedSeconds = "url.low_speed_seconds";
    static constexpr const char* totalTimeoutMs = "url.total_timeout_ms";
    static constexpr const char* browserCommand = "login.browser_command";
    static constexpr const char* loginTimeoutSeconds = "login.timeout_s";

    static constexpr const char* defaultRedirectScheme = "wsyi-z5rgt9nj";

    // The service's configuration: the redirect URI is the scheme, "://"
    // and the web domain; the log-in page is the web site's "/connect".
    // With `secrets`, the client secret is the secret "soundcloud-client-secret";
    // one found in the settings file is moved there (and out of the file).
    static soundcloud::SoundCloudAuth::Config config (platform::UserDefaults& defaults,
                                                      const platform::SecretStore* secrets = nullptr);
    static constexpr const char* clientSecretName = "soundcloud-client-secret";
    // Bounds and verification of every transfer.
    static platform::UrlSettings urlSettings (platform::UserDefaults& defaults);
    // The browser command split at blanks (program first; the URL is added
    // as one more argument).
    static juce::StringArray browserCommandOf (platform::UserDefaults& defaults);
    static int loginTimeoutSecondsOf (platform::UserDefaults& defaults);

    // The folder of secrets and the open-URL socket beside a settings file.
    static juce::File secretFolderFor (const juce::File& settingsFile);
    static juce::File openUrlSocketFor (const juce::File& settingsFile);
};

} // namespace streaming
