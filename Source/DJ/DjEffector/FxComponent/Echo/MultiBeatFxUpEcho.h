#pragma once

#include "BeatFxPitchEcho.h"

#include "Source/Audio/DSP/FloatModule/Parameter/LinearParameter.h"

namespace vqxfrm
{

// "UP ECHO": a beat echo whose repeats climb in pitch, one step per pass.
// LEVEL / DEPTH fades the echo in over its lower half and adds the pitch
// step over its upper half.
class MultiBeatFxUpEcho : public BeatFxPitchEcho
{
public:
    MultiBeatFxUpEcho (int samplingRate, int bufferSize);

    int setBeatTime (float timeMs, float offsetMs) override;
    const char* getName() const override { return "UP ECHO"; }

protected:
    void updateCoreSettings (Settings& settings) override;

private:
    CenterRecommendParameter levelDepth { "LEVEL / DEPTH", "MIN", "MAX", 0, Parameter::realKind };
    float beatTimeMs = 1.0f;
};

} // namespace vqxfrm
