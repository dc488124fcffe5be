#pragma once

#include "AbstractEchoCore.h"

#include "Source/Common/Tools/Smoother/SmoothFloat.h"
#include "Source/DJ/DjEffector/Common/Delay/DelayModule.h"

namespace vqxfrm
{

// A forward feedback delay per channel: each pass through the line is
// multiplied by the channel's feedback gain, so repeats decay geometrically.
// The output is the delayed signal only. Blocks longer than the delay are
// processed in delay-length chunks, so the feedback stays causal and
// sample-exact.
class EchoCore : public AbstractEchoCore
{
public:
    EchoCore (int sampleRate, int blockSize, float minimumDelayMs);

    void reset() override;
    void processEffect (float* left, float* right, int count) override;

    bool onSampleRateChanged (int oldRate) override;
    bool onBufferSizeChanged() override;

    DelayModule& getLine (int channel) noexcept { return channel == 0 ? lineLeft : lineRight; }

private:
    static constexpr int kWorkChannels = 3;

    void updateParameters() noexcept;
    void processChannel (DelayModule& line, SmoothFloat<float>& feedback, float* io, int count) noexcept;

    DelayModule lineLeft, lineRight;
    SmoothFloat<float> feedbackSmootherLeft { kFadeMs }, feedbackSmootherRight { kFadeMs };
};

} // namespace vqxfrm
