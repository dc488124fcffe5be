#include "SoundCloudAuth.h"

#include "SoundCloudReaders.h"
#include "Source/Common/Tools/LogSink.h"
#include "Source/Platform/Foundation/SecretStore.h"
#include "Source/Platform/Url/UrlSession.h"

#include <chrono>
#include <cmath>

namespace soundcloud
{

namespace
{
std::vector<std::pair<std::string, std::string>> fieldsOf (const juce::StringArray& names, const juce::StringArray& values)
{
    std::vector<std::pair<std::string, std::string>> fields;
    for (int i = 0; i < names.size(); ++i)
        fields.emplace_back (names[i].toStdString(), values[i].toStdString());
    return fields;
}

// The URL without its parameters, then the parameters encoded as a query.
std::string withQuery (const juce::URL& url)
{
    const auto base = url.toString (false).toStdString();
    const auto query = platform::UrlSession::formEncode (fieldsOf (url.getParameterNames(), url.getParameterValues()));
    if (query.empty())
        return base;
    return base + (base.find ('?') == std::string::npos ? "?" : "&") + query;
}

void trace (const char* method, const std::string& url, int status)
{
    vqxfrm::LogSink::write (vqxfrm::LogSink::redact (std::string ("soundcloud: ") + method + " " + url + " -> "
                                                     + std::to_string (status)));
}
} // namespace

juce::int64 SoundCloudAuth::wallClockMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds> (system_clock::now().time_since_epoch()).count();
}

SoundCloudAuth::SoundCloudAuth (Config configIn, const platform::SecretStore* secretsIn, Clock clockIn)
    : config (std::move (configIn)), secrets (secretsIn), clock (std::move (clockIn))
{
}

bool SoundCloudAuth::isApiLink (const juce::String& url) const
{
    const auto origin = platform::UrlSession::originOf (url.toStdString());
    if (origin.empty())
        return false;
    for (const auto& base : { config.apiBaseUrl, config.partnerApiBaseUrl })
        if (base.isNotEmpty() && platform::UrlSession::originOf (base.toStdString()) == origin)
            return true;
    return false;
}

juce::String SoundCloudAuth::send (const char* method, const juce::URL& url, int* status,
                                   juce::StringPairArray* headers, bool authorised)
{
    platform::UrlRequest request;
    request.method = method;
    const bool carriesBody = request.method == "POST" || request.method == "PUT";
    if (carriesBody)
    {
        request.url = url.toString (false).toStdString();
        request.body = platform::UrlSession::formEncode (fieldsOf (url.getParameterNames(), url.getParameterValues()));
        if (request.body.empty())
            request.body = url.getPostData().toStdString();
        request.headers.push_back ("Content-Type: application/x-www-form-urlencoded");
    }
    else
        request.url = withQuery (url);

    // The token goes to the service's API hosts only, never into a URL.
    if (authorised && isApiLink (juce::String (request.url)))
    {
        const auto header = authorizationHeader();
        if (getAccessToken().isNotEmpty())
            request.headers.push_back (header.toStdString());
    }

    const auto response = platform::UrlSession::perform (request);
    trace (method, request.url, (int) response.status);
    if (response.status < 0)
        noteFailure (response.error.empty() ? juce::String ("no reply") : juce::String (response.error));
    else
        noteFailure (response.status >= 400 ? "HTTP " + juce::String (response.status) : juce::String());
    if (status != nullptr)
        *status = (int) response.status;
    if (headers != nullptr)
        for (const auto& [name, value] : response.headers)
            headers->set (juce::String (name), juce::String (value));
    return juce::String::fromUTF8 (response.body.data(), (int) response.body.size());
}

juce::String SoundCloudAuth::getLastFailure() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return lastFailure;
}

void SoundCloudAuth::noteFailure (const juce::String& what)
{
    const std::lock_guard<std::mutex> guard (lock);
    lastFailure = what;
}

juce::String SoundCloudAuth::get (const juce::URL& url, int* status, juce::StringPairArray* headers)
{
    return send ("GET", url, status, headers, true);
}

juce::String SoundCloudAuth::post (const juce::URL& url, int* status, juce::StringPairArray* headers)
{
    return send ("POST", url, status, headers, true);
}

juce::String SoundCloudAuth::put (const juce::URL& url, int* status, juce::StringPairArray* headers)
{
    return send ("PUT", url, status, headers, true);
}

bool SoundCloudAuth::load()
{
    if (secrets == nullptr)
        return false;
    const auto stored = juce::JSON::parse (juce::String (secrets->read (kSecretName)));
    const std::lock_guard<std::mutex> guard (lock);
    authorizationCode = stored.getProperty ("authorization_code", {}).toString();
    accessToken = stored.getProperty ("access_token", {}).toString();
    expiry = stored.getProperty ("expires_in", {}).toString().getLargeIntValue();
    tokenType = stored.getProperty ("token_type", {}).toString();
    scope = stored.getProperty ("scope", {}).toString();
    refreshToken = stored.getProperty ("refresh_token", {}).toString();
    return stored.isObject();
}

bool SoundCloudAuth::save() const
{
    if (secrets == nullptr)
        return false;
    auto* record = new juce::DynamicObject();
    {
        const std::lock_guard<std::mutex> guard (lock);
        record->setProperty ("authorization_code", authorizationCode);
        record->setProperty ("access_token", accessToken);
        record->setProperty ("expires_in", juce::String (expiry));
        record->setProperty ("token_type", tokenType);
        record->setProperty ("scope", scope);
        record->setProperty ("refresh_token", refreshToken);
    }
    return secrets->write (kSecretName, juce::JSON::toString (juce::var (record), true).toStdString());
}

void SoundCloudAuth::clear()
{
    if (secrets != nullptr)
        secrets->remove (kSecretName);
    const std::lock_guard<std::mutex> guard (lock);
    authorizationCode = accessToken = tokenType = scope = refreshToken = {};
    expiry = 0;
}

juce::String SoundCloudAuth::authorizationHeader() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return "Authorization: " + tokenType + " " + accessToken;
}

bool SoundCloudAuth::readTokenResponse (const juce::String& text)
{
    const auto root = juce::JSON::parse (text);
    const auto token = root.getProperty ("access_token", {}).toString();
    if (token.isEmpty())
        return false;
    // Seconds, bounded to about 30 years so that no reply overflows the
    // expiry.
    const auto lifetime = static_cast<double> (root.getProperty ("expires_in", {}));
    const auto lifetimeSeconds = std::isfinite (lifetime) ? (juce::int64) juce::jlimit (-1.0e9, 1.0e9, lifetime) : 0;
    const auto now = clock();
    const std::lock_guard<std::mutex> guard (lock);
    accessToken = token;
    expiry = now + lifetimeSeconds * 1000;
    tokenType = "OAuth";
    scope = root.getProperty ("scope", {}).toString();
    refreshToken = root.getProperty ("refresh_token", {}).toString();
    return true;
}

juce::String SoundCloudAuth::postToken (const juce::StringPairArray& fields, int* status)
{
    juce::URL url (config.apiBaseUrl + "/" + config.tokenPath);
    for (const auto& name : fields.getAllKeys())
        url = url.withParameter (name, fields[name]);
    return send ("POST", url, status, nullptr, false);
}

bool SoundCloudAuth::exchangeCode (const juce::String& code)
{
    juce::StringPairArray fields (false);
    fields.set ("code", code);
    fields.set ("grant_type", "authorization_code");
    if (config.redirectUri.isNotEmpty())
        fields.set ("redirect_uri", config.redirectUri);
    fields.set ("client_id", config.clientId);
    fields.set ("client_secret", config.clientSecret);
    const auto response = postToken (fields, nullptr);
    return response.isNotEmpty() && readTokenResponse (response);
}

bool SoundCloudAuth::refresh()
{
    if (getAuthorizationCode().isEmpty())
        return false;
    juce::StringPairArray fields (false);
    fields.set ("grant_type", "refresh_token");
    fields.set ("refresh_token", getRefreshToken());
    fields.set ("client_id", config.clientId);
    fields.set ("client_secret", config.clientSecret);
    const auto response = postToken (fields, nullptr);
    return response.isNotEmpty() && readTokenResponse (response);
}

void SoundCloudAuth::refreshIfExpiring()
{
    if (clock() + kRefreshMarginMs > getExpiry() && refresh())
        save();
}

juce::String SoundCloudAuth::fetchMe (int* statusOut)
{
    int status = -1;
    const auto body = get (juce::URL (config.apiBaseUrl + "/me.json"), &status, nullptr);
    if (statusOut != nullptr)
        *statusOut = status;
    if (body.isEmpty())
        return "error: empty response";
    const auto root = juce::JSON::parse (body);
    if (! root.isObject())
        return "error: illegal response";
    const std::lock_guard<std::mutex> guard (lock);
    account = readUser (root);
    return {};
}

void SoundCloudAuth::fetchFeatures()
{
    int status = -1;
    const auto body = get (juce::URL (config.partnerApiBaseUrl + "/me/features").withParameter ("client_id", config.clientId),
                           &status, nullptr);
    if (status < 200 || status > 299)
        return;
    const auto root = juce::JSON::parse (body);
    if (! root.isObject())
        return;
    const auto urn = root.getProperty ("urn", {}).toString();
    const auto idText = urn.containsChar (':') ? urn.fromLastOccurrenceOf (":", false, false) : urn;
    const std::lock_guard<std::mutex> guard (lock);
    if (idText == juce::String (account.id))
        account.contentHighTier = (bool) root.getProperty ("features", {}).getProperty ("content_high_tier", {});
}

juce::String SoundCloudAuth::loginPageUrl (const juce::String& state) const
{
    const auto query = platform::UrlSession::formEncode ({ { "response_type", config.responseType.toStdString() },
                                                           { "client_id", config.clientId.toStdString() },
                                                           { "redirect_uri", config.redirectUri.toStdString() },
                                                           { "state", state.toStdString() } });
    return config.authorizeUrl + "?" + juce::String (query);
}

juce::String SoundCloudAuth::getAccessToken() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return accessToken;
}

juce::String SoundCloudAuth::getRefreshToken() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return refreshToken;
}

juce::String SoundCloudAuth::getAuthorizationCode() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return authorizationCode;
}

void SoundCloudAuth::setAuthorizationCode (const juce::String& code)
{
    const std::lock_guard<std::mutex> guard (lock);
    authorizationCode = code;
}

juce::int64 SoundCloudAuth::getExpiry() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return expiry;
}

User SoundCloudAuth::getAccount() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return account;
}

} // namespace soundcloud
