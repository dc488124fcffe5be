#pragma once

#include "dsp_HSLQ_Filter.h"

#include <array>
#include <cstddef>

namespace dsp
{

// Decimates the full-rate stream by 8 into the low band (5512.5 Hz) through
// the crossover low-pass. Low-band frame m is sum over t of h[t] x in[8m + 7 - t];
// the first 6 low-band frames after a reset are dropped, so that low-band frame
// k stands for full-rate time 8k - 0.5. Input frames that do not complete a
// group of 8 are held for the next call.
//
// Worker thread of the owning stretcher only.
class HSLQ_Ds
{
public:
    static constexpr int kMaxOutput = 4096;
    static constexpr int kInitialDrop = 6;

    HSLQ_Ds() { reset(); }

    void reset() noexcept;

    // Feeds n frames; writes the low-band frames to `low` (room for
    // kMaxOutput) and their number to lowCount.
    void operate (int n, const vqxfrm::Float2* input, int& lowCount, vqxfrm::Float2* low) noexcept;

private:
    // Groups of 8 input frames filtered per chunk of the line.
    static constexpr int kChunkGroups = 64;

    // The input in a line: the kTaps frames before the chunk (oldest first,
    // silence after a reset), then the chunk's own frames.
    std::array<vqxfrm::Float2, HSLQ_Filter::kTaps + HSLQ_Filter::kFactor * kChunkGroups> line {};
    std::array<float, kMaxOutput> outLeft {}, outRight {};
    int held = 0;
    std::array<vqxfrm::Float2, HSLQ_Filter::kFactor> heldFrames {};
    int dropCount = kInitialDrop;
};

} // namespace dsp
