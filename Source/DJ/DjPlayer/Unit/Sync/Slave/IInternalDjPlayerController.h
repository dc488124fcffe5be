#pragma once

#include "Source/Audio/AudioSource/AudioSourceInfo/Fraction.h"
#include "Source/Common/Tools/ExistenceConfirmable.h"

namespace vqxfrm
{

class IControlClient;

// The with-sync entry points of a deck's transport: the slip behaviour
// starts play through it, so that a play with sync while another deck leads
// waits for the master's beat. Implemented by the sync-slave dispatcher.
//
// Threads: the audio thread.
class IInternalDjPlayerController : public virtual ExistenceConfirmable
{
public:
    using Beats = Fraction<unsigned short>;

    virtual ~IInternalDjPlayerController() = default;

    virtual void onPlayWithSyncReq (IControlClient* client) = 0;
    virtual void onHotCueLaunchWithSyncReq (IControlClient* client, int hotCue, int argument) = 0;
    virtual void onAutoBeatLoopWithSyncReq (IControlClient* client, Beats beats, bool flag) = 0;
    virtual void onSlipBeatLoopWithSyncReq (IControlClient* client, Beats beats, bool flag) = 0;
    virtual void onLoopCutWithSyncReq (IControlClient* client, Beats beats, bool flag) = 0;
    virtual void onReloopWithSyncReq (IControlClient* client) = 0;
};

} // namespace vqxfrm
