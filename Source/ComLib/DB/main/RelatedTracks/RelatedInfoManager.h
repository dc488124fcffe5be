#pragma once

#include "RelatedTrackInfo.h"
#include "Source/Audio/AudioSource/AudioSourceInfo/AudioID.h"
#include "Source/ComLib/DB/main/LBDBData.h"
#include "Source/ComLib/DB/main/LibraryNotifier.h"
#include "Source/streaming/StreamingRecords.h"
#include "Source/Platform/MediaLibrary/MediaLibrary.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace platform
{
class NetworkReachability;
}

namespace db
{

class LBDBManager;

// One suggestion handed to the browser, best first: the music-library item
// (audio type 1), the library row (imported files and demo tracks, 7 and
// 8) or the streaming track (2 and 6), with the record it was scored by.
struct SuggestedTrack
{
    RelatedTrackInfo record; // rank set: 1 for the best
    std::optional<platform::MediaItem> mediaItem;
    std::optional<LBDBData> row;
    std::optional<streaming::Track> streamTrack;
};

// The keeper of related-track candidates: one record for every analysed
// music-library track, imported file and demo track, for the streaming
// tracks the library knows and for the tracks of the latest streaming
// suggestion lists. Asked for the tracks related to one track, it gathers
// the candidates allowed at that moment (streaming ones only with network,
// no recording running and the service usable), scores them with the track
// suggestion and hands back the best 100. Recordings are never held, so
// never suggested.
//
// A full build fills the candidates from the library's analysed tracks on
// the manager's own build thread and then posts
// "BrowseNotificationFinCreateRelatedInfo" from that thread; while one runs
// (or is queued) getRelatedTracks answers an empty list at once, and no
// second build is queued.
//
// Threads: every method from any thread but the audio thread. One lock
// guards the candidate maps; records are built and scored outside it, and
// stored records never change (a new index replaces the record).
class RelatedInfoManager
{
public:
    static constexpr const char* kNotificationFinished = "BrowseNotificationFinCreateRelatedInfo";

    // Streaming service numbers.
    static constexpr int kServiceSoundCloud = 0;
    static constexpr int kServiceBeatport = 1;

    struct Services
    {
        LBDBManager& library;
        platform::MediaLibrary& media;
        platform::NetworkReachability& reachability;
        // Whether a recording runs (the application answers from its
        // recorder); none: no recording runs.
        std::function<bool()> isRecording;
        // Whether the user can use a streaming service; none: whether the
        // user is logged in to the registry's service, as the streaming
        // facade answers.
        std::function<bool (int service)> canUseStreaming;
        // The analysed tracks to hold; none: the library's rows of analysis
        // status 1, then 4, then 9.
        std::function<std::vector<AudioID>()> analyzedTracks;
        // Where the finished-build notification goes; none: the default
        // notification centre, on the build thread.
        NotificationPoster poster;
    };

    // Starts the first full build.
    explicit RelatedInfoManager (Services services);
    ~RelatedInfoManager();

    RelatedInfoManager (const RelatedInfoManager&) = delete;
    RelatedInfoManager& operator= (const RelatedInfoManager&) = delete;

    // The process's manager over the shared library, music library and the
    // machine's network, created on first use.
    static RelatedInfoManager& sharedInstance();

    // Queues a full build unless one is running or queued.
    void makeRelatedTrackInfo();
    bool isCreating() const noexcept { return making.load (std::memory_order_acquire); }
    // Waits until no full build runs or is queued and the last one's
    // notification has been posted.
    void waitUntilBuilt();

    // Refreshes one track's candidate; `searchedIndex` not -1 marks a
    // streaming track of a suggestion list at that position.
    void update (const AudioID& track, std::int32_t searchedIndex = -1);
    void remove (const AudioID& track);
    void removeAll();
    void removeSearchedStreamingInfo();

    // Replace a service's suggestion list (and its cache of tracks).
    void setBeatportTrackInfo (const std::vector<streaming::Track>& tracks);
    void setSoundCloudTrackInfo (const std::vector<streaming::Track>& tracks);
    void addBeatportTrackInfoCache (const streaming::Track& track);
    void addSoundCloudTrackInfoCache (const streaming::Track& track);
    std::optional<streaming::Track> getCachedBeatportTrack (const AudioID& track) const;
    std::optional<streaming::Track> getCachedSoundCloudTrack (const AudioID& track) const;

    // Replaces the recording hook (the application installs its recorder's
    // answer once it has one); none: no recording runs.
    void setRecordingHook (std::function<bool()> isRecording);

    // Up to 100 tracks related to `base`, best first; never the base or a
    // recording. Empty while a full build runs or when the base track's
    // record cannot be built.
    std::vector<SuggestedTrack> getRelatedTracks (const AudioID& base);

    // The record of a track from its library row, music-library item or
    // cached streaming track; null when none can be built.
    std::unique_ptr<RelatedTrackInfo> relatedTrackInfoForAudioID (const AudioID& track) const;

    // The analysis-status query used when no source is given.
    static std::vector<AudioID> analyzedTracksOf (LBDBManager& library);

private:
    using RecordMap = std::map<std::uint64_t, std::shared_ptr<const RelatedTrackInfo>>;
    using TrackCache = std::map<std::uint64_t, streaming::Track>;

    void buildLoop();
    void fullBuild();
    void setStreamingTrackInfo (const std::vector<streaming::Track>& tracks, std::uint16_t audioType);
    RecordMap* mapFor (std::uint16_t audioType, bool searched);
    bool canUse (int service) const;

    Services services;

    mutable std::mutex lock; // guards the maps, caches and the recording hook
    RecordMap myMusic, files, beatport, beatportSearched, soundCloud, soundCloudSearched;
    TrackCache beatportItems, soundCloudItems;

    // Full builds: one at a time on the build thread.
    std::mutex buildLock;
    std::condition_variable buildSignal;
    bool buildQueued = false, buildRunning = false, posting = false, stopping = false;
    // Set (release) when a build is queued, cleared when the last one ends;
    // read (acquire) by getRelatedTracks on any thread.
    std::atomic<bool> making { false };
    std::thread buildThread;
};

} // namespace db
