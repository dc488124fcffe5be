#pragma once

#include "SignalSource.h"
#include "Source/Audio/DSP/Float2Module/TimeStretch/Float2_TimeStretch.h"
#include "support/Signals.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace stretchtest
{

// Output of an engine rendered block by block, with the position the engine
// reported after each block.
struct Rendering
{
    std::vector<vqxfrm::Float2> output;
    std::vector<int> blockStarts;   // output frame where each block starts
    std::vector<int> positionsAfter; // position returned by each block
    std::vector<double> speeds;      // speed of each block

    // The source position the engine reported for output frame o: the
    // position at the block's start advanced by the block's speed.
    double reportedPosition (std::size_t o, int startPosition) const
    {
        const auto block = (std::size_t) (o / (std::size_t) blockSize);
        const double start = block == 0 ? (double) startPosition : (double) positionsAfter[block - 1];
        return start + speeds[block] * (double) (o - block * (std::size_t) blockSize);
    }

    int blockSize = 512;
};

// Renders `blocks` blocks through `engine` starting at `start`. `afterBlock`
// runs after every block (waiting for a worker, changing the speed).
template <typename Engine>
Rendering renderEngine (Engine& engine, int start, int blocks, int blockSize, double speed,
                        const std::function<void (int)>& afterBlock = {})
{
    Rendering r;
    r.blockSize = blockSize;
    std::vector<vqxfrm::Float2> block ((std::size_t) blockSize);
    vqxfrm::ReadInfo info;
    int position = start;
    for (int b = 0; b < blocks; ++b)
    {
        info.reset();
        r.blockStarts.push_back ((int) r.output.size());
        r.speeds.push_back (speed);
        position = engine.operate (position, block.data(), blockSize, &info, false);
        r.output.insert (r.output.end(), block.begin(), block.end());
        r.positionsAfter.push_back (position);
        if (afterBlock)
            afterBlock (b);
    }
    return r;
}

// Matches every output click to the source click that the reported position
// points at. Returns the timing errors in frames; `unmatched` counts output
// clicks with no source click within `window` frames, `doubled` source clicks
// matched more than once.
struct ClickTiming
{
    std::vector<double> errors;       // magnitude, frames
    std::vector<double> signedErrors; // reported minus source, frames, in output order
    int unmatched = 0;
    int doubled = 0;
    int missing = 0;

    double median() const
    {
        auto sorted = errors;
        std::sort (sorted.begin(), sorted.end());
        return sorted.empty() ? 1e9 : sorted[sorted.size() / 2];
    }
    double worst() const { return errors.empty() ? 1e9 : *std::max_element (errors.begin(), errors.end()); }
};

inline ClickTiming matchClicks (const std::vector<float>& source, const Rendering& r, int start, std::size_t skipOutput,
                                double window = 2000.0)
{
    ClickTiming timing;
    const auto in = testkit::onsets (source);
    const auto out = testkit::onsets (leftOf (r.output));
    std::vector<int> uses (in.size(), 0);
    for (auto o : out)
    {
        if (o < skipOutput || o + 4096 > r.output.size())
            continue;
        const double reported = r.reportedPosition (o, start);
        std::size_t best = 0;
        double bestError = 1e18;
        for (std::size_t i = 0; i < in.size(); ++i)
            if (std::abs ((double) in[i] - reported) < bestError)
            {
                bestError = std::abs ((double) in[i] - reported);
                best = i;
            }
        const double signedError = reported - (double) in[best];
        if (bestError > window)
        {
            ++timing.unmatched;
            continue;
        }
        timing.errors.push_back (bestError);
        timing.signedErrors.push_back (signedError);
        ++uses[best];
    }
    // Source clicks that the rendered span should hold.
    const double first = r.reportedPosition (skipOutput, start);
    const double last = r.reportedPosition (r.output.size() - 4096, start);
    for (std::size_t i = 0; i < in.size(); ++i)
    {
        if ((double) in[i] < first + window || (double) in[i] > last - window)
            continue;
        if (uses[i] == 0)
            ++timing.missing;
        if (uses[i] > 1)
            ++timing.doubled;
    }
    return timing;
}

} // namespace stretchtest
