#pragma once

#include "Source/Audio/AudioSource/AudioSourceInfo/IAudioAnalysisManager.h"
#include "Source/Audio/AudioSource/AudioSourceInfo/IKeyInfo.h"
#include "Source/Audio/AudioSource/AudioSourceInfo/IPreparedDataManager.h"
#include "Source/Audio/AudioSource/AudioSourceInfo/AudioID.h"
#include "Source/analysis/Pipeline/AnalyzerListener.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace db
{
struct TrackInfo;
}

namespace vqxfrm
{
class IControlClient;
class IDjPlayerControl;
struct AudioAnalyzedData;
class CuePointInfoList;
} // namespace vqxfrm

namespace djplay
{

// The library as one deck's analysis manager and prepared-data manager. The
// deck's track loader asks it for what a load request lacks: the stored
// beat grid and gain, and the stored hot cues. A track the library has not
// analysed yet plays at once at unity gain; its beat analysis is queued on
// the database thread, and when that analysis ends the deck gets the grid
// and the gain through the loader's outstanding request and the key through
// the deck (setOrientedKeyCode), without a reload. Cue changes go to the
// track's analysis files through HotCueStore.
//
// The loader knows a track by the deck's identity (source kind, library
// key); noteLoad maps it back to the load's AudioID and location. Files the
// library does not hold (loaded by path) are answered from what the library
// reads for them and never queued for analysis.
//
// Threads: message thread only. The loader calls it there; answers are
// posted back to the message thread (the loader takes a request's number
// only once requestAnalysisData returns); the analysis notifications come
// there through AnalyzerCallback, which this adapter listens to while it
// lives.
class DeckLibraryAdapter : public vqxfrm::IAudioAnalysisManager,
                           public vqxfrm::IPreparedDataManager,
                           public analyzer::AnalyzerListener
{
public:
    // `deck` and `client` (the deck's UI player) outlive the adapter.
    DeckLibraryAdapter (vqxfrm::IDjPlayerControl& deck, vqxfrm::IControlClient& client);
    ~DeckLibraryAdapter() override;

    // The load about to start: the deck's identity (`sourceKind`, id's
    // unique id) stands for `id` at `location`; `libraryTrack` false for a
    // file loaded by path, which is never queued for analysis.
    void noteLoad (const AudioID& id, const juce::String& location, int sourceKind, bool libraryTrack);

    // The deck's key of a library key name (none for an unknown name).
    static bool keyCodeOf (const std::string& keyName, vqxfrm::IKeyInfo::KeyCode& key);
    // The deck's eight hot cues of a track's stored cues (none without a
    // record): library numbers 1, 2, 3, 5 .. 9 on pads 0 .. 7, a loop with
    // its out point, a cue point with out -1.
    static std::unique_ptr<vqxfrm::CuePointInfoList> hotCuesOf (const db::TrackInfo* info);

    // IAudioAnalysisManager.
    std::int32_t requestAnalysisData (vqxfrm::AnalysisRequest* request) override;
    void deliverAnalyzedData (vqxfrm::AnalysisRequest* request, void* argument) override;
    void queueAnalysis (const AudioID& track) override;
    std::int32_t hasAnalyzedData (const vqxfrm::AnalysisRequest& request) override;
    void follow (vqxfrm::IAudioAnalysisListener* listener, const AudioID& track) override;
    void stopFollowing (vqxfrm::IAudioAnalysisListener* listener, const AudioID& track) override;

    // IPreparedDataManager.
    std::int32_t requestPreparedData (vqxfrm::PreparedDataRequest* request) override;
    void follow (vqxfrm::IPreparedDataListener*, const AudioID&) override {}
    void stopFollowing (vqxfrm::IPreparedDataListener*, const AudioID&) override {}
    void storeCueUpdate (std::unique_ptr<vqxfrm::CueUpdateRecord> update) override;

    // AnalyzerListener: a finished analysis answers the requests that wait
    // for its track.
    // A failed or stopped run (failAnalyze, not heard) leaves the requests
    // waiting: a stopped one is run again, and a later analysis of the
    // track answers them.
    void completeAnalyze (const AudioID& track, const juce::String& location) override;

    // Requests waiting for an analysis (tests).
    int countWaiting() const noexcept { return (int) waiting.size(); }

private:
    struct Load
    {
        AudioID id;
        juce::String location;
        bool libraryTrack = false;
    };
    using DeckIdentity = std::pair<std::int32_t, std::int64_t>;

    const Load* loadOf (const AudioID& deckIdentity) const;
    // The next request number (0 and up).
    std::int32_t takeTag() noexcept;
    // The stored grid and gain of the track, as the loader takes them.
    static vqxfrm::AudioAnalyzedData analysedDataOf (const AudioID& deckIdentity, const db::TrackInfo& info);
    // Runs the request kept under `tag` (posted: the loader knows the tag
    // by then).
    void execute (std::int32_t tag);
    void post (std::function<void (DeckLibraryAdapter&)> work);

    vqxfrm::IDjPlayerControl& deck;
    vqxfrm::IControlClient& client;
    std::map<DeckIdentity, Load> loads;
    // Accepted requests by their number, until answered from the store or,
    // for a queued analysis, until it ends or the loader stops following.
    std::map<std::int32_t, std::unique_ptr<vqxfrm::AnalysisRequest>> waiting;
    std::int32_t nextTag = 0;
    // Lets a posted answer find out whether the adapter still exists.
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);
};

} // namespace djplay
