#pragma once

#include "SamplingRateVariable.h"

namespace vqxfrm
{

// An integer that walks towards its target one unit per step interval (the
// colour effects' 0..255 knobs). The first unit step comes a full interval
// after a target is set from rest; the walk never passes the target.
//
// Threads: the owner's audio thread.
class SmoothShiftInteger : public SamplingRateVariable<float>
{
public:
    SmoothShiftInteger (int minValue = 0, int maxValue = 255, float stepTimeMs = 2.0f / 3.0f, float rate = 44100.0f) noexcept;

    void reset (int value) noexcept;
    void setValue (int value) noexcept;
    void processSamples (int n) noexcept;
    int getValue() const noexcept { return current; }
    int getTarget() const noexcept { return target; }
    int getInterval() const noexcept { return interval; }
    bool isMoving() const noexcept { return current != target; }
    // Samples until the next unit step while moving (0 at rest): owners cut
    // their blocks there so that each piece has one value.
    int getSamplesToNextStep() const noexcept { return current != target ? countdown : 0; }

    bool onSampleRateChanged (int oldRate) override;

private:
    int current = 0;
    int target = 0;
    int direction = 1;
    int minValue;
    int maxValue;
    float stepTimeMs;
    int interval;
    int countdown = 0;
};

} // namespace vqxfrm
