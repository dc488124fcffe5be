#pragma once

#include "FxTestSupport.h"

#include <vector>

namespace fxtest
{

// The insert positions of a deck strip, in the order its signal meets them.
inline constexpr int kDeckStripPositions[] = { 1, 2, 6, 3, 7 };

// Runs every unit's BPM manager once for a block of `frames`, as the engine
// does before the insert points.
inline void tickUnitClocks (const std::vector<vqxfrm::AbstractFxUnit*>& units, int frames)
{
    float* none[1] = { nullptr };
    juce::AudioBuffer<float> tick (none, 0, frames);
    for (auto* unit : units)
    {
        blockMidi.clear();
        unit->getBpmManager()->processBlock (tick, blockMidi);
    }
}

// Runs a strip's units in place on one block at each of its insert
// positions, as the strip's insert points do.
template <size_t N>
void runUnitStrip (const std::vector<vqxfrm::AbstractFxUnit*>& units, const int (&positions)[N], float* left,
                   float* right, int frames)
{
    float* channels[2] = { left, right };
    for (int position : positions)
        for (auto* unit : units)
        {
            vqxfrm::ChannelSet set { channels, 2, frames };
            unit->process (position, set);
        }
}

} // namespace fxtest
