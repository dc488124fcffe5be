#include "SoundCloudWebApi.h"

#include "SoundCloudReaders.h"
#include "Source/Common/Tools/LogSink.h"

#include <set>

namespace soundcloud
{

int SoundCloudWebApi::searchTracks (const juce::String& query, juce::Array<Track>& tracks, int offset, int limit)
{
    tracks.clearQuick();
    if (transport == nullptr)
        return -1;
    const auto url = juce::URL (transport->partnerApiUrl().toString (false) + "/search/tracks")
                         .withParameter ("client_id", transport->getClientId())
                         .withParameter ("q", query)
                         .withParameter ("limit", juce::String (limit))
                         .withParameter ("offset", juce::String (offset));
    return readTrackPages (url, tracks, "collection");
}

int SoundCloudWebApi::readTrackPages (const juce::URL& url, juce::Array<Track>& tracks, const juce::String& key)
{
    return readPages (url, key, [&] (const juce::var& element) { tracks.add (readTrack (element)); });
}

int SoundCloudWebApi::readPlaylistPages (const juce::URL& url, juce::Array<Playlist>& playlists)
{
    return readPages (url, "collection", [&] (const juce::var& element) { playlists.add (readPlaylist (element)); });
}

int SoundCloudWebApi::readPages (const juce::URL& first, const juce::String& key,
                                 const std::function<void (const juce::var&)>& take)
{
    if (transport == nullptr)
        return -1;

    int firstStatus = -1;
    std::set<juce::String> visited;
    juce::URL url = first;
    for (int page = 0; page < kMaxPages; ++page)
    {
        int status = -1;
        const auto body = transport->get (url, &status, nullptr);
        juce::var root;
        // A reply that is not JSON counts as an empty list, and says so.
        if (! juce::JSON::parse (body, root).wasOk() && status >= 200 && status <= 299)
        {
            transport->noteFailure ("the reply was malformed (not JSON)");
            vqxfrm::LogSink::write ("soundcloud: the list reply was malformed (not JSON)");
        }
        if (page == 0)
            firstStatus = status;

        const auto errorCode = root.getProperty ("error_code", {}).toString();
        if (errorCode.isNotEmpty())
            return page == 0 ? errorCode.getIntValue() : firstStatus;

        const auto list = key.isEmpty() ? root : root.getProperty (juce::Identifier (key), {});
        const auto* elements = list.getArray();
        if (elements == nullptr || elements->isEmpty())
            break;
        for (const auto& element : *elements)
            take (element);

        visited.insert (url.toString (true));
        const auto next = root.getProperty ("next_href", {}).toString();
        if (next.isEmpty() || ! transport->isApiLink (next))
            break;
        url = juce::URL (next);
        if (visited.count (url.toString (true)) != 0)
            break;
    }
    return firstStatus;
}

} // namespace soundcloud
