/*
 * Runs a renderer's block as a fixed sequence around the derived class's doRenderOutputAudio.
 * Commands queued by requestTask are drained from the ring once per block, between the pre-command
 * and pre-render routine tasks, while routine tasks stay in their lists and run again in each
 * block. The same input, output and length are handed to every step, so tasks can work on the
 * audio as well as on state.
 */
#include "RecievableAudioRenderer.h"

#include "Source/Common/Tools/CheckMessage.h"

namespace vqxfrm
{

RecievableAudioRenderer::RecievableAudioRenderer (AudioThreadCallbacker* givenCallbacker, int ringBytes,
                                                  int largestMessageBytes)
    : taskRing (ringBytes, largestMessageBytes), directMode (ringBytes < 1)
{
    setAudioThreadCallbacker (givenCallbacker);
}

// The derived part is already gone here, so a task's destructor must not call back into it.
RecievableAudioRenderer::~RecievableAudioRenderer()
{
    destroyRoutineTasks (postRenderRoutineTasks);
    destroyRoutineTasks (preRenderRoutineTasks);
    destroyRoutineTasks (preCommandRoutineTasks);
}

// Runs only from the constructor, so the choice is final. Falling back here may create the
// process-wide callbacker.
void RecievableAudioRenderer::setAudioThreadCallbacker (AudioThreadCallbacker* given)
{
    if (ExistenceConfirmable::confirm (given))
    {
        callbacker = given;
        return;
    }

    auto* const fallback = &AudioThreadCallbacker::getDefault();
    if (ExistenceConfirmable::confirm (fallback))
    {
        callbacker = fallback;
        return;
    }

    VQX_CHECK_FAILED ("setAudioThreadCallbacker");
    callbacker = nullptr;
}

void RecievableAudioRenderer::addPreCommandRoutineTask (TaskOnAudioThread* task)
{
    addRoutineTask (preCommandRoutineTasks, task, "addPreCommandRoutineTask");
}

void RecievableAudioRenderer::addPreRenderRoutineTask (TaskOnAudioThread* task)
{
    addRoutineTask (preRenderRoutineTasks, task, "addPreRenderRoutineTask");
}

void RecievableAudioRenderer::addPostRenderRoutineTask (TaskOnAudioThread* task)
{
    addRoutineTask (postRenderRoutineTasks, task, "addPostRenderRoutineTask");
}

// A refused task is neither stored nor freed. The method name is passed in so that the report
// names the public method called.
void RecievableAudioRenderer::addRoutineTask (TaskList& list, TaskOnAudioThread* task, const char* methodName)
{
    if (! ExistenceConfirmable::confirm (task))
    {
        CheckMessage::report (__FILE__, methodName);
        return;
    }
    list.push_back (task);
}

void RecievableAudioRenderer::render (const Float2* input, Float2* output, int numSamples)
{
    std::unique_lock<PriorityInheritanceMutex> lock (renderLock, std::defer_lock);
    // The lock is recursive, so a task that makes a request during the block can take it again on
    // this thread without deadlock.
    if (directMode)
        lock.lock(); // not contended during a block: direct mode is for renderers driven off the audio thread

    // After a set size of 512, a block of 1024 raises this to 1024 and a later 256 leaves it
    // there. onSampleRateChanged is not told.
    if (numSamples > outputBlockSize)
        outputBlockSize = numSamples;

    runRoutineTasks (preCommandRoutineTasks, "executePreRenderTasks", input, output, numSamples);

    // Reads until the ring is empty, so a command posted during the drain may still run in this
    // block. In direct mode requestTask never posts, and the loop finds nothing.
    while (auto* const block = taskRing.readMessageBlock())
    {
        const MultiWriterMsgBuffer<TaskOnAudioThread>::ScopedMessageBlock task (block);
        task->execute (input, output, numSamples);
    }

    runRoutineTasks (preRenderRoutineTasks, "executePreRenderTasks", input, output, numSamples);
    doRenderOutputAudio (input, output, numSamples);
    runRoutineTasks (postRenderRoutineTasks, "executePostRenderTasks", input, output, numSamples);
}

void RecievableAudioRenderer::runRoutineTasks (const TaskList& list, const char* checkName, const Float2* input,
                                               Float2* output, int numSamples)
{
    // A task must not add to this list while it runs: growing the vector would invalidate the
    // iteration.
    for (auto* const task : list)
    {
        if (task == nullptr)
            continue;

        // A dead task stays in the list and is skipped in every block.
        if (! ExistenceConfirmable::confirm (task))
        {
            CheckMessage::report (__FILE__, checkName);
            continue;
        }

        // Read only after the liveness check, since a dead task's flag cannot be relied on.
        if (task->enabled)
            task->execute (input, output, numSamples);
    }
}

void RecievableAudioRenderer::destroyRoutineTasks (TaskList& list)
{
    // An entry that fails the liveness check was never ours to free.
    for (auto entry = list.rbegin(); entry != list.rend(); ++entry)
        if (ExistenceConfirmable::confirm (*entry))
            delete *entry;
    list.clear();
}

void RecievableAudioRenderer::setOutputSampleRateAndBlockSize (int sampleRate, int blockSize)
{
    if (sampleRate < 0 || blockSize < 0)
    {
        VQX_CHECK_FAILED ("setOutputSampleRateAndBlockSize");
        return;
    }

    // Both values are stored before the hook runs, so an override that calls the getters sees the
    // new ones. A block size of 0 is accepted and grows with the first block rendered.
    outputSampleRate = sampleRate == 0 ? kDefaultSampleRate : sampleRate;
    outputBlockSize = blockSize;
    onSampleRateChanged (outputSampleRate, outputBlockSize);
}

} // namespace vqxfrm
