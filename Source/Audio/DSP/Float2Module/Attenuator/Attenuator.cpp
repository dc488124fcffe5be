/*
 * Multiplies blocks by gains read from a table, moving one entry per sample while a fade runs. The
 * fade commands only set state, level and hold; letSmoothDiscontinuousPoints turns source jumps
 * into fade points, and apply walks those points and then discards them. State, level and any
 * remaining hold carry over to the next block, but point offsets count from the start of one
 * block, so a plan must be made just before the apply call it belongs to, with the same count.
 */
#include "Attenuator.h"

#include "Source/Common/Tools/CheckMessage.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vqxfrm::f2dsp
{
namespace
{
constexpr int N = Attenuator::kFadeLength;
constexpr int kFullLevel = N - 1;
} // namespace

Attenuator::Attenuator() noexcept
{
    // Raised cosine: entry i = 0.5 - 0.5 cos (i pi / N), from silence up to
    // just below unity at entry N - 1.
    for (int i = 0; i < N; ++i)
    {
        // sin (x - pi / 2) equals -cos x, so entry 0 is 0, entry 22 is 0.5 and entry 43 is about
        // 0.9987.
        const double gain = 0.5 * std::sin (i * std::numbers::pi / N - std::numbers::pi / 2.0) + 0.5;
        gainTable[static_cast<std::size_t> (i)] = Float2 (static_cast<float> (gain));
    }
}

void Attenuator::multiply (Float2* frames, int from, int to, int tableIndex) const noexcept
{
    const float gain = gainTable[static_cast<std::size_t> (tableIndex)].left;
    for (int i = from; i < to; ++i)
        frames[i] *= gain;
}

bool Attenuator::appendPoint (std::int32_t offset, bool isJump, std::int32_t startLevel) noexcept
{
    if (pointCount >= kMaxFadePoints)
    {
        VQX_CHECK_FAILED ("letSmoothDiscontinuousPoints");
        return false;
    }
    points[static_cast<std::size_t> (pointCount++)] = { offset, isJump, startLevel };
    return true;
}

void Attenuator::restartFromSilence() noexcept
{
    holdSamples = 0;
    state = FadeIn;
    level = 0;
}

void Attenuator::startFadeOut() noexcept
{
    // Already silent: staying Steady means apply will not report a finished fade-out for this
    // call.
    if (level == 0)
    {
        state = Steady;
        return;
    }

    if (state == Steady)
        holdSamples = -1;
    state = FadeOut;
    pointCount = 0;
}

void Attenuator::scheduleFadeOutEndingAt (int offset) noexcept
{
    if (level == 0)
    {
        state = Steady;
        return;
    }

    // An offset of N or less gives a hold below 1, which apply ignores, so the fall begins at the
    // block's first sample.
    if (state == Steady)
        holdSamples = offset - N;
    state = FadeOut;
    pointCount = 0;
}

void Attenuator::letSmoothDiscontinuousPoints (const int* jumpOffsets, int jumpCount, int count) noexcept
{
    if (jumpOffsets == nullptr || jumpCount <= 0)
        return;

    // Jumps two blocks ahead or more are planned when their block comes.
    int planned = jumpCount;
    while (planned > 0 && jumpOffsets[planned - 1] >= 2 * count)
        --planned;
    if (planned == 0)
        return;

    // A full fall and rise need about 2 * N = 88 samples, so jumps at 100 and 180 cannot both be
    // smoothed. Jumps that lie in the following block are compared too.
    for (int i = 1; i < planned; ++i)
    {
        if (jumpOffsets[i] - jumpOffsets[i - 1] < 2 * N)
        {
            if (jumpOffsets[i] <= jumpOffsets[i - 1])
                VQX_CHECK_FAILED ("letSmoothDiscontinuousPoints");
            restartFromSilence();
            return;
        }
    }

    State planState = state;
    if (planState == FadeOut)
        return; // the running fade-out covers the jumps
    // A fall begun in the previous block is planned again from its present level: at level 14 with
    // the jump now at 14, the fall point lands on 0 and the ramp continues without a step.
    if (planState == FadeOutToJump)
        planState = Steady;

    // These copies simulate the envelope from jump to jump; the member level must keep its value
    // at the block's start, where apply begins.
    int previous = 0;
    int planLevel = level;

    // A jump shortly after this block needs its fall to start inside it: with count 512, level 43
    // and a jump at 540, the fall starts at 497.
    for (int i = 0; i < planned && jumpOffsets[i] < N + count; ++i)
    {
        const int jump = jumpOffsets[i];
        const int gap = jump - previous;
        if (gap < 0)
        {
            VQX_CHECK_FAILED ("letSmoothDiscontinuousPoints");
            continue;
        }

        FadePoint fall { 0, false, -1 };
        // Only the first jump can take this branch, because planLevel is 0 afterwards, so the fall
        // belongs at offset 0. Level 43 with a jump at 10 starts at level 10.
        if (gap < planLevel)
        {
            // Too close to fall from the present level: drop at once to a
            // level that reaches 0 exactly at the jump.
            fall.startLevel = gap;
        }
        else if (planState == Steady)
        {
            fall.offset = jump - planLevel;
        }
        else if (gap + planLevel > 2 * N)
        {
            // The rise completes and a full fall precedes the jump.
            fall.offset = jump - N;
        }
        else
        {
            // Rise from planLevel for r samples, then fall planLevel + r
            // samples to reach 0 at the jump: r = (gap - planLevel) / 2.
            fall.offset = previous + (gap - planLevel) / 2;
        }

        // Example for the last case: rising from level 20 with a jump at 60, the rise lasts 20
        // samples to level 40, and the fall from offset 20 takes 40 samples.
        if (! appendPoint (fall.offset, false, fall.startLevel) || ! appendPoint (jump, true, -1))
            break;

        previous = jump;
        planLevel = 0;
        planState = FadeIn;
    }

    // No jump was near enough to plan, so the level rises; if it is already full, apply returns to
    // Steady after one sample.
    if (pointCount == 0)
        state = FadeIn;
    else if (points[0].offset == 0)
        state = points[0].isJump ? FadeIn : FadeOutToJump;
}

bool Attenuator::apply (Float2* frames, int count) noexcept
{
    // A rise that ends exactly with the previous block leaves level at 44, one past the table.
    level = std::clamp (level, 0, kFullLevel);

    if (state == Steady && pointCount == 0)
    {
        if (level != 0 && level != kFullLevel)
            VQX_CHECK_FAILED ("apply");
        multiply (frames, 0, count, level);
        return false;
    }

    int done = 0;
    if (holdSamples >= 1)
    {
        const int held = std::min (holdSamples, count);
        multiply (frames, 0, held, level);
        holdSamples -= held;
        done = held;
    }

    const State startState = state;

    for (int j = 0; done < count && j <= pointCount; ++j)
    {
        // After the planned points, a closing target at count carries the envelope to the end of
        // the block.
        const FadePoint target = j < pointCount ? points[static_cast<std::size_t> (j)] : FadePoint { count, true, -1 };

        if (done < target.offset)
        {
            const int end = std::min (target.offset, count);

            if (state == FadeOut || (state == FadeOutToJump && pointCount > 0))
            {
                // A rise that ended exactly on the fall point leaves the
                // level one past the table's top.
                level = std::min (level, kFullLevel);
                // The gain is read before the level steps, so level 3 applies entries 3, 2 and 1;
                // silence follows in the hold below.
                const int rampEnd = std::min (end, done + level);
                for (; done < rampEnd; ++done)
                    frames[done] *= gainTable[static_cast<std::size_t> (level--)].left;
            }
            else if (state == FadeIn || state == FadeOutToJump)
            {
                const int rampEnd = std::min (end, done + N - level);
                for (; done < rampEnd; ++done)
                    frames[done] *= gainTable[static_cast<std::size_t> (level++)].left;
            }

            if (done < end)
            {
                level = std::clamp (level, 0, kFullLevel);
                multiply (frames, done, end, level);
                state = Steady;
                done = end;
            }
        }

        if (done == target.offset)
        {
            if (target.startLevel >= 0 && target.startLevel < N)
                level = target.startLevel;
            // A point exactly at count, like the closing target, must not change the state,
            // because its sample belongs to the next block.
            if (target.offset < count)
                state = target.isJump ? FadeIn : FadeOutToJump;
        }
        else if (done > count || target.offset <= count)
        {
            VQX_CHECK_FAILED ("apply"); // a point already passed
        }
    }

    if (done != count)
        VQX_CHECK_FAILED ("apply");

    // Points beyond the block are dropped too, since their offsets would be wrong in the next one.
    pointCount = 0;
    // A fall that reaches level 0 on the block's last sample is still FadeOut here, so the next
    // call settles it and answers true.
    return startState == FadeOut && state == Steady;
}

} // namespace vqxfrm::f2dsp
