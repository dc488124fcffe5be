/*
 * Builds the addresses and requests for a Mixcloud log-in and upload, and keeps the access token
 * in a secret store. A log-in starts at loginUrl; createOauthRequest turns the redirect into a
 * token request, and the reply's token passes through getTokenFromJson to storeToken.
 * createUploadFile reads that token back when it forms the upload address. The configuration and
 * the store pointer are shared statics behind one mutex, and callers work on copies, so setup must
 * run before the log-in and upload steps.
 */
#include "MixcloudApi.h"

#include "MultipartFormWriter.h"
#include "Source/Platform/Foundation/SecretStore.h"
#include "Source/Platform/Foundation/UserDefaults.h"
#include "Source/Platform/WebLogin/WebLogin.h"

#include <mutex>

namespace vqxfrm
{

namespace
{
std::mutex mixcloudSetupLock;
MixcloudApi::Config mixcloudConfig;
const platform::SecretStore* secretStore = nullptr;

const platform::SecretStore* secrets()
{
    // The lock covers only the copying of the pointer, so calls on the store run outside it.
    const std::lock_guard<std::mutex> guard (mixcloudSetupLock);
    return secretStore;
}

// The decoded query items of an address ("a=1&b=2" after "?", before "#").
juce::StringPairArray queryOf (const juce::String& url)
{
    juce::StringPairArray items (true);
    const auto query = url.fromFirstOccurrenceOf ("?", false, false).upToFirstOccurrenceOf ("#", false, false);
    for (const auto& pair : juce::StringArray::fromTokens (query, "&", ""))
    {
        // Splitting comes before decoding, so an encoded %26 stays inside its value. A pair
        // without an equals sign gives its whole text as the name and an empty value.
        const auto name = juce::URL::removeEscapeChars (pair.upToFirstOccurrenceOf ("=", false, false));
        // The first of two equal names wins: code=a&code=b gives a.
        if (pair.isNotEmpty() && ! items.containsKey (name))
            items.set (name, juce::URL::removeEscapeChars (pair.fromFirstOccurrenceOf ("=", false, false)));
    }
    return items;
}

std::string utf8 (const juce::String& text)
{
    return text.toStdString();
}
} // namespace

void MixcloudApi::setup (const Config& config, const platform::SecretStore* store)
{
    const std::lock_guard<std::mutex> guard (mixcloudSetupLock);
    mixcloudConfig = config;
    secretStore = store;
}

MixcloudApi::Config MixcloudApi::getConfig()
{
    const std::lock_guard<std::mutex> guard (mixcloudSetupLock);
    return mixcloudConfig;
}

MixcloudApi::Config MixcloudApi::configFrom (platform::UserDefaults& defaults, const platform::SecretStore* store)
{
    Config config;
    // An unset or empty setting yields the fallback, which for the addresses is the default built
    // into Config.
    const auto text = [&defaults] (const char* key, const juce::String& fallback)
    {
        const auto value = defaults.objectForKey (key).toString();
        return value.isEmpty() ? fallback : value;
    };
    config.clientId = text (kClientIdKey, {});
    config.webBaseUrl = text (kWebUrlKey, config.webBaseUrl);
    config.apiBaseUrl = text (kApiUrlKey, config.apiBaseUrl);
    config.redirectUri = text (kRedirectUriKey, config.redirectUri);
    if (store != nullptr)
    {
        // Secrets found in the settings file move to the private folder once.
        for (const auto& [key, name] : { std::pair { kClientSecretKey, kClientSecretName },
                                         std::pair { kLegacyTokenKey, kTokenSecretName } })
        {
            const auto value = defaults.objectForKey (key).toString();
            // The setting is removed only after the store has taken the value, so a failed write
            // leaves it in place for the next call.
            if (value.isNotEmpty() && store->write (name, utf8 (value)))
                defaults.removeObjectForKey (key);
        }
        // Reading after the loop picks up a secret that was moved a moment ago. Without a store
        // the client secret stays empty and the settings are left alone.
        config.clientSecret = juce::String::fromUTF8 (store->read (kClientSecretName).c_str());
    }
    return config;
}

juce::String MixcloudApi::loginUrl (const juce::String& state)
{
    const auto config = getConfig();
    return config.webBaseUrl + "/oauth/authorize?"
         + juce::String (platform::UrlSession::formEncode ({ { "client_id", utf8 (config.clientId) },
                                                             { "redirect_uri", utf8 (config.redirectUri) },
                                                             { "state", utf8 (state) } }));
}

std::string MixcloudApi::oauthUrl (const juce::String& code)
{
    const auto config = getConfig();
    return utf8 (config.webBaseUrl) + "/oauth/access_token?"
         + platform::UrlSession::formEncode ({ { "client_id", utf8 (config.clientId) },
                                               { "redirect_uri", utf8 (config.redirectUri) },
                                               { "client_secret", utf8 (config.clientSecret) },
                                               { "code", utf8 (code) } });
}

std::optional<platform::UrlRequest> MixcloudApi::createOauthRequest (const juce::String& redirect, platform::WebLogin& login)
{
    const auto redirectUri = getConfig().redirectUri;
    // Every string starts with the empty string, so an empty redirect URI has to be refused
    // separately.
    if (redirectUri.isEmpty() || ! redirect.startsWith (redirectUri))
        return std::nullopt;
    const auto items = queryOf (redirect);
    // The state is tested last: short-circuiting means a redirect without a code does not use up
    // the state, which is accepted only once.
    if (! items.containsKey ("code") || items["code"].isEmpty() || ! login.acceptRedirectState (items["state"]))
        return std::nullopt;
    platform::UrlRequest request;
    request.url = oauthUrl (items["code"]);
    // The base address can come from the settings, so the scheme is checked here; the query
    // carries the client secret.
    if (! platform::UrlSession::isAllowed (request.url) || ! request.url.starts_with ("https:"))
        return std::nullopt;
    return request;
}

juce::String MixcloudApi::getTokenFromJson (const std::string& reply)
{
    // Text that is not JSON, or has no such property, ends as an empty string.
    return juce::JSON::parse (juce::String::fromUTF8 (reply.data(), (int) reply.size())).getProperty ("access_token", {}).toString();
}

bool MixcloudApi::storeToken (const juce::String& token)
{
    const auto* store = secrets();
    return store != nullptr && store->write (kTokenSecretName, utf8 (token));
}

juce::String MixcloudApi::readToken()
{
    const auto* store = secrets();
    return store != nullptr ? juce::String::fromUTF8 (store->read (kTokenSecretName).c_str()) : juce::String();
}

void MixcloudApi::deleteToken()
{
    if (const auto* store = secrets())
        store->remove (kTokenSecretName);
}

std::optional<platform::UrlRequest> MixcloudApi::createUploadFile (const juce::File& bodyFile, const juce::File& audio,
                                                                    const juce::String& fileName, const juce::String& title,
                                                                    const std::string& artworkPng,
                                                                    const std::vector<TrackListEntry>& entries,
                                                                    const std::function<bool()>& cancelled)
{
    MultipartFormWriter form;
    form.addText ("name", utf8 (title));
    for (std::size_t i = 0; i < entries.size(); ++i)
    {
        const auto prefix = "sections-" + std::to_string (i) + "-";
        form.addText (prefix + "artist", utf8 (entries[i].performer));
        form.addText (prefix + "song", utf8 (entries[i].title));
        form.addText (prefix + "start_time", std::to_string (CueSheetTrackList::startSeconds (entries[i].index)));
    }
    form.addData ("picture", "user.png", "image/png", artworkPng);
    form.addFile ("mp3", utf8 (fileName), "audio/mp4", audio);
    if (! form.writeTo (bodyFile, cancelled))
        return std::nullopt;

    platform::UrlRequest request;
    request.method = "POST";
    // The token is read only now, after the body is written, so the address uses the one stored at
    // this moment.
    request.url = utf8 (getConfig().apiBaseUrl) + "/upload/?"
                + platform::UrlSession::formEncode ({ { "access_token", utf8 (readToken()) } });
    if (! request.url.starts_with ("https:"))
        return std::nullopt; // the token never travels in clear
    // The header has to come from the same form object, because it names the boundary already used
    // in the body.
    request.headers.push_back ("Content-Type: " + form.contentType());
    request.bodyFile = bodyFile.getFullPathName().toStdString();
    return request;
}

} // namespace vqxfrm
