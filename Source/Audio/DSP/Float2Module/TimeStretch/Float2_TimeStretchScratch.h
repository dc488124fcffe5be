#pragma once

#include "Float2_TimeStretch.h"
#include "Source/Common/Tools/SerialNumbered.h"

#include <array>

namespace vqxfrm::f2dsp
{

// The varispeed reader (turntable behaviour: the pitch follows the speed).
// Plays any signed speed including zero and reverse, changes direction sample
// by sample and follows the source's warp point. Each output sample is read
// between source frames by 2x half-band oversampling and four-point Lagrange
// interpolation, scaled by a speed-dependent gain and passed through
// first-order low-pass and high-pass sections whose corners follow the speed.
//
// Audio thread only (called by the stretchable source); allocates nothing
// after construction.
class TimeStretchScratch : public TimeStretch, public SerialNumbered<fourCharCode ("scrt")>
{
public:
    static constexpr int kHistory = 25;
    static constexpr int kCacheCapacity = 128;

    TimeStretchScratch();

    void reset (int position) override;
    int operate (int position, Float2* out, int count, ReadInfo* info, bool jump) override;
    void setSampleRate (int rate) override;
    int getMovedFrames() override { return movedFrames; }
    void allocate (int) override {}
    void setSpeed (bool immediate, double speed) override;

private:
    // First-order section: w = v - a1 s, y = b0 w + b1 s.
    struct Section
    {
        int kind = 0; // 0 low-pass, 1 high-pass
        double a1 = 0.0, b0 = 0.0, b1 = 0.0;
        double state = 0.0;
        Float2 a1f, b0f, b1f;
        Float2 statef;
        int sampleRate = 44100;

        void setCoefficients (double newA1, double newB0, double newB1) noexcept;
        Float2 process (Float2 v) noexcept;
        void clear() noexcept
        {
            state = 0.0;
            statef = Float2();
        }
    };

    void deriveSpeedValues (double x) noexcept;
    void checkWarpAgainstCache (IStereoAudioSource& src, bool reverse) noexcept;
    bool fillHistory (IStereoAudioSource& src, int& position, int outputIndex, ReadInfo* info) noexcept;
    void refillCache (IStereoAudioSource& src, int start, int length) noexcept;
    float interpolateLane (const float* lane, bool forwards) const noexcept;

    std::array<Float2, kHistory> history {};
    Section lowPass1, lowPass2, highPass;
    Float2 outputGain;
    std::array<Float2, 12> halfBand {};
    int movedFrames = 0;
    int cacheStart = 0, cacheEnd = 0;
    int cacheCapacity = kCacheCapacity;
    std::array<Float2, kCacheCapacity> cache {};
    bool backwards = false;
    bool cacheWraps = false; // the cache holds a seamless loop's frames around its join
};

} // namespace vqxfrm::f2dsp
