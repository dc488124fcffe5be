#pragma once

#include "BeatportClient.h"

#include "Source/streaming/SoundCloud/SoundCloudDownloadManager.h"

namespace beatport
{

// Decides which Beatport track is fetched when: the download manager the
// SoundCloud tracks use (decks ahead of readers, readers' downloads pre-empted
// and re-queued, one download per track, a second request answered from the
// store, bounded reader waits), over the Beatport byte store, with Beatport
// download threads, as many at once as the partner client's deck limit, and
// following the partner client's log-in state.
//
// Threads: as the SoundCloud manager's; the log-in events arrive on the
// partner client's threads and never wait.
class BeatportDownloadManager : public soundcloud::SoundCloudDownloadManager, public BeatportClient::Listener
{
public:
    static constexpr const char* kThreadNamePrefix = "BeatportDownloadThread:";

    // The process-wide manager, made on first use (null while it is being
    // made and once deleted at shut-down).
    static BeatportDownloadManager* getInstance();
    ~BeatportDownloadManager() override;

    void loggedIn (bool success) override;
    void error (const char* text) override;
    void loggedOut() override;

protected:
    std::unique_ptr<soundcloud::SoundCloudDownloadThread> createThread (const juce::String& location, int deck,
                                                                        bool withProgress,
                                                                        streaming::StreamingProgressInterface* sink) override;
    int runningLimit() override;
    void askLogIn() override;

private:
    BeatportDownloadManager();

    static InstanceSlot instanceSlot;
};

} // namespace beatport
