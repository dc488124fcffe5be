#pragma once

#include "RobotCore.h"

namespace vqxfrm
{

// "ROBOT" of the pad and multi layers: PITCH (-100 .. 100) shifts by up to
// an octave either way; LEVEL/DEPTH fades the flanger in over its first 25
// steps of 255 and then raises its resonance up to 0.8. The core's own
// parameters are hidden.
//
// Threads: as EffectBase.
class MultiFxRobot : public RobotCore
{
public:
    enum Index : int
    {
        levelDepth = 0,
        pitchAmount = 1
    };

    MultiFxRobot (int samplingRate, int bufferSize);

    const char* getName() const override { return "ROBOT"; }

    struct CoreSettings
    {
        float pitchGain, flangerGain, resonance;
    };
    // The core's gains and resonance of a LEVEL/DEPTH value.
    static CoreSettings settingsOf (float levelDepth) noexcept;

protected:
    void applyParameters() noexcept override;

private:
    LinearParameter level { "LEVEL/DEPTH", "MIN", "MAX", 0, Parameter::realKind };
    LinearParameter shift { "PITCH", "-1OCT", "1OCT", 1, Parameter::integerKind };
};

} // namespace vqxfrm
