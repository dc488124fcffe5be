#pragma once

#include "Source/Common/Tools/ExistenceConfirmable.h"

namespace vqxfrm
{

class AudioClipPlayer;
class IControlClient;

// What a clip player reports about its clip: to its track (the internal
// listener, called on the thread of the change, the audio thread included)
// and to the track's broadcaster (called on the message thread). `slot` is
// the slot as the request passed it.
class IAudioClipPlayerListener : public virtual ExistenceConfirmable
{
public:
    virtual ~IAudioClipPlayerListener() = default;

    virtual void onLaunchStateChanged (AudioClipPlayer*, IControlClient* /*client*/) {}
    virtual void onClipLaunched (AudioClipPlayer*) {}
    virtual void onLoadedAudioClipChanged (AudioClipPlayer*, int /*slot*/) {}
    virtual void onPlayModeChanged (AudioClipPlayer*, int /*slot*/) {}
    virtual void onMasterTempoChanged (AudioClipPlayer*, int /*slot*/) {}
    virtual void onStartPositionChanged (AudioClipPlayer*, int /*slot*/) {}
};

} // namespace vqxfrm
