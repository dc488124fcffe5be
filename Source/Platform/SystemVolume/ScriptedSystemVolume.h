#pragma once

#include "SystemVolume.h"

#include <atomic>

namespace platform
{

// A system volume the test sets: each setVolume reports the change on the
// calling thread, as a mixer watcher would on its own.
//
// Threads: any thread but the audio thread.
class ScriptedSystemVolume : public SystemVolumeBackend
{
public:
    explicit ScriptedSystemVolume (float initialVolume = 1.0f) : volume (initialVolume) {}

    float getOutputVolume() const override { return volume.load (std::memory_order_relaxed); }
    void setVolume (float newVolume);

private:
    // Relaxed: a lone value; the notification carries the value itself.
    std::atomic<float> volume;
};

} // namespace platform
