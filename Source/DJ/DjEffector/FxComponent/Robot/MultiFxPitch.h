#pragma once

#include "RobotCore.h"

namespace vqxfrm
{

// "PITCH" of the multi layer: a plain pitch shifter. The core's PITCH is the
// exposed PITCH (-200 .. 200) times twice LEVEL/DEPTH, so the centre gives
// the amount as set and the top twice that; LEVEL/DEPTH 0 or PITCH 0 pass
// the input dry. An amount of -200 or below stands the shifter still, which
// fades its output to silence.
//
// Threads: as EffectBase.
class MultiFxPitch : public RobotCore
{
public:
    enum Index : int
    {
        levelDepth = 0,
        pitchAmount = 1
    };

    MultiFxPitch (int samplingRate, int bufferSize);

    const char* getName() const override { return "PITCH"; }

protected:
    void applyParameters() noexcept override;
    void updateDryWetLevels() override;

private:
    LinearParameter level { "LEVEL/DEPTH", "MIN", "MAX", 0, Parameter::realKind };
    LinearParameter shift { "PITCH", "-1OCT", "1OCT", 1, Parameter::integerKind };
};

} // namespace vqxfrm
