#include "Source/Audio/AudioSource/AudioSourceInfo/FormattedBeatGrid.h"
#include "Source/Audio/Common/UnitOfTime.h"
#include "Source/Audio/DSP/Float2Module/TimeStretch/FGPR/dsp_TimeStretchFGPR.h"
#include "Source/Audio/Player/StretchablePlayer/Unit/StretchablePlayerCore.h"
#include "Source/Audio/Player/Sync/SlavePlayerFunctions.h"
#include "Source/Audio/Sync/SyncManager.h"
#include "Audio/AudioSource/paging/MemoryAudioSource.h"
#include "support/RealtimeGuard.h"
#include "support/Signals.h"
#include "support/SimulatedAudioThread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

using namespace vqxfrm;

namespace
{
constexpr int kRate = 44100;
constexpr int kSyncBlock = 256;

// A track of clicks held in memory, with the beat grid its clicks lie on.
class ClickTrack : public pagingtest::MemoryAudioSource
{
public:
    ClickTrack (double bpmIn, int seconds, int firstClickIn)
        : MemoryAudioSource (seconds * kRate),
          bpm (bpmIn),
          firstClick (firstClickIn),
          samples (testkit::clickTrack (bpmIn, kRate, std::size_t (seconds * kRate), std::size_t (firstClickIn)))
    {
    }

    int readSimply (Float2* dest, int start, int count, bool backward) override
    {
        for (int i = 0; i < count; ++i)
        {
            const int index = start + i;
            const float s = index >= 0 && index < length ? samples[std::size_t (index)] : 0.0f;
            dest[i] = Float2 (s, s);
        }
        return backward ? start : start + count;
    }

    int sampleOfBeat (int beat) const { return int (std::llround (firstClick + beat * 60.0 * kRate / bpm)); }

    const double bpm;
    const int firstClick;

private:
    std::vector<float> samples;
};

// The track's stored beat grid: one beat on every click.
class ClickGrid : public IBeatGrid
{
public:
    explicit ClickGrid (const ClickTrack& trackIn) : track (trackIn) {}

    int getNumBeats (int* percent) const override
    {
        if (percent != nullptr)
            *percent = 100;
        return beatCount();
    }
    int getCompletePercent() const override { return 100; }
    int getBeats (int first, FormattedBeat* destination, int maximum) const override
    {
        int written = 0;
        for (int i = first; i < beatCount() && written < maximum; ++i, ++written)
            destination[written] = { float (track.bpm), std::uint16_t (i / 4), std::uint8_t (i % 4),
                                     track.sampleOfBeat (i) * 1000.0 / kRate };
        return written;
    }

private:
    int beatCount() const { return int ((track.length - track.firstClick) * track.bpm / (60.0 * kRate)); }
    const ClickTrack& track;
};

// One deck as far as sync goes: a stretchable player core with a click
// track; its master side publishes the play head, its slave side receives
// the master's, and it offers the slave operations to the sync functions.
class Deck : public ISyncSlavePlayer
{
public:
    // The deck's master behaviour: the play head at the start of the block,
    // from the core's position on its grid.
    class MasterSide : public ISyncMaster
    {
    public:
        explicit MasterSide (Deck& deckIn) : deck (deckIn) { record.source = this; }
        ~MasterSide() override { unregisterFromSyncManager(); }

        const PlayHeadInfo* getPlayHead() const override { return &record; }
        PlayHeadInfo* getOwnPlayHead() override { return &record; }
        const PlayHeadInfo* getPlayingPos (int) override
        {
            auto& state = deck.core.getStretchableState();
            const int position = state.playingPos.load();
            record.ppqPosition = deck.grid->positionMsToPpq (UnitOfTime::samplesToMs (position), 0);
            record.bpm = deck.track->bpm * std::abs (state.getXSpeed());
            record.bpmFloat = float (record.bpm);
            record.isPlaying = record.masterRunning = record.running = state.playing.load();
            return &record;
        }
        int getSubPriorityAsSyncMaster (int, bool, bool, bool) override
        {
            return deck.core.getState().playing.load() ? 20 : -1;
        }

    private:
        Deck& deck;
        PlayHeadInfo record;
    };

    class SlaveSide : public ISyncSlave
    {
    public:
        ~SlaveSide() override { unregisterFromSyncManagers(); }
        bool isSyncEnabled() const override { return true; }
    };

    Deck (double bpm, int seconds, int firstClick)
        : track (new ClickTrack (bpm, seconds, firstClick)), trackHolder (track)
    {
        const ClickGrid stored (*track);
        grid = new FormattedBeatGrid (&stored);
        gridHolder = BeatGridHolderPtr (grid);
        core.setOutputSampleRateAndBlockSize (kRate, kSyncBlock);
    }

    ~Deck() override
    {
        masterSide.unregisterFromSyncManager();
        slaveSide.unregisterFromSyncManagers();
    }

    // Audio thread: the track goes in, the deck parks at `position`.
    void load (int position)
    {
        core.doSetAudioSource (nullptr, track, gridHolder, key, nullptr);
        core.doMovePlayingPos (nullptr, position, false);
    }

    void setSpeed (double speed) { core.getStretchableSource().getEngineSet()->setXSpeed (float (speed), true); }

    dsp::TimeStretchFGPR* fgpr()
    {
        return dynamic_cast<dsp::TimeStretchFGPR*> (core.getStretchableSource().getEngineSet()->getTimeStretchEngine());
    }
    void waitForStretcher() { fgpr()->waitUntilWorkerIdle (5000); }

    void triggerWithAdjust (IControlClient* client, int wait, int adjust) override
    {
        core.doMovePlayingPos (client, pendingStart + adjust, false);
        core.waitAMoment (wait);
        core.doPlay (client);
        ++starts;
    }
    void movePlayingPos (IControlClient* client, int position, bool play) override
    {
        core.doFadeOutAndMovePlayingPos (client, position, play);
        ++corrections;
    }
    void setOutputBpm (bool sectionTempo, double bpm) override
    {
        const int position = core.getState().playingPos.load();
        const int beat = grid->getBeatIndexAtSample (position, 1.0);
        const double own = sectionTempo ? grid->getSectionBpm (beat, 4) : (*grid)[beat].bpm;
        if (own > 0.0)
            setSpeed (bpm / own);
    }
    int getSamplesToFadeOut (bool outputSamples) override
    {
        const int level = core.getFadeoutLength();
        return outputSamples ? core.toOutputSampleCount (level) : level;
    }
    double getOutputSampleRate() override { return kRate; }
    AudioPlayerState* getPlayerState() override { return &core.getState(); }

    // Renders one block into `out` (cleared first: a waiting core leaves
    // the start of the block untouched).
    void render (float* out, int count)
    {
        std::fill (frames.begin(), frames.begin() + count, Float2());
        core.render (nullptr, frames.data(), count);
        for (int i = 0; i < count; ++i)
            out[i] = frames[std::size_t (i)].left;
    }

    ClickTrack* track;
    StereoAudioSourcePtr<ClickTrack> trackHolder;
    FormattedBeatGrid* grid;
    BeatGridHolderPtr gridHolder;
    IKeyInfo::KeyCode key;
    StretchablePlayerCore core { nullptr, nullptr, 4096, 128, false };
    MasterSide masterSide { *this };
    SlaveSide slaveSide;
    int pendingStart = 0;
    int starts = 0;
    int corrections = 0;
    std::vector<Float2> frames = std::vector<Float2> (kSyncBlock);
};

// Two decks in the engine's order of one block: the sync manager, then the
// decks; the slave deck follows the master every block before it renders.
struct TwoDecks
{
    TwoDecks()
    {
        manager.addSyncMaster (&master.masterSide);
        manager.addSyncMaster (&slave.masterSide);
        manager.addSyncSlave (&master.slaveSide);
        manager.addSyncSlave (&slave.slaveSide);
    }

    // Runs `seconds` of audio; `follow` is the slave deck's sync work for
    // the block, given the master's record.
    template <typename Follow>
    void run (double seconds, Follow&& follow)
    {
        const auto blocks = int (seconds * kRate / kSyncBlock);
        const std::size_t start = outMaster.size();
        outMaster.resize (start + std::size_t (blocks) * kSyncBlock);
        outSlave.resize (outMaster.size());

        std::size_t offset = start;
        const auto block = [&] (int) {
            manager.processBlock (emptyBuffer, midi);
            master.render (outMaster.data() + offset, kSyncBlock);
            if (const PlayHeadInfo* head = slave.slaveSide.masterPlayHead)
                follow (*head);
            slave.render (outSlave.data() + offset, kSyncBlock);
            offset += kSyncBlock;
        };
        if (! masterTempo)
        {
            audio.renderBlocks (blocks, block);
            return;
        }
        // The master-tempo engines' workers keep up with the blocks, as they
        // do in real time, however loaded the test machine is.
        for (int b = 0; b < blocks; ++b)
        {
            audio.renderBlock (block);
            master.waitForStretcher();
            slave.waitForStretcher();
        }
    }

    // Master tempo on both decks (audio thread, before they play).
    void enableMasterTempo()
    {
        masterTempo = true;
        for (auto* deck : { &master, &slave })
        {
            deck->fgpr()->setWorkerPacing (false);
            deck->core.doSetMasterTempoType (1);
        }
    }

    bool masterTempo = false;

    AudioThreadCallbacker callbacker { 65536 };
    SyncManager manager { &callbacker };
    Deck master { 120.0, 40, 1000 };
    Deck slave { 126.0, 45, 3000 };
    SlavePlayerFunctions functions;
    juce::AudioBuffer<float> emptyBuffer { 0, kSyncBlock };
    juce::MidiBuffer midi;
    std::vector<float> outMaster, outSlave;
    testkit::SimulatedAudioThread audio;
};

// For every onset of `reference` from `from` on, the distance to the nearest
// onset of `other`, in samples; the largest.
long largestOnsetGap (const std::vector<float>& reference, const std::vector<float>& other, std::size_t from)
{
    const auto a = testkit::onsets (reference, 0.1f, 2000);
    const auto b = testkit::onsets (other, 0.1f, 2000);
    long worst = 0;
    for (auto onset : a)
    {
        if (onset < from)
            continue;
        long nearest = 1L << 30;
        for (auto candidate : b)
            nearest = std::min (nearest, std::labs (long (candidate) - long (onset)));
        worst = std::max (worst, nearest);
    }
    return worst;
}

void expectSlaveStaysOnTheMastersBeats (bool masterTempo, double seconds)
{
    TwoDecks decks;
    decks.audio.renderBlock ([&] (int) {
        if (masterTempo)
            decks.enableMasterTempo();
        decks.master.load (decks.master.track->sampleOfBeat (0));
        decks.master.core.doPlay (nullptr);
        // The slave starts a third of a beat off the master's phase.
        decks.slave.load (decks.slave.track->sampleOfBeat (2) + 7000);
        decks.slave.core.doPlay (nullptr);
    });

    testkit::RealtimeGuard::resetViolations();
    decks.run (seconds, [&] (const PlayHeadInfo& head) {
        decks.functions.syncOutputBpmWithMaster (&decks.slave, &head);
        decks.functions.syncPlayingPosWithMaster (&decks.slave, &head, 1.0);
    });
    EXPECT_EQ (testkit::RealtimeGuard::violationCount(), 0u) << testkit::RealtimeGuard::describeViolations();

    EXPECT_EQ (decks.manager.getCurrentSyncMaster(), &decks.master.masterSide);
    EXPECT_NEAR (decks.slave.core.getStretchableState().getXSpeed(), 120.0 / 126.0, 1.0e-6);

    // Over the last five seconds every master click has a slave click within
    // one millisecond, or within five with master tempo: the stretcher's
    // splicer lets its high band (the clicks) drift by up to a splice before
    // it corrects.
    const auto fromSample = std::size_t ((seconds - 5.0) * kRate);
    const double largestGapMs = masterTempo ? 5.0 : 1.0;
    EXPECT_LE (largestOnsetGap (decks.outMaster, decks.outSlave, fromSample), long (kRate * largestGapMs / 1000.0));
    EXPECT_GE (testkit::onsets (decks.outSlave, 0.1f, 2000).size(), std::size_t (1.8 * seconds));

    // Once in phase, matched tempo keeps it there: the slave is not moved
    // block after block.
    EXPECT_LE (decks.slave.corrections, 3);
}
} // namespace

TEST (TwoDeckSyncTests, SlaveDeckStaysOnTheMastersBeatsForThirtySeconds)
{
    expectSlaveStaysOnTheMastersBeats (false, 30.0);
}

TEST (TwoDeckSyncTests, SlaveDeckWithMasterTempoStaysOnTheMastersBeats)
{
    expectSlaveStaysOnTheMastersBeats (true, 15.0);
}

TEST (TwoDeckSyncTests, QuantisedStartLandsOnTheMastersBeat)
{
    TwoDecks decks;
    decks.audio.renderBlock ([&] (int) {
        decks.master.load (decks.master.track->sampleOfBeat (2) - 5000);
        decks.master.core.doPlay (nullptr);
        decks.slave.load (decks.slave.track->sampleOfBeat (4));
    });
    decks.run (1.3, [] (const PlayHeadInfo&) {});

    // The user presses play on the slave, quantised to the beat.
    SyncPlayStartTrigger trigger;
    trigger.startPosition = decks.slave.track->sampleOfBeat (4);
    decks.slave.pendingStart = trigger.startPosition;
    bool requested = false;

    testkit::RealtimeGuard::resetViolations();
    decks.run (2.0, [&] (const PlayHeadInfo& head) {
        decks.functions.syncOutputBpmWithMaster (&decks.slave, &head);
        if (! requested)
        {
            trigger.requestedAt = head.ppqPosition;
            requested = true;
        }
        if (trigger.requestedAt >= 0.0
            && decks.functions.triggerAtQuantizedPos (&decks.slave, &head, &trigger, kSyncBlock, 0, 1.0))
            trigger.reset();
    });
    EXPECT_EQ (testkit::RealtimeGuard::violationCount(), 0u) << testkit::RealtimeGuard::describeViolations();
    ASSERT_EQ (decks.slave.starts, 1);

    // The slave's first sound and the master's click it starts on.
    const auto slaveStart = testkit::onsets (decks.outSlave, 1.0e-6f, 2000).front();
    const auto masterClicks = testkit::onsets (decks.outMaster, 1.0e-6f, 2000);
    long nearest = 1L << 30;
    for (auto click : masterClicks)
        nearest = std::min (nearest, std::labs (long (click) - long (slaveStart)));
    EXPECT_LE (nearest, 1L);
    EXPECT_GT (slaveStart, std::size_t (1.3 * kRate));
}
