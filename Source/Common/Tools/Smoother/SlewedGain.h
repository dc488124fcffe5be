#pragma once

#include "Source/Common/SIMD/Float2.h"
#include "Source/Common/Tools/ExistenceConfirmable.h"

namespace vqxfrm::f2dsp
{

// A slew-limited gain: the gain moves towards `target` by at most 1.0 per
// `rampTimeMs`. The owner sets the fields; applyGainRamp moves `current`.
//
// Threads: owned and driven on one audio thread (the owner's). Owners that
// take targets from other threads keep their own atomic copy and store it
// here at the start of a block.
struct SlewedGain : public ExistenceConfirmable
{
    static constexpr float kDefaultRampTimeMs = 2.0f;

    float target = 1.0f;
    float current = 1.0f;
    float rampTimeMs = kDefaultRampTimeMs;          // milliseconds per 1.0 of gain
    float stepPerSample = 1.0f / 88.2f;             // gain change per frame while ramping
    float samplesPerUnit = 88.2f;                   // frames per 1.0 of gain
};

// One block seen as interleaved stereo frames (`frames` set) or as planar
// channels (`left`, and `right` unless it is null: then one channel).
struct ChannelPointers
{
    Float2* frames = nullptr;
    float* left = nullptr;
    float* right = nullptr;
};

enum GainRampMode : int
{
    kGainRampReplace = 0,    // out = in x gain
    kGainRampAccumulate = 1  // out += in x gain
};

// Applies `gain` to n frames of `in`, writing or adding into `out` (which may
// be the same memory as `in`). The output view decides the layout: when its
// `frames` is set, the input's `frames` is read; otherwise the planar
// pointers are. For the first L = min ((int) (samplesPerUnit x |target -
// current|), n) frames the gain steps by stepPerSample towards the target
// before each frame; the rest of the block uses the target itself. Afterwards
// `current` holds the gain of the last frame (the target once reached).
// Allocates nothing; audio thread.
void applyGainRamp (SlewedGain& gain, const ChannelPointers& out, const ChannelPointers& in, int n, int mode) noexcept;

} // namespace vqxfrm::f2dsp
