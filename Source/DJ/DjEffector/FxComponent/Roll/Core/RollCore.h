#pragma once

#include "AbstractRollCore.h"

namespace vqxfrm
{

// ROLL: the beat cycle that begins at the capture frame, repeated forwards.
// The first pass is the live audio itself, so the roll is heard from the
// first jump on.
class RollCore : public AbstractRollCore
{
public:
    using AbstractRollCore::AbstractRollCore;

    void startCapture (float offsetMs) override;
    bool isWetAudible() const override;
    bool isAudibleOnCapture() const override { return false; }
    void process (float* left, float* right, int numFrames) override;
};

} // namespace vqxfrm
