// The track loader with an analysis manager and a prepared-data manager
// installed (decks configured to ask them): loads that wait for the track's
// gain, refused requests, hot cues that come as prepared data, hot-cue
// changes that go back to the store, and managers that die. The managers are
// doubles that answer from a thread of their own, as a real one would.
#include "DeckTestRig.h"

#include "support/CheckLog.h"
#include "support/LivenessDamage.h"
#include "support/MessageThread.h"
#include "support/Signals.h"

#include "Source/Audio/Player/AutoGain/IAutoGainControl.h"
#include "Source/Audio/AudioSource/AudioSourceInfo/AnalyzedDataRequest.h"
#include "Source/Audio/AudioSource/AudioSourceInfo/DjPlayerAudioSourceInfo.h"
#include "Source/Audio/AudioSource/AudioSourceInfo/IAudioAnalysisManager.h"
#include "Source/Audio/AudioSource/AudioSourceInfo/IPreparedDataManager.h"
#include "Source/Audio/AudioSource/AudioSourceInfo/PreparedDataRequest.h"
#include "Source/DJ/DjPlayer/IDjPlayerState.h"
#include "Source/DJ/DjPlayer/Unit/DjPlayerUnitSourceLoader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

namespace
{
using decktest::DeckRig;
using decktest::position;
using vqxfrm::DjPlayerUnit;

constexpr double kManagerRate = 44100.0;

class TrackGain : public vqxfrm::IAudioSourceGainInfo
{
public:
    explicit TrackGain (float g) : gain (g) {}
    float getGain (std::uint32_t) const override { return gain; }
    float getGainDb() const override { return 20.0f * std::log10 (gain); }
    float getPeak (std::uint32_t) const override { return 0.5f; }

private:
    float gain;
};

// Keeps every accepted request; answers on a worker thread when told to.
class AnalysisManagerDouble : public vqxfrm::IAudioAnalysisManager
{
public:
    std::int32_t requestAnalysisData (vqxfrm::AnalysisRequest* request) override
    {
        if (refuse)
            return -1;
        request->listenerTag = nextId;
        requests.emplace_back (request);
        return nextId++;
    }
    void deliverAnalyzedData (vqxfrm::AnalysisRequest*, void*) override {}
    void queueAnalysis (const AudioID&) override {}
    std::int32_t hasAnalyzedData (const vqxfrm::AnalysisRequest&) override { return 0; }
    void follow (vqxfrm::IAudioAnalysisListener*, const AudioID& track) override { followed.push_back (track.uniqueId); }
    void stopFollowing (vqxfrm::IAudioAnalysisListener*, const AudioID& track) override
    {
        stopped.push_back (track.uniqueId);
    }

    // The last request's answer, from another thread.
    void answer (const vqxfrm::AudioAnalyzedData& data)
    {
        auto* request = requests.back().get();
        std::thread worker ([request, &data] { request->notify (data); });
        worker.join();
    }

    bool refuse = false;
    std::int32_t nextId = 7;
    std::vector<std::unique_ptr<vqxfrm::AnalysisRequest>> requests;
    std::vector<std::int64_t> followed, stopped;
};

class PreparedDataManagerDouble : public vqxfrm::IPreparedDataManager
{
public:
    std::int32_t requestPreparedData (vqxfrm::PreparedDataRequest* request) override
    {
        if (refuse)
            return -1;
        request->requestId = nextId;
        requests.emplace_back (request);
        return nextId++;
    }
    void follow (vqxfrm::IPreparedDataListener*, const AudioID& track) override { followed.push_back (track.uniqueId); }
    void stopFollowing (vqxfrm::IPreparedDataListener*, const AudioID& track) override
    {
        stopped.push_back (track.uniqueId);
    }
    void storeCueUpdate (std::unique_ptr<vqxfrm::CueUpdateRecord> update) override
    {
        updates.push_back (std::move (update));
    }

    // The last request's answer, from another thread.
    void answer (vqxfrm::PreparedData& data)
    {
        auto* request = requests.back().get();
        std::thread worker ([request, &data] { request->listener->notifyPreparedData (request->requestId, data); });
        worker.join();
    }

    bool refuse = false;
    std::int32_t nextId = 3;
    std::vector<std::unique_ptr<vqxfrm::PreparedDataRequest>> requests;
    std::vector<std::unique_ptr<vqxfrm::CueUpdateRecord>> updates;
    std::vector<std::int64_t> followed, stopped;
};

vqxfrm::DjPlayerConfig askingConfig()
{
    vqxfrm::DjPlayerConfig config;
    config.registerWithManagers = true;
    config.sendHotCueChanges = true;
    config.requestAnalysedData = true;
    config.requestPreparedData = true;
    return config;
}

vqxfrm::DjPlayerAudioSourceInfoPtr trackRecord (const std::string& path, std::int64_t key, float gain = -1.0f)
{
    vqxfrm::DjPlayerAudioSourceInfoPtr info (new vqxfrm::DjPlayerAudioSourceInfo());
    info->sourceKind = 1;
    info->libraryKey = key;
    info->location = juce::String::fromUTF8 (path.c_str());
    info->tempo = 90.0f;
    if (gain >= 0.0f)
        info->gainInfo = new TrackGain (gain);
    return info;
}

// The deck's steady level while it plays a 0.5 sine: rendered after the
// start has faded in.
float playingPeak (DeckRig& rig, DjPlayerUnit& deck)
{
    EXPECT_EQ (deck.getControl().play (nullptr), 1);
    rig.render (4);
    std::vector<float> out;
    rig.render (8, &out);
    float peak = 0.0f;
    for (float x : out)
        peak = std::max (peak, std::abs (x));
    return peak;
}

TEST (DeckManagers, ALoadWaitsForTheTracksGainAndGoesOnWithTheAnsweredGainAndGrid)
{
    AnalysisManagerDouble analysis; // outlives the deck, which stops following at it
    DeckRig rig (askingConfig());
    auto& deck = rig.deck (0);
    rig.command ("0 deck1 vinyl off");
    deck.getControl().setAudioAnalysisManager (&analysis);
    auto* loader = deck.getSourceLoader();
    ASSERT_EQ (loader->getAudioAnalysisManager(), &analysis);

    // No gain and no grid in the record: the gain is asked for at once, the
    // grid too, and the track stays out of the deck meanwhile.
    const auto info = trackRecord (rig.writeSine ("waits.wav", 440.0, 6.0), 41);
    ASSERT_EQ (deck.getControl().load (nullptr, info.get(), nullptr), 1);
    ASSERT_EQ (analysis.requests.size(), 1u);
    const auto& request = dynamic_cast<vqxfrm::AnalyzedDataRequest&> (*analysis.requests.back());
    EXPECT_EQ (request.listener, static_cast<vqxfrm::IAudioAnalysisListener*> (loader));
    EXPECT_EQ (request.track.uniqueId, 41);
    EXPECT_EQ (request.location, info->location);
    EXPECT_TRUE (request.groups[vqxfrm::AnalyzedDataRequest::kBeatGridGroup].wanted);
    EXPECT_TRUE (request.groups[vqxfrm::AnalyzedDataRequest::kGainGroup].immediate);
    EXPECT_EQ (request.groups[vqxfrm::AnalyzedDataRequest::kGainGroup].level, 1);
    EXPECT_EQ (request.value, 200);
    EXPECT_EQ (analysis.followed, (std::vector<std::int64_t> { 41 }));

    rig.render (4);
    EXPECT_TRUE (loader->awaitsManagerData());
    EXPECT_FALSE (deck.getPlayState()->hasAudioSource());

    // An answer for another request is ignored; the right one lets the
    // load go on, at the answered gain and on the answered grid.
    vqxfrm::AudioAnalyzedData data;
    data.track = info->getTrackIdentity();
    data.gainInfo = new TrackGain (0.25f);
    data.beatGridData = new decktest::SteadyBeatGrid (120.0, 64);
    data.gainPresent = true;
    loader->notifyAnalyzedData (request.listenerTag + 1, data);
    EXPECT_TRUE (loader->awaitsManagerData());
    analysis.answer (data);
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] { return ! loader->awaitsManagerData(); }));
    rig.render (4);
    ASSERT_TRUE (deck.getPlayState()->hasAudioSource());
    EXPECT_NEAR (deck.refDjPlayerState()->getPlainBpm (false), 120.0f, 0.01f);
    EXPECT_NEAR (playingPeak (rig, deck), 0.125f, 0.005f);

    // The auto gain the deck hands out is the one that applies that gain:
    // switched off there, the track plays at its own level.
    auto* autoGain = deck.getControl().getAutoGainControl();
    ASSERT_TRUE (vqxfrm::ExistenceConfirmable::confirm (autoGain));
    EXPECT_EQ (autoGain, static_cast<vqxfrm::IDjPlayerControl&> (deck).getAutoGainControl());
    autoGain->disable();
    rig.render (8);
    EXPECT_NEAR (playingPeak (rig, deck), 0.5f, 0.02f);
}

TEST (DeckManagers, ALoadOverAWaitingLoadGoesOnAndTheLateAnswerChangesNothing)
{
    AnalysisManagerDouble analysis;
    DeckRig rig (askingConfig());
    auto& deck = rig.deck (0);
    rig.command ("0 deck1 vinyl off");
    deck.getControl().setAudioAnalysisManager (&analysis);
    auto* loader = deck.getSourceLoader();

    const auto waiting = trackRecord (rig.writeSine ("waiting.wav", 440.0, 6.0), 61);
    ASSERT_EQ (deck.getControl().load (nullptr, waiting.get(), nullptr), 1);
    rig.render (2);
    ASSERT_TRUE (loader->awaitsManagerData());

    // The next track brings its gain and grid: it goes in at once.
    const auto complete = trackRecord (rig.writeSine ("complete.wav", 440.0, 6.0), 62, 0.5f);
    complete->beatGridData = new decktest::SteadyBeatGrid (120.0, 64);
    ASSERT_EQ (deck.getControl().load (nullptr, complete.get(), nullptr), 1);
    rig.render (4);
    EXPECT_FALSE (loader->awaitsManagerData());
    ASSERT_TRUE (deck.getPlayState()->hasAudioSource());
    EXPECT_EQ (deck.refDjPlayerState()->refAudioSourceInfo()->libraryKey, 62);

    // The first track's answer comes late: it is not this track's.
    testkit::CheckLog log;
    vqxfrm::AudioAnalyzedData data;
    data.track = waiting->getTrackIdentity();
    data.gainInfo = new TrackGain (0.1f);
    data.gainPresent = true;
    analysis.answer (data);
    testkit::pumpMessages (20);
    EXPECT_TRUE (log.contains ("DjPlayerUnitSourceLoader - onAnalyzedDataNotified"));
    rig.render (2);
    EXPECT_EQ (deck.refDjPlayerState()->refAudioSourceInfo()->libraryKey, 62);
    EXPECT_NEAR (playingPeak (rig, deck), 0.25f, 0.01f);
}

TEST (DeckManagers, RefusedRequestsAndTracksWithTheirDataDoNotHoldTheLoad)
{
    AnalysisManagerDouble analysis;
    PreparedDataManagerDouble prepared;
    DeckRig rig (askingConfig());
    auto& deck = rig.deck (0);
    rig.command ("0 deck1 vinyl off");
    deck.getControl().setAudioAnalysisManager (&analysis);
    deck.getControl().setPreparedDataManager (&prepared);
    auto* loader = deck.getSourceLoader();
    const auto path = rig.writeSine ("refused.wav", 440.0, 6.0);

    struct Case
    {
        const char* what;
        bool refuse;
        float recordGain;     // -1: the record has none
        bool recordHasGrid;
        bool recordHasHotCues;
        std::size_t analysisRequests, preparedRequests; // accepted so far
        float peak;
    };
    // Each load's own gain, or unity without one: a track never plays at
    // the gain of the track before it.
    for (const auto& c : { Case { "both refused", true, -1.0f, false, false, 0, 0, 0.5f },
                           Case { "gain and hot cues in the record, grid asked", false, 0.5f, false, true, 1, 0, 0.25f },
                           Case { "record complete", false, 1.5f, true, true, 1, 0, 0.75f },
                           Case { "refused after a gained track", true, -1.0f, false, true, 1, 0, 0.5f } })
    {
        SCOPED_TRACE (c.what);
        analysis.refuse = prepared.refuse = c.refuse;
        const auto info = trackRecord (path, 50, c.recordGain);
        if (c.recordHasGrid)
            info->beatGridData = new decktest::SteadyBeatGrid (120.0, 64);
        if (c.recordHasHotCues)
            info->hotCueList = std::make_unique<vqxfrm::CuePointInfoList> (8);
        testkit::CheckLog log;
        ASSERT_EQ (deck.getControl().load (nullptr, info.get(), nullptr), 1);
        rig.render (4);
        EXPECT_FALSE (loader->awaitsManagerData());
        EXPECT_EQ (analysis.requests.size(), c.analysisRequests);
        EXPECT_EQ (prepared.requests.size(), c.preparedRequests);
        EXPECT_EQ (log.contains ("DjPlayerUnitSourceLoader - reqAnalysisData"), c.refuse);
        EXPECT_NEAR (playingPeak (rig, deck), c.peak, 0.01f);
        ASSERT_EQ (deck.getControl().pause (nullptr), 1);
        rig.render (4);
    }
}

TEST (DeckManagers, HotCuesThatComeAsPreparedDataAreTheDecksHotCues)
{
    PreparedDataManagerDouble prepared;
    DeckRig rig (askingConfig());
    auto& deck = rig.deck (0);
    rig.command ("0 deck1 vinyl off");
    deck.getControl().setPreparedDataManager (&prepared);
    auto* loader = deck.getSourceLoader();
    EXPECT_EQ (deck.getControl().getPreparedDataListener(), static_cast<vqxfrm::IPreparedDataListener*> (loader));
    EXPECT_EQ (loader->getNmHotCueSlot(), 8);

    // Silence for two seconds, then a tone: hot cue 0 at 2000 ms sounds at
    // once, where play from the start would stay silent.
    std::vector<float> mono (static_cast<std::size_t> (6.0 * kManagerRate), 0.0f);
    for (std::size_t i = 88200; i < mono.size(); ++i)
        mono[i] = static_cast<float> (0.5 * std::sin (2.0 * M_PI * 440.0 * static_cast<double> (i) / kManagerRate));
    const auto info = trackRecord (rig.writeSamples ("prepared.wav", mono), 77);
    ASSERT_EQ (deck.getControl().load (nullptr, info.get(), nullptr), 1);
    ASSERT_EQ (prepared.requests.size(), 1u);
    EXPECT_EQ (prepared.requests.back()->track.uniqueId, 77);
    EXPECT_EQ (prepared.requests.back()->listener, static_cast<vqxfrm::IPreparedDataListener*> (loader));
    rig.render (2);
    EXPECT_TRUE (loader->awaitsManagerData());

    vqxfrm::PreparedData data;
    data.track = info->getTrackIdentity();
    data.cueList = std::make_unique<vqxfrm::CuePointInfoList> (8);
    data.cueList->getRecord (0)->setPointsMs (2000, -1);
    prepared.answer (data);
    EXPECT_EQ (data.cueList, nullptr); // moved into the task
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] { return ! loader->awaitsManagerData(); }));
    rig.render (4);
    ASSERT_TRUE (deck.getPlayState()->hasAudioSource());
    ASSERT_NE (info->hotCueList, nullptr);
    EXPECT_EQ (info->hotCueList->getRecord (0)->getInPointMs(), 2000);

    ASSERT_EQ (deck.getControl().launchHotCue (nullptr, 0, false, vqxfrm::IDjPlayerControl::kNoKeyChange), 1);
    std::vector<float> out;
    rig.render (8, &out);
    EXPECT_GE (position (deck), 88200);
    EXPECT_LT (position (deck), 88200 + 10 * rig.blockFrames());
    EXPECT_GT (*std::max_element (out.begin(), out.end()), 0.4f);
}

TEST (DeckManagers, HotCueChangesReachThePreparedDataStoreAndTheManagersFollowTheLoadedTrack)
{
    AnalysisManagerDouble analysis;
    PreparedDataManagerDouble prepared;
    DeckRig rig (askingConfig());
    auto& deck = rig.deck (0);
    deck.getControl().setAudioAnalysisManager (&analysis);
    deck.getControl().setPreparedDataManager (&prepared);
    const auto path = rig.writeSine ("store.wav", 440.0, 10.0);

    auto first = trackRecord (path, 11, 1.0f);
    first->beatGridData = new decktest::SteadyBeatGrid (120.0, 64);
    first->hotCueList = std::make_unique<vqxfrm::CuePointInfoList> (8);
    ASSERT_EQ (deck.getControl().load (nullptr, first.get(), nullptr), 1);
    rig.render (4);
    rig.command ("0 deck1 hotcueat 2 3000 4000");
    rig.render (2);
    ASSERT_EQ (prepared.updates.size(), 1u);
    const auto& update = *prepared.updates.back();
    EXPECT_EQ (update.updater, static_cast<const vqxfrm::IPreparedDataListener*> (deck.getSourceLoader()));
    EXPECT_EQ (update.track.uniqueId, 11);
    EXPECT_EQ (update.location, first->location);
    ASSERT_NE (update.cue, nullptr);
    EXPECT_EQ (update.cue->getID(), 2);
    EXPECT_EQ (update.cue->getInPointMs(), 3000);
    EXPECT_EQ (update.cue->getOutPointMs(), 4000);

    // A second track: the managers stop following the first and follow it.
    auto second = trackRecord (path, 12, 1.0f);
    second->beatGridData = new decktest::SteadyBeatGrid (120.0, 64);
    second->hotCueList = std::make_unique<vqxfrm::CuePointInfoList> (8);
    ASSERT_EQ (deck.getControl().load (nullptr, second.get(), nullptr), 1);
    rig.render (4);
    EXPECT_EQ (prepared.followed, (std::vector<std::int64_t> { 11, 12 }));
    EXPECT_EQ (prepared.stopped, (std::vector<std::int64_t> { 11 }));
    EXPECT_EQ (analysis.followed, (std::vector<std::int64_t> { 11, 12 }));
    EXPECT_EQ (analysis.stopped, (std::vector<std::int64_t> { 11 }));
}

TEST (DeckManagers, ManagersThatFailTheirLivenessTestAreRefusedOrForgotten)
{
    DeckRig rig (askingConfig());
    auto& deck = rig.deck (0);
    auto* loader = deck.getSourceLoader();
    const auto path = rig.writeSine ("dead.wav", 440.0, 6.0);

    // Refused by the commands: nothing stored.
    {
        AnalysisManagerDouble analysis;
        PreparedDataManagerDouble prepared;
        testkit::damageLivenessWord (&analysis);
        testkit::damageLivenessWord (&prepared);
        testkit::CheckLog log;
        deck.getControl().setAudioAnalysisManager (&analysis);
        deck.getControl().setPreparedDataManager (&prepared);
        EXPECT_TRUE (log.contains ("DjPlayerUnit - setAudioAnalysisManager"));
        EXPECT_TRUE (log.contains ("DjPlayerUnit - setPreparedDataManager"));
        EXPECT_EQ (loader->getAudioAnalysisManager(), nullptr);
        EXPECT_EQ (loader->getPreparedDataManager(), nullptr);
    }

    // Dying after they were given: the next load forgets them and goes on.
    AnalysisManagerDouble analysis;
    PreparedDataManagerDouble prepared;
    deck.getControl().setAudioAnalysisManager (&analysis);
    deck.getControl().setPreparedDataManager (&prepared);
    testkit::damageLivenessWord (&analysis);
    testkit::damageLivenessWord (&prepared);
    testkit::CheckLog log;
    const auto info = trackRecord (path, 5);
    ASSERT_EQ (deck.getControl().load (nullptr, info.get(), nullptr), 1);
    rig.render (4);
    EXPECT_TRUE (log.contains ("DjPlayerUnitSourceLoader - reqAnalysisData"));
    EXPECT_TRUE (log.contains ("DjPlayerUnitSourceLoader - reqPreparedData"));
    EXPECT_EQ (loader->getAudioAnalysisManager(), nullptr);
    EXPECT_EQ (loader->getPreparedDataManager(), nullptr);
    EXPECT_TRUE (analysis.requests.empty());
    EXPECT_TRUE (prepared.requests.empty());
    EXPECT_FALSE (loader->awaitsManagerData());
    EXPECT_TRUE (deck.getPlayState()->hasAudioSource());
}

} // namespace
