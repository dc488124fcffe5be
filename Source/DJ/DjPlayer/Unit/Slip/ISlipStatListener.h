#pragma once

#include "Source/Common/Tools/ExistenceConfirmable.h"

namespace vqxfrm
{

class IControlClient;

// Told when a deck's slip mode or its background run changes (the deck's
// stat broadcaster listens). Slip mode always passes a null client.
//
// Threads: the message thread when raised on the audio thread (callback
// tasks), otherwise the raising thread.
class ISlipStatListener : public virtual ExistenceConfirmable
{
public:
    virtual ~ISlipStatListener() = default;

    virtual void onSlipModeChanged (IControlClient* client) = 0;
    virtual void onSlipBgStatChanged (IControlClient* client) = 0;
};

} // namespace vqxfrm
