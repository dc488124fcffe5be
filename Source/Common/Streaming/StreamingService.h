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

    // Whether a user is logged in; events are reported only then.
    virtual bool isLoggedIn() const { return false; }

    // How a deck plays one of the service's tracks (positions in ms). Called
    // on the thread that commands the deck; a service without reporting
    // ignores them.
    virtual void notifyPlay (const juce::String& /*location*/, int /*ms*/) {}
    virtual void notifyPause (const juce::String& /*location*/, int /*ms*/) {}
    virtual void notifySeek (const juce::String& /*location*/, int /*fromMs*/, int /*toMs*/) {}
    virtual void notifyStop (const juce::String& /*location*/, int /*ms*/) {}
};

} // namespace streaming
