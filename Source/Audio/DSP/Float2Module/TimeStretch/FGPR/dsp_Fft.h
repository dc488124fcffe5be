#pragma once

#include <array>
#include <cstddef>

namespace dsp
{

// The phase vocoder's own radix-2 complex FFT of 256 points, with a
// bit-reversal table and a sine table of 320 entries (sin(2 pi k / 256), so
// that the cosine is read 64 entries further on). No allocation after
// construction; any thread, one call at a time per object.
class Fft
{
public:
    static constexpr int kSize = 256;

    Fft();

    // In-place complex transform. Forward multiplies by e^(-i theta) and is
    // not scaled; inverse multiplies by e^(+i theta), not scaled either.
    void forward (float* re, float* im) const noexcept { transform (re, im, -1.0f); }
    void inverse (float* re, float* im) const noexcept { transform (re, im, 1.0f); }

    // Transforms two real frames at once (left packed as the real part, right
    // as the imaginary part) and splits the result into the two half spectra,
    // bins 0..128, scaled by 1/256. `re` and `im` are work arrays of kSize
    // that hold left and right on entry.
    void forwardStereo (float* re, float* im, float* leftRe, float* leftIm, float* rightRe,
                        float* rightIm) const noexcept;

    float sineAt (int k) const noexcept { return sine[(std::size_t) k]; }

private:
    void transform (float* re, float* im, float sign) const noexcept;

    std::array<int, kSize> bitReverse {};
    std::array<float, 320> sine {};
    // The twiddles of each stage in butterfly order: for the stage of
    // butterfly distance `half`, entries half - 1 .. 2 half - 2 hold the
    // cosine and the sine (from the table above) of butterfly i = 0 .. half - 1.
    std::array<float, kSize> stageCosine {}, stageSine {};
};

} // namespace dsp
