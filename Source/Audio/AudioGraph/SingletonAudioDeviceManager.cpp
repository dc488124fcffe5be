/*
 * Publishes one heap-allocated manager through an atomic pointer. The first call creates it under
 * a mutex, later calls only load the pointer, and the destructor clears it.
 */
#include "SingletonAudioDeviceManager.h"

#include "Source/Audio/AudioDevice/MultiRouteAudioIODeviceType.h"

#include <atomic>
#include <mutex>

namespace vqxfrm
{
namespace
{
// Acquire/release: whoever sees the pointer sees the constructed manager.
std::atomic<SingletonAudioDeviceManager*> instance { nullptr };
std::mutex creationLock;
bool creating = false;
bool everCreated = false;
} // namespace

SingletonAudioDeviceManager* SingletonAudioDeviceManager::getInstance()
{
    if (auto* existing = instance.load (std::memory_order_acquire))
        return existing;

    const std::lock_guard<std::mutex> guard (creationLock);
    // Another thread may have finished creating it while this one waited for the mutex.
    if (auto* existing = instance.load (std::memory_order_acquire))
        return existing;
    if (creating || everCreated)
        return nullptr;

    creating = true;
    auto* manager = new SingletonAudioDeviceManager();
    everCreated = true;
    creating = false;
    instance.store (manager, std::memory_order_release);
    return manager;
}

SingletonAudioDeviceManager::~SingletonAudioDeviceManager()
{
    auto* self = this;
    instance.compare_exchange_strong (self, nullptr, std::memory_order_acq_rel);
}

void SingletonAudioDeviceManager::createAudioDeviceTypes (juce::OwnedArray<juce::AudioIODeviceType>& types)
{
    // The array owns and deletes the type; the base version is not called, so the framework's own
    // types are not added.
    types.add (new MultiRouteAudioIODeviceType());
}

} // namespace vqxfrm
