#pragma once

#include "AudioSessionBackend.h"

#include <juce_events/juce_events.h>

#include <memory>
#include <mutex>
#include <vector>

namespace platform
{

// The audio session on Linux: the route is the set of ALSA playback devices
// (one output port per PCM device of every card; USB audio and HDMI devices
// reported as such), rates and I/O buffer sizes are those the device that
// will play accepts. Cards plugged in or removed are noticed by a rescan
// every two seconds on the message thread and reported as route changes.
//
// The device that plays: with the multi-route category, the last USB audio or
// HDMI port of the route (all of its channels, through ALSA's plug layer for
// the sample format); otherwise the named PCM (ALSA's "default" unless the
// user names another), in stereo.
//
// Threads: any control thread; state is guarded by one lock. The rescan timer
// runs on the message thread.
class AlsaAudioSession : public AudioSessionBackend
{
public:
    // What the output unit needs to know of the device to play on.
    struct PlaybackTarget
    {
        juce::String pcmName;
        int hardwareChannels = 2;
        // Index of the target's first channel among all output channels of
        // the route (the index a channel map entry refers to); -1 for
        // "default", which has no place in the route.
        int firstRouteChannel = -1;
    };

    // Null, with the reason in `whyNot`, when the machine has no playback
    // device at all.
    static std::shared_ptr<AlsaAudioSession> create (juce::String* whyNot);
    // Plays on the PCM `pcmName` ("default", a card's "plughw:1", a device of
    // the user's asoundrc). Null, with the device and the reason in `whyNot`,
    // when it does not open or plays no standard rate.
    static std::shared_ptr<AlsaAudioSession> create (const juce::String& pcmName, juce::String* whyNot);

    ~AlsaAudioSession() override;

    PlaybackTarget getPlaybackTarget() const;

    // Re-reads the card set; true when the route changed.
    bool rescan();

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

private:
    struct Device
    {
        juce::String pcmName;
        AudioSessionPortDescription port;
        std::vector<double> rates; // standard rates the device accepts
        int minPeriod = 16;
        int maxPeriod = 4096;
    };

    class HotPlugWatcher;

    AlsaAudioSession() = default;
    static std::vector<Device> scanDevices();
    static Device probeDevice (const juce::String& pcmName, Device device);
    const Device* targetDevice() const; // lock held
    double rateFor (const Device&, double preferred) const;

    mutable std::mutex lock;
    std::vector<Device> outputs;
    std::vector<AudioSessionPortDescription> inputs;
    Device defaultDevice;
    AudioSessionCategory category = AudioSessionCategory::ambient;
    AudioSessionMode mode = AudioSessionMode::defaultMode;
    double preferredRate = 44100.0;
    double preferredDuration = 0.0;
    std::unique_ptr<HotPlugWatcher> watcher;
};

} // namespace platform
