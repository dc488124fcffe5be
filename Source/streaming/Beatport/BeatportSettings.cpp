/*
 * Builds the Beatport service's set-up by laying non-empty user defaults over the values it starts
 * with. The result keeps raw pointers to the shared web log-in and to the caller's defaults, so
 * both have to outlive its use.
 */
#include "BeatportSettings.h"

#include "Source/Platform/Foundation/DocumentsFolder.h"
#include "Source/Platform/Foundation/UserDefaults.h"
#include "Source/Platform/WebLogin/WebLogin.h"

namespace streaming
{

namespace
{
juce::String text (platform::UserDefaults& defaults, const juce::String& key)
{
    const auto value = defaults.objectForKey (key);
    // An unset key reads as empty text, so callers need one test for unset and empty alike.
    return value.isVoid() ? juce::String() : value.toString();
}
} // namespace

juce::File BeatportSettings::dataFolder()
{
    return juce::File (platform::DocumentsFolder::get()).getChildFile (".beatport");
}

BeatportService::Setup BeatportSettings::setup (platform::UserDefaults& defaults)
{
    BeatportService::Setup setup;
    setup.config.environment = 0;
    // "debug_networking" is looked up as "beatport.debug_networking" but stored under its bare
    // key.
    for (const char* key : clientKeys)
        if (const auto value = text (defaults, juce::String ("beatport.") + key); value.isNotEmpty())
            setup.config.values[key] = value.toStdString();
    setup.dataFolder = dataFolder();
    setup.login = &platform::WebLogin::shared();
    setup.defaults = &defaults;
    if (const auto id = text (defaults, clientId); id.isNotEmpty())
        setup.clientId = id;
    if (const auto redirect = text (defaults, redirectUri); redirect.isNotEmpty())
        setup.redirectUri = redirect;
    return setup;
}

} // namespace streaming
