#pragma once

#include "Source/Common/Tools/ExistenceConfirmable.h"

namespace vqxfrm
{

class IControlClient;
class IDjPlayerState;

// What a deck tells its listeners: each notification carries the client that
// caused the change (null when none) and the deck's published state, which
// the listener may read during the call. Every notification has an empty
// default, so a listener overrides what it follows.
//
// Threads: called on the message thread (changes made on the audio thread
// arrive through the engine's callback timer, in the order raised).
class IDjPlayerStatListener : public virtual ExistenceConfirmable
{
public:
    virtual ~IDjPlayerStatListener() = default;

    virtual void onAudioSourceChanged (IControlClient*, IDjPlayerState*) {}
    virtual void onAudioSourceEjected (IControlClient*, IDjPlayerState*) {}
    virtual void onInstantDoubleLoaded (IControlClient*, IDjPlayerState*) {}
    virtual void onSequenceLoaded (IControlClient*, IDjPlayerState*) {}
    virtual void onBeatGridChanged (IControlClient*, IDjPlayerState*) {}
    virtual void reservedNotification1 (IControlClient*, IDjPlayerState*) {}
    virtual void onPlayStateChanged (IControlClient*, IDjPlayerState*) {}
    virtual void onScanModeChanged (IControlClient*, IDjPlayerState*) {}
    virtual void onSyncStateChanged (IControlClient*, IDjPlayerState*) {}
    virtual void onBeatSyncPolicyChanged (IControlClient*, IDjPlayerState*) {}
    virtual void onKeySyncStateChanged (IControlClient*, IDjPlayerState*) {}
    virtual void onPlayDirectionChanged (IControlClient*, IDjPlayerState*) {}
    virtual void onPlayPositionEdgeReached (IControlClient*, IDjPlayerState*) {}
    virtual void onPlayPositionJumped (IControlClient*, IDjPlayerState*) {}
    virtual void onPlayKeyChanged (IControlClient*, IDjPlayerState*) {}
    virtual void onOrientedKeyCodeChanged (IControlClient*, IDjPlayerState*) {}
    virtual void onDiffSemitoneOnTempoRatioChanged (IControlClient*, IDjPlayerState*) {}
    virtual void onMasterTempoEnabled (IControlClient*, IDjPlayerState*) {}
    virtual void onAutoCueEnabled (IControlClient*, IDjPlayerState*) {}
    virtual void onQuantizeSettingChanged (IControlClient*, IDjPlayerState*) {}
    virtual void onVinylModeChanged (IControlClient*, IDjPlayerState*) {}
    virtual void onLoopStateChanged (IControlClient*, IDjPlayerState*) {}
    virtual void onCurrentCueChanged (IControlClient*, IDjPlayerState*) {}
    virtual void onHotCueChanged (IControlClient*, IDjPlayerState*, int /*hotCue*/) {}
    virtual void onHotCueLaunched (IControlClient*, IDjPlayerState*, int /*hotCue*/, int /*keyChanged*/) {}
    virtual void onCueBufferEnsured (IControlClient*, IDjPlayerState*) {}
    virtual void onActiveLoopChanged (IControlClient*, IDjPlayerState*) {}
    virtual void reservedNotification2 (IControlClient*, IDjPlayerState*) {}
    virtual void reservedNotification3 (IControlClient*, IDjPlayerState*) {}
    virtual void onSlipModeChanged (IControlClient*, IDjPlayerState*) {}
    virtual void onSlipBgStatChanged (IControlClient*, IDjPlayerState*) {}
};

} // namespace vqxfrm
