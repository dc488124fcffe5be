#pragma once

#include "AudioThreadCallbacker.h"

#include <functional>
#include <memory>
#include <utility>

namespace vqxfrm
{

// Runs work on the message thread, from whichever thread asks.
//
// - On the message thread the work runs at once.
// - On the engine's audio thread nothing may be copied or allocated: work
//   from there is a small task (an AudioThreadCallbackTask) built in place
//   in a callback buffer's ring, the same ring that carries the unit's
//   notifications, and run by that buffer's 16 ms timer on the message
//   thread. A full ring drops the task (false).
// - On any other thread the work travels as a framework message, which
//   allocates; it is dropped (false) when there is no message manager or it
//   is shutting down.
//
// When the caller is both the recorded audio thread and the message thread
// (a tool that renders on its main thread), the audio-thread rule wins, so
// work behaves as it does in the engine: it runs at the next drain of the
// callback buffer, not inside the block that asked for it.
//
// Threads: any.
class MessageThreadExecutor
{
public:
    // Function form, for callers off the audio thread. On the message thread
    // runs `work` at once (an empty function throws std::bad_function_call);
    // elsewhere posts it. On the audio thread it is refused with the check
    // message "post": the copy and the message would allocate there.
    static bool post (std::function<void()> work);

    // Task form, for callers that may be on the audio thread: a Task built
    // from `args` runs its execute() on the message thread. `callbacker`
    // carries it from the audio thread (a dead or missing callbacker, or a
    // full ring, drops it with the check message "post").
    template <typename Task, typename... Args>
    static bool post (AudioThreadCallbacker* callbacker, Args&&... args)
    {
        static_assert (std::is_base_of_v<AudioThreadCallbackTask, Task>);

        if (SystemThreadIdentifier::isAudioThread())
        {
            if (ExistenceConfirmable::confirm (callbacker) && callbacker->template post<Task> (std::forward<Args> (args)...))
                return true;
            reportDropped();
            return false;
        }

        if (isMessageThread())
        {
            Task task (std::forward<Args> (args)...);
            task.execute();
            return true;
        }

        auto task = std::make_shared<Task> (std::forward<Args> (args)...);
        return post ([task] { task->execute(); });
    }

private:
    static bool isMessageThread();
    static void reportDropped() noexcept;
};

} // namespace vqxfrm
