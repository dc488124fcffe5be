#pragma once

#include "FormattedBeat.h"

#include "Source/Common/Tools/ExistenceConfirmable.h"
#include "Source/Common/Tools/RefCountedObjEx.h"

namespace vqxfrm
{

// A track's stored beat grid as the loading side holds it; a
// FormattedBeatGrid is filled from one. Counted; shared between threads by
// counted reference. Implementations answer without waiting on a lock.
class IBeatGrid : public virtual ExistenceConfirmable, public RefCountedObjEx
{
public:
    ~IBeatGrid() override = default;

    // The number of beats. *completePercent (when not null) becomes 100 when
    // the grid could be read, 0 otherwise.
    virtual int getNumBeats (int* completePercent) const = 0;

    virtual int getCompletePercent() const = 0;

    // Writes up to maximumCount formatted beats from index firstIndex into
    // destination; answers how many were written.
    virtual int getBeats (int firstIndex, FormattedBeat* destination, int maximumCount) const = 0;
};

} // namespace vqxfrm
