/*
 * Multiplies a block by a gain that moves towards its target at a limited slope. applyGainRamp
 * checks its arguments, splits the block into a ramped head and a constant tail, and hands both to
 * the helpers through one BlockView, so interleaved and planar audio follow the same arithmetic.
 * The head starts from the gain's current value, which is written back last for the next block to
 * carry on from.
 */
#include "SlewedGain.h"

#include "Source/Common/Tools/CheckMessage.h"

#include <cfloat>
#include <cmath>
#include <cstring>

namespace vqxfrm::f2dsp
{

namespace
{
// Frames of one block in either layout: `channel` 0 and 1 are the lanes of
// interleaved frames or the planar channels.
struct BlockView
{
    const ChannelPointers& out;
    const ChannelPointers& in;
    bool interleaved;
    int channels;
};

// Gain of frame k of a ramp: the step is taken before the frame is used.
inline float rampGain (float start, float step, int k) noexcept
{
    // Computed from the frame number and not summed up, so planar channels processed one after the
    // other get identical gains. With start 0 and step 0.25, frame 0 gets 0.25 and frame 3 gets 1.
    return start + float (k + 1) * step;
}

void rampFrames (const BlockView& view, float start, float step, int count, bool accumulate) noexcept
{
    if (view.interleaved)
    {
        Float2* const out = view.out.frames;
        const Float2* const in = view.in.frames;
        for (int k = 0; k < count; ++k)
        {
            const float g = rampGain (start, step, k);
            const float l = in[k].left * g;
            const float r = in[k].right * g;
            out[k].left = accumulate ? out[k].left + l : l;
            out[k].right = accumulate ? out[k].right + r : r;
        }
        return;
    }

    float* const outs[2] = { view.out.left, view.out.right };
    const float* const ins[2] = { view.in.left, view.in.right };
    for (int c = 0; c < view.channels; ++c)
        for (int k = 0; k < count; ++k)
        {
            const float v = ins[c][k] * rampGain (start, step, k);
            outs[c][k] = accumulate ? outs[c][k] + v : v;
        }
}

// Frames [from, from + count) at one constant gain, with the shortcuts of
// unity (copy or add) and zero (silence, or nothing when adding).
void constantFrames (const BlockView& view, float gain, int from, int count, bool accumulate) noexcept
{
    if (count <= 0)
        return;

    // Adding silence leaves the output as it is; replace mode must go on and write zeros.
    if (gain == 0.0f && accumulate)
        return;

    if (view.interleaved)
    {
        Float2* const out = view.out.frames + from;
        const Float2* const in = view.in.frames + from;

        if (gain == 1.0f && ! accumulate)
        {
            // Input and output may be the same memory, and then unity gain has nothing to copy.
            if (out != in)
                std::memmove (static_cast<void*> (out), in, sizeof (Float2) * std::size_t (count));
        }
        else if (gain == 0.0f)
        {
            std::memset (static_cast<void*> (out), 0, sizeof (Float2) * std::size_t (count));
        }
        else
        {
            for (int k = 0; k < count; ++k)
            {
                const float l = in[k].left * gain;
                const float r = in[k].right * gain;
                out[k].left = accumulate ? out[k].left + l : l;
                out[k].right = accumulate ? out[k].right + r : r;
            }
        }
        return;
    }

    float* const outs[2] = { view.out.left, view.out.right };
    const float* const ins[2] = { view.in.left, view.in.right };
    for (int c = 0; c < view.channels; ++c)
    {
        float* const out = outs[c] + from;
        const float* const in = ins[c] + from;

        if (gain == 1.0f && ! accumulate)
        {
            if (out != in)
                std::memmove (out, in, sizeof (float) * std::size_t (count));
        }
        else if (gain == 0.0f)
        {
            std::memset (out, 0, sizeof (float) * std::size_t (count));
        }
        else
        {
            for (int k = 0; k < count; ++k)
                out[k] = accumulate ? out[k] + in[k] * gain : in[k] * gain;
        }
    }
}
} // namespace

void applyGainRamp (SlewedGain& gain, const ChannelPointers& out, const ChannelPointers& in, int n, int mode) noexcept
{
    if (n <= 0)
        return;

    if (! ExistenceConfirmable::confirm (&gain))
    {
        VQX_CHECK_FAILED ("applyGainRamp");
        return;
    }

    const bool interleaved = out.frames != nullptr;
    if (interleaved ? in.frames == nullptr : (out.left == nullptr || in.left == nullptr))
    {
        VQX_CHECK_FAILED ("applyGainRamp");
        return;
    }

    // A right channel counts only when both views have one; the interleaved paths ignore this
    // number.
    const BlockView view { out, in, interleaved, (out.right != nullptr && in.right != nullptr) ? 2 : 1 };
    const bool accumulate = mode != kGainRampReplace;

    const float difference = gain.target - gain.current;
    int rampLength = 0;
    if (std::fabs (difference) >= FLT_EPSILON)
    {
        // Compared in double so that a huge or NaN product cannot overflow
        // the conversion: anything not below n ramps the whole block.
        const double wanted = double (gain.samplesPerUnit) * double (std::fabs (difference));
        // With 88.2 frames per unit and a move from 0 to 1, wanted is 88.2: a block of 512 ramps
        // 88 frames and holds the target for 424, while a block of 64 ramps throughout.
        rampLength = wanted < double (n) ? (wanted > 0.0 ? int (wanted) : 0) : n;
    }

    const float step = difference > 0.0f ? gain.stepPerSample : -gain.stepPerSample;
    rampFrames (view, gain.current, step, rampLength, accumulate);
    constantFrames (view, gain.target, rampLength, n - rampLength, accumulate);

    // Written after both passes, since rampFrames starts from the old value. A ramp that ended
    // inside the block stores the target itself, free of rounding; a full block of 64 frames from
    // 0 at 1/88.2 per frame stores about 0.726.
    gain.current = rampLength < n ? gain.target : rampGain (gain.current, step, rampLength - 1);
}

} // namespace vqxfrm::f2dsp
