#pragma once

#include "djplay_VirtualSlider.h"

#include <cmath>

namespace djplay
{

// A mixer slider with the controller pick-up state: while pick-up is
// pending the controller's physical control is away from the slider's
// position and its values are not sent until it reaches it. Direction 0:
// the control approaches from below, any other value from above; the
// hardware target is the slider position the control stands at.
//
// Threads: message thread.
class CustomSlider : public VirtualSlider
{
public:
    using VirtualSlider::VirtualSlider;

    // The screen update after controller input: while pick-up is pending the
    // slider waits for the controller's position (`remembered`, normalised)
    // and answers false until it is reached; otherwise it takes the value
    // last sent to the engine. true: report the new position.
    bool follow (double remembered, double lastSent) noexcept
    {
        if (! pickupPending)
        {
            setValue (positionFor (lastSent));
            return true;
        }
        hardwareTarget = positionFor (remembered);
        const double s = getValue();
        if (std::abs (s - hardwareTarget) < 2.0 || (pickupDirection != 0 && s > hardwareTarget)
            || (pickupDirection == 0 && s < hardwareTarget))
            pickupPending = false;
        if (pickupPending)
            return false;
        setValue (hardwareTarget);
        return true;
    }

    bool pickupPending = false;
    int pickupDirection = 0;
    double hardwareTarget = -1.0;
};

} // namespace djplay
