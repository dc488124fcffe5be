/*
 * Turns the two exposed controls into gain, resonance and pitch settings before each block, then
 * has the core pass them on to its shifter and ramps.
 */
#include "MultiFxRobot.h"

namespace vqxfrm
{

MultiFxRobot::MultiFxRobot (int rate, int frames) : RobotCore (rate, frames, false)
{
    level.initialiseReal (0.0f, 1.0f, 0.5f, 0.5f);
    shift.initialiseInteger (-100, 100, 0, 0);
    parameters.clear();
    addParameter (&level);
    addParameter (&shift);
}

// At 0.5, x is 127, which gives both gains 0.75 and a resonance of 102 * 0.0034782607, about
// 0.355.
MultiFxRobot::CoreSettings MultiFxRobot::settingsOf (float value) noexcept
{
    const int x = (int) (value * 255.0f);
    if (x <= 24)
        return { 1.0f - (float) x * 0.01f, (float) x * 0.03f, 0.0f };
    return { 0.75f, 0.75f, (float) (x - 25) * 0.0034782607f };
}

void MultiFxRobot::applyParameters() noexcept
{
    int n = 0;
    shift.getValue (&n);
    corePitch.setValue (n);
    float x = 0.5f;
    level.getValue (&x);
    const auto s = settingsOf (x);
    corePitchGain.setValue (s.pitchGain);
    coreFlangerGain.setValue (s.flangerGain);
    coreResonance.setValue (s.resonance);
    RobotCore::applyParameters();
}

} // namespace vqxfrm
