#pragma once

#include "BeatFxTrans.h"

#include "Source/Audio/DSP/FloatModule/Parameter/LinearParameter.h"

namespace vqxfrm
{

// "TRANS": both channels gated together on the beat: open for the first
// part of every cycle (at least 5 ms), closed for the rest. LEVEL / DEPTH
// mixes the gate in over its lower half and shortens the open part over
// its upper half.
class MultiBeatFxTrans : public BeatFxTrans
{
public:
    MultiBeatFxTrans (int samplingRate, int bufferSize);

protected:
    void updateCoreSettings (Settings& settings) override;

private:
    CenterRecommendParameter levelDepth { "LEVEL / DEPTH", "MIN", "MAX", 0, Parameter::realKind };
};

} // namespace vqxfrm
