#include "DeckLibraryAdapter.h"

#include "HotCueStore.h"
#include "StoredGainInfo.h"
#include "djplay_BeatInfo.h"

#include "Source/Audio/AudioSource/AudioSourceInfo/AnalysisRequest.h"
#include "Source/Audio/AudioSource/AudioSourceInfo/AudioAnalyzedData.h"
#include "Source/Audio/AudioSource/AudioSourceInfo/DjPlayerAudioSourceInfo.h"
#include "Source/Audio/AudioSource/AudioSourceInfo/IPreparedDataListener.h"
#include "Source/Audio/AudioSource/AudioSourceInfo/PreparedData.h"
#include "Source/Audio/AudioSource/AudioSourceInfo/PreparedDataRequest.h"
#include "Source/ComLib/DB/main/KeyNames.h"
#include "Source/ComLib/DB/main/TrackInfo.h"
#include "Source/ComLib/DB/mediator/DatabaseIF.h"
#include "Source/DJ/DjPlayer/IDjPlayerControl.h"
#include "Source/DJ/DjPlayer/IDjPlayerState.h"
#include "Source/analysis/Pipeline/AnalyzerCallback.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <limits>

namespace djplay
{

DeckLibraryAdapter::DeckLibraryAdapter (vqxfrm::IDjPlayerControl& deckIn, vqxfrm::IControlClient& clientIn)
    : deck (deckIn), client (clientIn)
{
    analyzer::AnalyzerCallback::getInstance().addListener (this);
}

DeckLibraryAdapter::~DeckLibraryAdapter()
{
    *alive = false;
    analyzer::AnalyzerCallback::getInstance().removeListener (this);
}

void DeckLibraryAdapter::noteLoad (const AudioID& id, const juce::String& location, int sourceKind, bool libraryTrack)
{
    // One track per deck identity; the entries of tracks that no request
    // waits for any more go.
    for (auto it = loads.begin(); it != loads.end();)
    {
        const bool asked = std::any_of (waiting.begin(), waiting.end(), [&] (const auto& entry) {
            return entry.second->track.audioType == it->first.first && entry.second->track.uniqueId == it->first.second;
        });
        it = asked ? std::next (it) : loads.erase (it);
    }
    loads[{ sourceKind, id.uniqueId }] = { id, location, libraryTrack };
}

const DeckLibraryAdapter::Load* DeckLibraryAdapter::loadOf (const AudioID& deckIdentity) const
{
    const auto found = loads.find ({ deckIdentity.audioType, deckIdentity.uniqueId });
    return found != loads.end() ? &found->second : nullptr;
}

bool DeckLibraryAdapter::keyCodeOf (const std::string& keyName, vqxfrm::IKeyInfo::KeyCode& key)
{
    const int wheel = db::keyNameToIndex (keyName.c_str());
    if (wheel < 0)
        return false;
    key = { (std::uint8_t) (wheel / 2 + 1), (std::uint8_t) (wheel % 2) };
    return true;
}

std::unique_ptr<vqxfrm::CuePointInfoList> DeckLibraryAdapter::hotCuesOf (const db::TrackInfo* info)
{
    auto list = std::make_unique<vqxfrm::CuePointInfoList> (8);
    for (int pad = 0; pad < 8; ++pad)
        if (auto* record = list->getRecord (pad))
            record->setPointsMs (-1, -1);
    if (info == nullptr)
        return list;
    for (const auto& cue : info->cues)
    {
        const bool loop = cue->displayCode == 36 && cue->outTimeMs > 0;
        if (const int pad = HotCueStore::padOfNumber (cue->hotCueNumber); pad >= 0)
            if (auto* record = list->getRecord (pad))
                record->setPointsMs ((int) cue->inTimeMs, loop ? (int) cue->outTimeMs : -1);
    }
    return list;
}

vqxfrm::AudioAnalyzedData DeckLibraryAdapter::analysedDataOf (const AudioID& deckIdentity, const db::TrackInfo& info)
{
    vqxfrm::AudioAnalyzedData data;
    data.track = deckIdentity;
    data.progress = 100.0f;
    if (! info.beatGrid.empty())
        data.beatGridData = new BeatInfo (info.beatGrid.data(), (int) info.beatGrid.size());
    // The reply always speaks about the gain: a track without a usable one
    // plays at unity.
    data.gainPresent = true;
    if (StoredGainInfo::isUsable (info.gain))
        data.gainInfo = new StoredGainInfo (info.gain, info.peak);
    return data;
}

void DeckLibraryAdapter::post (std::function<void (DeckLibraryAdapter&)> work)
{
    // Always as a message, also from the message thread: the loader learns
    // the request's number only when the call that made it returns.
    juce::MessageManager::callAsync ([this, guard = std::weak_ptr<bool> (alive), work = std::move (work)] {
        if (const auto flag = guard.lock(); flag != nullptr && *flag)
            work (*this);
    });
}

std::int32_t DeckLibraryAdapter::takeTag() noexcept
{
    const auto tag = nextTag;
    nextTag = nextTag == std::numeric_limits<std::int32_t>::max() ? 0 : nextTag + 1;
    return tag;
}

std::int32_t DeckLibraryAdapter::requestAnalysisData (vqxfrm::AnalysisRequest* request)
{
    // A track the facade did not load (a load straight on the deck) is
    // answered as one the library knows nothing of.
    if (request == nullptr)
        return -1;
    const auto tag = takeTag();
    request->listenerTag = tag;
    waiting[tag].reset (request);
    post ([tag] (DeckLibraryAdapter& self) { self.execute (tag); });
    return tag;
}

void DeckLibraryAdapter::execute (std::int32_t tag)
{
    const auto found = waiting.find (tag);
    if (found == waiting.end())
        return; // the loader stopped following the track meanwhile
    auto* request = found->second.get();
    request->execute (this, nullptr);
    // Kept only while an analysis is to answer it.
    if (request->state != vqxfrm::AnalysisRequest::kAnalysisQueued)
        waiting.erase (tag);
}

std::int32_t DeckLibraryAdapter::hasAnalyzedData (const vqxfrm::AnalysisRequest& request)
{
    const auto* load = loadOf (request.track);
    const auto info = load != nullptr ? db::getTrackInfo (load->id) : nullptr;
    return info != nullptr && info->analysed ? 1 : 0;
}

void DeckLibraryAdapter::deliverAnalyzedData (vqxfrm::AnalysisRequest* request, void*)
{
    const auto* load = request != nullptr ? loadOf (request->track) : nullptr;
    if (const auto info = load != nullptr ? db::getTrackInfo (load->id) : nullptr)
        request->notify (analysedDataOf (request->track, *info));
}

void DeckLibraryAdapter::queueAnalysis (const AudioID& track)
{
    // The beat analysis gives grid, key and gain; asking for no more never
    // stops a fuller run of the same track.
    if (const auto* load = loadOf (track); load != nullptr && load->libraryTrack)
        if (auto* facade = db::DatabaseIF::getInstance())
            facade->requestAnalyze (load->id, load->location, true, false);
}

void DeckLibraryAdapter::follow (vqxfrm::IAudioAnalysisListener*, const AudioID&)
{
}

void DeckLibraryAdapter::stopFollowing (vqxfrm::IAudioAnalysisListener* listener, const AudioID& track)
{
    // The deck moved on: its requests for the track are answered no more.
    for (auto it = waiting.begin(); it != waiting.end();)
    {
        const auto& request = *it->second;
        const bool drop = request.listener == listener && request.track.sameTrack (track);
        it = drop ? waiting.erase (it) : std::next (it);
    }
}

void DeckLibraryAdapter::completeAnalyze (const AudioID& track, const juce::String&)
{
    std::unique_ptr<db::TrackInfo> info;
    for (auto it = waiting.begin(); it != waiting.end();)
    {
        auto& request = *it->second;
        const auto* load = loadOf (request.track);
        if (request.state != vqxfrm::AnalysisRequest::kAnalysisQueued || load == nullptr || ! load->id.sameTrack (track))
        {
            ++it;
            continue;
        }
        if (info == nullptr)
            info = db::getTrackInfo (track);
        if (info == nullptr || ! info->analysed)
            return; // nothing stored after all: the requests go on waiting
        request.notify (analysedDataOf (request.track, *info));

        // The key goes to the deck while it still holds the track.
        vqxfrm::IKeyInfo::KeyCode key;
        const auto held = deck.refDjPlayerState()->refAudioSourceInfo();
        if (held.get() != nullptr && held->getTrackIdentity().sameTrack (request.track) && keyCodeOf (info->keyName, key))
            deck.setOrientedKeyCode (&client, key);
        it = waiting.erase (it);
    }
}

std::int32_t DeckLibraryAdapter::requestPreparedData (vqxfrm::PreparedDataRequest* request)
{
    if (request == nullptr)
        return -1;
    const auto tag = takeTag();
    request->requestId = tag;
    std::shared_ptr<vqxfrm::PreparedDataRequest> held (request);
    post ([held] (DeckLibraryAdapter& self) {
        auto* listener = held->listener;
        if (! vqxfrm::ExistenceConfirmable::confirm (listener))
            return;
        vqxfrm::PreparedData data;
        data.track = held->track;
        if (const auto* load = self.loadOf (held->track))
            data.cueList = hotCuesOf (db::getTrackInfo (load->id).get());
        listener->notifyPreparedData (held->requestId, data);
    });
    return tag;
}

// The UI player keeps the hot cues set on a deck in the track's files through
// its own store; the deck's cue-update path stays off, so an update that
// arrives here anyway is not written a second time.
void DeckLibraryAdapter::storeCueUpdate (std::unique_ptr<vqxfrm::CueUpdateRecord>)
{
}

} // namespace djplay
