#pragma once

#include "SideChainCore.h"

namespace vqxfrm
{

// One band's compressor ("Comp Core"): above THRESH x the envelope's peak
// level the gain falls as COMP_RATIO says, and COMP_TRIM lifts the result.
// Parameters: 0 "THRESH", 1 "ATTACK", 2 "RELEASE", 3 "COMP_TRIM" (0..3.6),
// 4 "COMP_RATIO" (0.15..1).
class CompCore : public SideChainCore
{
public:
    explicit CompCore (const EnvelopeGenerator* envelope = nullptr);

    const char* getName() const override { return "Comp Core"; }

protected:
    int processCore (float* left, float* right, int numFrames) override;
};

} // namespace vqxfrm
