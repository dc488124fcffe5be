/*
 * Runs the registered controller processors from two audio-thread hooks per block, one ahead of
 * the queued commands and one after rendering. Two small tasks forward to the hooks, which walk
 * the same list that add and remove edit under one lock word. A hook that meets a dead processor
 * only empties its entry; the next add or remove takes it out, so the array changes size in those
 * two calls alone.
 */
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
    // A failed exchange overwrites expected with the value it found, so it is set back to
    // kListFree before the next try. Without that, a retry could match kListHeldByHook and take
    // the list from a running hook.
    for (int expected = kListFree; ! listLock.compare_exchange_weak (expected, kListHeldByEditor, std::memory_order_acquire,
                                                                   std::memory_order_relaxed);
         expected = kListFree)
        std::this_thread::yield();
}

bool ControllerPerformanceBehavior::tryLockForHook() noexcept
{
    // The strong form fails only when the list is really held, so no block is skipped by a
    // spurious failure.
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
    if (! ExistenceConfirmable::confirm (processor))
    {
        CheckMessage::report (kControllerPerformancePath, "addProcessBlock");
        return;
    }
    lockForEdit();
    processors.removeIf ([] (const auto& held) { return held.get() == nullptr; }); // entries the hooks dropped
    // No check for duplicates: a processor added twice is called twice per block and needs two
    // removes.
    processors.add (processor);
    unlockList();
}

void ControllerPerformanceBehavior::removeProcessBlock (IControllerPerformanceProcessBlock* processor)
{
    lockForEdit();
    // By address: the processor is not read. Entries the hooks dropped go too.
    bool removed = false;
    // The index stays put after a removal because the next entry slides into its place. Removing A
    // from A, empty, B takes index 0 twice and then compares B there.
    for (int index = 0; index < processors.size();)
    {
        const auto* held = processors.getReference (index).get();
        // One match at most goes, but each emptied entry does.
        if (held == nullptr || (held == processor && ! removed))
        {
            removed = removed || held != nullptr;
            processors.remove (index);
            continue;
        }
        ++index;
    }
    unlockList();
}

bool ControllerPerformanceBehavior::keepLive (ConfirmablePointer<IControllerPerformanceProcessBlock>& processor) noexcept
{
    if (processor.isLive())
        return true;
    if (processor.get() != nullptr)
    {
        // Gone without removing itself: dropped in place (no allocation on
        // the audio thread); the next add or remove takes the entry out.
        CheckMessage::report (kControllerPerformancePath, "processor gone");
        // The emptied entry gives a null get(), so later blocks skip it without another report.
        processor = {};
    }
    return false;
}

//==============================================================================
void ControllerPerformanceBehavior::onPreCommand (int numSamples)
{
    if (! ExistenceConfirmable::confirm (core.getStretchBehavior()))
    {
        CheckMessage::report (kControllerPerformancePath, "onPreCommand");
        return;
    }
    // Processors run with the list held: one that added or removed a processor from its callback
    // would spin on a lock its own thread holds.
    if (! tryLockForHook())
        return; // an add or remove is under way: this block goes without
    const int sampleRate = core.getOutputSampleRate();
    for (auto& processor : processors)
        if (keepLive (processor))
            processor->processPreCommand (numSamples, sampleRate);
    unlockList();
}

void ControllerPerformanceBehavior::onPostRendering (int numSamples)
{
    auto* stretch = core.getStretchBehavior();
    // Confirmed before the list is taken, so this return leaves no lock behind.
    if (! ExistenceConfirmable::confirm (stretch))
    {
        CheckMessage::report (kControllerPerformancePath, "onPostRendering");
        return;
    }
    if (! tryLockForHook())
        return;
    const int sampleRate = core.getOutputSampleRate();
    for (auto& processor : processors)
        if (keepLive (processor))
            processor->processPostRendering (numSamples, sampleRate, stretch->getLastScratchInputSamples());
    unlockList();
}

} // namespace vqxfrm
