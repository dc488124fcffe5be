#pragma once

#include "Source/Common/Tools/ExistenceConfirmable.h"

namespace vqxfrm
{

// The key shift a key sync master offers: whole semitones, asked for on the
// message thread, applied with master tempo on. Threads: any.
class IKeyMasterSlavePlayer : public virtual ExistenceConfirmable
{
public:
    virtual ~IKeyMasterSlavePlayer() = default;
    virtual void reqShiftPlayKeySemitone (int semitones) = 0;
};

} // namespace vqxfrm
