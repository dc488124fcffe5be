#pragma once

#include "Source/Common/Tools/ExistenceConfirmable.h"

#include <cstdint>

namespace vqxfrm
{

class AudioThreadCallbacker;
class ActiveCensorBehavior;
class ActiveLoopBehavior;
class AutoCueBehavior;
class AutoGainAdjuster;
class BufferingStrategy;
class CueBehavior;
class DVSBehavior;
class DjSyncSlaveBehaveDispatcher;
class SlaveDjPlayerStateReqirements;
class SlavePlayerFunctions;
class DjPlayerCore;
class IDjPlayerControl;
class DjPlayerQuantizePolicy;
class OutputWaitState;
class PagingAudioSource;
class ScanBehavior;
class SlipBehavior;
class BeatSearchBehavior;
class StretchBehavior;

// A deck's configuration record and the factory of its replaceable parts.
// The engine fills one record and builds both decks from it; each deck keeps
// a copy by value and calls the factory operations on that copy while it is
// built, and its behaviours read the copy's fields at run time.
//
// The operations stay virtual so that another configuration can replace any
// part; ownership of every result passes to the caller.
//
// Threads: filled on the message thread before the decks are built, then
// only read (any thread). The create operations allocate: never on the audio
// thread.
class DjPlayerConfig : public virtual ExistenceConfirmable
{
public:
    DjPlayerConfig() = default;
    DjPlayerConfig (const DjPlayerConfig&) = default;
    DjPlayerConfig& operator= (const DjPlayerConfig&) = default;
    virtual ~DjPlayerConfig() = default;

    // Parts of the deck. Each is built over the deck's core and registers
    // its routine tasks with it.
    virtual CueBehavior* createCueBehavior (DjPlayerCore& core) const;
    // The cue behaviour installed while quantise is on.
    virtual CueBehavior* createQuantizedCueBehavior (DjPlayerCore& core) const;
    virtual DjPlayerQuantizePolicy* createQuantizePolicy() const;
    virtual OutputWaitState* createOutputWaitState() const;
    virtual StretchBehavior* createStretchBehavior (DjPlayerCore& core) const;
    // Registers its trigger task (disabled) with the core.
    virtual ScanBehavior* createScanBehavior (DjPlayerCore& core) const;
    virtual BeatSearchBehavior* createBeatSearchBehavior (DjPlayerCore& core) const;
    virtual AutoCueBehavior* createAutoCueBehavior (DjPlayerCore& core) const;
    virtual ActiveLoopBehavior* createActiveLoopBehavior (DjPlayerCore& core) const;
    // No ranges, disabled; registers its (disabled) trigger task.
    virtual ActiveCensorBehavior* createActiveCensorBehavior (DjPlayerCore& core) const;
    // The timecode control of a deck built with dvsSwitch set; null otherwise.
    virtual DVSBehavior* createDVSBehavior (IDjPlayerControl& deck, DjPlayerCore& core) const;
    // With its background player; the first slip flag from slipStartFlag.
    virtual SlipBehavior* createSlipBehavior (DjPlayerCore& core) const;
    virtual BufferingStrategy* createBufferingStrategy() const;
    // The sync-slave dispatcher with the two objects below (the timecode
    // BPM sync behaviour only with dvsSwitch). The requirements and the
    // functions are counted objects with no count yet.
    virtual DjSyncSlaveBehaveDispatcher* createSyncSlaveDispatcher (DjPlayerCore& core) const;
    virtual SlaveDjPlayerStateReqirements* createSlaveDjPlayerStateRequirements() const;
    virtual SlavePlayerFunctions* createSlavePlayerFunctions() const;

    // The paged source of one track at `sampleRate` (below 1: 44100), sized
    // to keep the buffering window and the audio round every cue point
    // resident; with a known `lengthFrames` (1 or more) no more pages than the
    // whole track needs. Null when no valid buffering strategy is made.
    virtual PagingAudioSource* createAudioSource (int sampleRate, int lengthFrames) const;

    virtual AutoGainAdjuster* createAutoGainAdjuster() const;

    // The face callers command `deck` through (the streaming event
    // sender), or null for the deck's own.
    virtual IDjPlayerControl* createDecorator (IDjPlayerControl& deck) const;

    // The geometry createAudioSource uses, for callers and tests.
    struct SourceGeometry
    {
        int pageFrames = 0;
        int pageCount = 0;
        int taskRingBytes = 0;
    };
    SourceGeometry getSourceGeometry (int sampleRate, int lengthFrames) const;

    static constexpr int kSourceThreadPriority = 7;

    // Fields, with the values the engine gives both decks.
    AudioThreadCallbacker* notificationCarrier = nullptr; // null: the engine's own
    std::int32_t taskBufferBytes = 2048;
    std::int32_t maximumTaskBytes = 128;
    bool switch4 = false;
    bool registerWithManagers = false;
    bool sendHotCueChanges = false;
    bool requestAnalysedData = false;
    bool requestPreparedData = false;
    std::int32_t hotCueCount = 8;
    float cueBufferSeconds = 1.0f;          // half-width of the audio kept round each cue point
    double minimumSpanMs = 6.666666666666667; // shortest loop and censor range
    double smoothingThresholdMs = 2.0;      // loops this short are jumped without fades
    bool cueAtTrackStart = false;
    bool keepStoredCue = true;
    bool resetCuesWhenPrepared = false;
    bool cueSwitch = false;
    std::int32_t activeLoopLimit = 2;
    double defaultBpm = 130.0;
    std::int32_t playHistoryDelaySeconds = 0;
    // Without the pitch-shifting stretcher the deck has time-stretch engines
    // only, so it refuses key shifts.
    bool pitchShiftStretcher = false;
    std::int32_t keyShiftMinimum = -12;
    std::int32_t keyShiftMaximum = 12;
    float bufferingValues[5] = { 18.0f, 17.0f, 0.2f, 1.5f, 1.5f };
    bool initialSyncSwitch = false;
    float syncThreshold = 40.0f;
    bool slipStartFlag = false;
    std::int32_t slipReverseBeats = 8;
    bool dvsSwitch = false;
    bool slicerSwitch = false;
    bool slipSwitches[5] = { false, false, false, false, false }; // pause, scratch, loop, hot cue, reverse
    bool slicerBypassForLoops = false;
    bool slicerBypassForHotCues = false;
    bool slicerBypassForDirection = false;
};

} // namespace vqxfrm
