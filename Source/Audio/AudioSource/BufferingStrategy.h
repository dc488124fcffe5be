#pragma once

#include "Source/Common/Tools/ExistenceConfirmable.h"

#include <vector>

namespace vqxfrm
{

// How far around the play position a paging source keeps pages, and which
// missing pages are most urgent. Reaches are in seconds of audio.
//
// Threads: constant after construction; sortPagesByPriority runs on the
// thread requesting buffering (mostly the audio thread) and allocates nothing.
class BufferingStrategy : public virtual ExistenceConfirmable
{
public:
    // The default strategy of a paging source built without one.
    BufferingStrategy() noexcept = default;

    // Negative values are raised to 0.
    BufferingStrategy (float lookAhead, float lookBehind, float priorityWindow, float alternateLookAhead,
                       float alternateLookBehind) noexcept;

    virtual ~BufferingStrategy() = default;

    // Orders page starts by urgency, in place: the pages of the near window
    // (priorityWindow ahead of the play position) first in position order, then
    // the others by their distance from the position, a distance against the
    // play direction counting double. All positions share one unit; `rate` is
    // in those units per second.
    virtual void sortPagesByPriority (int position, bool reverse, int pageLength, int rate,
                                      std::vector<int>& positions) const;

    float lookAhead = 4.0f;           // reach in the play direction
    float lookBehind = 0.0f;          // reach against the play direction
    float priorityWindow = 0.2f;      // near window decoded first, checked by isReady
    float alternateLookAhead = 2.0f;  // lookAhead when the alternate window is asked for
    float alternateLookBehind = 2.0f; // lookBehind for the alternate window
};

} // namespace vqxfrm
