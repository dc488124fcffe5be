#pragma once

#include "SamplingRateVariable.h"

#include <cmath>
#include <limits>

namespace vqxfrm
{

// A linear value smoother: a new target is reached over a fixed ramp time.
// Used for effect in/out gains, gates and the timecode smoothers.
//
// Two values count as equal within the type's epsilon (1.1920929e-7 for
// float, 2.220446049250313e-16 for double).
//
// Threads: the owner's audio thread.
template <typename T>
class SmoothFloat : public SamplingRateVariable<T>
{
public:
    static constexpr T kEpsilon = std::numeric_limits<T>::epsilon();

    explicit SmoothFloat (T rampMs = T (10) / T (3), T rate = T (44100)) noexcept
        : SamplingRateVariable<T> (rate, T (1) / rate), rampTimeMs (rampMs)
    {
        recomputeLength();
    }

    void setTarget (T x) noexcept
    {
        if (std::abs (x - target) < kEpsilon)
            return;
        target = x;
        step = (x - current) * invLength;
        ramping = 1;
        remaining = length;
    }

    // Jumps to x; the target is left as it was.
    void setValue (T x) noexcept
    {
        ramping = 0;
        current = x;
        step = T (0);
        remaining = 0;
    }

    void setRampTime (T ms) noexcept
    {
        rampTimeMs = ms;
        restartForRate();
    }

    void setRampTimeSeconds (T seconds) noexcept
    {
        const int samples = (int) (seconds * this->sampleRate);
        rampTimeMs = (T) samples * T (1000) / this->sampleRate;
        restartForRate();
    }

    // Writes the values of the next n samples; returns the value after them.
    T process (T* out, int n) noexcept
    {
        int k = 0;
        if (ramping != 0)
        {
            if (n < remaining)
            {
                for (; k < n; ++k)
                    out[k] = current + (T) k * step;
                current += (T) n * step;
                remaining -= n;
                return current;
            }
            for (; k < remaining; ++k)
                out[k] = current + (T) k * step;
            ramping = 0;
            current = target;
            remaining = 0;
        }
        for (; k < n; ++k)
            out[k] = current;
        return current;
    }

    // In place; r may be null. `scratch` holds at least n values.
    template <typename S>
    void applyGain (S* l, S* r, T* scratch, int n) noexcept
    {
        applyGainTo (l, r, l, r, scratch, n);
    }

    // Out of place; the right pair is used when both srcR and dstR are set.
    template <typename S>
    void applyGainTo (const S* srcL, const S* srcR, S* dstL, S* dstR, T* scratch, int n) noexcept
    {
        const bool stereo = srcR != nullptr && dstR != nullptr;
        if (ramping == 0)
        {
            if (std::abs (current - T (1)) < T (1.1920929e-7))
            {
                copyIfNeeded (srcL, dstL, n);
                if (stereo)
                    copyIfNeeded (srcR, dstR, n);
                return;
            }
            if (std::abs (current) < T (1.1920929e-7))
            {
                for (int k = 0; k < n; ++k)
                    dstL[k] = S (0);
                if (stereo)
                    for (int k = 0; k < n; ++k)
                        dstR[k] = S (0);
                return;
            }
            for (int k = 0; k < n; ++k)
                dstL[k] = (S) (srcL[k] * current);
            if (stereo)
                for (int k = 0; k < n; ++k)
                    dstR[k] = (S) (srcR[k] * current);
            return;
        }
        process (scratch, n);
        for (int k = 0; k < n; ++k)
            dstL[k] = (S) (srcL[k] * scratch[k]);
        if (stereo)
            for (int k = 0; k < n; ++k)
                dstR[k] = (S) (srcR[k] * scratch[k]);
    }

    bool onSampleRateChanged (int) override
    {
        restartForRate();
        return true;
    }

    bool isRamping() const noexcept { return ramping != 0; }
    T getCurrent() const noexcept { return current; }
    T getTarget() const noexcept { return target; }
    int getLength() const noexcept { return length; }
    int getRemaining() const noexcept { return remaining; }

private:
    template <typename S>
    static void copyIfNeeded (const S* src, S* dst, int n) noexcept
    {
        if (src != dst)
            for (int k = 0; k < n; ++k)
                dst[k] = src[k];
    }

    void recomputeLength() noexcept
    {
        length = (int) (rampTimeMs * T (0.001) * this->sampleRate);
        if (length < 2)
            length = 1;
        invLength = T (1) / (T) length;
    }

    // A running ramp restarts from the present value over the new length.
    void restartForRate() noexcept
    {
        if (ramping == 0)
        {
            recomputeLength();
            return;
        }
        const T aside = target;
        recomputeLength();
        if (std::abs (aside - current) >= kEpsilon)
        {
            step = (aside - current) / (T) length;
            remaining = length;
        }
        else
        {
            target = current;
            ramping = 0;
            remaining = 0;
            step = T (0);
        }
    }

    int ramping = 0;
    T current = T (0);
    T target = T (0);
    T step = T (0);
    int remaining = 0;
    T rampTimeMs;
    int length = 1;
    T invLength = T (1);
};

} // namespace vqxfrm
