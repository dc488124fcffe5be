#include "UnitBeatAdjust.h"

#include <algorithm>
#include <cmath>

void UnitBeatAdjust::setup (std::int32_t rate, std::int32_t newTotal)
{
    total = newTotal;
    quarterRate = rate / 4;
    pushed = 0;
    beatCount = 0;
    usableLength = std::min (total / 4, kMaxSeconds * quarterRate);
    window.assign ((std::size_t) (2 * getHalfWindow()), 0.0);
    grids.clear();
    envelope.clear();
    // A feed whose last block is not a multiple of 4 frames adds one value
    // past the usable length.
    envelope.reserve ((std::size_t) std::max (usableLength, 0) + 1);
    highPass.designHighPass (balib::kTwoPi2000Hz, quarterRate, balib::kButterworthAlpha);
    lowPass.designLowPass (balib::kTwoPi1000Hz, quarterRate, balib::kButterworthAlpha);
}

// Two sections' steps on every fourth frame of the track: where the processor
// has fused multiply-add instructions a clone uses them in place of the
// library call, once for each std::fma; std::fma is exactly rounded either
// way, so the envelope is the same.
DJ_FMA_CLONES
void UnitBeatAdjust::addFrames (const std::int16_t* frames, std::int32_t count)
{
    std::int64_t use = count;
    if (4 * (std::int64_t) pushed + count > total)
        use = total - 4 * (std::int64_t) pushed;
    const std::int64_t cap = (std::int64_t) kMaxSeconds * quarterRate;
    if ((std::int64_t) envelope.size() + use / 4 > cap)
        use = (cap - (std::int64_t) envelope.size()) * 4;
    if (use < 1)
        return;

    for (std::int64_t offset = 0; offset < use; offset += 4)
    {
        const double x = 0.5 * ((double) frames[2 * offset] + frames[2 * offset + 1]);
        const double y = highPass.step (x);
        const double z = lowPass.step (std::abs (y));
        std::int16_t value;
        if (z > 32767.0)
            value = 32767;
        else if (z < 0.0)
            value = 0;
        else
            value = (std::int16_t) z;
        envelope.push_back (value);
        ++pushed;
    }
}

void UnitBeatAdjust::makeGrid (std::int32_t z, double bpm)
{
    if (! (bpm > 0.0) || z < 0 || z >= usableLength || beatCount < 1)
        return;

    const double step = quarterRate * 60.0 / bpm;
    const std::int32_t end = total / 4;
    std::vector<std::int32_t> grid;
    double c = z;
    for (std::int32_t i = 0; i < beatCount; ++i)
    {
        c = std::fma (step, (double) i, (double) z);
        if (c < end)
            grid.push_back ((std::int32_t) (c + 0.5));
    }
    for (c += step; c < end; c += step)
        grid.push_back ((std::int32_t) (c + 0.5));
    grids.push_back (std::move (grid));
}

void UnitBeatAdjust::scoreGrid (std::int32_t beatLimit, std::int32_t row, double& score)
{
    const std::int32_t h = getHalfWindow();
    const std::int32_t width = 2 * h;
    if (h > 0)
        std::fill (window.begin(), window.end(), 0.0);

    if (row < 0 || row >= (std::int32_t) grids.size())
        return;

    const auto& grid = grids[(std::size_t) row];
    const std::int32_t m = std::min ((std::int32_t) grid.size(), beatLimit);
    if (m > 2)
    {
        for (std::int32_t i = 1; i <= m - 2; ++i)
        {
            const std::int32_t p = grid[(std::size_t) i];
            if (p - h >= 0 && p + h <= usableLength && (std::int32_t) envelope.size() >= width)
            {
                // The envelope can be shorter than the usable length when the
                // feed stopped early; never read past it.
                if ((std::size_t) (p - h + width) > envelope.size())
                    continue;
                for (std::int32_t j = 0; j < width; ++j)
                    window[(std::size_t) j] += envelope[(std::size_t) (p - h + j)];
            }
        }
    }
    if (h > 0)
        score = std::max (*std::max_element (window.begin(), window.end()), 0.0);
}
