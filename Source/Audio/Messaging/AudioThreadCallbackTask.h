#pragma once

#include "Source/Common/Tools/ExistenceConfirmable.h"
#include "Source/Common/Tools/SerialNumbered.h"

namespace vqxfrm
{

// Base of every notification carried from the audio thread to the message
// thread by an AudioThreadCallbacker. A derived task is declared inside the
// notifying method, named on<Event>Task, copies what the listener call needs
// (listener or owner pointer, client, values) and fits the callbacker's
// 64-byte maximum. execute() runs on the message thread and must check the
// liveness of the objects it names: they may have gone since it was queued.
class AudioThreadCallbackTask : public virtual ExistenceConfirmable,
                                public SerialNumbered<fourCharCode ("atct"), AtomicSerialCounter>
{
public:
    virtual ~AudioThreadCallbackTask() = default;

    virtual void execute() = 0;
};

} // namespace vqxfrm
