#pragma once

#include "IDjPlayerSlicer.h"

#include "Source/Audio/Messaging/StatBroadcaster.h"

namespace vqxfrm
{

// The slicer's listener list: each notification reaches every live listener
// with the slicer to read from.
//
// Threads: the message thread (notifications raised on the audio thread
// arrive as callback tasks).
class SlicerStatBroadcaster : public StatBroadcaster<ISlicerListener, IDjPlayerSlicer, IDjPlayerSlicer>
{
public:
    explicit SlicerStatBroadcaster (IDjPlayerSlicer* slicer)
        : StatBroadcaster<ISlicerListener, IDjPlayerSlicer, IDjPlayerSlicer> (slicer)
    {
    }
};

} // namespace vqxfrm
