#pragma once

#include "Source/Common/Tools/ExistenceConfirmable.h"

namespace vqxfrm
{

class IStereoAudioSource;

// The callbacks of a paging source, and of a player core's source change, to
// the loader that owns the track.
//
// Threads: onAudioSourcePrepared, onReadyToBuffer and onBufferingStarted run
// on the thread that loads the source; onBufferingCompleted on the source's
// buffering thread; onAudioSourceChanged on the thread that runs the player
// core's source change (the audio thread while rendering).
class IAudioSourceListener : public virtual ExistenceConfirmable
{
public:
    virtual ~IAudioSourceListener() = default;

    // The source is loaded; its length and rate are known.
    virtual void onAudioSourcePrepared (IStereoAudioSource*) {}

    // The first buffering request belongs here (the buffering thread starts
    // right after this returns).
    virtual void onReadyToBuffer (IStereoAudioSource*) {}

    // The buffering thread has been started.
    virtual void onBufferingStarted (IStereoAudioSource*) {}

    // A player core has installed this listener's source.
    virtual void onAudioSourceChanged (IStereoAudioSource*) {}

    // Every buffering task queued before the load completed has run.
    virtual void onBufferingCompleted (IStereoAudioSource*) {}
};

} // namespace vqxfrm
