#pragma once

#include "EngineSession.h"
#include "EngineSessionWords.h"

namespace vqxfrm
{

class EngineSession::StreamedLoads : public streaming::YvqStreamingDelegate
{
public:
    StreamedLoads (EngineSession& sessionIn, streaming::YvqStreamingManager& facadeIn) : session (sessionIn), facade (facadeIn)
    {
        facade.setDelegate (this);
    }

    ~StreamedLoads() override
    {
        if (streaming::YvqStreamingManager::existingManager() == &facade && facade.getDelegate() == this)
            facade.setDelegate (nullptr);
    }

    // The facade's player numbers are the screen's: 1 and 2.
    void loadStreamingFile (unsigned playerNumber, const std::shared_ptr<const db::BrowseSongInfo>& song, bool playFlag) override
    {
        const int deck = (int) playerNumber - 1;
        if (song == nullptr || deck < 0 || deck > 1 || session.bridge == nullptr)
            return;
        handedOver[deck] = true;
        session.bridge->selectSongReflect (deck, song->audioID, song->filePath, playFlag ? 2 : 0);
    }
    void willStartDownloadWithPlayerNumber (unsigned) override {}
    void didEndDonwloadWithPlayerNumber (unsigned) override {}
    void progressWithPlayerNumber (unsigned, double) override {}

    // A load of the deck begins: no track is handed over for it yet.
    void begin (int deck) { handedOver[deck] = false; }

    // Whether the deck's fetch of `location` has ended without the track
    // reaching the deck: none was handed over and the fetch has ended
    // without it.
    bool failed (int deck, int serviceID, const juce::String& location) const
    {
        return ! handedOver[deck] && fetchEndedWithoutTrack (deck, serviceID, location);
    }

    // Whether no request of the deck for `location` waits or runs and the
    // cache does not hold it (the fetch failed, the server stalled past the
    // transfer's bounds, or it was cancelled).
    static bool fetchEndedWithoutTrack (int deck, int serviceID, const juce::String& location)
    {
        const bool beatport = serviceID == streaming::YvqStreamingManager::beatport;
        soundcloud::SoundCloudDownloadManager* manager = beatport ? beatport::BeatportDownloadManager::getInstance()
                                                                  : soundcloud::SoundCloudDownloadManager::getInstance();
        auto& cache = beatport ? beatport::BeatportCompressDataManager::getInstance()
                               : soundcloud::SoundCloudCompressDataManager::getInstance();
        return manager != nullptr && ! manager->isRequested (location, deck + 1) && ! cache.contains (location);
    }

private:
    EngineSession& session;
    streaming::YvqStreamingManager& facade;
    bool handedOver[2] = { false, false };
};

} // namespace vqxfrm
