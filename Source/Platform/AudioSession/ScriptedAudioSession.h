#pragma once

#include "AudioSessionBackend.h"

#include <mutex>
#include <vector>

namespace platform
{

// The test back-end of the audio session: the test sets the hardware's rates,
// I/O buffer, ports and channels, fires interruptions, route changes and
// media-services events, and reads back what the system asked of the session.
//
// Rates: with an empty list of hardware rates any rate from 8,000 to
// 192,000 Hz is accepted as preferred; otherwise the session runs at the
// listed rate nearest to the preferred one. I/O buffer: the largest power of
// two of frames not above the preferred duration (as the phone's hardware
// answers), or a fixed frame count set by the test.
//
// Threads: any; every member is guarded by one lock. The fire... methods post
// on the calling thread.
// Frames of the I/O buffer that hardware answering like the phone's chooses
// for a preferred buffer of `preferredFrames`.
int hardwareBufferFrames (double preferredFrames);

class ScriptedAudioSession : public AudioSessionBackend
{
public:
    ScriptedAudioSession();

    // --- set by the test
    void setHardwareSampleRates (std::vector<double> rates);
    void setFixedIOBufferFrames (int frames); // 0: follow the preferred duration
    void setRoute (AudioSessionRouteDescription route);
    void setInputAvailable (bool available);
    void setLatencies (double outputSeconds, double inputSeconds);
    void setActivationFails (bool fails);

    // --- fired by the test (posted on the default notification centre)
    void fireInterruption (int interruptionType);
    void fireRouteChange (int reason);
    void fireRouteChange (int reason, AudioSessionRouteDescription newRoute);
    void fireMediaServicesWereLost();
    void fireMediaServicesWereReset();

    // --- read by the test
    bool isActive() const;
    int getActivationCount() const;   // successful setActive (true) calls
    int getDeactivationCount() const; // setActive (false) calls
    double getPreferredSampleRate() const;
    std::vector<double> getPreferredSampleRateRequests() const;
    double getPreferredIOBufferDuration() const;
    int getSpeakerOverrideCount() const;
    AudioSessionPortOverride getPortOverride() const;

    // --- AudioSessionBackend
    bool setActive (bool active, juce::String* error) override;
    bool setCategory (AudioSessionCategory category, int options, juce::String* error) override;
    AudioSessionCategory getCategory() const override;
    bool setMode (AudioSessionMode mode, juce::String* error) override;
    AudioSessionMode getMode() const override;
    bool setPreferredSampleRate (double rate, juce::String* error) override;
    double getSampleRate() const override;
    bool setPreferredIOBufferDuration (double seconds, juce::String* error) override;
    double getIOBufferDuration() const override;
    bool isInputAvailable() const override;
    double getOutputLatency() const override;
    double getInputLatency() const override;
    AudioSessionRouteDescription getCurrentRoute() const override;
    bool overrideOutputAudioPort (AudioSessionPortOverride portOverride, juce::String* error) override;

    // A built-in stereo speaker route, the default.
    static AudioSessionRouteDescription speakerRoute();
    // One output port of `channels` channels named "<name> 1", "<name> 2"...
    static AudioSessionPortDescription outputPort (const juce::String& name, const juce::String& type, int channels);

private:
    double rateFor (double preferred) const;

    mutable std::mutex lock;
    std::vector<double> hardwareRates;
    double preferredRate = 0.0;
    std::vector<double> preferredRateRequests;
    double currentRate = 44100.0;
    int fixedBufferFrames = 0;
    double preferredDuration = 0.0;
    AudioSessionRouteDescription route;
    bool inputAvailable = false;
    double outputLatency = 0.0;
    double inputLatency = 0.0;
    bool activationFails = false;
    bool active = false;
    int activations = 0;
    int deactivations = 0;
    AudioSessionCategory category = AudioSessionCategory::ambient;
    AudioSessionMode mode = AudioSessionMode::defaultMode;
    AudioSessionPortOverride portOverride = AudioSessionPortOverride::none;
    int speakerOverrides = 0;
};

} // namespace platform
