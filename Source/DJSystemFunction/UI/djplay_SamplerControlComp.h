#pragma once

#include "Source/AudioWorkstation/MultiTrackPlayer/Unit/IClipTrackPlayer.h"
#include "Source/AudioWorkstation/MultiTrackPlayer/Unit/IClipTrackStatListener.h"

#include <juce_events/juce_events.h>

#include <vector>

namespace vqxfrm
{
class MultiRouteAudioIODeviceExtension;
}

namespace djplay
{

// One sampler pad (pad index deck x 8 + pad, 0..15): watches clip track p
// of the sampler engine, tells its listeners of every state change, and
// starts slot 0 when pressed once the clip is ready. A pad whose clip is
// still loading (or whose audio session has to be started first) polls its
// clip every 10 ms, at most 50 times, on the message thread's timer (the
// thread keeps running).
//
// Threads: message thread. It leaves its clip track when destroyed.
class SamplerControlComp : public vqxfrm::IClipTrackStatListener, private juce::Timer
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void padStateChanged (SamplerControlComp& pad) = 0;
    };

    static constexpr int kMaxChecks = 50;
    static constexpr int kCheckMs = 10;

    // `track` may be null (no sampler engine): presses are ignored.
    SamplerControlComp (int padIndex, vqxfrm::IClipTrackPlayer* track);
    ~SamplerControlComp() override;

    int getPadIndex() const noexcept { return padIndex; }
    vqxfrm::IClipTrackPlayer* getTrack() const noexcept { return track; }
    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    // Slot 0 active and playing.
    bool isClipPlaying() const;
    // Starts slot 0 once its clip is ready; `session` (may be null) is the
    // audio session that must run first.
    void playWhenReady (vqxfrm::MultiRouteAudioIODeviceExtension* session);
    bool isWaiting() const noexcept { return isTimerRunning(); }
    int getChecks() const noexcept { return checks; }

    // The clip record of the loaded sample.
    void setClip (vqxfrm::ClipInfoPtr newClip) { clip = std::move (newClip); }

    void onLaunchStateChanged (vqxfrm::IClipTrackPlayer*) override;

private:
    bool isReady() const;
    void launchIfReady();
    void timerCallback() override;

    const int padIndex;
    vqxfrm::IClipTrackPlayer* const track;
    std::vector<Listener*> listeners;
    vqxfrm::ClipInfoPtr clip;
    int checks = 0;
};

} // namespace djplay
