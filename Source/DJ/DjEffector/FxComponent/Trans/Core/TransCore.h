#pragma once

#include "Source/Audio/DSP/FloatModule/LFO/LFO.h"
#include "Source/Audio/DSP/FloatModule/Parameter/ParameterUser.h"
#include "Source/Common/Tools/Smoother/SamplingRateVariable.h"

namespace vqxfrm
{

// The gain buffer of the trans and pan effects: one channel of a block of
// LFO output, reused for the left and the right LFO in turn.
class TransCore : public SamplingRateAndBufferSizeVariable<float, float>, public ParameterUser
{
public:
    TransCore (int sampleRate, int frames)
        : SamplingRateAndBufferSizeVariable<float, float> ((float) sampleRate, 1.0f / (float) sampleRate)
    {
        numChannels = 1;
        requestedBlockSize = frames;
        blockSize = frames > 0 ? frames : 0;
        reallocate();
    }

    float* getBuffer() noexcept { return getScratch (0); }

    LFO* left = nullptr;
    LFO* right = nullptr;
};

} // namespace vqxfrm
