#pragma once

#include "IAudioPlayerState.h"
#include "IAudioPlayerStatListener.h"

#include <juce_core/juce_core.h>

namespace vqxfrm
{

// The command face of a simple file player. Every command answers true.
// Commands from threads other than the audio thread are queued for the
// player's next block.
class IAudioPlayerControl : public virtual ExistenceConfirmable
{
public:
    virtual ~IAudioPlayerControl() = default;

    // Starts playback from the current position.
    virtual bool play() = 0;

    // Pauses, with the player core's fade-out.
    virtual bool pause() = 0;

    // Moves the play position to `milliseconds` (rounded down to a sample).
    virtual bool setPlayingTimeMs (int milliseconds) = 0;

    // Opens the file and hands it to the player; an empty path unloads.
    virtual bool load (const juce::String& filePath) = 0;

    // The same as load with an empty path.
    virtual bool unload() = 0;

    virtual IAudioPlayerState* refAudioPlayerState() = 0;

    virtual void addAudioPlayerStatListener (IAudioPlayerStatListener* listener) = 0;
    virtual void removeAudioPlayerStatListener (IAudioPlayerStatListener* listener) = 0;
};

} // namespace vqxfrm
