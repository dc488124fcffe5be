#include "EngineSession.h"

#include "EngineSessionWords.h"
#include "EngineSessionStreamedLoads.h"

namespace vqxfrm
{

std::string EngineSession::loadStreamed (int deck, int serviceID, const std::string& text)
{
    using Facade = streaming::YvqStreamingManager;
    const auto given = juce::String::fromUTF8 (text.c_str());
    auto* facade = Facade::existingManager();
    auto* service = facade != nullptr ? facade->getService (serviceID) : nullptr;
    auto song = std::make_shared<db::BrowseSongInfo>();
    std::string done;
    if (serviceID == Facade::beatport)
    {
        // The track path as given, or inside a URL.
        const auto trackId = beatport::BeatportCompressDataManager::trackIdOf (given);
        if (trackId <= 0)
            return error ("not a Beatport track: " + text);
        if (service == nullptr)
            return error ("no Beatport service in the streaming facade: " + text);
        if (! service->isLoggedIn())
            return error ("not signed in to Beatport");
        song->audioID.audioType = (std::int32_t) db::kAudioTypeBeatport;
        song->audioID.uniqueId = trackId;
        song->filePath = streaming::BeatportService::kTrackPathMarker + juce::String (trackId) + "/";
        done = "deck" + std::to_string (deck + 1) + " beatport track " + std::to_string (trackId);
    }
    else
    {
        const auto trackId = soundcloud::trackIdFromKey (given);
        if (service == nullptr || trackId <= 0 || ! service->isServiceTrack (given))
            return error ("not a SoundCloud track soundcloud:tracks:ID, or no SoundCloud service: " + text);
        if (! service->isLoggedIn())
        {
            // A stored log-in that could not be checked is not a missing one.
            if (const auto failure = service->getLogInCheckFailure(); failure.isNotEmpty())
                return error ("SoundCloud's stored log-in could not be checked (" + failure.toStdString() + "): " + text);
            // A stored log-in whose start-up check has not answered yet is
            // not a missing one either.
            if (service->isProbablyLoggedIn())
                return error ("SoundCloud's stored log-in is still being checked; load it again in a moment: " + text);
            return error ("SoundCloud is not logged in (djstream login soundcloud): " + text);
        }
        song->audioID.audioType = (std::int32_t) db::kAudioTypeSoundCloud;
        song->audioID.uniqueId = trackId;
        song->filePath = given;
        done = "deck" + std::to_string (deck + 1) + " " + text;
    }
    song->audioID.kind = 1;
    song->title = song->filePath;
    const auto location = song->filePath;

    // The reply waits for the deck's report of this track.
    loadedUrls[deck] = {};
    std::function<bool()> fetchFailed;
    if (screenLoader)
    {
        // The deck screen asks the facade (it is its deck delegate) and
        // loads the track once its first seconds are in.
        if (! screenLoader (deck, song->audioID, location, song->title))
            return error ("the deck screen refused the load of " + text);
        fetchFailed = [deck, serviceID, location] { return StreamedLoads::fetchEndedWithoutTrack (deck, serviceID, location); };
    }
    else
    {
        // The facade's deck delegate while no screen is; the deck starts
        // the track once its first seconds are in.
        if (streamedLoads == nullptr && facade->getDelegate() == nullptr)
            streamedLoads = std::make_unique<StreamedLoads> (*this, *facade);
        if (streamedLoads == nullptr || facade->getDelegate() != streamedLoads.get())
            return error ("the streaming facade loads for another deck screen: " + text);
        streamedLoads->begin (deck);
        if (facade->isNeedDownload (serviceID, *song, deck + 1))
            facade->requestDownlaod (serviceID, song, deck + 1, false);
        else if (bridge->selectSongReflect (deck, song->audioID, location, 0) != 0)
            return error ("the deck refused the load of " + text);
        fetchFailed = [this, deck, serviceID, location] { return streamedLoads->failed (deck, serviceID, location); };
    }

    // Answered once the deck has the track, or as soon as its fetch ends
    // without it (within the transfer's bounds when the server stalls).
    pending.inForce = [this, deck, location, fetchFailed] { return loadedUrls[deck] == location || fetchFailed(); };
    pending.reply = [this, deck, location, text, done] {
        if (loadedUrls[deck] == location)
            return ok (done);
        return error ("the fetch of " + text + " ended before the track could play (the server sent no audio in time, or refused it)");
    };
    return ok (done);
}

} // namespace vqxfrm
