#pragma once

#include "Source/Common/Tools/ExistenceConfirmable.h"

#include <mutex>

namespace common
{

class PoolMessageQueue;

// Where pooled message queues register so that their pools get flushed once
// per audio block. One process-wide system is in use at a time (the engine's
// pooled-queue emitter); null until one installs itself.
//
// Lifetimes: a queue registers in its constructor and unregisters in its
// destructor; a system that goes away first detaches its queues. Both happen
// under the registration mutex, which the audio thread only ever tries, so
// that neither side ever reaches the other after it is gone.
class IPoolMsgQRegistrationSystem
{
public:
    IPoolMsgQRegistrationSystem() noexcept = default;
    virtual ~IPoolMsgQRegistrationSystem() = default;

    IPoolMsgQRegistrationSystem (const IPoolMsgQRegistrationSystem&) = delete;
    IPoolMsgQRegistrationSystem& operator= (const IPoolMsgQRegistrationSystem&) = delete;

    // Takes `queue` into the system's care (any thread; the audio thread only
    // tries the system's locks). A queue failing its liveness check is
    // refused with a check message.
    virtual void addMessageQueue (PoolMessageQueue* queue) = 0;

    // Drops `queue`; once this returns the system no longer touches it.
    // Called by the queue's destructor, never on the audio thread.
    virtual void removeMessageQueue (PoolMessageQueue* queue) = 0;

    // The liveness test: not null, aligned, word intact. Any thread.
    static bool confirm (const IPoolMsgQRegistrationSystem* system) noexcept;

    // The system in use, or null.
    static IPoolMsgQRegistrationSystem* getCurrent() noexcept;

    // Hands a new queue to the system in use (its constructor). False when
    // there is none, or when the registration mutex is busy on the audio
    // thread.
    static bool registerQueue (PoolMessageQueue& queue);

    // Unregisters a queue from the system it registered with (its
    // destructor). Waits for the registration mutex: not the audio thread.
    static void unregisterQueue (PoolMessageQueue& queue);

protected:
    // Serialises registrations, unregistrations and the installing and
    // retiring of systems.
    static std::mutex& registrationMutex() noexcept;

    // Makes `system` the one in use (registration mutex held). False when it
    // replaces a live one.
    static bool install (IPoolMsgQRegistrationSystem* system) noexcept;

    // Stops `system` being the one in use, if it is (registration mutex held).
    static void retire (IPoolMsgQRegistrationSystem* system) noexcept;

    // Records which system `queue` is registered with (null: none).
    static void noteRegistration (PoolMessageQueue& queue, IPoolMsgQRegistrationSystem* system) noexcept;

    // Clears the liveness word early, when a derived destructor starts.
    void killLivenessWord() noexcept { liveness.kill(); }

private:
    vqxfrm::LivenessWord liveness;
};

} // namespace common
