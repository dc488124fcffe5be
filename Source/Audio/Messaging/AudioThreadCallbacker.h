#pragma once

#include "AudioThreadCallbackTask.h"
#include "Source/Common/Tools/FastMessageBuffer.h"
#include "Source/Common/Tools/SystemThreadIdentifier.h"
#include "Source/Common/Tools/WakeSignal.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>
#include <utility>

namespace vqxfrm
{

// Carries notifications from the audio thread to the message thread: the
// audio thread constructs each one as a small task in a lock-free ring, and a
// message-thread timer executes the queued tasks every 16 ms, in posting
// order. Off the audio thread notifiers call their listeners directly (see
// notifyOrPost).
//
// A tick that finds the ring empty stops the timer, so an engine with nothing
// to tell wakes no thread. The next post wakes a small waker thread (a
// WakeSignal, which neither blocks nor allocates), which has the message
// thread run the queued tasks at once and start ticking again: a task posted
// while the timer stands waits less than a tick, never more. From JUCE's
// shutdown on (its DeletedAtShutdown objects go before the message manager)
// the wakers ask the message manager for nothing: a post then is kept in the
// ring without running, and destroyed with it. This is what lets the
// process-wide callbacker, a static, outlive the message manager.
//
// Threads: posting (the ring's writer) on the audio thread only; the timer
// callback (the ring's reader) on the message thread. Construct on any thread
// while a message manager exists; destroy on the message thread (its timer
// must not fire during destruction). Tasks still queued at destruction are
// destroyed without running.
class AudioThreadCallbacker : public juce::Timer,
                              private juce::AsyncUpdater,
                              public FastMessageBuffer<AudioThreadCallbackTask, juce::DummyCriticalSection>
{
public:
    static constexpr int kTimerPeriodMs = 16;
    static constexpr int kMaxMessageBytes = 64;
    static constexpr int kSystemRingBytes = 524288;
    static constexpr int kDefaultRingBytes = 65536;

    // Builds the ring, starts the waker thread and the 16 ms timer.
    AudioThreadCallbacker (int ringBytes, int maxMessageBytes = kMaxMessageBytes);
    ~AudioThreadCallbacker() override;

    // Queues a Task built from `args` as the ring's post does, and wakes the
    // message thread when its timer stands. False when the ring has no room.
    // The writer thread.
    template <typename Task, typename... Args>
    bool post (Args&&... args)
    {
        if (! FastMessageBuffer::template post<Task> (std::forward<Args> (args)...))
            return false;
        wakeIfStanding();
        return true;
    }

    // Executes every queued task; when there was none, stops the timer until
    // the next post (message thread).
    void timerCallback() override;

    // The process-wide callbacker used by renderers built without one:
    // made on first use (65536-byte ring), destroyed at process exit.
    static AudioThreadCallbacker& getDefault();

    // The notification pattern of engine code: off the audio thread
    // `callNow` runs at once; on it a Task built from `args` is posted to
    // `callbacker` and runs on the message thread at its next tick. Dropped
    // (false) on the audio thread when there is no callbacker or no room.
    template <typename Task, typename CallNow, typename... Args>
    static bool notifyOrPost (AudioThreadCallbacker* callbacker, CallNow&& callNow, Args&&... args)
    {
        if (! SystemThreadIdentifier::isAudioThread())
        {
            callNow();
            return true;
        }

        if (! ExistenceConfirmable::confirm (callbacker))
            return false;

        return callbacker->template post<Task> (std::forward<Args> (args)...);
    }

private:
    class Waker;

    // The message thread: the ring's tasks at once, and the timer again.
    void handleAsyncUpdate() override;
    // Executes the queued tasks; false when there was none.
    bool runQueuedTasks();
    void wakeIfStanding() noexcept;

    // True while the timer ticks or a wake is on its way: a post then needs
    // no wake. Sequentially consistent with fences on both sides (see
    // wakeIfStanding and timerCallback): the reader stores false and then
    // looks at the ring, the writer publishes and then reads the flag, so a
    // task published while the timer stops is either seen by the reader or
    // wakes it.
    std::atomic<bool> ticking { true };
    WakeSignal wakeSignal;
    std::unique_ptr<Waker> waker;
};

} // namespace vqxfrm
