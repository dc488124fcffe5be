#pragma once

#include "RollCore.h"

namespace vqxfrm
{

// SLIP ROLL: as ROLL, but every restart first fades the loop out at the
// quantise point and, when the cycle length has changed by more than
// 0.1 ms, captures a fresh loop from the live input at the current beat
// phase (muted until the next restart, so the dry is heard meanwhile).
class SlipRollCore : public RollCore
{
public:
    using RollCore::RollCore;

    void process (float* left, float* right, int numFrames) override;

private:
    void writeAndRead (float*& left, float*& right, int& n, int frames) noexcept;
};

} // namespace vqxfrm
