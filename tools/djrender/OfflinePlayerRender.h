#pragma once

#include "Source/Audio/Player/AudioPlayer/Unit/AudioPlayerUnit.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace platform
{
class OfflineAudioUnit;
class OfflineAudioUnitBackend;
class ScriptedAudioSession;
} // namespace platform

namespace vqxfrm
{

// A player unit in the engine's audio graph, connected to the offline output
// device: the caller pulls device blocks at the device rate it chose, as the
// device's render thread would, and gets the 16-bit frames the device wrote.
//
// The process-wide device manager is built once per process, so one of these
// may exist in a process, once.
//
// Threads: everything on the thread that built it, which is the JUCE message
// thread and, while it pulls, the audio thread.
class OfflinePlayerRender
{
public:
    // The device runs at `deviceRate` Hz (a whole multiple of 50 from 8,000
    // to 200,000) with blocks of `blockFrames` frames.
    OfflinePlayerRender (double deviceRate, int blockFrames);
    ~OfflinePlayerRender();

    // False, with the reason in getError, when the device did not start.
    bool isRendering() const;
    juce::String getError() const { return error; }

    AudioPlayerUnit& getUnit() noexcept { return *unit; }
    double getDeviceRate() const noexcept { return deviceRate; }
    int getBlockFrames() const noexcept { return blockFrames; }

    // One device block, interleaved stereo. With waitForBuffering, first waits
    // (up to timeoutMs) until a playing source can serve the play position, so
    // that pulling faster than real time never outruns the buffering thread.
    // False when the device does not render or the wait timed out.
    bool pull (std::vector<std::int16_t>& frames, bool waitForBuffering = true, int timeoutMs = 10000);

    // One device block into `destination` (blockFrames x 2 samples), without
    // waiting or allocating, as the device's render thread pulls.
    bool pullNow (std::int16_t* destination) noexcept;

    // Whether the playing source can serve the play position now.
    bool isPlayPositionReady();

private:
    class PlayerGraph;

    const double deviceRate;
    const int blockFrames;
    juce::String error;
    std::shared_ptr<platform::ScriptedAudioSession> session;
    std::shared_ptr<platform::OfflineAudioUnitBackend> units;
    std::unique_ptr<PlayerGraph> graph;
    AudioPlayerUnit* unit = nullptr;
    platform::OfflineAudioUnit* output = nullptr; // the device's unit, made when the device opened
};

} // namespace vqxfrm
