#include "SoundcloudApi.h"

#include "MultipartFormWriter.h"

#include <mutex>

namespace vqxfrm
{

namespace
{
std::mutex soundcloudSetupLock;
SoundcloudApi::Config soundcloudConfig;

juce::String stringOf (const std::string& reply, const char* key)
{
    return juce::JSON::parse (juce::String::fromUTF8 (reply.data(), (int) reply.size())).getProperty (key, {}).toString();
}
} // namespace

void SoundcloudApi::setup (const Config& config)
{
    const std::lock_guard<std::mutex> guard (soundcloudSetupLock);
    soundcloudConfig = config;
}

SoundcloudApi::Config SoundcloudApi::getConfig()
{
    const std::lock_guard<std::mutex> guard (soundcloudSetupLock);
    return soundcloudConfig;
}

void SoundcloudApi::authorise (platform::UrlRequest& request, const juce::String& accessToken)
{
    if (accessToken.isNotEmpty())
        request.headers.push_back ("Authorization: OAuth " + accessToken.toStdString());
}

platform::UrlRequest SoundcloudApi::createMeHttp (const juce::String& accessToken)
{
    platform::UrlRequest request;
    request.url = getConfig().apiBaseUrl.toStdString() + "/me";
    authorise (request, accessToken);
    return request;
}

platform::UrlRequest SoundcloudApi::createOauth2Http (const std::string& body, const std::string& contentType)
{
    platform::UrlRequest request;
    request.method = "POST";
    request.url = getConfig().apiBaseUrl.toStdString() + "/oauth2/token/";
    request.totalTimeoutMs = 10000;
    request.headers.push_back ("Content-Type: " + contentType);
    request.body = body;
    return request;
}

std::string SoundcloudApi::createRefreshTokenHttpBody (const juce::String& refreshToken, const juce::String& clientId,
                                                       const juce::String& clientSecret, std::string& contentType)
{
    MultipartFormWriter form;
    form.addText ("client_id", clientId.toStdString());
    form.addText ("client_secret", clientSecret.toStdString());
    form.addText ("grant_type", "refresh_token");
    form.addText ("refresh_token", refreshToken.toStdString());
    contentType = form.contentType();
    return form.toString();
}

juce::String SoundcloudApi::getTokenFromJson (const std::string& reply)
{
    return stringOf (reply, "access_token");
}

juce::String SoundcloudApi::getRefreshTokenFromJson (const std::string& reply)
{
    return stringOf (reply, "refresh_token");
}

juce::String SoundcloudApi::descriptionText (const std::vector<TrackListEntry>& entries)
{
    juce::String text;
    int n = 0;
    for (const auto& entry : entries)
        text << ++n << ". " << entry.performer << " - " << entry.title << " [" << entry.index << "]\n";
    return text;
}

std::optional<platform::UrlRequest> SoundcloudApi::createUploadFile (const juce::String& accessToken, const juce::File& bodyFile,
                                                                      const juce::File& audio, const juce::String& fileName,
                                                                      const juce::String& title, const std::string& artworkPng,
                                                                      const std::vector<TrackListEntry>& entries,
                                                                      const std::function<bool()>& cancelled)
{
    MultipartFormWriter form;
    form.addText ("track[title]", title.toStdString());
    form.addText ("track[sharing]", "public");
    form.addText ("track[description]", descriptionText (entries).toStdString());
    form.addData ("track[artwork_data]", "user.png", "image/png", artworkPng);
    form.addFile ("track[asset_data]", fileName.toStdString(), "audio/mp4", audio);
    if (! form.writeTo (bodyFile, cancelled))
        return std::nullopt;

    platform::UrlRequest request;
    request.method = "POST";
    request.url = getConfig().apiBaseUrl.toStdString() + "/tracks";
    authorise (request, accessToken);
    request.headers.push_back ("Content-Type: " + form.contentType());
    request.bodyFile = bodyFile.getFullPathName().toStdString();
    return request;
}

} // namespace vqxfrm
