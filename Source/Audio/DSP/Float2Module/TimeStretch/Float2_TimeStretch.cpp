/*
 * Turns a target speed into one speed per output sample and tracks where those speeds carry the
 * source position. advancePosition has updateSpeedBuffer fill the block's speeds, adds their
 * magnitudes to phase and moves one source frame for each whole unit. currentSpeed, rampStep and
 * phase persist between calls, so a block continues where the last one stopped. prepare has to
 * size the speed buffer first.
 */
#include "Float2_TimeStretch.h"

#include "Source/Common/Tools/CheckMessage.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace vqxfrm::f2dsp
{

TimeStretch::~TimeStretch() = default;

void TimeStretch::prepare (int maxBlockSize)
{
    maxBlockSize = std::max (maxBlockSize, 1);
    speedBuffer = std::make_unique<double[]> ((std::size_t) maxBlockSize);
    speedBufferSize = maxBlockSize;
    allocate (maxBlockSize);
}

void TimeStretch::setAudioSource (IStereoAudioSource* newSource)
{
    if (newSource == source.get())
        return;
    source = newSource;
}

void TimeStretch::setExternalSpeedBuffer (bool enable, const double* speeds)
{
    if (! enable)
    {
        useExternalSpeed = false;
        externalSpeed = nullptr;
        return;
    }
    if (speeds == nullptr)
    {
        VQX_CHECK_FAILED ("setExternalSpeedBuffer");
        useExternalSpeed = false;
        return;
    }
    useExternalSpeed = true;
    // Only the pointer is kept, so the array must stay alive while it is in use.
    externalSpeed = speeds;
}

void TimeStretch::updateSpeedBuffer (int count) noexcept
{
    count = std::min (count, speedBufferSize);
    if (count < 1)
        return;
    double* speeds = speedBuffer.get();

    if (std::abs (targetSpeed - currentSpeed) <= kSpeedEpsilon)
    {
        currentSpeed = targetSpeed;
        std::fill (speeds, speeds + count, currentSpeed);
        return;
    }

    for (int i = 0; i < count; ++i)
    {
        if (std::abs (targetSpeed - rampTarget) > kSpeedEpsilon)
        {
            // The step is 1/512 of the gap, fixed when the target changes. The minimum shortens
            // small changes: 1.0 to 1.001 would step by about 0.000002, is raised to about 0.00003
            // and arrives at the 33rd sample.
            double step = (targetSpeed - currentSpeed) * 0.001953125;
            constexpr double minimumStep = 3.051850947599719e-5;
            if (std::abs (step) < minimumStep)
                step = std::copysign (minimumStep, step);
            rampTarget = targetSpeed;
            rampStep = step;
        }
        currentSpeed += rampStep;
        const double remaining = targetSpeed - currentSpeed;
        // A product of zero or less means the step reached or overshot the target, so the speed
        // lands on it exactly.
        if (std::abs (remaining) <= kSpeedEpsilon || remaining * rampStep <= 0.0)
        {
            currentSpeed = targetSpeed;
            rampStep = 0.0;
            std::fill (speeds + i, speeds + count, targetSpeed);
            return;
        }
        speeds[i] = currentSpeed;
    }
}

double TimeStretch::alignPhaseAtUnitSpeed (double speed, double phase) noexcept
{
    // The phase passed in already includes this sample's speed, so a whole frame is 1.0, and 1.5
    // becomes 1.46875. Speed -1.0 does not match.
    if (std::abs (speed - 1.0) <= kSpeedEpsilon && std::abs (phase - 1.0) > kSpeedEpsilon)
        return phase <= 1.0001 ? 1.0 : 0.9375 * phase + 0.0625;
    return phase;
}

int TimeStretch::advancePosition (int position, int count, int* warpIndex) noexcept
{
    if (warpIndex != nullptr)
        *warpIndex = -1;
    if (count < 1)
        return position;

    const bool backwards = currentSpeed < 0.0;
    const int direction = backwards ? -1 : 1;
    updateSpeedBuffer (count);
    count = std::min (count, speedBufferSize);
    const double* speeds = speedBuffer.get();

    auto* src = source.get();
    int toWarp = src != nullptr ? src->getNmSamplesToDiscontinuousPoint (position, backwards) : -1;
    if (toWarp == kNoEntranceAhead)
        toWarp = -1;
    const bool warpAhead = toWarp >= 0;

    int moved = 0;
    int current = position;
    bool warped = false;
    for (int i = 0; i < count; ++i)
    {
        phase = alignPhaseAtUnitSpeed (speeds[i], phase + std::abs (speeds[i]));
        while (phase >= 1.0)
        {
            phase -= 1.0;
            ++moved;
            current += direction;
            // At speed 2 from phase 0 with the warp 3 frames ahead, sample 0 moves 2 frames and
            // sample 1 reaches the warp; its second frame then steps on from the exit. Clearing
            // toWarp limits a call to one jump.
            if (toWarp >= 0 && moved >= toWarp)
            {
                if (warpIndex != nullptr)
                    *warpIndex = i;
                current = src->getExitPosition (backwards).sample;
                toWarp = -1;
                warped = true;
            }
        }
    }

    if (! warped && warpAhead && warpIndex != nullptr && src != nullptr)
    {
        const int distance = src->getNmSamplesToDiscontinuousPoint (current, backwards);
        const double last = std::abs (speeds[count - 1]);
        if (distance != kNoEntranceAhead && distance >= 0 && last > kSpeedEpsilon)
        {
            // Assumes the block's last speed holds: 1000 frames left at speed 0.5 after a
            // 256-sample block give offset 2256.
            const double frames = std::nearbyint ((double) distance / last) + count;
            *warpIndex = frames < (double) INT_MAX ? (int) frames : INT_MAX;
        }
    }
    return current;
}

} // namespace vqxfrm::f2dsp
