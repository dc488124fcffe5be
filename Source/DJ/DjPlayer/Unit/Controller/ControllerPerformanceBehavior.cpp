#include "ControllerPerformanceBehavior.h"

#include "Source/Common/Tools/CheckMessage.h"
#include "Source/DJ/DjPlayer/Unit/Stretch/StretchBehavior.h"

#include <thread>

namespace vqxfrm
{

namespace
{
constexpr const char* kControllerPerformancePath = "Source/DJ/DjPlayer/Unit/Controller/ControllerPerformanceBehavior";
} // namespace

//==============================================================================
class ControllerPerformanceBehavior::TaskOnPreCommand : public RecievableAudioRenderer::TaskOnAudioThread
{
public:
    explicit TaskOnPreCommand (ControllerPerformanceBehavior& b) noexcept : behavior (b) {}
    void execute (const Float2*, Float2*, int numSamples) override { behavior.onPreCommand (numSamples); }

private:
    ControllerPerformanceBehavior& behavior;
};

class ControllerPerformanceBehavior::TaskOnPostRendering : public RecievableAudioRenderer::TaskOnAudioThread
{
public:
    explicit TaskOnPostRendering (ControllerPerformanceBehavior& b) noexcept : behavior (b) {}
    void execute (const Float2*, Float2*, int numSamples) override { behavior.onPostRendering (numSamples); }

private:
    ControllerPerformanceBehavior& behavior;
};

//==============================================================================
ControllerPerformanceBehavior::ControllerPerformanceBehavior (DjPlayerCore& coreIn) : DjPlayerCore::Behavior (coreIn)
{
    preCommandTask = new TaskOnPreCommand (*this);
    core.addPreCommandRoutineTask (preCommandTask);
    postRenderingTask = new TaskOnPostRendering (*this);
    core.addPostRenderRoutineTask (postRenderingTask);
}

ControllerPerformanceBehavior::~ControllerPerformanceBehavior() = default;

void ControllerPerformanceBehavior::lockForEdit() noexcept
{
    for (int expected = kListFree; ! listLock.compare_exchange_weak (expected, kListHeldByEditor, std::memory_order_acquire,
                                                                   std::memory_order_relaxed);
         expected = kListFree)
        std::this_thread::yield();
}

bool ControllerPerformanceBehavior::tryLockForHook() noexcept
{
    int expected = kListFree;
    return listLock.compare_exchange_strong (expected, kListHeldByHook, std::memory_order_acquire,
                                             std::memory_order_relaxed);
}

void ControllerPerformanceBehavior::unlockList() noexcept
{
    listLock.store (kListFree, std::memory_order_release);
}

void ControllerPerformanceBehavior::addProcessBlock (IControllerPerformanceProcessBlock* processor)
{
    lockForEdit();
    processors.add (processor);
    unlockList();
}

void ControllerPerformanceBehavior::removeProcessBlock (IControllerPerformanceProcessBlock* processor)
{
    lockForEdit();
    if (const int index = processors.indexOf (processor); index >= 0)
        processors.remove (index);
    unlockList();
}

//==============================================================================
void ControllerPerformanceBehavior::onPreCommand (int numSamples)
{
    if (! ExistenceConfirmable::confirm (core.getStretchBehavior()))
    {
        CheckMessage::report (kControllerPerformancePath, "onPreCommand");
        return;
    }
    if (! tryLockForHook())
        return; // an add or remove is under way: this block goes without
    const int sampleRate = core.getOutputSampleRate();
    for (auto* processor : processors)
        processor->processPreCommand (numSamples, sampleRate);
    unlockList();
}

void ControllerPerformanceBehavior::onPostRendering (int numSamples)
{
    auto* stretch = core.getStretchBehavior();
    if (! ExistenceConfirmable::confirm (stretch))
    {
        CheckMessage::report (kControllerPerformancePath, "onPostRendering");
        return;
    }
    if (! tryLockForHook())
        return;
    const int sampleRate = core.getOutputSampleRate();
    for (auto* processor : processors)
        processor->processPostRendering (numSamples, sampleRate, stretch->getLastScratchInputSamples());
    unlockList();
}

} // namespace vqxfrm
