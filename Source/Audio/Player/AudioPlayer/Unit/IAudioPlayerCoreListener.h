#pragma once

#include "Source/Common/Tools/ExistenceConfirmable.h"

namespace vqxfrm
{

class IControlClient;

// What a player core tells its owner; every notification does nothing unless
// overridden. `client` is whoever caused the change (null when nobody did).
// Called on the message thread (the core posts from the audio thread), or
// directly on the raising thread for synchronous listeners.
//
// Once a listener's destructor has run its liveness word reads 0, so a
// notification still queued for it fails the liveness check and is dropped.
class IAudioPlayerCoreListener : public virtual ExistenceConfirmable
{
public:
    virtual ~IAudioPlayerCoreListener() = default;

    virtual void onAudioSourceChanged (IControlClient* /*client*/, bool /*sourceIsNull*/) {}
    virtual void onBeatGridChanged (IControlClient* /*client*/) {}
    virtual void onPlayStateChanged (IControlClient* /*client*/) {}
    virtual void onPlayDirectionChanged (IControlClient* /*client*/) {}
    virtual void onPlayPositionJumped (IControlClient* /*client*/) {}
    virtual void onPlayPositionEdgeReached (IControlClient* /*client*/) {}
    virtual void onPlayKeyChanged (IControlClient* /*client*/) {}
    virtual void onOrientedKeyCodeChanged (IControlClient* /*client*/) {}
    virtual void onMasterTempoEnabled (IControlClient* /*client*/) {}
};

} // namespace vqxfrm
