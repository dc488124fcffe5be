#pragma once

#include "BeatFxPan.h"

#include "Source/Audio/DSP/FloatModule/Parameter/LinearParameter.h"

namespace vqxfrm
{

// "PAN": the sound travels from one side to the other and back, one side
// per beat cycle, the side that is fully up 3 dB above unity. LEVEL / DEPTH
// mixes the movement in over its lower half.
class MultiBeatFxPan : public BeatFxPan
{
public:
    static constexpr float kSideLevel = 1.4125f;

    MultiBeatFxPan (int samplingRate, int bufferSize);

protected:
    void updateCoreSettings (Settings& settings) override;

private:
    CenterRecommendParameter levelDepth { "LEVEL / DEPTH", "MIN", "MAX", 0, Parameter::realKind };
};

} // namespace vqxfrm
