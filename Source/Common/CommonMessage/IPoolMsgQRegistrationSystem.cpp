#include "IPoolMsgQRegistrationSystem.h"

#include "PoolMessageQueue.h"
#include "Source/Common/Tools/SystemThreadIdentifier.h"

#include <atomic>

namespace common
{
namespace
{
// Changed only under the registration mutex; read lock-free by anyone who
// just wants to know whether a system is installed.
std::atomic<IPoolMsgQRegistrationSystem*> currentSystem { nullptr };
} // namespace

bool IPoolMsgQRegistrationSystem::confirm (const IPoolMsgQRegistrationSystem* system) noexcept
{
    return system != nullptr && (reinterpret_cast<std::uintptr_t> (system) & 3u) == 0
        && system->liveness.isAlive();
}

IPoolMsgQRegistrationSystem* IPoolMsgQRegistrationSystem::getCurrent() noexcept
{
    return currentSystem.load (std::memory_order_acquire);
}

std::mutex& IPoolMsgQRegistrationSystem::registrationMutex() noexcept
{
    static std::mutex mutex;
    return mutex;
}

bool IPoolMsgQRegistrationSystem::registerQueue (PoolMessageQueue& queue)
{
    std::unique_lock<std::mutex> lock (registrationMutex(), std::defer_lock);

    // The audio thread never waits: when a registration or a retirement is
    // under way the queue stays unregistered and its owner flushes it.
    const bool locked = vqxfrm::SystemThreadIdentifier::isAudioThread() ? lock.try_lock() : (lock.lock(), true);
    auto* const system = currentSystem.load (std::memory_order_acquire);

    if (! locked || ! confirm (system))
        return false;

    system->addMessageQueue (&queue);
    return true;
}

void IPoolMsgQRegistrationSystem::unregisterQueue (PoolMessageQueue& queue)
{
    const std::lock_guard<std::mutex> lock (registrationMutex());

    if (auto* const system = queue.registration.load (std::memory_order_relaxed))
    {
        system->removeMessageQueue (&queue);
        queue.registration.store (nullptr, std::memory_order_relaxed);
    }
}

bool IPoolMsgQRegistrationSystem::install (IPoolMsgQRegistrationSystem* system) noexcept
{
    const bool replacing = confirm (currentSystem.load (std::memory_order_relaxed));
    currentSystem.store (system, std::memory_order_release);
    return ! replacing;
}

void IPoolMsgQRegistrationSystem::retire (IPoolMsgQRegistrationSystem* system) noexcept
{
    auto* expected = system;
    currentSystem.compare_exchange_strong (expected, nullptr, std::memory_order_acq_rel);
}

void IPoolMsgQRegistrationSystem::noteRegistration (PoolMessageQueue& queue,
                                                    IPoolMsgQRegistrationSystem* system) noexcept
{
    queue.registration.store (system, std::memory_order_relaxed);
}

} // namespace common
