#pragma once

#include <juce_core/juce_core.h>

namespace streaming
{

// One streaming service (SoundCloud, Beatport) as the readers see it: which
// track locations are its own.
//
// Threads: isServiceTrack is called from any thread (reader factories run on
// buffering, analysis and waveform threads); implementations answer from
// immutable rules or under their own lock.
class StreamingService
{
public:
    virtual ~StreamingService() = default;

    // Whether `location` names one of this service's tracks; no side effect.
    virtual bool isServiceTrack (const juce::String& location) const = 0;
};

} // namespace streaming
