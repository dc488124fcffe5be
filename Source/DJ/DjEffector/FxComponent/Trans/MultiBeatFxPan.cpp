/*
 * Supplies the pan with two triangle waves and turns LEVEL / DEPTH into its levels.
 */
#include "MultiBeatFxPan.h"

namespace vqxfrm
{

MultiBeatFxPan::MultiBeatFxPan (int rate, int frames) : BeatFxPan (rate, frames)
{
    levelDepth.initialiseReal (0.0f, 1.0f, 0.5f, 0.5f);
    addParameter (&levelDepth);
    getInner().setWaves (std::make_unique<TriangleWave>(), std::make_unique<TriangleWave>());
}

void MultiBeatFxPan::updateCoreSettings (Settings& s)
{
    const float x = levelDepth.getDetentedValue();
    // Dry and wet add up to 1: x = 0.25 gives 0.5 each, and from 0.5 upward only wet remains.
    s.dryLevel = x < 0.5f ? 1.0f - 2.0f * x : 0.0f;
    s.wetLevel = x < 0.5f ? 2.0f * x : 1.0f;
    s.levelLeft = s.levelRight = kSideLevel;
    s.alternate = true;
    s.phaseOffsetLeft = s.phaseOffsetRight = 0.0f;
}

} // namespace vqxfrm
