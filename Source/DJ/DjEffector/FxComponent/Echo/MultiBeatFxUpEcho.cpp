/*
 * Passes the knob and the latest beat time to the shared fillSettings, with +1 for rising pitch;
 * setBeatTime ignores its offset argument.
 */
#include "MultiBeatFxUpEcho.h"

namespace vqxfrm
{

MultiBeatFxUpEcho::MultiBeatFxUpEcho (int rate, int frames) : BeatFxPitchEcho (rate, frames)
{
    levelDepth.initialiseReal (0.0f, 1.0f, 0.5f, 0.5f);
    addParameter (&levelDepth);
}

int MultiBeatFxUpEcho::setBeatTime (float timeMs, float)
{
    beatTimeMs = timeMs;
    resetBeatTime (0.0f);
    return 0;
}

void MultiBeatFxUpEcho::updateCoreSettings (Settings& s)
{
    fillSettings (s, levelDepth.getDetentedValue(), beatTimeMs, 1.0f);
}

} // namespace vqxfrm
