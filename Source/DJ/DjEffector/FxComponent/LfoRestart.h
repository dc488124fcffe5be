#pragma once

#include "Source/Audio/DSP/FloatModule/LFO/LFO.h"

namespace vqxfrm
{

// Puts an LFO's output range, depth and offset at their targets at once, so
// that a sweep (re)starts where it is set instead of gliding there.
inline void settleLfo (LFO& lfo) noexcept
{
    lfo.setOutputRange (lfo.getRangeLow(), lfo.getRangeHigh());
    lfo.getDepth().setValue (lfo.getDepth().getTarget());
    lfo.getOffset().setValue (lfo.getOffset().getTarget());
}

// Restarts a settled, non-inverted LFO at the start of its cycle; its phase
// offset applies again from there on.
inline void restartLfoAtCycleStart (LFO& lfo) noexcept
{
    lfo.setInverted (false);
    settleLfo (lfo);
    const float keep = lfo.getPhaseOffset();
    lfo.setPhaseOffset (0.0f);
    lfo.restart (false);
    lfo.setPhaseOffset (keep);
}

} // namespace vqxfrm
