#pragma once

#include "Source/Common/Tools/ExistenceConfirmable.h"

namespace vqxfrm
{

class IClipTrackPlayer;
class IMultiTrackPlayer;

// What a sampler track tells the outside about its changes. Every call comes
// on the message thread with the track first; `slot` is the slot as the
// caller of the change passed it (-1: the active slot). Every notification
// does nothing unless overridden.
//
// A listener removes itself from the tracks before it goes; one that does
// not is dropped at the next notification (its liveness word is gone).
class IClipTrackStatListener : public virtual ExistenceConfirmable
{
public:
    virtual ~IClipTrackStatListener() = default;

    virtual void onLaunchStateChanged (IClipTrackPlayer*) {}
    virtual void onActiveSlotChanged (IClipTrackPlayer*) {}
    virtual void onMonitorCueChanged (IClipTrackPlayer*) {}
    virtual void onMasterOutRoutingChanged (IClipTrackPlayer*) {}
    virtual void onClipLaunched (IClipTrackPlayer*) {}
    virtual void onLoadedAudioClipChanged (IClipTrackPlayer*, int /*slot*/) {}
    virtual void onMuteStateChanged (IClipTrackPlayer*, int /*slot*/) {}
    virtual void onMasterTempoChanged (IClipTrackPlayer*, int /*slot*/) {}
    virtual void onPlayModeChanged (IClipTrackPlayer*, int /*slot*/) {}
    virtual void onSyncStateChanged (IClipTrackPlayer*, int /*slot*/) {}
    virtual void onBeatGridChanged (IClipTrackPlayer*, int /*slot*/) {}
    virtual void onStartPositionChanged (IClipTrackPlayer*, int /*slot*/) {}
    virtual void onColorChanged (IClipTrackPlayer*, int /*slot*/) {}
    virtual void onGainChanged (IClipTrackPlayer*, int /*slot*/) {}
};

// A listener of the whole sampler: the track notifications (when it is also
// registered on the tracks) and the sampler clock's sync-mode change.
class IMultiTrackPlayerStatListener : public IClipTrackStatListener
{
public:
    ~IMultiTrackPlayerStatListener() override = default;

    // The sampler clock started or stopped following the sync master.
    virtual void onClockSyncStateChanged (IMultiTrackPlayer*) {}
};

} // namespace vqxfrm
