#pragma once

#include "SideChainCore.h"

namespace vqxfrm
{

// One band's gate ("Gate Core"): opens (GATE_ATTACK) while the follower is
// above THRESH x the envelope's reference level and closes (GATE_RELEASE)
// below it. Parameters: 0 "THRESH", 1 "ATTACK", 2 "RELEASE", 3 "GATE_ATTACK",
// 4 "GATE_RELEASE".
class GateCore : public SideChainCore
{
public:
    explicit GateCore (const EnvelopeGenerator* envelope = nullptr);

    const char* getName() const override { return "Gate Core"; }

protected:
    int processCore (float* left, float* right, int numFrames) override;
};

} // namespace vqxfrm
