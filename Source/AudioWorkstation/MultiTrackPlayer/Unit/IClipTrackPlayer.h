#pragma once

#include "Source/Audio/AudioSource/AudioSourceInfo/ClipInfo.h"
#include "Source/Audio/AudioSource/AudioSourceInfo/EngineObjectDeleter.h"
#include "Source/Audio/AudioSource/AudioSourceInfo/FormattedBeatGrid.h"
#include "Source/Audio/Sync/ISyncMaster.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

namespace vqxfrm
{

class IClipTrackStatListener;
class LevelMeterSourceUnit;

// A counted clip description. A clip released last on the audio thread is
// destroyed on the deleter thread.
using ClipInfoPtr = RefCountedObjExPtr<ClipInfo, EngineObjectDeleter>;

// A clip's play mode: bit 0 loops, bit 1 lets a stop without force stop it.
using ClipPlayMode = std::int32_t;
constexpr ClipPlayMode kClipPlayModeLoop = 1;
constexpr ClipPlayMode kClipPlayModeStopOnRequest = 2;

// The state of one slot (getSlotState).
struct ClipSlotState
{
    std::int32_t state = 0; // 2 when the slot holds a clip
    ClipInfoPtr clip;
    bool active = false;
    bool muted = false;
};

// The state the track's screens show (getState).
struct ClipTrackState
{
    float outputBpm = 0.0f;
    float clipBpm = 0.0f;
    std::int32_t slotCount = 1;
    std::int32_t activeSlot = -1;
    std::int32_t reserved = -1;
    double positionMs = 0.0;
    double lengthMs = 0.0;
    bool playing = false;
    bool cueMonitor = false;
    std::int32_t masterOutRouting = 0;
    ClipSlotState slotState;
};

// The full status of the track (getTrackStatus).
struct ClipTrackStatus
{
    static constexpr std::int32_t kNoPlayMode = 268435456;

    float outputBpm = 0.0f;
    float clipBpm = 0.0f;
    std::int32_t playMode = kNoPlayMode;
    bool sourceLoaded = false;
    bool playing = false;
    bool muted = false;
    bool stateCounterPositive = false;
    bool syncEnabled = false;
    bool cueMonitor = false;
    std::int32_t masterOutRouting = 0;
    std::int32_t position = 0; // samples
    std::int32_t length = 0;   // samples
    float trackGain = 1.0f;
    float clipGain = 1.0f;
    std::int32_t slotCount = 1;
    std::int32_t activeSlot = 0;
    juce::String clipName;
    RefCountedObjExPtr<CountedEngineObject, EngineObjectDeleter> sourceDescription;
    FormattedBeatGridPtr beatGrid;
};

// One sampler track: plays the clip of its active slot, launched on the
// master's beat when it follows the master. A negative slot means the active
// slot (for unloadClip: every slot).
//
// Threads: commands (load, unload, launch, switch, beat grid, sync mode)
// from any thread; they run on the audio thread at the start of the track's
// next block. Direct setters (mute, gains, colour, routing, cue monitor)
// from any thread, with effect at once. Queries from any thread. Listeners
// are added, removed and called on the message thread.
class IClipTrackPlayer : public ISyncSlave
{
public:
    ~IClipTrackPlayer() override = default;

    virtual void loadClip (ClipInfo* clip, int slot) = 0;
    virtual void unloadClip (int slot) = 0;
    virtual void launchClip (float gain, int slot, bool immediate, int delaySamples) = 0;
    virtual bool switchClipSlot (int slot, bool launchIfStopped, float gain) = 0;
    virtual void stopClip (bool force, bool immediate) = 0;
    virtual void mute (bool muted, int slot) = 0;
    virtual void enableMasterTempo (bool enable, int slot) = 0;
    virtual bool setMasterOutRouting (int routingIndex) = 0;
    virtual void enableCueMonitor (bool enable) = 0;
    virtual bool setPlayMode (ClipPlayMode mode, int slot) = 0;
    virtual void setGain (float gain, int slot) = 0;
    virtual void setTrackGain (float gain) = 0;
    virtual void setColor (juce::Colour colour, int slot) = 0;
    virtual void setBeatGrid (FormattedBeatGrid* grid, int slot) = 0;
    virtual void setSyncMode (bool sync, int slot) = 0;
    virtual void setStartPosition (double positionMs, int slot) = 0;
    virtual void getTrackStatus (ClipTrackStatus& status) = 0;
    virtual void getSlotState (int slot, ClipSlotState& state) = 0;
    virtual void getState (ClipTrackState& state, bool withClip) = 0;
    virtual LevelMeterSourceUnit* getLevelMeter() = 0;
    virtual void addListener (IClipTrackStatListener* listener) = 0;
    virtual void removeListener (IClipTrackStatListener* listener) = 0;
};

} // namespace vqxfrm
