#pragma once

#include "Source/Common/Tools/ExistenceConfirmable.h"

#include <cstdint>

namespace vqxfrm
{

class IControlClient;

// A pending synchronised start (a hot cue, a loop, a sampler launch): what
// the slave player functions need to start it in time with the master. Its
// owner resets it once it has fired.
//
// Threads: the audio thread of the slave that owns it.
class SyncPlayStartTrigger : public virtual ExistenceConfirmable
{
public:
    virtual ~SyncPlayStartTrigger() = default;

    virtual void reset()
    {
        requestedAt = -1.0;
        startPosition = -1;
        delay = 0;
        delay2 = 0;
    }

    double requestedAt = -1.0;           // master's beat position at the request; negative: not armed
    std::int32_t startPosition = -1;     // sample to start from; negative: where the slave stands
    IControlClient* client = nullptr;    // handed to triggerWithAdjust
    std::int32_t delay = 0;              // samples by which the start is delayed
    std::int32_t delay2 = 0;             // second delay word, tested with delay
};

} // namespace vqxfrm
