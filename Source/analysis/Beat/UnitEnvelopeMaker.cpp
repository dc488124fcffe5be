/*
 * Turns interleaved stereo frames into one 16-bit envelope value per 128-frame block, in two
 * variants that share the same block accounting. setup sizes the buffers and designs the filters;
 * process then gathers mono samples in `input` until the block is full or the track's total is
 * reached, filters them and stores the value at that block's index. Frames may arrive in pieces of
 * any size, since `fill` and the filters carry over between calls. Once `processed` reaches
 * `total`, further frames are ignored until the next setup.
 */
#include "UnitEnvelopeMaker.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace balib
{
std::int16_t wrapToInt16 (double value) noexcept
{
    // std::clamp passes NaN through, and converting NaN to an integer is undefined.
    if (std::isnan (value))
        return 0;
    const double clamped = std::clamp (value, (double) std::numeric_limits<std::int32_t>::min(),
                                       (double) std::numeric_limits<std::int32_t>::max());
    // 40000 comes out as -25536; positive infinity is clamped to 2147483647, whose low 16 bits
    // read as -1.
    return (std::int16_t) (std::uint16_t) (std::uint32_t) (std::int32_t) clamped;
}
} // namespace balib

namespace
{
std::size_t blocksFor (std::int32_t total)
{
    // Rounds up so that a last partial block has a place: 300 frames give 3 blocks.
    return total > 0 ? (std::size_t) ((total + 127) / 128) : 0;
}
} // namespace

void UnitEnvelopeMaker::setup (std::int32_t newRate, std::int32_t newTotal)
{
    clear();
    total = newTotal;
    rate = newRate;
    processed = fill = 0;
    input.assign (kBlockLength, 0.0);
    output.assign (kBlockLength, 0.0);
    lowPassA = std::make_unique<balib::LowPathFilter2D>();
    lowPassB = std::make_unique<balib::LowPathFilter2D>();
    envelopeLowPass = std::make_unique<balib::LowPathFilter2D>();
    driftHighPass = std::make_unique<balib::HighPathFilter1D>();
    lowPassA->designLowPass (balib::kTwoPi150Hz, rate, balib::kButterworthAlpha);
    lowPassB->designLowPass (balib::kTwoPi150Hz, rate, balib::kButterworthAlpha);
    // Designed for the frame rate but stepped once per 128 frames, so in track time its cutoff is
    // 640 / 128 = 5 Hz.
    envelopeLowPass->designLowPass (balib::kTwoPi640Hz, rate, balib::kButterworthAlpha);
    driftHighPass->design (kBlockLength, rate);
    envelope.assign (blocksFor (total), 0);
    peakMap.assign (blocksFor (total), 0);
}

void UnitEnvelopeMaker::clear()
{
    input = {};
    output = {};
    lowPassA.reset();
    lowPassB.reset();
    envelopeLowPass.reset();
    driftHighPass.reset();
    envelope = {};
    peakMap = {};
}

void UnitEnvelopeMaker::process (const std::int16_t* frames, std::int32_t count)
{
    // The filters exist only between setup and clear.
    if (lowPassA == nullptr)
        return;
    std::int32_t done = 0;
    while (done < count && processed < total)
    {
        const std::int32_t chunk = std::min (kBlockLength - fill, count - done);
        for (std::int32_t i = 0; i < chunk; ++i)
        {
            const double left = frames[2 * (done + i)];
            const double right = frames[2 * (done + i) + 1];
            input[(std::size_t) (fill + i)] = 0.5 * (left + right);
        }
        done += chunk;
        processed += chunk;
        fill += chunk;

        if (fill == kBlockLength || processed >= total)
        {
            // The whole block is filtered although only output[0] is used, because the recursive
            // filters must carry their state into the next block.
            balib::SecondOrderSection::runPair (*lowPassA, *lowPassB, input.data(), output.data(), fill);
            const double smoothed = envelopeLowPass->step (std::abs (output[0]));
            const double value = driftHighPass->step (smoothed);
            // processed - fill is the block's first frame: a 300-frame track fed exactly ends with
            // fill 44, and (300 - 44) / 128 gives index 2.
            const auto index = (std::size_t) ((processed - fill) / kBlockLength);
            if (index < envelope.size())
                envelope[index] = balib::wrapToInt16 (value);
            fill = 0;
        }
    }
}

void SimpleEnvelopeMaker::setup (std::int32_t newRate, std::int32_t newTotal)
{
    total = newTotal;
    rate = newRate;
    processed = fill = 0;
    input.assign (kBlockLength, 0.0);
    output.assign (kBlockLength, 0.0);
    lowPass.designLowPass (balib::kTwoPi250Hz, rate, balib::kButterworthAlpha);
    envelopeLowPass.designLowPass (balib::kTwoPi640Hz, rate, balib::kButterworthAlpha);
    envelope.assign (blocksFor (total), 0);
}

// Needs no check for a missing setup: `total` is 0 until then, so the loop does not run.
void SimpleEnvelopeMaker::process (const std::int16_t* frames, std::int32_t count)
{
    std::int32_t done = 0;
    while (done < count && processed < total)
    {
        const std::int32_t chunk = std::min (kBlockLength - fill, count - done);
        for (std::int32_t i = 0; i < chunk; ++i)
            input[(std::size_t) (fill + i)] = 0.5 * ((double) frames[2 * (done + i)] + frames[2 * (done + i) + 1]);
        done += chunk;
        processed += chunk;
        fill += chunk;
        if (fill == kBlockLength || processed >= total)
        {
            lowPass.runDouble (input.data(), output.data(), fill);
            const double value = envelopeLowPass.step (std::abs (output[0]));
            const auto index = (std::size_t) ((processed - fill) / kBlockLength);
            if (index < envelope.size())
                envelope[index] = balib::wrapToInt16 (value);
            fill = 0;
        }
    }
}
