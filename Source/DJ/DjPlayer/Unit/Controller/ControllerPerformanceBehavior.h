#pragma once

#include "Source/DJ/DjPlayer/IControlClient.h"
#include "Source/DJ/DjPlayer/IControllerPerformance.h"
#include "Source/DJ/DjPlayer/Unit/Core/DjPlayerCore.h"
#include "Source/Common/Tools/ConfirmablePointer.h"

#include <juce_core/juce_core.h>

#include <atomic>

namespace vqxfrm
{

// The deck's timing for the controller layer: two routine tasks call every
// registered processor, in registration order, at the start of each block
// (before the queued commands) and after the block has been rendered.
//
// Each entry keeps the processor's liveness base from registration: a
// processor gone without removing itself is skipped (and reported) without
// being read. The list is shared through one lock word: adds and removes take it by
// spinning; the audio-thread hooks try it once and, when an add or remove
// holds it, skip that block for every processor.
//
// Threads: addProcessBlock and removeProcessBlock from any thread but the
// audio thread; the hooks on the audio thread.
class ControllerPerformanceBehavior : public DjPlayerCore::Behavior, public IControlClient, public IControllerPerformance
{
public:
    // Builds both hooks (enabled) and registers them with the core: the
    // first as a pre-command, the second as a post-render routine task.
    explicit ControllerPerformanceBehavior (DjPlayerCore& core);
    ~ControllerPerformanceBehavior() override;

    const char* getClientName() const override { return "ControllerPerformanceBehavior"; }

    void addProcessBlock (IControllerPerformanceProcessBlock* processor) override;
    void removeProcessBlock (IControllerPerformanceProcessBlock* processor) override;

    // The hooks (audio thread).
    void onPreCommand (int numSamples);
    void onPostRendering (int numSamples);

private:
    class TaskOnPreCommand;
    class TaskOnPostRendering;

    static constexpr int kListFree = 0;
    static constexpr int kListHeldByHook = 1;
    static constexpr int kListHeldByEditor = 2;

    void lockForEdit() noexcept;
    bool tryLockForHook() noexcept;
    // True for a live entry; clears (and reports once) an entry whose
    // processor is gone. Audio thread, with the list held.
    static bool keepLive (ConfirmablePointer<IControllerPerformanceProcessBlock>& processor) noexcept;
    void unlockList() noexcept;

    TaskOnPreCommand* preCommandTask = nullptr;       // owned by the core's renderer
    TaskOnPostRendering* postRenderingTask = nullptr; // owned by the core's renderer
    juce::Array<ConfirmablePointer<IControllerPerformanceProcessBlock>> processors;
    // acquire when taken, release when let go: the list as one holder left
    // it is what the next holder sees.
    std::atomic<int> listLock { kListFree };
};

} // namespace vqxfrm
