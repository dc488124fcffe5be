#include "SpotifySettings.h"

#include "Source/Platform/Foundation/UserDefaults.h"

namespace spotify
{

namespace
{
juce::String text (platform::UserDefaults& defaults, const char* key, const char* fallback)
{
    const auto value = defaults.stringForKey (key);
    return value.isEmpty() ? juce::String (fallback) : value;
}
} // namespace

SpotifyAuthManager::Config SpotifySettings::config (platform::UserDefaults& defaults)
{
    SpotifyAuthManager::Config c;
    c.clientId = text (defaults, clientId, "");
    c.basicCredential = text (defaults, basicCredential, "");
    c.accountsBaseUrl = text (defaults, accountsUrl, "https://accounts.spotify.com");
    c.apiBaseUrl = text (defaults, apiUrl, "https://api.spotify.com/v1");
    return c;
}

} // namespace spotify
