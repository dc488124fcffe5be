#pragma once

#include "AudioThreadCallbacker.h"
#include "Source/Common/Locks/PriorityInheritanceMutex.h"
#include "Source/Common/SIMD/Float2.h"
#include "Source/Common/Tools/FastMessageBuffer.h"
#include "Source/Common/Tools/SerialNumbered.h"
#include "Source/Common/Tools/SystemThreadIdentifier.h"

#include <mutex>
#include <utility>
#include <vector>

namespace vqxfrm
{

// Base of every engine object that renders audio on the audio thread and
// takes commands from other threads. A command from another thread becomes a
// task in the renderer's multi-writer ring and runs at the start of the next
// block, so the renderer's state changes only on the audio thread and
// between blocks; a caller that is the audio thread runs the command at once.
// Three lists of routine tasks run in every block around the rendering.
//
// Request methods are named req<Command> and queue a task named
// do<Command>Task (declared inside the method) whose execute calls the
// matching do<Command> method; see requestTask.
//
// Direct mode (built with ring bytes below 1): every request runs at once on
// the calling thread under the renderer's recursive priority-inheritance
// lock, which render also holds.
//
// Threads:
// - req... methods (requestTask): any thread.
// - render, do... methods, every task's execute: the audio thread (in direct
//   mode also callers holding the lock).
// - add...RoutineTask: while setting up, before the first block.
// - setOutputSampleRateAndBlockSize: from prepareToPlay (audio thread, or
//   with the audio callback stopped).
class RecievableAudioRenderer : public virtual ExistenceConfirmable
{
public:
    // Base of every command and routine task.
    class TaskOnAudioThread : public virtual ExistenceConfirmable,
                              public SerialNumbered<fourCharCode ("toat"), AtomicSerialCounter>
    {
    public:
        virtual ~TaskOnAudioThread() = default;

        // Runs with the arguments of the block it runs in (audio thread).
        virtual void execute (const Float2* input, Float2* output, int numSamples) = 0;

        // Routine tasks run only while enabled; queued tasks always run.
        bool enabled = true;
    };

    static constexpr int kDefaultSampleRate = 44100;

    // `callbacker`: where this renderer's notifications go; when it fails the
    // liveness check the process-wide default is used. `ringBytes` below 1
    // selects direct mode.
    RecievableAudioRenderer (AudioThreadCallbacker* callbacker, int ringBytes, int largestMessageBytes);

    // Destroys the routine tasks (each list from its last entry), then the
    // ring with every queued command, unexecuted.
    virtual ~RecievableAudioRenderer();

    RecievableAudioRenderer (const RecievableAudioRenderer&) = delete;
    RecievableAudioRenderer& operator= (const RecievableAudioRenderer&) = delete;

    // Routine tasks; the renderer owns them from now on. A task failing the
    // liveness check is not added (check message).
    void addPreCommandRoutineTask (TaskOnAudioThread* task);
    void addPreRenderRoutineTask (TaskOnAudioThread* task);
    void addPostRenderRoutineTask (TaskOnAudioThread* task);

    // One block: pre-command routine tasks, queued commands, pre-render
    // routine tasks, doRenderOutputAudio, post-render routine tasks.
    void render (const Float2* input, Float2* output, int numSamples);

    // Stores the output rate (0 means 44100) and block size and tells
    // onSampleRateChanged; negative values are refused (check message).
    void setOutputSampleRateAndBlockSize (int sampleRate, int blockSize);

    int getOutputSampleRate() const noexcept { return outputSampleRate; }
    // The largest block rendered so far, or the size last set.
    int getOutputBlockSize() const noexcept { return outputBlockSize; }
    bool isDirectMode() const noexcept { return directMode; }
    // A queued command waits for the next block (audio thread).
    bool hasQueuedTasks() noexcept { return taskRing.hasMessageBlock(); }
    AudioThreadCallbacker* getAudioThreadCallbacker() const noexcept { return callbacker; }

protected:
    virtual void onSampleRateChanged (int /*sampleRate*/, int /*blockSize*/) {}
    virtual void doRenderOutputAudio (const Float2* input, Float2* output, int numSamples) = 0;

    // The request pattern. On the audio thread, or in direct mode (under the
    // lock), `doNow` runs at once. Otherwise a Task built from `args` is
    // queued for the start of the next block. False when the ring had no
    // room (the request is dropped).
    template <typename Task, typename DoNow, typename... Args>
    bool requestTask (DoNow&& doNow, Args&&... args)
    {
        if (directMode)
        {
            const std::lock_guard<PriorityInheritanceMutex> lock (renderLock);
            doNow();
            return true;
        }

        if (SystemThreadIdentifier::isAudioThread())
        {
            doNow();
            return true;
        }

        return taskRing.template post<Task> (std::forward<Args> (args)...);
    }

private:
    using TaskList = std::vector<TaskOnAudioThread*>;

    void addRoutineTask (TaskList& list, TaskOnAudioThread* task, const char* methodName);
    static void runRoutineTasks (const TaskList& list, const char* checkName, const Float2* input,
                                 Float2* output, int numSamples);
    static void destroyRoutineTasks (TaskList& list);
    void setAudioThreadCallbacker (AudioThreadCallbacker* given);

    MultiWriterMsgBuffer<TaskOnAudioThread> taskRing;
    const bool directMode;
    PriorityInheritanceMutex renderLock { PriorityInheritanceMutex::Kind::recursive };
    TaskList preCommandRoutineTasks;
    TaskList preRenderRoutineTasks;
    TaskList postRenderRoutineTasks;
    int outputSampleRate = kDefaultSampleRate;
    int outputBlockSize = 0;
    AudioThreadCallbacker* callbacker = nullptr;
};

} // namespace vqxfrm
