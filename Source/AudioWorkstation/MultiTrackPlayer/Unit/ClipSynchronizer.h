#pragma once

#include "Source/Audio/Player/Sync/ISyncSlavePlayer.h"
#include "Source/Audio/Player/Sync/SlavePlayerFunctions.h"
#include "Source/Audio/Player/Sync/SyncPlayStartTrigger.h"
#include "Source/Audio/Sync/PlayHeadInfo.h"

#include <atomic>

namespace vqxfrm
{

class ClipTrackPlayerUnit;

// A sampler track's link to the sync master: it holds the track's sync flag,
// the master's record of the present block, the beat phase the active clip
// keeps against the master, and two quantise triggers (launch and slot
// switch). Once a block, before the track renders, doSync fires the triggers
// whose quantise point falls into the block, makes a clip that follows the
// master play at the master's tempo and corrects its beat phase when it
// drifts.
//
// Threads: isSyncEnabled on any thread; everything else on the audio thread
// inside the track's block (the sync flag is written there too).
class ClipSynchronizer : public ISyncSlavePlayer
{
public:
    class LaunchTrigger : public SyncPlayStartTrigger
    {
    public:
        void reset() override
        {
            SyncPlayStartTrigger::reset();
            client = nullptr;
            gain = 1.0f;
        }
        bool isArmed() const noexcept { return requestedAt >= 0.0; }
        float gain = 1.0f;
    };

    class SwitchSlotTrigger : public SyncPlayStartTrigger
    {
    public:
        void reset() override
        {
            SyncPlayStartTrigger::reset();
            client = nullptr;
            slot = -1;
        }
        bool isArmed() const noexcept { return requestedAt >= 0.0; }
        int slot = -1;
        float gain = 1.0f;
    };

    // A phase error of more than this many beats on two blocks in a row is
    // corrected.
    static constexpr double kPhaseTolerance = 0.01;

    explicit ClipSynchronizer (ClipTrackPlayerUnit& track);
    ~ClipSynchronizer() override;

    bool isSyncEnabled() const noexcept { return syncFlag.load (std::memory_order_relaxed); }
    // Audio thread (doEnableSync).
    void setSyncFlag (bool enable) noexcept { syncFlag.store (enable, std::memory_order_relaxed); }

    void setMasterPlayHead (const PlayHeadInfo* record) noexcept { masterPlayHead = record; }
    // The master's record when it is alive; a dead one is reported under
    // `method` and treated as none.
    const PlayHeadInfo* getLiveMasterPlayHead (const char* method) const;

    void doSync (int numSamples);
    // True when doSync would change nothing this block: no trigger armed,
    // and sync off, no live master, or an active clip that does not follow
    // it. A dead master is reported as doSync reports it.
    bool isIdle();
    void switchSlotWithQuantize (int slot, float gain);
    void launchWithQuantize (float gain);
    void launchWithoutQuantize (int delay, float gain);

    // Disarms both triggers (each only when armed).
    void disarmTriggers();

    // ISyncSlavePlayer.
    void triggerWithAdjust (IControlClient* client, int wait, int adjust) override;
    void movePlayingPos (IControlClient* client, int position, bool play) override;
    void setOutputBpm (bool sectionTempo, double bpm) override;
    int getSamplesToFadeOut (bool outputSamples) override;
    double getOutputSampleRate() override;
    AudioPlayerState* getPlayerState() override;

    LaunchTrigger launchTrigger;
    SwitchSlotTrigger switchTrigger;

private:
    static bool isAdvancing (const PlayHeadInfo* master) noexcept { return master != nullptr && master->running; }
    void correctPhase (const PlayHeadInfo& master);

    ClipTrackPlayerUnit& track;
    const PlayHeadInfo* masterPlayHead = nullptr;
    // Relaxed: one flag, read on its own by other threads.
    std::atomic<bool> syncFlag { true };
    int mismatchCount = 0;
    RefCountedObjExPtr<SlavePlayerFunctions> functions;
};

} // namespace vqxfrm
