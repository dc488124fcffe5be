#pragma once

#include "Source/Common/SIMD/Float2.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace dsp
{

// Varispeed resampler at the engine's fixed rate of 44,100 Hz: changes the
// pitch of a stereo stream by reading it at a fractional speed with linear
// interpolation. Newly written frames are low-pass filtered in place while it
// reads faster than 1 (cutoff 22050 / speed), so the sped-up signal does not
// alias; the filter's coefficients glide to a new design over one span.
//
// Owner's protocol per call: `beginAppend`, write frames with `append`, then
// `operate`. One thread at a time; nothing allocates after construction.
class SrcCore
{
public:
    static constexpr int kRingSize = 8192;   // power of two
    static constexpr int kOutputSize = 8192; // output index is masked with this

    SrcCore();

    // Owner reset: filter back to pass-through, indices, counters and read
    // position 0. The ring content and the modes stay.
    void reset() noexcept;

    void beginAppend() noexcept { filterStart = writeIndex; }
    void append (const vqxfrm::Float2* frames, int n) noexcept;

    // Filters the n newest frames, then produces up to m output frames at
    // `speed` source frames per output frame; returns the frames produced
    // (fewer when the read position catches up with the written frames).
    int operate (int n, int m, vqxfrm::Float2* output, double speed) noexcept;

    double getPosition() const noexcept { return position; }
    std::int32_t getFramesWritten() const noexcept { return framesWritten; }
    // Frames written but not yet passed by the read position.
    int framesAhead() const noexcept { return framesWritten - (int) position; }

private:
    struct Coefficients
    {
        vqxfrm::Float2 b0 { 1.0f }, b1, b2, a1, a2;
    };

    void applyAntiAliasFilter (vqxfrm::Float2* frames, int count, float speed) noexcept;

    double position = 0.0;
    double fraction = 0.0;
    std::array<vqxfrm::Float2, kRingSize> ring {};
    int writeIndex = 0;
    int filterStart = 0;
    std::int32_t framesWritten = 0;

    Coefficients target, current;
    vqxfrm::Float2 y, s1, s2;
    std::int64_t mode = -1, previousMode = -1;
    float threshold = 1.0f;
};

} // namespace dsp
