/*
 * Gives the process one registry of live devices, built on the first getInstance call and reached
 * afterwards through an atomic pointer. Devices enter and leave the list themselves, and
 * forEachDevice is the path by which the notifier's session events reach them. The list holds
 * plain pointers and does not own them, so a device has to leave it before it is destroyed.
 */
#include "AudioSessionHolder.h"

#include "AudioSessionNotifier.h"
#include "MultiRouteAudioIODevice.h"

#include <atomic>
#include <mutex>

namespace vqxfrm
{
namespace
{
// Acquire/release: a thread that sees the pointer sees the built holder.
std::atomic<AudioSessionHolder*> instance { nullptr };
std::mutex singletonLock;
bool creating = false;
} // namespace

AudioSessionHolder* AudioSessionHolder::getInstance()
{
    if (auto* existing = instance.load (std::memory_order_acquire))
        return existing;

    const std::lock_guard<std::mutex> guard (singletonLock);
    // Looked up again under the mutex: another thread may have built the holder between the first
    // look and the lock, and a second holder would bring a second set of observers.
    if (auto* existing = instance.load (std::memory_order_acquire))
        return existing;
    if (creating)
        return nullptr;

    creating = true;
    auto* holder = new AudioSessionHolder();
    creating = false;
    instance.store (holder, std::memory_order_release);
    return holder;
}

AudioSessionHolder* AudioSessionHolder::getInstanceWithoutCreating()
{
    return instance.load (std::memory_order_acquire);
}

AudioSessionHolder::AudioSessionHolder() : notifier (std::make_unique<AudioSessionNotifier> (*this)) {}

AudioSessionHolder::~AudioSessionHolder()
{
    // Goes first, while the list and its lock still exist, because the observers call back into
    // this holder.
    notifier.reset(); // unregisters every observer

    auto* self = this;
    instance.compare_exchange_strong (self, nullptr, std::memory_order_acq_rel);
}

void AudioSessionHolder::addDevice (MultiRouteAudioIODevice* device)
{
    const std::lock_guard<PriorityInheritanceMutex> guard (lock);
    activeDevices.addIfNotAlreadyThere (device);
}

void AudioSessionHolder::removeDevice (MultiRouteAudioIODevice* device)
{
    const std::lock_guard<PriorityInheritanceMutex> guard (lock);
    activeDevices.removeFirstMatchingValue (device);
}

void AudioSessionHolder::setAllAudioSessionsActive (bool active, const juce::String& reason)
{
    forEachDevice ([&] (MultiRouteAudioIODevice& device) { device.setAudioSessionActive (active, reason); });
}

void AudioSessionHolder::forEachDevice (const std::function<void (MultiRouteAudioIODevice&)>& operation)
{
    const std::lock_guard<PriorityInheritanceMutex> guard (lock);
    // The size is read on each pass because the lock is recursive, so `operation` may change the
    // list from this thread.
    for (int i = 0; i < activeDevices.size(); ++i)
        operation (*activeDevices.getUnchecked (i));
}

int AudioSessionHolder::getNumDevices()
{
    const std::lock_guard<PriorityInheritanceMutex> guard (lock);
    return activeDevices.size();
}

} // namespace vqxfrm
