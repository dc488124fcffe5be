#include "Float2_TimeStretchScratch.h"

#include "Source/Common/Tools/CheckMessage.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace vqxfrm::f2dsp
{
namespace
{
constexpr std::uint32_t kHalfBandBits[12] = { 0x399358EA, 0xBA9FD685, 0x3B42C522, 0xBBBBB965, 0x3C1FC62E, 0xBC7D3B30,
                                              0x3CC16111, 0xBD12D56C, 0x3D67844A, 0xBDD04DF9, 0x3EA23737, 0x3F000000 };
constexpr std::uint32_t kStateScaleBits = 0x373E37C6; // about 1/88200
constexpr int kWindowBefore = 12;                     // history index of the frame at the position

// Four-point third-order Lagrange through points at -1, 0, 1, 2.
float lagrange (float t, float ym1, float y0, float y1, float y2) noexcept
{
    const float t2 = t * t, t3 = t2 * t;
    return ym1 * (-(t3 - 3.0f * t2 + 2.0f * t) / 6.0f) + y0 * ((t3 - 2.0f * t2 - t + 2.0f) / 2.0f)
         + y1 * (-(t3 - t2 - 2.0f * t) / 2.0f) + y2 * ((t3 - t) / 6.0f);
}
} // namespace

void TimeStretchScratch::Section::setCoefficients (double newA1, double newB0, double newB1) noexcept
{
    a1 = newA1;
    b0 = newB0;
    b1 = newB1;
    a1f = Float2 ((float) a1);
    b0f = Float2 ((float) b0);
    b1f = Float2 ((float) b1);
}

Float2 TimeStretchScratch::Section::process (Float2 v) noexcept
{
    // At a1 = 1 the section's pole and zero cancel at z = -1: it passes the
    // signal, but its state would integrate the alternating part of the input
    // up to the clamp and click when the speed leaves 1. The state is kept
    // where a slowly varying input would leave it instead.
    if (kind == 0 && a1 >= 1.0)
    {
        statef = v * 0.5f;
        return v;
    }

    static const float stateScale = std::bit_cast<float> (kStateScaleBits);
    const Float2 w = v - a1f * statef;
    const Float2 y = b0f * w + b1f * statef;
    const auto settle = [] (float newState, float oldState) {
        if (std::abs (newState) > 2.0f && std::abs (oldState) > 2.0f)
            newState *= stateScale;
        return std::clamp (newState, -2.0f, 2.0f);
    };
    statef = Float2 (settle (w.left, statef.left), settle (w.right, statef.right));
    return y;
}

TimeStretchScratch::TimeStretchScratch()
{
    lowPass1.kind = lowPass2.kind = 0;
    highPass.kind = 1;
    for (int i = 0; i < 12; ++i)
        halfBand[(std::size_t) i] = Float2 (std::bit_cast<float> (kHalfBandBits[i]));
    appliedSpeed = -1.0;
    deriveSpeedValues (1.0);
}

void TimeStretchScratch::deriveSpeedValues (double x) noexcept
{
    double g;
    if (x >= 2.0)
        g = 1.414293742;
    else if (x > 0.2)
        g = 0.448616095305578 + 0.284673815645693 * x + 0.581933385321854 * x * x - 0.38987581149795 * x * x * x
          + 0.0742251853729385 * x * x * x * x;
    else
        g = 11.4712082707997 * x - 111.399156057145 * x * x + 512.953684714506 * x * x * x
          - 884.590389539487 * x * x * x * x;
    outputGain = Float2 ((float) (2.0 * std::max (g, 0.0)));

    const double lowA1 = (x >= 0.0 && x < 1.0) ? 2.0 * x - 1.0 : 1.0;
    lowPass1.setCoefficients (lowA1, 0.5 * lowA1 + 0.5, 0.5 * lowA1 + 0.5);
    lowPass2.setCoefficients (lowA1, 0.5 * lowA1 + 0.5, 0.5 * lowA1 + 0.5);
    if (x < 0.5)
    {
        const double highA1 = x >= 0.0 ? -0.9926 - 0.0148 * x : -1.0;
        highPass.setCoefficients (highA1, 0.5 - 0.5 * highA1, 0.5 * highA1 - 0.5);
    }
    appliedSpeed = x;
}

void TimeStretchScratch::reset (int)
{
    lowPass1.clear();
    lowPass2.clear();
    highPass.clear();
}

void TimeStretchScratch::setSampleRate (int rate)
{
    if (rate < 0)
    {
        VQX_CHECK_FAILED ("setSampleRate");
        rate = 44100;
    }
    for (auto* section : { &lowPass1, &lowPass2, &highPass })
        section->sampleRate = rate == 0 ? 44100 : rate;
}

void TimeStretchScratch::setSpeed (bool immediate, double speed)
{
    targetSpeed = speed;
    // Under an external speed buffer there is no ramp: the speed given is
    // the buffer's present one, and the deck must see it at once to know it
    // is moving (a speed still at 0 would keep it from rendering at all).
    if (immediate || useExternalSpeed)
        currentSpeed = speed;
}

void TimeStretchScratch::checkWarpAgainstCache (IStereoAudioSource& src, bool reverse) noexcept
{
    if (const auto* warp = src.getWarpPoint())
    {
        const int sample = reverse ? warp->exit.sample : warp->entrance.sample;
        if (sample >= cacheStart && sample < cacheEnd)
            cacheStart = cacheEnd = 0;
    }
}

void TimeStretchScratch::refillCache (IStereoAudioSource& src, int start, int length) noexcept
{
    const int sourceLength = src.getLength();
    cacheStart = start;
    cacheEnd = start + length;

    // A seamless loop over the whole source: its end runs on into its start,
    // so the frames around the join are those of the loop, and the
    // interpolation window reads across it as across any other frame.
    const auto* warp = src.getWarpPoint();
    cacheWraps = warp != nullptr && warp->userValue == kSeamlessWarp && ! warp->oneShot && sourceLength >= 2
              && warp->entrance.sample == sourceLength && warp->exit.sample == 0;
    if (cacheWraps)
    {
        for (int filled = 0; filled < length;)
        {
            const int frame = ((start + filled) % sourceLength + sourceLength) % sourceLength;
            const int run = std::min (length - filled, sourceLength - frame);
            if (src.readSimply (cache.data() + filled, frame, run, false) != frame + run)
            {
                std::fill (cache.begin(), cache.begin() + length, Float2());
                return;
            }
            filled += run;
        }
        return;
    }

    // Frames before the start and past the end of the source are silence.
    const int first = std::clamp (start, 0, std::max (sourceLength, 0));
    const int last = std::clamp (start + length, first, std::max (sourceLength, 0));
    std::fill (cache.begin(), cache.begin() + length, Float2());
    if (last > first)
    {
        const int result = src.readSimply (cache.data() + (first - start), first, last - first, false);
        if (result != last)
            std::fill (cache.begin(), cache.begin() + length, Float2());
    }
}

bool TimeStretchScratch::fillHistory (IStereoAudioSource& src, int& position, int outputIndex, ReadInfo* info) noexcept
{
    const auto windowInside = [&] { return position - kWindowBefore >= cacheStart && position + 13 <= cacheEnd && cacheEnd > cacheStart; };
    if (! windowInside())
    {
        int k = src.getNmSamplesToDiscontinuousPoint (position, backwards);
        if (k <= 0)
        {
            if (info != nullptr && ! info->recordingDisabled)
                info->addWarpOffset (outputIndex);
            position = src.getNextSamplePosition (position, backwards).sample;
            src.onWarped (true);
            k = src.getNmSamplesToDiscontinuousPoint (position, backwards);
            if (k <= 0)
                k = cacheCapacity;
        }
        // The frame at a forward entrance is never produced: the cache ends
        // before it, so the position that reaches it warps (a window of
        // k frames here would read the entrance itself and each loop pass
        // would play one frame too many).
        const int m = std::min (cacheCapacity - 26, backwards ? k : k - 1);
        const int length = m + 26;
        const int start = backwards ? position - 13 - m : position - 13;
        refillCache (src, start, length);
        if (! windowInside())
        {
            VQX_CHECK_FAILED ("readAround");
            return false;
        }
    }
    std::copy_n (cache.begin() + (position - kWindowBefore - cacheStart), kHistory, history.begin());
    return true;
}

float TimeStretchScratch::interpolateLane (const float* h, bool forwards) const noexcept
{
    // u(d): the 2x oversampled signal d frames from the position (h[12]).
    const auto half = [&] (int d) {
        float sum = 0.0f;
        for (int j = 1; j <= 11; ++j)
            sum += halfBand[(std::size_t) (11 - j)].left * (h[kWindowBefore + d + 1 - j] + h[kWindowBefore + d + j]);
        return sum;
    };
    const float whole0 = halfBand[11].left * h[kWindowBefore];
    const float whole1 = halfBand[11].left * h[kWindowBefore + 1];
    const float p = (float) phase;
    if (forwards)
        return p < 0.5f ? lagrange (2.0f * p, half (-1), whole0, half (0), whole1)
                        : lagrange (2.0f * p - 1.0f, whole0, half (0), whole1, half (1));
    return p > 0.5f ? lagrange (2.0f - 2.0f * p, half (-1), whole0, half (0), whole1)
                    : lagrange (1.0f - 2.0f * p, whole0, half (0), whole1, half (1));
}

int TimeStretchScratch::operate (int position, Float2* out, int count, ReadInfo* info, bool)
{
    if (count < 1)
    {
        VQX_CHECK_FAILED ("operate");
        return position;
    }
    movedFrames = 0;

    // Without speeds the block is silent and the position stays.
    const double* speeds = useExternalSpeed ? externalSpeed : speedBuffer.get();
    if (speeds == nullptr || (! useExternalSpeed && count > speedBufferSize))
    {
        VQX_CHECK_FAILED ("operate");
        std::fill (out, out + count, Float2());
        return position;
    }

    auto* src = source.get();
    if (src == nullptr || (! forceOperate && ! src->isReady (std::max (position, 0), false)))
    {
        std::fill (out, out + count, Float2());
        return position;
    }

    double last;
    if (useExternalSpeed)
    {
        last = speeds[count - 1];
        targetSpeed = currentSpeed = rampTarget = last;
        rampStep = 0.0;
    }
    else
    {
        updateSpeedBuffer (count);
        last = currentSpeed;
    }

    const bool blockBackwards = std::abs (last) < kSpeedEpsilon ? backwards : last < 0.0;
    checkWarpAgainstCache (*src, blockBackwards);

    bool incomplete = false;
    std::array<float, kHistory> laneLeft {}, laneRight {};
    for (int i = 0; i < count; ++i)
    {
        const double s = speeds[i];
        if ((s < 0.0) != backwards && std::abs (s) >= kSpeedEpsilon)
        {
            checkWarpAgainstCache (*src, s < 0.0);
            backwards = s < 0.0;
        }

        const double x = std::abs (s);
        if (std::abs (appliedSpeed - x) > kSpeedEpsilon)
            deriveSpeedValues (x);

        Float2 value;
        if (x >= kSpeedEpsilon)
        {
            phase = s > 0.0 ? alignPhaseAtUnitSpeed (s, phase + x) : phase + x;
            const int step = backwards ? -1 : 1;
            while (phase >= 1.0)
            {
                phase -= 1.0;
                position += step;
                movedFrames += step;
            }

            if (! fillHistory (*src, position, i, info))
                incomplete = true;

            for (int k = 0; k < kHistory; ++k)
            {
                laneLeft[(std::size_t) k] = history[(std::size_t) k].left;
                laneRight[(std::size_t) k] = history[(std::size_t) k].right;
            }
            value = Float2 (interpolateLane (laneLeft.data(), ! backwards), interpolateLane (laneRight.data(), ! backwards));
            // The first frame of a seamless loop follows its last one.
            value = position < 1 && ! cacheWraps ? Float2() : value * outputGain;
        }

        value = lowPass2.process (lowPass1.process (value));
        if (x < 0.5)
            value = highPass.process (value);
        out[i] = value;
    }

    if (incomplete)
        cacheStart = cacheEnd = 0;

    if (appliedSpeed > 0.001 && info != nullptr && ! info->recordingDisabled)
    {
        const int k = src->getNmSamplesToDiscontinuousPoint (position, backwards);
        if (k >= 0 && k <= 4095)
            info->addWarpOffset (count + (int) std::nearbyint ((double) k / appliedSpeed));
    }
    return position;
}

} // namespace vqxfrm::f2dsp
