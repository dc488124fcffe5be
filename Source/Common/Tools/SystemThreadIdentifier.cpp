/*
 * Keeps the audio thread's identity in a pair of atomics, where the flag says whether the stored
 * identity counts.
 */
#include "SystemThreadIdentifier.h"

namespace vqxfrm
{

std::atomic<pthread_t> SystemThreadIdentifier::audioThread {};
std::atomic<bool> SystemThreadIdentifier::hasAudioThread { false };

void SystemThreadIdentifier::setAudioThreadId() noexcept
{
    const auto self = pthread_self();
    // The same thread calling again stores nothing.
    if (hasAudioThread.load (std::memory_order_relaxed)
        && pthread_equal (audioThread.load (std::memory_order_relaxed), self))
        return;

    // Publish the identity before the flag that makes it valid.
    audioThread.store (self, std::memory_order_relaxed);
    hasAudioThread.store (true, std::memory_order_release);
}

bool SystemThreadIdentifier::isAudioThread() noexcept
{
    // Acquire pairs with the release store in setAudioThreadId, so a set flag guarantees that the
    // identity stored before it is visible.
    return hasAudioThread.load (std::memory_order_acquire)
        && pthread_equal (audioThread.load (std::memory_order_relaxed), pthread_self());
}

void SystemThreadIdentifier::clearAudioThreadId() noexcept
{
    hasAudioThread.store (false, std::memory_order_release);
}

} // namespace vqxfrm
