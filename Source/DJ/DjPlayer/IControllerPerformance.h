#pragma once

#include "Source/Common/Tools/ExistenceConfirmable.h"

namespace vqxfrm
{

// What a hardware controller's processor (jog timing, scratch control) gets
// from a deck once per audio block (audio thread). It must not allocate,
// lock or wait.
class IControllerPerformanceProcessBlock : public virtual ExistenceConfirmable
{
public:
    virtual ~IControllerPerformanceProcessBlock() = default;

    // At the start of every block, before the deck's queued commands run.
    virtual void processPreCommand (int numSamples, int sampleRate) = 0;
    // After the block has been rendered, with the signed source frames the
    // deck's scratch reader consumed in it.
    virtual void processPostRendering (int numSamples, int sampleRate, int lastScratchInputSamples) = 0;
};

// A deck's list of controller processors. A processor registers itself and
// removes itself before it is destroyed; the same processor may be added
// more than once (and is then called once per entry).
//
// Threads: any thread except the audio thread (both spin until the audio
// thread's hook has let go of the list, at most one block's work).
class IControllerPerformance : public virtual ExistenceConfirmable
{
public:
    virtual ~IControllerPerformance() = default;

    virtual void addProcessBlock (IControllerPerformanceProcessBlock* processor) = 0;
    // Removes the first entry of `processor`; an unknown one changes nothing.
    virtual void removeProcessBlock (IControllerPerformanceProcessBlock* processor) = 0;
};

} // namespace vqxfrm
