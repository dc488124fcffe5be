#pragma once

#include "AbstractRollCore.h"

namespace vqxfrm
{

// REV ROLL: the audio before the capture frame played backwards, restarting
// at the capture frame on every trigger. Heard from the start.
class ReverseRollCore : public AbstractRollCore
{
public:
    using AbstractRollCore::AbstractRollCore;

    void startCapture (float offsetMs) override;
    bool isWetAudible() const override { return wetAudible; }
    bool isAudibleOnCapture() const override { return true; }
    void process (float* left, float* right, int numFrames) override;
};

} // namespace vqxfrm
