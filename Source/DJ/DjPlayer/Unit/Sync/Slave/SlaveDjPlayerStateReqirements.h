#pragma once

#include "Source/Audio/AudioSource/AudioSourceInfo/Fraction.h"
#include "Source/Audio/Player/Sync/SyncPlayStartTrigger.h"
#include "Source/Audio/Sync/PlayHeadInfo.h"
#include "Source/Common/Tools/ExistenceConfirmable.h"
#include "Source/Common/Tools/RefCountedObjEx.h"

#include <atomic>
#include <climits>
#include <cstdint>

namespace vqxfrm
{

class CuePoint;
class DjPlayerCore;
class ISyncSlave;

// What a deck's sync-slave dispatcher and its slave behaviours share: the
// phase-lost and release flags, the hold mark and the rate at which the deck
// follows the master's BPM (0.5, 1 or 2).
//
// Threads: the audio thread, inside the deck's per-block sync step and the
// behaviours it runs.
class SlaveDjPlayerSharedStatus : public ExistenceConfirmable
{
public:
    // While 0 or more, synchronised starts are refused. Nothing in the deck
    // writes it; it stays -1.
    std::int32_t syncHoldMark = -1;
    // A behaviour started a reservation; cleared on every behaviour change.
    bool triggeredBySync = false;
    // The deck was moved off the master's phase (jump, bend, unquantised
    // launch): beat sync is not chosen until the deck passes through
    // unsyncable.
    bool resyncRequired = false;
    // Timecode BPM sync: the record's tempo is more than 0.5 % off.
    bool bpmMismatch = false;
    double syncRate = 1.0;
};

// Reservations: a with-sync command waiting for the master, pending while
// its requestedAt (the master's beat position at the request) is 0 or more.
// The play and reloop reservations are plain SyncPlayStartTriggers; for the
// play, `delay` and `delay2` carry the vinyl-start estimate (output samples
// until the ramp completes and the track samples it covers).
class SyncHotCueLaunchTrigger : public SyncPlayStartTrigger
{
public:
    void reset() override
    {
        SyncPlayStartTrigger::reset();
        hotCueIndex = -1;
        launchArgument = INT_MAX;
    }

    std::int32_t hotCueIndex = -1;
    std::int32_t launchArgument = INT_MAX;
};

// A reservation carrying a beat length and a flag (auto beat loop, slip beat
// loop, loop cut).
class SyncBeatLengthTrigger : public SyncPlayStartTrigger
{
public:
    void reset() override
    {
        SyncPlayStartTrigger::reset();
        beats = Fraction<unsigned short> (0, 1);
        flag = false;
    }

    Fraction<unsigned short> beats { 0, 1 };
    bool flag = false;
};

class SyncAutoBeatLoopTrigger final : public SyncBeatLengthTrigger
{
};

class SyncSlipBeatLoopTrigger final : public SyncBeatLengthTrigger
{
};

class SyncLoopCutTrigger final : public SyncBeatLengthTrigger
{
};

// Makes the deck's target sample (startPosition) coincide with the master's
// target sample.
class SyncPlayPositionTrigger final : public SyncPlayStartTrigger
{
public:
    void reset() override
    {
        SyncPlayStartTrigger::reset();
        playHead = nullptr;
        masterTargetSample = 0;
        leaveBeatSync = false;
    }

    const PlayHeadInfo* playHead = nullptr;
    std::int32_t masterTargetSample = 0;
    bool leaveBeatSync = false;
};

// Decides whether a deck can follow a master, start in phase with it or
// needs its phase corrected, and at what rate it follows the master's BPM.
// Shared by a deck's dispatcher and its slave behaviours.
//
// Threads: the checks on the audio thread; beatSyncPolicy and multiBpmSync
// are also stored from the commanding thread as single words (relaxed: each
// stands alone, the next block sees it).
class SlaveDjPlayerStateReqirements : public virtual ExistenceConfirmable, public RefCountedObjEx
{
public:
    static constexpr double kDefaultMinSyncBpm = 40.0;
    static constexpr double kDefaultMaxSyncRatio = 2.0;
    static constexpr double kDefaultHalfRateRatio = 0.75;
    static constexpr double kDefaultDoubleRateRatio = 1.5;
    // Phase errors up to this (beats) are left alone.
    static constexpr double kPhaseTolerance = 0.01;

    SlaveDjPlayerStateReqirements() = default;
    SlaveDjPlayerStateReqirements (double minSyncBpm, double maxSyncRatio, double halfRateRatio,
                                   double doubleRateRatio) noexcept;
    ~SlaveDjPlayerStateReqirements() override = default;

    // The instance behaviours fall back on when given none (built on first
    // use, kept until exit).
    static SlaveDjPlayerStateReqirements& getDefault();

    // PH set, led by another deck, and the deck has a grid; never while the
    // timecode control is absolute.
    virtual bool isSyncableState (DjPlayerCore& core, const PlayHeadInfo* master, const SlaveDjPlayerSharedStatus& shared,
                                  const ISyncSlave* own);
    // Whether the deck can start in phase with the master now (`point`: the
    // loop to start, else the deck's running loop).
    virtual bool isSyncableStart (DjPlayerCore& core, const PlayHeadInfo* master,
                                  const SlaveDjPlayerSharedStatus& shared, const ISyncSlave* own, const CuePoint* point,
                                  bool useSharedRate);
    // A playing deck that may keep beat sync.
    virtual bool isBeatSyncable (DjPlayerCore& core, const PlayHeadInfo* master, const SlaveDjPlayerSharedStatus& shared,
                                 const ISyncSlave* own, bool synced);
    // The master's BPM at the follow rate is no more than maxSyncRatio times
    // the deck's own.
    virtual bool isBpmWithinRange (DjPlayerCore& core, const PlayHeadInfo* master,
                                   const SlaveDjPlayerSharedStatus& shared, bool useSharedRate);
    virtual bool isCueOnBeatGrid (DjPlayerCore& core, const CuePoint& point);
    // Both target positions (ms) lie ahead of where deck and master stand.
    virtual bool isSyncablePlayPositionMsAt (DjPlayerCore& core, int slaveMs, const PlayHeadInfo* master,
                                             int masterMs);
    virtual bool allowsTempoSync() { return true; }
    virtual bool usesLoopTempo() { return true; }
    // The deck's phase is more than kPhaseTolerance beats off the master's.
    virtual bool needsPhaseCorrection (DjPlayerCore& core, const PlayHeadInfo* master,
                                       const SlaveDjPlayerSharedStatus& shared);

    // 0.5, 1.0 or 2.0: the factor on the master's BPM the deck follows.
    double getSyncRate (DjPlayerCore& core, const PlayHeadInfo* master);

    int getBeatSyncPolicy() const noexcept { return beatSyncPolicy.load (std::memory_order_relaxed); }
    void setBeatSyncPolicy (int policy) noexcept { beatSyncPolicy.store (policy, std::memory_order_relaxed); }
    bool isMultiBpmSync() const noexcept { return multiBpmSync.load (std::memory_order_relaxed); }
    void setMultiBpmSync (bool on) noexcept { multiBpmSync.store (on, std::memory_order_relaxed); }

    const double minSyncBpm = kDefaultMinSyncBpm;
    const double maxSyncRatio = kDefaultMaxSyncRatio;
    const double halfRateRatio = kDefaultHalfRateRatio;
    const double doubleRateRatio = kDefaultDoubleRateRatio;

private:
    // 0 beat sync; 1 tempo only, no phase-aligned starts; other values: no
    // beat sync but phase-aligned starts.
    std::atomic<int> beatSyncPolicy { 0 };
    std::atomic<bool> multiBpmSync { false };
};

using SlaveDjPlayerStateReqirementsPtr = RefCountedObjExPtr<SlaveDjPlayerStateReqirements>;

} // namespace vqxfrm
