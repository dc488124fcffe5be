#pragma once

#include "IClipTrackPlayer.h"
#include "IClipTrackStatListener.h"

#include "Source/Audio/Messaging/StatBroadcaster.h"
#include "Source/AudioWorkstation/MultiTrackPlayer/ClipPlayer/AudioClipPlayer/IAudioClipPlayerListener.h"

namespace vqxfrm
{

using ClipTrackStatBroadcasterBase = StatBroadcaster<IClipTrackStatListener, IClipTrackPlayer, IClipTrackPlayer>;

// The listener list of one sampler track. It turns the clip player's reports
// into the track notifications (the track, not the player, goes to the
// listeners) and carries the notifications the track raises itself.
//
// Threads: everything on the message thread; reports raised on the audio
// thread arrive as callback tasks, those raised on other threads as posted
// messages.
class ClipTrackStatBroadcaster : public ClipTrackStatBroadcasterBase, public IAudioClipPlayerListener
{
public:
    explicit ClipTrackStatBroadcaster (IClipTrackPlayer* track) : ClipTrackStatBroadcasterBase (track) {}
    ~ClipTrackStatBroadcaster() override = default;

    void onLaunchStateChanged (AudioClipPlayer*, IControlClient*) override
    {
        notifyToListeners (&IClipTrackStatListener::onLaunchStateChanged);
    }
    void onClipLaunched (AudioClipPlayer*) override { notifyToListeners (&IClipTrackStatListener::onClipLaunched); }
    void onLoadedAudioClipChanged (AudioClipPlayer*, int slot) override
    {
        notifyToListeners (&IClipTrackStatListener::onLoadedAudioClipChanged, slot);
    }
    void onPlayModeChanged (AudioClipPlayer*, int slot) override
    {
        notifyToListeners (&IClipTrackStatListener::onPlayModeChanged, slot);
    }
    void onMasterTempoChanged (AudioClipPlayer*, int slot) override
    {
        notifyToListeners (&IClipTrackStatListener::onMasterTempoChanged, slot);
    }
    void onStartPositionChanged (AudioClipPlayer*, int slot) override
    {
        notifyToListeners (&IClipTrackStatListener::onStartPositionChanged, slot);
    }
};

} // namespace vqxfrm
