/*
 * Turns one knob and a beat time into settings for a single-repeat delay on a forward or reverse
 * core. setBeatTime stores the time and calls resetBeatTime; updateCoreSettings hands it to both
 * channels with zero feedback, so nothing repeats twice.
 */
#include "MultiBeatFxDelayBase.h"

#include "Core/EchoCore.h"
#include "Core/ReverseEchoCore.h"

namespace vqxfrm
{

namespace
{
std::unique_ptr<AbstractEchoCore> makeCore (int rate, int frames, bool forward)
{
    const int r = rate > 0 ? rate : 44100;
    if (forward)
        return std::make_unique<EchoCore> (r, frames, 1.0f);
    return std::make_unique<ReverseEchoCore> (r, frames);
}
} // namespace

MultiBeatFxDelayBase::MultiBeatFxDelayBase (int rate, int frames, bool forward)
    : BeatFxDelay (rate, frames, makeCore (rate, frames, forward)),
      beatTimeMs (forward ? 1.0f : ReverseEchoCore::kMinimumDelayMs)
{
    levelDepth.initialiseReal (0.0f, 1.0f, 0.5f, 0.5f);
    addParameter (&levelDepth);
}

int MultiBeatFxDelayBase::setBeatTime (float timeMs, float)
{
    beatTimeMs = timeMs;
    resetBeatTime (0.0f);
    return 0;
}

void MultiBeatFxDelayBase::updateCoreSettings (Settings& s)
{
    const float x = levelDepth.getDetentedValue();
    // The two ranges meet without a jump: at 0.75 both give dry 1 and wet 1. At 0.5 wet is about
    // 0.667; at 1 dry is 0.
    if (x >= 0.75f)
    {
        s.dry = 4.0f - 4.0f * x;
        s.wet = 1.0f;
    }
    else
    {
        s.dry = 1.0f;
        s.wet = x * 1.3333334f;
    }
    s.delayLeftMs = s.delayRightMs = beatTimeMs;
    s.feedbackLeft = s.feedbackRight = 0.0f;
    s.segmentSyncLeft = s.segmentSyncRight = getState() != on;
}

} // namespace vqxfrm
