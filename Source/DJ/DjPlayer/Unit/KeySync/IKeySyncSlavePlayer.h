#pragma once

#include "Source/Common/Tools/ExistenceConfirmable.h"

namespace vqxfrm
{

// The key shift a key sync slave behaviour offers: whole semitones, asked
// for on the message thread, applied with master tempo on. Threads: any.
class IKeySyncSlavePlayer : public virtual ExistenceConfirmable
{
public:
    virtual ~IKeySyncSlavePlayer() = default;
    virtual void reqShiftPlayKeySemitone (int semitones) = 0;
};

} // namespace vqxfrm
