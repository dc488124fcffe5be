/*
 * Supplies the gate with two square waves and turns LEVEL / DEPTH into mix and width.
 */
#include "MultiBeatFxTrans.h"

namespace vqxfrm
{

MultiBeatFxTrans::MultiBeatFxTrans (int rate, int frames) : BeatFxTrans (rate, frames)
{
    levelDepth.initialiseReal (0.0f, 1.0f, 0.5f, 0.5f);
    addParameter (&levelDepth);
    setWaves (std::make_unique<SquareWave>(), std::make_unique<SquareWave>());
}

void MultiBeatFxTrans::updateCoreSettings (Settings& s)
{
    const float x = levelDepth.getDetentedValue();
    if (x < 0.5f)
    {
        s.dryLevel = 1.0f - 2.0f * x;
        s.wetLevel = 2.0f * x;
        s.widthLeft = s.widthRight = 0.5f;
    }
    else
    {
        s.dryLevel = 0.0f;
        s.wetLevel = 1.0f;
        // Falls from 0.5 at x = 0.5, where it meets the lower half without a step, to 0.0625 at x
        // = 1.
        s.widthLeft = s.widthRight = 0.9375f - 0.875f * x;
    }
    s.minimumWidth = true;
    s.levelLeft = s.levelRight = 1.0f;
    s.phaseLeft = s.phaseRight = 0.0f;
}

} // namespace vqxfrm
