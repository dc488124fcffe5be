#pragma once

#include "BeatportService.h"

namespace platform
{
class UserDefaults;
}

namespace streaming
{

// The Beatport service's set-up from the settings, the same for the
// application and the command-line tool, so that a log-in one keeps is the
// other's: the partner client's data folder is the documents folder's
// ".beatport"; each setting below that is set replaces the service's own
// value.
//
// Threads: any thread except the audio thread.
struct BeatportSettings
{
    static constexpr const char* clientId = "beatport.client_id";
    static constexpr const char* redirectUri = "beatport.redirect_uri";
    // The partner client's own settings, "beatport." and its key.
    static constexpr const char* clientKeys[] = { "api_url", "http_timeout", "debug_networking" };

    // With `defaults` as the service's defaults.
    static BeatportService::Setup setup (platform::UserDefaults& defaults);
    static juce::File dataFolder();
};

} // namespace streaming
