#pragma once

#include "AudioSessionTypes.h"

namespace platform
{

// What a platform back-end supplies behind the shared AudioSession. Calls
// that can fail return false and describe the failure in `error` when given.
// Setting a preference never fails because the hardware cannot follow it:
// the read-backs (sampleRate, ioBufferDuration) report what it will use.
//
// Threads: called from any control thread (never the audio thread); an
// implementation guards its own state.
class AudioSessionBackend
{
public:
    virtual ~AudioSessionBackend() = default;

    virtual bool setActive (bool active, juce::String* error) = 0;
    virtual bool setCategory (AudioSessionCategory category, int options, juce::String* error) = 0;
    virtual AudioSessionCategory getCategory() const = 0;
    virtual bool setMode (AudioSessionMode mode, juce::String* error) = 0;
    virtual AudioSessionMode getMode() const = 0;

    virtual bool setPreferredSampleRate (double rate, juce::String* error) = 0;
    virtual double getSampleRate() const = 0;
    virtual bool setPreferredIOBufferDuration (double seconds, juce::String* error) = 0;
    virtual double getIOBufferDuration() const = 0;

    virtual bool isInputAvailable() const = 0;
    virtual double getOutputLatency() const = 0; // seconds
    virtual double getInputLatency() const = 0;  // seconds

    virtual AudioSessionRouteDescription getCurrentRoute() const = 0;
    virtual bool overrideOutputAudioPort (AudioSessionPortOverride portOverride, juce::String* error) = 0;
};

} // namespace platform
