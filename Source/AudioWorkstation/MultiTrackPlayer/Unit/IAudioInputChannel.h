#pragma once

#include "Source/Common/Tools/ExistenceConfirmable.h"

namespace vqxfrm
{

// A stereo input of the sampler's routing units (a clip track): where it
// wants to be heard. Any thread; the routing units ask once per block.
class IAudioInputChannel : public virtual ExistenceConfirmable
{
public:
    virtual ~IAudioInputChannel() = default;

    // The master-out pair the input plays to (0 for a new track).
    virtual int getMasterOutRouting() const = 0;

    // Whether the input is also sent to the cue monitor.
    virtual bool isCueMonitorEnabled() const = 0;
};

} // namespace vqxfrm
