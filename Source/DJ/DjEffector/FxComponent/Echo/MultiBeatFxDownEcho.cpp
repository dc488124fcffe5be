/*
 * Passes the knob and the latest beat time to the shared fillSettings, with -1 for falling pitch;
 * the offset given to setBeatTime is ignored.
 */
#include "MultiBeatFxDownEcho.h"

namespace vqxfrm
{

MultiBeatFxDownEcho::MultiBeatFxDownEcho (int rate, int frames) : BeatFxPitchEcho (rate, frames)
{
    levelDepth.initialiseReal (0.0f, 1.0f, 0.5f, 0.5f);
    addParameter (&levelDepth);
}

int MultiBeatFxDownEcho::setBeatTime (float timeMs, float)
{
    beatTimeMs = timeMs;
    resetBeatTime (0.0f);
    return 0;
}

void MultiBeatFxDownEcho::updateCoreSettings (Settings& s)
{
    fillSettings (s, levelDepth.getDetentedValue(), beatTimeMs, -1.0f);
}

} // namespace vqxfrm
