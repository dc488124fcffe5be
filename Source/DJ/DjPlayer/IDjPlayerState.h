#pragma once

#include "Source/Audio/AudioSource/AudioSourceInfo/BeatGridHolder.h"
#include "Source/Audio/AudioSource/AudioSourceInfo/DjPlayerAudioSourceInfo.h"
#include "Source/Audio/AudioSource/AudioSourceInfo/EngineObjectDeleter.h"
#include "Source/Audio/AudioSource/AudioSourceInfo/Fraction.h"
#include "Source/Audio/AudioSource/AudioSourceInfo/ICuePointInfo.h"
#include "Source/Audio/AudioSource/AudioSourceInfo/IKeyInfo.h"
#include "Source/Audio/AudioSource/IStereoAudioSource.h"
#include "Source/Common/Tools/ExistenceConfirmable.h"

#include <juce_core/juce_core.h>

#include <cstdint>

namespace vqxfrm
{

using DjPlayerAudioSourceInfoPtr = RefCountedObjExPtr<DjPlayerAudioSourceInfo, EngineObjectDeleter>;

// The auto beat loop as the screens show it: the loop's length in beats, the
// length it had before a change that is still waiting (0/1 otherwise), and
// whether an auto beat loop (or a hot loop with a length) runs.
struct AutoBeatLoopState
{
    Fraction<unsigned short> beats { 0, 1 };
    Fraction<unsigned short> previousBeats { 0, 1 };
    bool active = false;
};

// What screens read of a deck: each getter takes no lock, tolerates a value
// one block old, and answers a neutral value (0, false, -1 for times) when
// the deck has no track or a part of it is gone.
//
// Threads: any thread.
class IDjPlayerState : public virtual ExistenceConfirmable
{
public:
    using Beats = Fraction<unsigned short>;

    // Bits of getPlayMode.
    static constexpr std::uint32_t kTrackLoaded = 0x10;
    static constexpr std::uint32_t kPlaying = 0x100;
    static constexpr std::uint32_t kBackCueHeld = 0x1000;
    static constexpr std::uint32_t kHotCueSampler = 0x10000;

    virtual ~IDjPlayerState() = default;

    virtual std::int32_t getAudioSourceLengthMs() = 0;
    // The tempo of the track's grid at the play position, and that tempo as
    // it sounds: while the deck follows a sync master's tempo, the master's
    // BPM times the sync rate; otherwise the grid's times 1 + the tempo
    // difference. The argument true is not supported: 0.
    virtual float getPlainBpm (bool unsupported) = 0;
    virtual float getOutputBpm (bool unsupported) = 0;
    virtual FormattedBeatGridPtr getFormattedBeatGrid() = 0;
    // The loader's current source (the loaded or loading track), held while
    // the caller keeps it; null when none.
    virtual StereoAudioSourcePtr<> refAudioSource() = 0;
    virtual std::uint32_t getPlayMode() = 0;
    // The play position in ms, rounded up; -1 when the deck cannot tell.
    virtual std::int32_t getElapsedTimeMs (bool considerSlip) = 0;
    virtual float getElapsedTimeFloatMs (bool considerSlip) = 0;
    virtual bool isOnTrackEnd (bool unsupported) = 0;
    virtual bool isReversePlayMode() = 0;
    virtual bool isScratching() = 0;
    virtual bool isVinylSpeedAdjusting() = 0;
    virtual bool doesMasterTempoEnabled() = 0;
    virtual bool doesQuantizeEnabled() = 0;
    virtual bool getQuantizeEnabled (std::int32_t target) = 0;
    virtual Beats getQuantizeUnit (std::int32_t target) = 0;
    virtual Beats getQuantizeUnit() = 0;
    virtual bool doesVinylEnabled() = 0;
    virtual bool doesHotCueSamplerEnabled() = 0;
    virtual bool doesAutoBeatLoopStartModeEnabled() = 0;
    // Whether the deck enters its active loops by itself.
    virtual bool doesActiveLoopEnabled() = 0;
    virtual float getVinylSpeedPerMs (bool second) = 0;
    virtual std::int32_t getVinylSpeedTableIdx (bool second) = 0;
    virtual float getTempoRatioDiffPercent() = 0;
    virtual float getBendRatioDiff() = 0;
    virtual float getCurrentXSpeed() = 0;
    virtual std::int32_t getShiftedPlayKeySemitone() = 0;
    // Key sync: 1 synced, 3 off (also without a key sync slave), 0 on but
    // not possible, 2 on and waiting.
    virtual std::int32_t getKeySyncState() = 0;
    virtual bool isNeedToBackCue() = 0;
    // 0 not scanning; while scanning 1 held at speed 0, 2 forward, 3 backward.
    virtual std::int32_t getScanMode() = 0;
    virtual bool doesAutoCueEnabled() = 0;
    virtual std::int32_t getAutoCueLeveldB() = 0;
    // The record of the loaded (or loading) track, held while the caller
    // keeps it; null when none.
    virtual DjPlayerAudioSourceInfoPtr refAudioSourceInfo() = 0;

    // Cue points, in ms rounded up (-1: unset), as the deck had them at the
    // end of its last block or when it sent its last notification.
    // The memory cue written into `out` (id, in, out); true when it is set.
    virtual bool getCurrentCueInfo (ICuePointInfo& out) = 0;
    // The running loop {-1, in, out} (fromOrigin: as it was started, before
    // loop cuts); {-1, -1, -1} when none runs or no track is loaded.
    virtual BasicCueInfo getRunningLoop (bool fromOrigin) = 0;
    // A copy of the loaded track's hot-cue list, which follows the deck's
    // hot cues; empty without one.
    virtual CuePointInfoList getHotCueInfoList() = 0;
    // The user's slip switch; whether the slip background position runs, and
    // that position in ms rounded up (the play position when it does not
    // run, 0 without a track).
    virtual bool isSlipMode() = 0;
    virtual bool isBackGroundRunning() = 0;
    virtual std::int32_t getBackGroundPosMs() = 0;

    // Tempo sync. The follower's state word in the upper 32 bits (0: sync
    // off or not yet stepped); the beat phase against the master in
    // (-0.5, 0.5] (0 without a master of another deck); the beat-sync policy.
    virtual std::uint64_t getSyncState() = 0;
    virtual double getSyncPhase() = 0;
    virtual std::int32_t getBeatSyncPolicy() = 0;

    // The jog is held during a scratch / the scratch runs on after release.
    virtual bool isScratchingByInertia() = 0;
    virtual bool isScratchingWithTouching() = 0;

    // The loaded track's key (the empty key without a track) and the
    // semitones the tempo change moves the pitch by (0 without a track).
    virtual IKeyInfo::KeyCode getOrientedKeyCode() = 0;
    virtual std::int32_t getDiffSemitoneOnTempoRatio() = 0;

    // Loops: a loop runs; the hot cue whose loop runs (-1 none); that hot
    // cue's record in the track's list (empty record when none); the auto
    // beat loop's lengths.
    virtual bool isLooping() = 0;
    virtual std::int32_t getHotLoopingNo() = 0;
    virtual BasicCueInfo getActiveHotLoop() = 0;
    virtual AutoBeatLoopState getAutoBeatLoopState() = 0;
    // The points last given as the deck's active loops (empty without a
    // track or when none were given); the track's second cue list (empty:
    // nothing fills it); the point the auto cue found ({0, in, -1}; in -1
    // when none).
    virtual CuePointInfoList getActiveLoopInfoList() = 0;
    virtual CuePointInfoList getSecondCueInfoList() = 0;
    virtual BasicCueInfo getAutoCueInfo() = 0;

    // The resident stretch of the track around the read position, in ms
    // ({0, 0} when none), and every resident stretch (merged; empty without
    // a track).
    virtual juce::Range<std::int32_t> getBufferedRangeMs() = 0;
    virtual void getBufferedRangesMs (juce::SparseSet<std::int32_t>& out) = 0;
};

} // namespace vqxfrm
