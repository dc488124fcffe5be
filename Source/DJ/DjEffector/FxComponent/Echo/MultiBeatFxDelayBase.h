#pragma once

#include "BeatFxDelay.h"

#include "Source/Audio/DSP/FloatModule/Parameter/LinearParameter.h"

namespace vqxfrm
{

// The knob and beat time of the two beat delays: LEVEL / DEPTH goes from a
// light repeat to a repeat that replaces the track; the delay is one beat
// time. Builds a forward (1 ms minimum) or reverse (10 ms minimum) core.
class MultiBeatFxDelayBase : public BeatFxDelay
{
public:
    MultiBeatFxDelayBase (int samplingRate, int bufferSize, bool forward);

    int setBeatTime (float timeMs, float offsetMs) override;

protected:
    void updateCoreSettings (Settings& settings) override;

private:
    CenterRecommendParameter levelDepth { "LEVEL / DEPTH", "MIN", "MAX", 0, Parameter::realKind };
    float beatTimeMs;
};

} // namespace vqxfrm
