#pragma once

#include "Source/Common/Tools/ExistenceConfirmable.h"

#include <juce_core/juce_core.h>

namespace vqxfrm
{

// The read face of a simple file player. Any thread.
class IAudioPlayerState : public virtual ExistenceConfirmable
{
public:
    virtual ~IAudioPlayerState() = default;

    virtual bool isPlaying() = 0;
    virtual int getPlayingTimeMs() = 0;
    virtual int getTotalTimeMs() = 0;
    virtual bool isLoaded() = 0;
    virtual juce::String getLoadedFile() { return {}; }
};

} // namespace vqxfrm
