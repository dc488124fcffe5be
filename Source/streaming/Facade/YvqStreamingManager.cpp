#include "YvqStreamingManager.h"

#include "StreamingInfoMessage.h"
#include "StreamingLoadListener.h"

#include "Source/streaming/SoundCloud/SoundCloudService.h"
#include "Source/streaming/StreamingManager.h"
#include "Source/Platform/Foundation/DocumentsFolder.h"
#include "Source/Platform/Foundation/LocalizedString.h"
#include "Source/Platform/Foundation/MainQueue.h"

namespace streaming
{

YvqStreamingManager::YvqStreamingManager (StreamingService* soundCloud_, StreamingService* beatport_,
                                          platform::NotificationCenter& centre_, FreeSpaceQuery freeSpace_)
    : soundCloudService (soundCloud_), beatportService (beatport_), centre (centre_), freeSpace (std::move (freeSpace_))
{
    for (auto& holder : streamData)
        holder = std::make_unique<StreamingDataHolder>();
    eventTarget = std::make_shared<StreamingCallbackHandler::Target> (this);
    for (const int id : { soundCloud, beatport })
    {
        auto* service = id == soundCloud ? soundCloudService : beatportService;
        if (service == nullptr)
            continue;
        handlers[id] = std::make_unique<StreamingCallbackHandler> (id, eventTarget);
        service->addListener (handlers[id].get());
    }
}

YvqStreamingManager::~YvqStreamingManager()
{
    // No queued event reaches this facade from now on; once removed, the
    // handlers are called no more.
    eventTarget->detach();
    for (const int id : { soundCloud, beatport })
        if (handlers[id] != nullptr)
            (id == soundCloud ? soundCloudService : beatportService)->removeListener (handlers[id].get());
    delegate = nullptr;
    for (auto& holder : streamData)
        for (int kind = 0; kind < StreamingDataHolder::kKinds; ++kind)
            holder->cancelAllOperation (kind);
    for (auto& holder : streamData)
        holder.reset();
}

namespace
{
std::mutex sharedLock;
// Published with release once made, read with acquire; cleared at release.
std::atomic<YvqStreamingManager*> sharedFacade { nullptr };
} // namespace

YvqStreamingManager& YvqStreamingManager::sharedManager()
{
    if (auto* facade = sharedFacade.load (std::memory_order_acquire))
        return *facade;
    const std::lock_guard<std::mutex> held (sharedLock);
    if (auto* facade = sharedFacade.load (std::memory_order_relaxed))
        return *facade;
    auto& registry = StreamingManager::getInstance();
    auto* soundCloudService = registry.getService (StreamingManager::soundCloudService);
    auto* beatportService = registry.getService (StreamingManager::beatportService);
    for (auto* service : { soundCloudService, beatportService })
        if (service != nullptr)
            service->initialise();
    auto* facade = new YvqStreamingManager (soundCloudService, beatportService);
    sharedFacade.store (facade, std::memory_order_release);
    return *facade;
}

YvqStreamingManager* YvqStreamingManager::existingManager()
{
    return sharedFacade.load (std::memory_order_acquire);
}

void YvqStreamingManager::releaseSharedManager()
{
    const std::lock_guard<std::mutex> held (sharedLock);
    std::unique_ptr<YvqStreamingManager> facade (sharedFacade.exchange (nullptr, std::memory_order_acq_rel));
    if (facade == nullptr)
        return;
    auto* soundCloudService = facade->soundCloudService;
    auto* beatportService = facade->beatportService;
    facade.reset();
    for (auto* service : { beatportService, soundCloudService })
        if (service != nullptr)
            service->shutdown();
}

StreamingService* YvqStreamingManager::getService (int serviceID) const
{
    return serviceID == beatport ? beatportService : soundCloudService;
}

StreamingDataHolder* YvqStreamingManager::getStreamHolder (int serviceID) const
{
    return serviceID == soundCloud || serviceID == beatport ? streamData[serviceID].get() : nullptr;
}

void YvqStreamingManager::login (int serviceID, int logInType, bool openLogInWindow)
{
    auto* service = getService (serviceID);
    if (service == nullptr)
        return;
    updateOpenLogIn (serviceID, openLogInWindow);
    updateLoginType (serviceID, logInType);
    service->requestLogIn (openLogInWindow);
}

void YvqStreamingManager::logout (int serviceID)
{
    if (auto* service = getService (serviceID))
        service->logout();
}

bool YvqStreamingManager::isLoggedIn (int serviceID) const
{
    const auto* service = getService (serviceID);
    return service != nullptr && service->isLoggedIn();
}

bool YvqStreamingManager::isLoginWaiting (int serviceID) const
{
    const auto* service = getService (serviceID);
    return service != nullptr && service->isLoginWaiting();
}

bool YvqStreamingManager::isProbablyLoggedIn (int serviceID) const
{
    auto* service = getService (serviceID);
    return service != nullptr && service->isProbablyLoggedIn();
}

int YvqStreamingManager::getLogInType (int serviceID) const
{
    if (serviceID == soundCloud)
        return scLoginType.load (std::memory_order_relaxed);
    if (serviceID == beatport)
        return bpLoginType.load (std::memory_order_relaxed);
    return 0;
}

bool YvqStreamingManager::getOpenLogIn (int serviceID) const
{
    if (serviceID == soundCloud)
        return openScLoginWindow.load (std::memory_order_relaxed);
    if (serviceID == beatport)
        return openBpLoginWindow.load (std::memory_order_relaxed);
    return true;
}

void YvqStreamingManager::updateLoginType (int serviceID, int logInType)
{
    if (serviceID == soundCloud)
        scLoginType.store (logInType, std::memory_order_relaxed);
    else if (serviceID == beatport)
        bpLoginType.store (logInType, std::memory_order_relaxed);
}

void YvqStreamingManager::updateOpenLogIn (int serviceID, bool openLogIn)
{
    if (serviceID == soundCloud)
        openScLoginWindow.store (openLogIn, std::memory_order_relaxed);
    else if (serviceID == beatport)
        openBpLoginWindow.store (openLogIn, std::memory_order_relaxed);
}

void YvqStreamingManager::memoryWarningReceived()
{
    for (auto& holder : streamData)
        holder->removeAllCache();
}

void YvqStreamingManager::removePlaylistsCache (int serviceID)
{
    if (auto* holder = getStreamHolder (serviceID))
    {
        holder->removeAllCache (kindPlaylists);
        holder->removeAllCache (kindPlaylistTracks);
    }
}

// --- Paging and queries -----------------------------------------------------

int YvqStreamingManager::getOffset (int serviceID, int count, int limit)
{
    if (serviceID == beatport)
        return count < 0 || limit < 1 ? 1 : count / limit + 1;
    if (serviceID == soundCloud)
        return count < 0 ? 0 : count;
    return 0;
}

bool YvqStreamingManager::isReadAllData (int serviceID, int count, int limit)
{
    if (serviceID == soundCloud)
        return count == 0;
    return count == 0 || count < limit;
}

bool YvqStreamingManager::isSuccess (int serviceID, juce::int64 resultCode)
{
    if (serviceID == beatport)
        return resultCode == 0;
    if (serviceID == soundCloud)
        return resultCode == 200;
    return false;
}

juce::String YvqStreamingManager::bpmQuery (int baseBpm)
{
    // Single precision, truncated toward zero.
    const auto low = (int) ((float) baseBpm * 0.0095f);
    const auto high = (int) ((float) baseBpm * 0.0105f);
    return "bpm=" + juce::String (low) + ":" + juce::String (high);
}

juce::String YvqStreamingManager::searchKey (int target, std::int64_t listID, const juce::String& searchString)
{
    return juce::String (target) + juce::String ((juce::int64) listID) + searchString;
}

namespace
{
// Letters, digits and _-.*!'() stay; every other byte of the UTF-8 form
// becomes %XX with upper-case digits.
juce::String escapeParameter (const juce::String& text)
{
    static const char* const hex = "0123456789ABCDEF";
    juce::String escaped;
    for (const auto* p = text.toRawUTF8(); *p != 0; ++p)
    {
        const auto c = (unsigned char) *p;
        if (juce::CharacterFunctions::isLetterOrDigit ((char) c) && c < 0x80)
            escaped << (char) c;
        else if (juce::String ("_-.*!'()").containsChar ((juce::juce_wchar) c))
            escaped << (char) c;
        else
            escaped << '%' << hex[c >> 4] << hex[c & 15];
    }
    return escaped;
}
} // namespace

juce::String YvqStreamingManager::searchQuery (int serviceID, int target, std::int64_t listID, const juce::String& searchString)
{
    if (serviceID == soundCloud)
        return searchString;
    if (serviceID != beatport)
        return {};
    auto query = "q=" + escapeParameter (searchString) + "&type=tracks";
    if (target == 1)
        query << "&genre_id=" << (juce::int64) listID;
    return query;
}

juce::String YvqStreamingManager::errorString (int serviceID, juce::int64 errorCode)
{
    const char* key = nullptr;
    if (serviceID == soundCloud)
        key = errorCode == 401 ? "Caution_StreamingLoginError" : "Caution_StreamingServerNetworkError";
    else if (serviceID == beatport)
    {
        switch (errorCode)
        {
            case 1: key = "Caution_StreamingLoginError"; break;
            case 3: key = "Caution_StreamingServerNetworkError"; break;
            case 4:
            case 5: key = "Caution_StreamingNotEnoughStorage"; break;
            default: break;
        }
    }
    return key != nullptr ? platform::LocalizedString::get (key) : juce::String();
}

juce::NamedValueSet YvqStreamingManager::createUserInfo (int serviceID)
{
    juce::NamedValueSet info;
    info.set (KeyServiceID, serviceID);
    return info;
}

juce::NamedValueSet YvqStreamingManager::createUserInfo (int serviceID, juce::int64 errorCode)
{
    auto info = createUserInfo (serviceID);
    info.set (KeyErrorCode, errorCode);
    info.set (KeyErrorString, errorString (serviceID, errorCode));
    return info;
}

juce::NamedValueSet YvqStreamingManager::createUserInfo (int serviceID, std::int64_t listID)
{
    auto info = createUserInfo (serviceID);
    info.set (KeyListID, (juce::int64) listID);
    return info;
}

void YvqStreamingManager::post (const juce::String& name, const juce::NamedValueSet& userInfo) const
{
    centre.post (name, nullptr, userInfo);
}

const soundcloud::SoundCloudAuth* YvqStreamingManager::soundCloudCredentials (int serviceID) const
{
    if (serviceID != soundCloud)
        return nullptr;
    const auto* service = dynamic_cast<const SoundCloudService*> (getService (serviceID));
    return service != nullptr ? service->getAuth() : nullptr;
}

juce::String YvqStreamingManager::getAccessToken (int serviceID) const
{
    const auto* credentials = soundCloudCredentials (serviceID);
    return credentials != nullptr ? credentials->getAccessToken() : juce::String();
}

juce::String YvqStreamingManager::getRefreshToken (int serviceID) const
{
    const auto* credentials = soundCloudCredentials (serviceID);
    return credentials != nullptr ? credentials->getRefreshToken() : juce::String();
}

bool YvqStreamingManager::isValidToken (int serviceID) const
{
    if (serviceID == beatport)
        return true;
    const auto* credentials = soundCloudCredentials (serviceID);
    return credentials != nullptr && soundcloud::SoundCloudAuth::wallClockMs() < credentials->getExpiry();
}

juce::String YvqStreamingManager::getClientID (int serviceID) const
{
    const auto* credentials = soundCloudCredentials (serviceID);
    return credentials != nullptr ? credentials->getConfig().clientId : juce::String();
}

juce::String YvqStreamingManager::getClientSecret (int serviceID) const
{
    const auto* credentials = soundCloudCredentials (serviceID);
    return credentials != nullptr ? credentials->getConfig().clientSecret : juce::String();
}

bool YvqStreamingManager::storeTokenReply (int serviceID, const juce::String& reply)
{
    auto* service = serviceID == soundCloud ? dynamic_cast<SoundCloudService*> (getService (serviceID)) : nullptr;
    auto* credentials = service != nullptr ? service->getAuth() : nullptr;
    return credentials != nullptr && credentials->readTokenResponse (reply) && credentials->save();
}

bool YvqStreamingManager::isNeedDownload (int serviceID, const db::BrowseSongInfo& song, int playerNumber)
{
    auto* service = getService (serviceID);
    return service != nullptr && service->isNeedDownload (song.filePath, playerNumber);
}

bool YvqStreamingManager::isValidPath (int serviceID, const juce::String& location) const
{
    if (serviceID != soundCloud && serviceID != beatport)
        return false;
    const auto* service = getService (serviceID);
    return service != nullptr && service->isServiceTrack (location);
}

juce::String YvqStreamingManager::errorStringForBeatportPlay (int status)
{
    const char* key = "Caution_StreamingServerNetworkError";
    switch (status)
    {
        case 2: key = "Caution_StreamingLoginError"; break;
        case 4: key = "Caution_BeatportServerError"; break;
        case 5:
        case 9: key = "Caution_StreamingNotEnoughStorage"; break;
        case 6: key = "Caution_StreamingMaximumPlaybackError"; break;
        case 10: key = "Caution_StreamingTrackNotFound"; break;
        case 11: key = "Caution_BeatportTrackDownloadError"; break;
        default: break; // 8, and anything outside 2 to 11
    }
    return platform::LocalizedString::get (key);
}

void YvqStreamingManager::errorStatus (int /*playerNumber*/, int status)
{
    auto info = createUserInfo (beatport);
    info.set (KeyErrorCode, (juce::int64) status);
    info.set (KeyErrorString, errorStringForBeatportPlay (status));
    // The centre outlives the facade; the facade may be gone when this runs.
    callbackOnMainThread ([&notifications = centre, info] { notifications.post (DidDownloadErrorOccured, nullptr, info); });
}

// --- Service events -----------------------------------------------------------

void YvqStreamingManager::didLogin (int serviceID)
{
    auto info = createUserInfo (serviceID);
    info.set (KeyLogInType, getLogInType (serviceID));
    info.set (KeyOpenWindow, getOpenLogIn (serviceID));
    post (DidLogIn, info);
    updateOpenLogIn (serviceID, true);
    updateLoginType (serviceID, 0);
}

void YvqStreamingManager::didLoginError (int serviceID)
{
    auto info = createUserInfo (serviceID);
    info.set (KeyErrorString, platform::LocalizedString::get ("Caution_StreamingLoginError"));
    info.set (KeyOpenWindow, getOpenLogIn (serviceID));
    post (DidLogInError, info);
}

void YvqStreamingManager::didLoginCancel (int serviceID)
{
    post (DidLoginCancel, createUserInfo (serviceID));
}

void YvqStreamingManager::didLogout (int serviceID)
{
    post (DidLogOut, createUserInfo (serviceID));
}

void YvqStreamingManager::postDownloadError (int serviceID, const char* messageKey) const
{
    auto info = createUserInfo (serviceID);
    info.set (KeyErrorString, platform::LocalizedString::get (messageKey));
    post (DidDownloadErrorOccured, info);
}

void YvqStreamingManager::didiStreamError (int serviceID)
{
    if (serviceID == soundCloud)
        postDownloadError (serviceID, "Caution_StreamingServerNetworkError");
}

void YvqStreamingManager::didDownloadLimitError (int serviceID)
{
    if (serviceID == soundCloud)
        postDownloadError (serviceID, "Caution_StreamingMaximumPlaybackError");
}

void YvqStreamingManager::didDownloadStorageError (int serviceID)
{
    if (serviceID == soundCloud)
        postDownloadError (serviceID, "Caution_StreamingNotEnoughStorage");
}

void YvqStreamingManager::didPlaybackCall (int serviceID)
{
    if (serviceID == beatport)
        postDownloadError (serviceID, "Caution_BeatportDeviceLimit");
}

// --- Deck side ------------------------------------------------------------------

void YvqStreamingManager::requestDownlaod (int serviceID, std::shared_ptr<const db::BrowseSongInfo> song, int playerNumber,
                                           bool playFlag)
{
    if (isLackOfMemory())
    {
        postDownloadError (serviceID, "Caution_StreamingNotEnoughStorage");
        return;
    }
    auto* service = getService (serviceID);
    if (service == nullptr || song == nullptr)
        return;
    service->cancelDownload (playerNumber);
    auto* listener = StreamingLoadListener::getInstance();
    service->requestDownload (song->filePath, playerNumber, listener,
                              new StreamingInfoMessage (StreamingInfoMessage::kLoadFetchedFile, song->filePath, playerNumber,
                                                        song, playFlag),
                              listener);
    downloadData[playerNumber] = db::DownloadObject { serviceID, std::move (song) };
}

void YvqStreamingManager::cancelDownloadIfNeed (const std::shared_ptr<const db::BrowseSongInfo>& song, int playerNumber)
{
    const auto entry = downloadData.find (playerNumber);
    if (entry == downloadData.end())
        return;
    const auto identity = [] (const db::BrowseSongInfo* record)
    { return record != nullptr ? std::make_pair ((std::int64_t) record->audioID.audioType, record->audioID.uniqueId)
                               : std::make_pair (std::int64_t { 0 }, std::int64_t { 0 }); };
    if (identity (entry->second.songInfo.get()) == identity (song.get()))
        return;
    if (auto* service = getService (entry->second.serviceID))
        service->cancelDownload (playerNumber);
    downloadData.erase (entry);
}

void YvqStreamingManager::loadStreamingFile (int playerNumber, const std::shared_ptr<const db::BrowseSongInfo>& song,
                                             bool playFlag)
{
    if (downloadData.count (playerNumber) == 0)
        return; // the deck's fetch was cancelled
    if (delegate != nullptr)
        delegate->loadStreamingFile ((unsigned) playerNumber, song, playFlag);
}

void YvqStreamingManager::callbackOnMainThread (std::function<void()> work)
{
    if (platform::MainQueue::isMainThread())
        work();
    else
        platform::MainQueue::dispatchAsync (std::move (work));
}

void YvqStreamingManager::toDelegate (std::function<void (YvqStreamingDelegate&)> call)
{
    // Through the event target, so a call queued while this facade goes
    // reaches nobody.
    callbackOnMainThread ([target = eventTarget, call = std::move (call)]
    {
        target->deliver ([&] (StreamingDelegate& facade)
        {
            if (auto* to = static_cast<YvqStreamingManager&> (facade).delegate)
                call (*to);
        });
    });
}

void YvqStreamingManager::showProgress (int playerNumber)
{
    toDelegate ([playerNumber] (YvqStreamingDelegate& d) { d.willStartDownloadWithPlayerNumber ((unsigned) playerNumber); });
}

void YvqStreamingManager::hideProgress (int playerNumber)
{
    toDelegate ([playerNumber] (YvqStreamingDelegate& d) { d.didEndDonwloadWithPlayerNumber ((unsigned) playerNumber); });
}

void YvqStreamingManager::progressValue (int playerNumber, double value)
{
    toDelegate ([playerNumber, value] (YvqStreamingDelegate& d) { d.progressWithPlayerNumber ((unsigned) playerNumber, value); });
}

void YvqStreamingManager::progressMessage (int, const juce::String&)
{
}

bool YvqStreamingManager::isLackOfMemory() const
{
    return freeSpace() < kLeastFreeBytes;
}

juce::int64 YvqStreamingManager::documentsFreeSpace()
{
    return juce::File (platform::DocumentsFolder::get()).getBytesFreeOnVolume();
}

// --- Requests -----------------------------------------------------------------

YvqStreamingManager::Page YvqStreamingManager::trackPage (int serviceID, const TrackListResult& result)
{
    Page page;
    page.resultCode = result.resultCode;
    for (const auto& native : result.tracks)
    {
        auto track = std::make_shared<const db::StreamTrack> (db::StreamTrack::fromNative (native, serviceID));
        page.items.emplace_back (track);
        page.tracks.push_back (std::move (track));
    }
    return page;
}

void YvqStreamingManager::request (int serviceID, int kind, const juce::String& key, const juce::String& notification,
                                   const juce::NamedValueSet& successInfo, Fetch fetch)
{
    auto* service = getService (serviceID);
    auto* holder = getStreamHolder (serviceID);
    if (service == nullptr || holder == nullptr)
        return;

    holder->cancelAllOperation (kind);
    // Suggestions and the single track always fetch the first page.
    int count = 0;
    if (kind != kindTrack && kind != kindBpmSuggestions && kind != kindRelatedTracks)
        if (const auto cached = holder->getCacheList (kind, key))
            count = (int) cached->size();

    holder->addOperation (kind, std::make_shared<platform::Operation> (
        [this, service, holder, serviceID, kind, key, notification, successInfo, count, fetch] (const platform::Operation& self)
        {
            if (kind != kindTrack && ! holder->hasMore (kind, key))
            {
                post (notification, successInfo);
                return;
            }
            const auto page = fetch (*service, getOffset (serviceID, count, kPageSize));
            if (! isSuccess (serviceID, page.resultCode))
            {
                const auto info = createUserInfo (serviceID, page.resultCode);
                if (info[KeyErrorString].toString().isNotEmpty())
                    post (notification, info);
                return;
            }
            if (self.isCancelled())
                return;
            if (kind != kindTrack)
            {
                holder->addCacheList (kind, key, page.items);
                const auto received = (int) page.items.size();
                if (isReadAllData (serviceID, received, kPageSize) || (kind == kindTracks && serviceID == soundCloud && received > 0))
                    holder->setHasMore (kind, key, false); // SoundCloud's default list is a single page
            }
            holder->addTrackCache (page.tracks);
            if (self.isCancelled())
                return;
            post (notification, successInfo);
        }));
}

std::optional<YvqStreamingManager::List> YvqStreamingManager::cachedList (int serviceID, int kind, const juce::String& key) const
{
    const auto* holder = getStreamHolder (serviceID);
    return holder != nullptr ? holder->getCacheList (kind, key) : std::nullopt;
}

bool YvqStreamingManager::hasMore (int serviceID, int kind, const juce::String& key) const
{
    const auto* holder = getStreamHolder (serviceID);
    return holder != nullptr && holder->hasMore (kind, key);
}

void YvqStreamingManager::waitForRequests (int serviceID, int kind) const
{
    if (auto* holder = getStreamHolder (serviceID))
        holder->waitUntilAllOperationsAreFinished (kind);
}

void YvqStreamingManager::requestTrack (int serviceID, std::int64_t trackID)
{
    request (serviceID, kindTrack, {}, DidUpdateTrack, createUserInfo (serviceID),
             [serviceID, trackID] (StreamingService& service, int offset)
             { return trackPage (serviceID, service.searchTracks ("track_id=" + juce::String ((juce::int64) trackID), offset, 1)); });
}

std::shared_ptr<const db::StreamTrack> YvqStreamingManager::getCachedTrack (int serviceID, std::int64_t trackID) const
{
    const auto* holder = getStreamHolder (serviceID);
    return holder != nullptr ? holder->getTrack (trackID) : nullptr;
}

void YvqStreamingManager::requestTracks (int serviceID)
{
    request (serviceID, kindTracks, StreamingDataHolder::keyOf (0), DidUpdateTrackList, createUserInfo (serviceID),
             [serviceID] (StreamingService& service, int offset)
             {
                 return trackPage (serviceID, serviceID == beatport ? service.getTracks (offset, kPageSize)
                                                                    : service.getTrendingTracks ("music", {}, offset, kPageSize));
             });
}

std::optional<YvqStreamingManager::List> YvqStreamingManager::getCachedTracks (int serviceID) const
{
    return cachedList (serviceID, kindTracks, StreamingDataHolder::keyOf (0));
}

bool YvqStreamingManager::hasMoreTracks (int serviceID) const
{
    return hasMore (serviceID, kindTracks, StreamingDataHolder::keyOf (0));
}

void YvqStreamingManager::searchTracks (int serviceID, int baseBpm)
{
    request (serviceID, kindBpmSuggestions, StreamingDataHolder::keyOf (baseBpm), DidUpdateSuggestionTrackList,
             createUserInfo (serviceID), [serviceID, baseBpm] (StreamingService& service, int offset)
             { return trackPage (serviceID, service.searchTracks (bpmQuery (baseBpm), offset, kPageSize)); });
}

std::optional<YvqStreamingManager::List> YvqStreamingManager::getCachedSearchTracks (int serviceID, int baseBpm) const
{
    return cachedList (serviceID, kindBpmSuggestions, StreamingDataHolder::keyOf (baseBpm));
}

bool YvqStreamingManager::hasMoreSuggestions (int serviceID, int baseBpm) const
{
    return hasMore (serviceID, kindBpmSuggestions, StreamingDataHolder::keyOf (baseBpm));
}

void YvqStreamingManager::searchTracks (int serviceID, const juce::String& trackLocation)
{
    request (serviceID, kindRelatedTracks, trackLocation, DidUpdateSuggestionTrackList, createUserInfo (serviceID),
             [serviceID, trackLocation] (StreamingService& service, int offset)
             { return trackPage (serviceID, service.getRelatedTracks (trackLocation, offset, kPageSize)); });
}

std::optional<YvqStreamingManager::List> YvqStreamingManager::getCachedSearchTracks (int serviceID, const juce::String& trackLocation) const
{
    return cachedList (serviceID, kindRelatedTracks, trackLocation);
}

bool YvqStreamingManager::hasMoreSuggestions (int serviceID, const juce::String& trackLocation) const
{
    return hasMore (serviceID, kindRelatedTracks, trackLocation);
}

void YvqStreamingManager::searchTracks (int serviceID, int target, std::int64_t listID, const juce::String& searchString)
{
    const auto query = searchQuery (serviceID, target, listID, searchString);
    request (serviceID, kindSearch, searchKey (target, listID, searchString), DidUpdateSearchTrackList, createUserInfo (serviceID),
             [serviceID, query] (StreamingService& service, int offset)
             { return trackPage (serviceID, service.searchTracks (query, offset, kPageSize)); });
}

std::optional<YvqStreamingManager::List> YvqStreamingManager::getCachedSearchTracks (int serviceID, int target, std::int64_t listID,
                                                                                  const juce::String& searchString) const
{
    return cachedList (serviceID, kindSearch, searchKey (target, listID, searchString));
}

bool YvqStreamingManager::hasMoreSearchTracks (int serviceID, int target, std::int64_t listID, const juce::String& searchString) const
{
    return hasMore (serviceID, kindSearch, searchKey (target, listID, searchString));
}

void YvqStreamingManager::requestGenres (int serviceID)
{
    request (serviceID, kindGenres, StreamingDataHolder::keyOf (0), DidUpdateGenreList, createUserInfo (serviceID),
             [serviceID] (StreamingService& service, int offset)
             {
                 const auto result = service.getGenres (offset, kPageSize);
                 return recordPage<db::StreamGenre> (serviceID, result.resultCode, result.genres);
             });
}

std::optional<YvqStreamingManager::List> YvqStreamingManager::getCachedGenres (int serviceID) const
{
    return cachedList (serviceID, kindGenres, StreamingDataHolder::keyOf (0));
}

bool YvqStreamingManager::hasMoreGenres (int serviceID) const
{
    return hasMore (serviceID, kindGenres, StreamingDataHolder::keyOf (0));
}

void YvqStreamingManager::requestTracks (int serviceID, const db::StreamGenre& genre)
{
    auto* holder = getStreamHolder (serviceID);
    if (getService (serviceID) == nullptr || holder == nullptr)
        return;
    // SoundCloud asks by name, and only for a genre of its cached list (same
    // id and category); any other genre ends without a call or notification.
    juce::StringArray filter;
    if (serviceID == beatport)
        filter.add ("genre_id=" + juce::String ((juce::int64) genre.genreID));
    else if (const auto genres = holder->getCacheList (kindGenres, 0))
        for (const auto& item : *genres)
            if (const auto* cached = db::browserRecord<db::StreamGenre> (item))
                if (cached->genreID == genre.genreID && cached->category == genre.category)
                {
                    filter.add (genre.name);
                    break;
                }
    if (filter.isEmpty())
    {
        holder->cancelAllOperation (kindGenreTracks);
        return;
    }
    request (serviceID, kindGenreTracks, genreKey (genre), DidUpdateTracksListInGenre, createUserInfo (serviceID, genre.genreID),
             [serviceID, filter] (StreamingService& service, int offset)
             { return trackPage (serviceID, service.getGenreTracks (filter, offset, kPageSize)); });
}

std::optional<YvqStreamingManager::List> YvqStreamingManager::getCachedTracksInGenre (int serviceID, const db::StreamGenre& genre) const
{
    return cachedList (serviceID, kindGenreTracks, genreKey (genre));
}

bool YvqStreamingManager::hasMoreTracksInGenres (int serviceID, const db::StreamGenre& genre) const
{
    return hasMore (serviceID, kindGenreTracks, genreKey (genre));
}

void YvqStreamingManager::requestPlaylists (int serviceID)
{
    request (serviceID, kindPlaylists, StreamingDataHolder::keyOf (0), DidUpdatePlayList, createUserInfo (serviceID),
             [serviceID] (StreamingService& service, int offset)
             {
                 const auto result = service.getPlaylists (offset, kPageSize);
                 return recordPage<db::StreamPlaylist> (serviceID, result.resultCode, result.playlists);
             });
}

std::optional<YvqStreamingManager::List> YvqStreamingManager::getCachedPlaylists (int serviceID) const
{
    return cachedList (serviceID, kindPlaylists, StreamingDataHolder::keyOf (0));
}

bool YvqStreamingManager::hasMorePlaylists (int serviceID) const
{
    return hasMore (serviceID, kindPlaylists, StreamingDataHolder::keyOf (0));
}

void YvqStreamingManager::requestPlaylistTracks (int serviceID, std::int64_t playlistID)
{
    request (serviceID, kindPlaylistTracks, StreamingDataHolder::keyOf (playlistID), DidUpdateTracksListInPlaylist,
             createUserInfo (serviceID, playlistID), [serviceID, playlistID] (StreamingService& service, int offset)
             {
                 return trackPage (serviceID,
                                   service.getPlaylistTracks (juce::String ((juce::int64) playlistID), offset, kPageSize));
             });
}

std::optional<YvqStreamingManager::List> YvqStreamingManager::getCachedTracksInPlaylist (int serviceID, std::int64_t playlistID) const
{
    return cachedList (serviceID, kindPlaylistTracks, StreamingDataHolder::keyOf (playlistID));
}

bool YvqStreamingManager::hasMoreTracksInPlaylists (int serviceID, std::int64_t playlistID) const
{
    return hasMore (serviceID, kindPlaylistTracks, StreamingDataHolder::keyOf (playlistID));
}

} // namespace streaming
