#pragma once

#include "SystemVolume.h"

#include <atomic>
#include <memory>
#include <thread>

namespace platform
{

// The system volume of an ALSA card's mixer: the playback volume of its
// "Master" control (else "PCM", else the first control with a playback
// volume), the loudest channel, 0 to 1 across the control's range, and 0
// while the control's playback switch is off. A watcher thread waits on the
// mixer and reports every value change of that control.
//
// Threads: create and start/stop on one control thread; the volume is read
// from any thread; changes are reported on the watcher thread.
class AlsaSystemVolume : public SystemVolumeBackend
{
public:
    // Null, with the reason, when the card has no mixer or no playback
    // volume control.
    static std::shared_ptr<AlsaSystemVolume> create (const juce::String& cardName, juce::String* whyNot = nullptr);
    ~AlsaSystemVolume() override;

    float getOutputVolume() const override { return volume.load (std::memory_order_relaxed); }
    void start() override;
    void stop() override;

    // The mixer control read.
    juce::String controlName() const { return control; }

private:
    struct Mixer;
    explicit AlsaSystemVolume (std::unique_ptr<Mixer> mixer);
    void watch();
    void controlChanged();

    std::unique_ptr<Mixer> mixer;
    juce::String control;
    // Relaxed: a lone value written by the watcher (and at creation).
    std::atomic<float> volume { 1.0f };
    std::thread watcher;
    int wakePipe[2] = { -1, -1 };
};

} // namespace platform
