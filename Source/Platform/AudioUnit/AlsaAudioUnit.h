#pragma once

#include "AudioComponent.h"
#include "Source/Platform/AudioSession/AlsaAudioSession.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

namespace platform
{

// Output unit on ALSA playback: at start it opens the device the session
// names (AlsaAudioSession::getPlaybackTarget), interleaved signed 16-bit at
// the session's rate with periods of the maximum frames per slice, and plays
// on its own thread "AlsaOutputUnit": render a period, send it through the
// channel map to the device's channels, write it (blocking on the device).
// Under-runs are counted (LateBlockCounter) and recovered; a device that
// disappears ends the thread.
//
// Threads: control calls on one thread; rendering on the unit's thread
// (real-time when RealtimeScheduling is on).
class AlsaAudioUnit : public OutputAudioUnit
{
public:
    explicit AlsaAudioUnit (std::shared_ptr<AlsaAudioSession> session);
    ~AlsaAudioUnit() override;

private:
    class RenderThread;

    AudioStatus startRendering() override;
    void stopRendering() override;
    void renderLoop (juce::Thread& thread);

    std::shared_ptr<AlsaAudioSession> session;
    void* pcm = nullptr; // snd_pcm_t*
    AlsaAudioSession::PlaybackTarget target;
    std::uint32_t periodFrames = 0;
    std::vector<std::int16_t> streamBlock;
    std::vector<std::int16_t> hardwareBlock;
    std::unique_ptr<RenderThread> renderThread;
};

class AlsaAudioUnitBackend : public AudioUnitBackend
{
public:
    explicit AlsaAudioUnitBackend (std::shared_ptr<AlsaAudioSession> s) : session (std::move (s)) {}
    std::unique_ptr<OutputAudioUnit> createOutputUnit() override { return std::make_unique<AlsaAudioUnit> (session); }

private:
    std::shared_ptr<AlsaAudioSession> session;
};

} // namespace platform
