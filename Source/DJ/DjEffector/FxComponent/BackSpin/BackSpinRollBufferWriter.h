#pragma once

#include "Source/Audio/DSP/FloatModule/Delay/RingBuffer.h"
#include "Source/Common/Tools/Smoother/SamplingRateVariable.h"
#include "Source/DJ/DjEffector/FxComponent/Roll/Core/RollBufferWriter.h"

#include <memory>

namespace vqxfrm
{

// Ties a roll writer to the release layer's input ring (its source, never
// freed here) and the back spin's reverse ring (its destination).
//
// Threads: the back spin's audio thread; the hooks allocate (prepare step).
class BackSpinRollBufferWriter : public SamplingRateAndBufferSizeVariable<float, float>
{
public:
    BackSpinRollBufferWriter (RingBuffer* inputRing, RingBuffer* reverseRing, int sampleRate, int blockSize);

    bool onSampleRateChanged (int oldRate) override;
    bool onBufferSizeChanged() override;

    RollBufferWriter& getWriter() noexcept { return *writer; }
    RingBuffer* getInputRing() const noexcept { return inputRing; }
    RingBuffer* getReverseRing() const noexcept { return reverseRing; }

private:
    RingBuffer* inputRing;
    RingBuffer* reverseRing;
    std::unique_ptr<RollBufferWriter> writer;
};

} // namespace vqxfrm
