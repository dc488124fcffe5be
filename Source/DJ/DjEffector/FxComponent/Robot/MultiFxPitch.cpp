#include "MultiFxPitch.h"

#include "Source/Common/Tools/NumericDefaults.h"

#include <cmath>

namespace vqxfrm
{

MultiFxPitch::MultiFxPitch (int rate, int frames) : RobotCore (rate, frames, true)
{
    level.initialiseReal (0.0f, 1.0f, 0.5f, 0.5f);
    shift.initialiseInteger (-200, 200, 0, 0);
    parameters.clear();
    addParameter (&level);
    addParameter (&shift);
    coreFlangerGain.setValue (0.0f);
    coreResonance.setValue (0.0f);
}

void MultiFxPitch::applyParameters() noexcept
{
    float x = 0.5f;
    level.getValue (&x);
    int n = 0;
    shift.getValue (&n);
    corePitch.setValue ((float) n * 2.0f * x);
    updateDryWetLevels();
    corePitchGain.setValue (1.0f);
    RobotCore::applyParameters();
}

void MultiFxPitch::updateDryWetLevels()
{
    // Read from the parameters themselves, so that a turn-on before the
    // first block already ramps to the right levels.
    float x = 0.5f;
    level.getValue (&x);
    int n = 0;
    shift.getValue (&n);
    const bool bypassed = std::abs (x) < kFloatEpsilon || n == 0;
    dryLevel = bypassed ? 1.0f : 0.0f;
    wetLevel = bypassed ? 0.0f : 1.0f;
}

} // namespace vqxfrm
