#pragma once

#include "BeatFxPitchEcho.h"

#include "Source/Audio/DSP/FloatModule/Parameter/LinearParameter.h"

namespace vqxfrm
{

// "DOWN ECHO": a beat echo whose repeats fall in pitch, one step per pass.
// LEVEL / DEPTH fades the echo in over its lower half and adds the pitch
// step over its upper half.
class MultiBeatFxDownEcho : public BeatFxPitchEcho
{
public:
    MultiBeatFxDownEcho (int samplingRate, int bufferSize);

    int setBeatTime (float timeMs, float offsetMs) override;
    const char* getName() const override { return "DOWN ECHO"; }

protected:
    void updateCoreSettings (Settings& settings) override;

private:
    CenterRecommendParameter levelDepth { "LEVEL / DEPTH", "MIN", "MAX", 0, Parameter::realKind };
    float beatTimeMs = 1.0f;
};

} // namespace vqxfrm
