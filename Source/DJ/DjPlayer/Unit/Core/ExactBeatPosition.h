#pragma once

#include "Source/Audio/AudioSource/AudioSourceInfo/IFormattedBeatGrid.h"
#include "Source/Audio/Common/UnitOfTime.h"

namespace vqxfrm
{

// Beats from beat `originBeat` (a negative origin: the fraction of its beat)
// at a sample's exact time. The grid's own sample lookups round the time up
// to a whole millisecond, which puts a position up to 1 ms (44 samples) off
// its phase at any tempo whose beat is no whole number of milliseconds; every
// path that places the play head by a phase reads the phase here.
//
// Threads: any (the grid is immutable once shared).
inline double exactBeatPosition (const IFormattedBeatGrid& grid, int sample, int originBeat) noexcept
{
    return grid.positionMsToPpq (UnitOfTime::samplesToMs (sample), originBeat);
}

// The beat at or before (ratio 1), at or after (0) or nearest (0.5) a
// sample's exact time.
inline int exactBeatIndex (const IFormattedBeatGrid& grid, int sample, double ratio) noexcept
{
    return grid.getBeatIndexAtMs (UnitOfTime::samplesToMs (sample), ratio);
}

} // namespace vqxfrm
