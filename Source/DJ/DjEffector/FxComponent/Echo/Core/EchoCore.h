#pragma once

#include "TwoLineEchoCore.h"

#include "Source/DJ/DjEffector/Common/Delay/DelayModule.h"

namespace vqxfrm
{

// A forward feedback delay per channel: each pass through the line is
// multiplied by the channel's feedback gain, so repeats decay geometrically.
// The output is the delayed signal only. Blocks longer than the delay are
// processed in delay-length chunks, so the feedback stays causal and
// sample-exact.
class EchoCore : public TwoLineEchoCore<DelayModule>
{
public:
    EchoCore (int sampleRate, int blockSize, float minimumDelayMs);

    void reset() override;
    void processEffect (float* left, float* right, int count) override;

private:
    void processChannel (DelayModule& line, SmoothFloat<float>& feedback, float* io, int count) noexcept;
};

} // namespace vqxfrm
