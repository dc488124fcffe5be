/*
 * Holds the process's one output back-end behind a mutex and makes units from it. A caller finds
 * the single component with findNext, then calls instantiate, which looks the back-end up again,
 * so the unit comes from whichever is installed at that moment.
 */
#include "AudioComponent.h"

#include <mutex>

namespace platform
{
namespace
{
std::mutex backendLock;
std::shared_ptr<AudioUnitBackend> installedBackend;

// Returns a shared copy, so the back-end stays alive while a unit is being made even if install
// replaces it, and the lock is not held meanwhile.
std::shared_ptr<AudioUnitBackend> currentBackend()
{
    const std::lock_guard<std::mutex> lock (backendLock);
    return installedBackend;
}

bool fieldMatches (std::uint32_t wanted, std::uint32_t actual) { return wanted == 0 || wanted == actual; }
} // namespace

void AudioComponent::install (std::shared_ptr<AudioUnitBackend> backend)
{
    const std::lock_guard<std::mutex> lock (backendLock);
    installedBackend = std::move (backend);
}

AudioComponent* AudioComponent::findNext (AudioComponent* previous, const AudioComponentDescription& d)
{
    static AudioComponent remoteOutput;

    if (previous != nullptr || currentBackend() == nullptr)
        return nullptr;

    const bool matches = fieldMatches (d.componentType, kAudioUnitType_Output)
                      && fieldMatches (d.componentSubType, kAudioUnitSubType_RemoteIO)
                      && fieldMatches (d.componentManufacturer, kAudioUnitManufacturer_Apple);
    return matches ? &remoteOutput : nullptr;
}

AudioStatus AudioComponent::instantiate (std::unique_ptr<OutputAudioUnit>& unit)
{
    // Clears the caller's old unit first, so every failure leaves null.
    unit.reset();
    auto backend = currentBackend();
    if (backend == nullptr)
        return kAudioUnitErr_InvalidElement;
    unit = backend->createOutputUnit();
    return unit != nullptr ? kAudioNoError : kAudioUnitErr_FormatNotSupported;
}

} // namespace platform
