#pragma once

#include "SpotifyAuthManager.h"

namespace platform
{
class UserDefaults;
}

namespace spotify
{

// The Spotify client's configuration read from the settings. The client id
// and the Basic credential (Base-64 of "client id:client secret") are
// settings like the other services' client credentials, empty by default;
// the user's tokens are never settings (they live in the manager's private
// folder).
//
// Threads: any thread except the audio thread.
struct SpotifySettings
{
    static constexpr const char* clientId = "spotify.client_id";
    static constexpr const char* basicCredential = "spotify.basic_credential";
    static constexpr const char* accountsUrl = "spotify.accounts_url";
    static constexpr const char* apiUrl = "spotify.api_url";

    static SpotifyAuthManager::Config config (platform::UserDefaults& defaults);
};

} // namespace spotify
