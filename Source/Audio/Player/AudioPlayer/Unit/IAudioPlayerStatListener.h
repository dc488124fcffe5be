#pragma once

#include "IAudioPlayerState.h"

namespace vqxfrm
{

// What a simple file player tells its users, on the message thread, each time
// with the player's state face.
class IAudioPlayerStatListener : public virtual ExistenceConfirmable
{
public:
    virtual ~IAudioPlayerStatListener() = default;

    // The play state changed.
    virtual void onAudioPlayerStateChanged (IAudioPlayerState* state) = 0;

    // The loaded source or its beat grid changed.
    virtual void onAudioPlayerSourceChanged (IAudioPlayerState* state) = 0;
};

} // namespace vqxfrm
