/*
 * Moves one deck's speed along a start or stop ramp, a block at a time. Each execute call reads
 * the owner's target and current speed, shifts the magnitude by one step and hands the result
 * back, so the running speed lives with the owner. A ramp ends on reaching its goal or through the
 * immediate mode, and the completion task runs after the final speed was set.
 */
#include "VinylSpeedAdjustor.h"

#include "Source/Common/Tools/CheckMessage.h"

#include <cfloat>
#include <cmath>
#include <utility>

namespace vqxfrm
{

VinylSpeedAdjustor::VinylSpeedAdjustor (IVinylSpeedAdjustable* ownerIn)
{
    if (ownerIn == nullptr || (reinterpret_cast<std::uintptr_t> (ownerIn) & 3u) != 0)
        VQX_CHECK_FAILED ("VinylSpeedAdjustor");
    else
        owner = ownerIn;
}

// Clears the immediate mode, so a request to finish at once must come after this call or it is
// lost.
void VinylSpeedAdjustor::startRamp (Mode newMode) noexcept
{
    mode = newMode;
    immediateMode = 0;
}

void VinylSpeedAdjustor::finishAtOnce() noexcept
{
    if (mode == kStopping)
        immediateMode = 1;
    else if (mode == kStarting)
        immediateMode = 2;
}

void VinylSpeedAdjustor::setRates (float stop, float start, int stopIndex, int startIndex) noexcept
{
    stopRate.store (stop, std::memory_order_relaxed);
    startRate.store (start, std::memory_order_relaxed);
    stopTableIndex.store (stopIndex, std::memory_order_relaxed);
    startTableIndex.store (startIndex, std::memory_order_relaxed);
}

void VinylSpeedAdjustor::execute (int n)
{
    if (owner == nullptr)
        return;

    if (! owner->canAdjustVinylSpeed())
        mode = kIdle;

    if (mode == kIdle && completionTask == nullptr)
    {
        owner->setVinylSpeed (kNoRampSpeed);
        return;
    }

    const float target = owner->getTargetXSpeed();
    const float current = owner->getCurrentXSpeed();
    const bool reverse = owner->isReverse();
    completing = false;
    float speed = kNoRampSpeed;

    const float rate = [&] (float r) { return vinylMode.load (std::memory_order_relaxed) ? r * 1000.0f : 1000.0f; }
        (mode == kStarting ? getStartRate() : getStopRate());
    // At a rate of 0.002 in vinyl mode, 480 samples at 48000 Hz give 2 * 480 / 48000 = 0.02, so 50
    // blocks lead from 0 to 1.
    const float step = rate * static_cast<float> (n) / owner->getSampleRate();

    if (immediateMode != 0)
    {
        speed = immediateMode == 1 ? 0.0f : target;
        completing = true;
    }
    else if (mode == kStarting)
    {
        const float s = reverse ? -(std::abs (current) + step) : std::abs (current) + step;
        if (reverse ? s <= target : s >= target)
        {
            speed = target;
            completing = true;
        }
        else
        {
            speed = s;
        }
    }
    else if (mode == kStopping)
    {
        const float m = std::abs (current) - step;
        if (m < 0.0f || std::abs (m) < FLT_EPSILON)
        {
            speed = 0.0f;
            completing = true;
        }
        else
        {
            speed = reverse ? -m : m;
        }
    }

    owner->setVinylSpeed (speed);

    if (! completing)
        return;

    // Mode and task are cleared first, so the task may start another ramp or set a new task
    // without losing it; completing stays set meanwhile, which keeps isAdjusting true.
    mode = kIdle;
    immediateMode = 0;
    if (auto* task = std::exchange (completionTask, nullptr); task != nullptr)
    {
        if (ExistenceConfirmable::confirm (task))
            task->onCompleted (n);
        else
            VQX_CHECK_FAILED ("onCompleted");
    }
    completing = false;
}

} // namespace vqxfrm
