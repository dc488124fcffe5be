/*
 * Keeps scoring records of tracks in memory, one map per kind of source, and answers requests for
 * related tracks from them. A background thread fills the maps by passing the analysed tracks to
 * update(), which also takes single tracks and streaming lists. Records are built without a lock
 * and stored under lock; the state of the build has its own buildLock, and no method here takes
 * one while holding the other. getRelatedTracks() collects references to the records, scores them
 * outside the lock and resolves the results to media items, library rows or cached streaming
 * tracks.
 */
#include "RelatedInfoManager.h"

#include "RelatedTrackItem.h"
#include "TrackSuggestion.h"
#include "Source/ComLib/DB/main/LBDBManager.h"
#include "Source/ComLib/DB/main/LibraryTables.h"
#include "Source/Platform/Foundation/NetworkReachability.h"
#include "Source/streaming/StreamingManager.h"
#include "Source/Platform/Foundation/NotificationCenter.h"

namespace db
{
namespace
{
bool isStreaming (std::int64_t audioType) noexcept
{
    return audioType == kAudioTypeBeatport || audioType == kAudioTypeSoundCloud;
}

// The streaming facade's canUseStreaming: whether the user is logged in to
// the registry's service (none installed: no).
bool isLoggedInToService (int service)
{
    if (! streaming::StreamingManager::exists())
        return false;
    // A service number other than kServiceBeatport is taken as SoundCloud.
    const auto* installed = streaming::StreamingManager::getInstance().getService (
        service == RelatedInfoManager::kServiceBeatport ? streaming::StreamingManager::beatportService
                                                        : streaming::StreamingManager::soundCloudService);
    return installed != nullptr && installed->isLoggedIn();
}

// The caller holds the manager's lock; the track is returned as a copy, so it can be used after
// the lock is released.
std::optional<streaming::Track> cachedTrack (const std::map<std::uint64_t, streaming::Track>& cache, const AudioID& track)
{
    const auto found = cache.find ((std::uint64_t) track.uniqueId);
    return found == cache.end() ? std::nullopt : std::optional<streaming::Track> (found->second);
}
} // namespace

RelatedInfoManager::RelatedInfoManager (Services s) : services (std::move (s))
{
    if (! services.canUseStreaming)
        services.canUseStreaming = [] (int service) { return isLoggedInToService (service); };
    if (! services.analyzedTracks)
        services.analyzedTracks = [&library = services.library] { return analyzedTracksOf (library); };
    // This default posts on the calling thread, which is the build thread, unlike
    // LibraryNotifier::mainThreadPoster().
    if (! services.poster)
        services.poster = [] (const juce::String& name, const juce::NamedValueSet& info)
        { platform::NotificationCenter::defaultCenter().post (name, nullptr, info); };
    // Started only after the hooks are filled in, because the build calls them. The request that
    // follows may come before the thread waits; buildQueued keeps it from being lost.
    buildThread = std::thread ([this] { buildLoop(); });
    makeRelatedTrackInfo();
}

RelatedInfoManager::~RelatedInfoManager()
{
    {
        const std::lock_guard<std::mutex> held (buildLock);
        stopping = true;
    }
    buildSignal.notify_all();
    // fullBuild() looks at stopping between tracks, so this waits for the track in hand and not
    // for the rest of the library.
    buildThread.join();
}

RelatedInfoManager& RelatedInfoManager::sharedInstance()
{
    // The first call creates the manager and thereby starts the first full build.
    static RelatedInfoManager manager ({ LBDBManager::sharedManager(), platform::MediaLibrary::getInstance(),
                                         platform::NetworkReachability::system(), {}, {}, {}, {} });
    return manager;
}

std::vector<AudioID> RelatedInfoManager::analyzedTracksOf (LBDBManager& library)
{
    std::vector<AudioID> tracks;
    // The statuses are asked for as whole numbers, not as bits: 1 is analysed, 4 is attempted, and
    // 9 is 1 + 8, analysed with song structure. A status of 3, analysed and running, is not among
    // them. The final 1 of each AudioID is the kind that update() accepts.
    for (const juce::int64 status : { 1, 4, 9 })
        for (const auto& row : library.getDataListNumberConditions (kTableMain, { juce::var (status) }, { "analyzeStatus" }))
            tracks.push_back ({ (std::int32_t) row.audioType, (std::int64_t) row.uniqueIDValue(), 1 });
    return tracks;
}

// ---- full builds -----------------------------------------------------------

void RelatedInfoManager::makeRelatedTrackInfo()
{
    {
        const std::lock_guard<std::mutex> held (buildLock);
        // A request during a build is dropped. The build depends on this: its first update() finds
        // the library maps empty and asks for a full build itself, which would otherwise queue a
        // second one.
        if (buildQueued || buildRunning || stopping)
            return;
        buildQueued = true;
        // Set when the build is queued, not when the thread wakes, so a requested build does not
        // look finished in between.
        making.store (true, std::memory_order_release);
    }
    buildSignal.notify_all();
}

void RelatedInfoManager::waitUntilBuilt()
{
    std::unique_lock<std::mutex> held (buildLock);
    // Waiting for posting as well means that the finished notification has been delivered on
    // return. A handler running on the build thread must not wait here, since posting stays true
    // until that handler returns.
    buildSignal.wait (held, [this] { return (! buildQueued && ! buildRunning && ! posting) || stopping; });
}

void RelatedInfoManager::buildLoop()
{
    std::unique_lock<std::mutex> held (buildLock);
    for (;;)
    {
        // The wait tests the flags before it sleeps, so a request queued while the thread was
        // building or posting is picked up at once.
        buildSignal.wait (held, [this] { return buildQueued || stopping; });
        if (stopping)
            break;
        buildQueued = false;
        buildRunning = true;
        // The lock is released for the build because fullBuild() and makeRelatedTrackInfo() take
        // it themselves.
        held.unlock();
        fullBuild();
        held.lock();
        buildRunning = false;
        if (! buildQueued)
            making.store (false, std::memory_order_release);
        // By now buildRunning is false, so a handler of the notification can request another
        // build; it is queued for the next round.
        posting = true;
        held.unlock();
        services.poster (kNotificationFinished, {});
        held.lock();
        posting = false;
        buildSignal.notify_all();
    }
    // Leaves the flags in their idle state and wakes threads still held in waitUntilBuilt() when
    // the manager stops.
    buildRunning = false;
    making.store (false, std::memory_order_release);
    buildSignal.notify_all();
}

void RelatedInfoManager::fullBuild()
{
    // The maps are not cleared first: records are replaced one by one, and those of tracks outside
    // this list stay.
    for (const auto& track : services.analyzedTracks())
    {
        {
            const std::lock_guard<std::mutex> held (buildLock);
            if (stopping)
                return;
        }
        update (track);
    }
}

// ---- single tracks ---------------------------------------------------------

RelatedInfoManager::RecordMap* RelatedInfoManager::mapFor (std::uint16_t audioType, bool searched)
{
    // Only the streaming types have a second map for tracks from a search list. Imported files and
    // demo tracks can share a map because they share one id space. Recordings and unknown types
    // have none, so update() stores nothing for them. The pointer may be tested without the lock,
    // but the map behind it may only be used under it.
    switch (audioType)
    {
        case kAudioTypeMusicLibrary: return searched ? nullptr : &myMusic;
        case kAudioTypeImportedFile:
        case kAudioTypeDemoTrack:    return searched ? nullptr : &files;
        case kAudioTypeBeatport:     return searched ? &beatportSearched : &beatport;
        case kAudioTypeSoundCloud:   return searched ? &soundCloudSearched : &soundCloud;
        default: return nullptr;
    }
}

// Stores or replaces the record of one track. A track that cannot be used is removed instead, and
// a streaming track with a list position goes to the searched map of its service. The record is
// built between two short holds of the lock, so readers are not kept waiting for the library.
void RelatedInfoManager::update (const AudioID& track, std::int32_t searchedIndex)
{
    bool noLibraryCandidates = false;
    {
        const std::lock_guard<std::mutex> held (lock);
        noLibraryCandidates = myMusic.empty() && files.empty();
    }
    // Asked for outside the lock. The request covers the whole library, and this track is still
    // handled below without waiting for it.
    if (noLibraryCandidates)
        makeRelatedTrackInfo();

    if (track.audioType == 0 || track.kind != 1 || track.uniqueId == 0)
    {
        remove (track);
        return;
    }
    const auto type = (std::uint16_t) track.audioType;
    const auto id = (std::uint64_t) track.uniqueId;
    // A SoundCloud track at position 3 goes to soundCloudSearched, the same track with -1 to
    // soundCloud. For an imported file the position is ignored.
    const bool searched = isStreaming (type) && searchedIndex != -1;
    if (mapFor (type, searched) == nullptr)
        return;

    // A track already in the searched map needs at most a new position, which saves building its
    // record again. With 7 stored, an incoming 3 replaces it and an incoming 9 does not; a
    // negative stored position gives way to any valid one.
    if (searched)
    {
        const std::lock_guard<std::mutex> held (lock);
        auto& map = *mapFor (type, true);
        if (const auto found = map.find (id); found != map.end() && found->second != nullptr)
        {
            // The nearest list position counts.
            if (searchedIndex >= 0 && (found->second->searchedIndex < 0 || found->second->searchedIndex > searchedIndex))
            {
                // The record is copied and swapped rather than changed in place, because
                // getRelatedTracks() may be reading the old one outside the lock.
                auto moved = std::make_shared<RelatedTrackInfo> (*found->second);
                moved->searchedIndex = searchedIndex;
                found->second = std::move (moved);
            }
            return;
        }
    }

    // Must run without the lock: it queries the library and, for streaming tracks, takes the same
    // non-recursive lock to read the cache.
    std::shared_ptr<RelatedTrackInfo> record = relatedTrackInfoForAudioID (track);
    // When no record can be built, one stored earlier stays as it is.
    if (record == nullptr)
        return;
    if (searched)
        record->searchedIndex = searchedIndex;
    const std::lock_guard<std::mutex> held (lock);
    // The lock was released in between, so the map is consulted afresh. Replacing an entry does
    // not disturb a reader that still holds the old record.
    auto& map = *mapFor (type, searched);
    if (searched)
        map.emplace (id, std::move (record)); // a record stored meanwhile keeps its nearer position
    else
        map[id] = std::move (record);
}

void RelatedInfoManager::remove (const AudioID& track)
{
    // Streaming records are left alone here; they go through removeAll() or, for search results,
    // removeSearchedStreamingInfo().
    const std::lock_guard<std::mutex> held (lock);
    if (track.audioType == kAudioTypeMusicLibrary)
        myMusic.erase ((std::uint64_t) track.uniqueId);
    else if (track.audioType == kAudioTypeImportedFile || track.audioType == kAudioTypeDemoTrack)
        files.erase ((std::uint64_t) track.uniqueId);
}

void RelatedInfoManager::removeAll()
{
    const std::lock_guard<std::mutex> held (lock);
    // Only the maps' references are dropped, so a search already under way finishes with the
    // records it gathered.
    for (auto* map : { &myMusic, &files, &beatport, &beatportSearched, &soundCloud, &soundCloudSearched })
        map->clear();
    beatportItems.clear();
    soundCloudItems.clear();
}

void RelatedInfoManager::removeSearchedStreamingInfo()
{
    // The cached tracks stay, as records in the ordinary streaming maps still need them to be
    // resolved into suggestions.
    const std::lock_guard<std::mutex> held (lock);
    beatportSearched.clear();
    soundCloudSearched.clear();
}

// ---- streaming lists and caches ----------------------------------------------

void RelatedInfoManager::setStreamingTrackInfo (const std::vector<streaming::Track>& tracks, std::uint16_t audioType)
{
    {
        // The cache is filled before the records are built, because a track without a library row
        // is described from it. The block ends before the loop, as update() takes the same lock.
        const std::lock_guard<std::mutex> held (lock);
        auto& items = audioType == kAudioTypeBeatport ? beatportItems : soundCloudItems;
        items.clear();
        for (const auto& track : tracks)
            items[(std::uint64_t) track.id] = track;
        // Needs one of the two streaming types, for which mapFor() always has a searched map.
        mapFor (audioType, true)->clear();
    }
    // The index in the list becomes the searched position. For ids 5, 8, 5 the track 5 keeps
    // position 0, since the later 2 is not nearer.
    for (std::size_t i = 0; i < tracks.size(); ++i)
        update ({ audioType, tracks[i].id, 1 }, (std::int32_t) i);
}

void RelatedInfoManager::setBeatportTrackInfo (const std::vector<streaming::Track>& tracks)
{
    setStreamingTrackInfo (tracks, (std::uint16_t) kAudioTypeBeatport);
}

void RelatedInfoManager::setSoundCloudTrackInfo (const std::vector<streaming::Track>& tracks)
{
    setStreamingTrackInfo (tracks, (std::uint16_t) kAudioTypeSoundCloud);
}

void RelatedInfoManager::addBeatportTrackInfoCache (const streaming::Track& track)
{
    // Only the cache changes; no record is made, so the track does not become a candidate by this
    // call.
    const std::lock_guard<std::mutex> held (lock);
    beatportItems[(std::uint64_t) track.id] = track;
}

void RelatedInfoManager::addSoundCloudTrackInfoCache (const streaming::Track& track)
{
    const std::lock_guard<std::mutex> held (lock);
    soundCloudItems[(std::uint64_t) track.id] = track;
}

std::optional<streaming::Track> RelatedInfoManager::getCachedBeatportTrack (const AudioID& track) const
{
    const std::lock_guard<std::mutex> held (lock);
    return cachedTrack (beatportItems, track);
}

std::optional<streaming::Track> RelatedInfoManager::getCachedSoundCloudTrack (const AudioID& track) const
{
    const std::lock_guard<std::mutex> held (lock);
    return cachedTrack (soundCloudItems, track);
}

void RelatedInfoManager::setRecordingHook (std::function<bool()> isRecording)
{
    // getRelatedTracks() copies the hook under the same lock, so it can be exchanged while
    // searches run.
    const std::lock_guard<std::mutex> held (lock);
    services.isRecording = std::move (isRecording);
}

bool RelatedInfoManager::canUse (int service) const { return services.canUseStreaming (service); }

// ---- records and suggestions ---------------------------------------------------

std::unique_ptr<RelatedTrackInfo> RelatedInfoManager::relatedTrackInfoForAudioID (const AudioID& track) const
{
    const auto rows = services.library.getDataListForTrack (kTableMain, LBDBData::formatUniqueID ((std::uint64_t) track.uniqueId),
                                                           track.audioType);
    // The row counts only when it is the single match; no match or several are treated as no row.
    const LBDBData* row = rows.size() == 1 ? &rows.front() : nullptr;
    switch (track.audioType)
    {
        case kAudioTypeMusicLibrary:
            // The media item is required here, while the row is optional and passed on as null
            // when there is none.
            if (const auto item = services.media.findItem ((std::uint64_t) track.uniqueId))
                return RelatedTrackItem::createRelatedTrackInfo (*item, row);
            return nullptr;
        case kAudioTypeBeatport:
        case kAudioTypeSoundCloud:
        {
            // The library row takes precedence, and the cached track serves streaming tracks that
            // have no row.
            if (row != nullptr)
                return RelatedTrackItem::createRelatedTrackInfo (*row);
            const auto cached = track.audioType == kAudioTypeBeatport ? getCachedBeatportTrack (track) : getCachedSoundCloudTrack (track);
            return cached ? RelatedTrackItem::createRelatedTrackInfo (track, *cached) : nullptr;
        }
        case kAudioTypeRecording:
        case kAudioTypeImportedFile:
        case kAudioTypeDemoTrack:
            return row != nullptr ? RelatedTrackItem::createRelatedTrackInfo (*row) : nullptr;
        default:
            return nullptr;
    }
}

std::vector<SuggestedTrack> RelatedInfoManager::getRelatedTracks (const AudioID& baseTrack)
{
    // No suggestions are given during a full build, when the maps may be only partly filled.
    if (isCreating())
        return {};
    const auto base = relatedTrackInfoForAudioID (baseTrack);
    // Copied under the lock and called after its release, so the hook may itself call this
    // manager.
    std::function<bool()> isRecording;
    {
        const std::lock_guard<std::mutex> held (lock);
        isRecording = services.isRecording;
    }
    // Without a connection, or while recording, neither service is asked for its login and no
    // streaming records are gathered.
    const bool streamingAllowed = services.reachability.isInternetReachable() && ! (isRecording && isRecording());
    const bool beatportUsable = streamingAllowed && canUse (kServiceBeatport);
    const bool soundCloudUsable = streamingAllowed && canUse (kServiceSoundCloud);

    // The records stay alive through these references while they are scored
    // outside the lock.
    std::vector<std::shared_ptr<const RelatedTrackInfo>> gathered;
    {
        const std::lock_guard<std::mutex> held (lock);
        const auto gather = [&gathered] (const RecordMap& map)
        {
            for (const auto& [id, record] : map)
                if (record != nullptr)
                    gathered.push_back (record);
        };
        gather (myMusic);
        if (beatportUsable)
        {
            gather (beatport);
            gather (beatportSearched);
        }
        if (soundCloudUsable)
        {
            gather (soundCloud);
            // Search results from SoundCloud take part only when the base track is from SoundCloud
            // too, whereas those from Beatport take part for any base track.
            if (baseTrack.audioType == kAudioTypeSoundCloud)
                gather (soundCloudSearched);
        }
        gather (files);
    }
    if (base == nullptr)
        return {};

    RelatedTrackCandidates candidates;
    candidates.reserve (gathered.size());
    // The candidates are bare pointers into gathered, which therefore has to stay unchanged until
    // the search has returned.
    for (const auto& record : gathered)
        candidates.push_back (record.get());
    std::vector<std::unique_ptr<RelatedTrackInfo>> results;
    TrackSuggestion suggestion (services.library);
    const auto keyCode = relatedKeyCode (base->key.name);
    suggestion.searchRelatedTracks (*base, candidates, results, &keyCode);

    std::vector<SuggestedTrack> suggested;
    // Keeps the order of the search and leaves out results that cannot be resolved: each continue
    // below moves on to the next result.
    for (const auto& result : results)
    {
        const AudioID id { result->id.audioType, (std::int64_t) result->id.uniqueID, 1 };
        SuggestedTrack track { *result, std::nullopt, std::nullopt, std::nullopt };
        switch (result->id.audioType)
        {
            case kAudioTypeMusicLibrary:
                // The base track itself is not looked up, so it has no media item and drops out at
                // the next test, like a track the media library does not find.
                if (id.uniqueId != baseTrack.uniqueId)
                    track.mediaItem = services.media.findItem (result->id.uniqueID);
                if (! track.mediaItem)
                    continue;
                break;
            case kAudioTypeImportedFile:
            case kAudioTypeDemoTrack:
            {
                const auto rows = services.library.getDataListForTrack (kTableMain, LBDBData::formatUniqueID (result->id.uniqueID),
                                                                       result->id.audioType);
                // Unlike a record, which may date from an earlier state of the library, the row is
                // read now; a file whose row is gone is left out.
                if (rows.size() != 1)
                    continue;
                track.row = rows.front();
                break;
            }
            case kAudioTypeSoundCloud:
                // The record alone is not enough: a track whose record came from a library row is
                // still left out when the cache does not hold it.
                if (! (track.streamTrack = getCachedSoundCloudTrack (id)))
                    continue;
                break;
            case kAudioTypeBeatport:
                if (! (track.streamTrack = getCachedBeatportTrack (id)))
                    continue;
                break;
            default:
                continue;
        }
        suggested.push_back (std::move (track));
    }
    return suggested;
}

} // namespace db
