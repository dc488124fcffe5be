#include "SoundCloudSettings.h"

#include "Source/Platform/Foundation/SecretStore.h"
#include "Source/Platform/Foundation/UserDefaults.h"

namespace streaming
{

namespace
{
juce::String text (platform::UserDefaults& defaults, const char* key, const char* fallback)
{
    const auto value = defaults.objectForKey (key);
    return value.isVoid() || value.toString().isEmpty() ? juce::String (fallback) : value.toString();
}

juce::int64 number (platform::UserDefaults& defaults, const char* key, juce::int64 fallback)
{
    const auto value = defaults.objectForKey (key);
    if (value.isVoid())
        return fallback;
    const auto parsed = value.isString() ? value.toString().getLargeIntValue() : (juce::int64) value;
    return parsed > 0 ? parsed : fallback;
}
} // namespace

soundcloud::SoundCloudAuth::Config SoundCloudSettings::config (platform::UserDefaults& defaults,
                                                                const platform::SecretStore* secrets)
{
    soundcloud::SoundCloudAuth::Config c;
    c.clientId = text (defaults, clientId, "");
    c.clientSecret = text (defaults, clientSecret, "");
    if (secrets != nullptr)
    {
        // A secret in the settings file is moved to the private folder.
        if (c.clientSecret.isNotEmpty() && secrets->write (clientSecretName, c.clientSecret.toStdString()))
            defaults.removeObjectForKey (clientSecret);
        if (const auto stored = secrets->read (clientSecretName); ! stored.empty())
            c.clientSecret = juce::String::fromUTF8 (stored.c_str());
    }
    c.redirectUri = text (defaults, redirectScheme, defaultRedirectScheme) + "://" + text (defaults, webDomain, "soundcloud.com");
    c.authorizeUrl = text (defaults, webUrl, "https://soundcloud.com") + "/connect";
    c.apiBaseUrl = text (defaults, apiUrl, "https://api.soundcloud.com");
    c.partnerApiBaseUrl = text (defaults, partnerApiUrl, "https://api-v2.soundcloud.com");
    return c;
}

platform::UrlSettings SoundCloudSettings::urlSettings (platform::UserDefaults& defaults)
{
    platform::UrlSettings s;
    s.caFile = text (defaults, caFile, "").toStdString();
    s.connectTimeoutMs = (long) number (defaults, connectTimeoutMs, s.connectTimeoutMs);
    s.lowSpeedSeconds = (long) number (defaults, lowSpeedSeconds, s.lowSpeedSeconds);
    s.totalTimeoutMs = (long) number (defaults, totalTimeoutMs, s.totalTimeoutMs);
    return s;
}

juce::StringArray SoundCloudSettings::browserCommandOf (platform::UserDefaults& defaults)
{
    auto words = juce::StringArray::fromTokens (text (defaults, browserCommand, "xdg-open"), " ", "\"");
    words.removeEmptyStrings();
    for (auto& word : words)
        word = word.unquoted();
    return words;
}

int SoundCloudSettings::loginTimeoutSecondsOf (platform::UserDefaults& defaults)
{
    return (int) number (defaults, loginTimeoutSeconds, 600);
}

juce::File SoundCloudSettings::secretFolderFor (const juce::File& settingsFile)
{
    return platform::SecretStore::folderBeside (settingsFile);
}

juce::File SoundCloudSettings::openUrlSocketFor (const juce::File& settingsFile)
{
    return settingsFile.getSiblingFile (settingsFile.getFileNameWithoutExtension() + ".run").getChildFile ("open-url.sock");
}

} // namespace streaming
