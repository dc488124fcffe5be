#pragma once

#include "Source/Common/Tools/ExistenceConfirmable.h"

namespace vqxfrm
{

class IKeySyncMaster;

// What a deck's key sync master asks of the key sync manager that elects
// the master. The system supplies no manager; one is wired in by whoever
// runs key sync.
//
// Threads: on the thread that runs the manager (the audio thread in the
// engine): real-time safe.
class IKeySyncMasterManager : public virtual ExistenceConfirmable
{
public:
    virtual ~IKeySyncMasterManager() = default;

    virtual bool isCurrentKeySyncMaster (IKeySyncMaster* master) = 0;
};

} // namespace vqxfrm
