#pragma once

#include "Source/Audio/Player/AudioPlayer/Unit/IAudioPlayerCoreListener.h"

namespace vqxfrm
{

class IControlClient;

// The events of a deck core and its behaviours, beyond those of the plain
// player core. The deck's broadcasters implement it; every event has an
// empty default so a listener overrides only what it follows.
//
// Threads: a stat listener is called on the message thread (events raised
// on the audio thread arrive as callback tasks); a sync stat listener is
// called on the thread that raised the event.
class IDjPlayerCoreListener : public IAudioPlayerCoreListener
{
public:
    ~IDjPlayerCoreListener() override = default;

    virtual void onPlayModeChanged (IControlClient* /*client*/) {}
    virtual void onKeySyncStateChanged (IControlClient* /*client*/) {}
    virtual void onDiffSemitoneOnTempoRatioChanged (IControlClient* /*client*/) {}
    virtual void onLoopStateChanged (IControlClient* /*client*/) {}
    virtual void onCurrentCueChanged (IControlClient* /*client*/) {}
    virtual void onHotCueChanged (IControlClient* /*client*/, int /*hotCue*/) {}
    virtual void onHotCueLaunched (IControlClient* /*client*/, int /*hotCue*/, int /*keyChanged*/) {}
    virtual void onCueBufferEnsured (int /*hotCue*/) {}
    virtual void onQuantizeSettingChanged (IControlClient* /*client*/) {}
    virtual void onVinylModeChanged (IControlClient* /*client*/) {}
    virtual void onScanModeChanged (IControlClient* /*client*/) {}
    virtual void onAutoCueEnabled (IControlClient* /*client*/) {}
    virtual void onActiveLoopChanged (IControlClient* /*client*/) {}
    virtual void onSyncStateChanged (IControlClient* /*client*/) {}
    virtual void onBeatSyncPolicyChanged (IControlClient* /*client*/) {}
};

} // namespace vqxfrm
