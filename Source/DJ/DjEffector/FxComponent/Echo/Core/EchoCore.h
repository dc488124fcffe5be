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

    // Whether processEffect on +0.0 gives +0.0: both lines hold silence (a
    // read of silence, times any gain, plus +0.0 input writes +0.0 back).
    bool holdsSilence() const noexcept { return lineLeft.holdsSilence() && lineRight.holdsSilence(); }
    // True when processEffect on +0.0 would, besides, move nothing but the
    // lines' heads: the parameter hand-over would change nothing, neither
    // feedback gain ramps and both lines rest. takeSilence (count) then does
    // that move.
    bool restsOnSilence() const noexcept;
    void takeSilence (int count) noexcept;

private:
    void processChannel (DelayModule& line, SmoothFloat<float>& feedback, float* io, int count) noexcept;
};

} // namespace vqxfrm
