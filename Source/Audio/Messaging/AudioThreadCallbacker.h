#pragma once

#include "AudioThreadCallbackTask.h"
#include "Source/Common/Tools/FastMessageBuffer.h"
#include "Source/Common/Tools/SystemThreadIdentifier.h"

#include <juce_events/juce_events.h>

#include <utility>

namespace vqxfrm
{

// Carries notifications from the audio thread to the message thread: the
// audio thread constructs each one as a small task in a lock-free ring, and a
// message-thread timer executes the queued tasks every 16 ms, in posting
// order. Off the audio thread notifiers call their listeners directly (see
// notifyOrPost).
//
// Threads: posting (the ring's writer) on the audio thread only; the timer
// callback (the ring's reader) on the message thread. Construct on any thread
// while a message manager exists; destroy on the message thread (its timer
// must not fire during destruction). Tasks still queued at destruction are
// destroyed without running.
class AudioThreadCallbacker : public juce::Timer,
                              public FastMessageBuffer<AudioThreadCallbackTask, juce::DummyCriticalSection>
{
public:
    static constexpr int kTimerPeriodMs = 16;
    static constexpr int kMaxMessageBytes = 64;
    static constexpr int kSystemRingBytes = 524288;
    static constexpr int kDefaultRingBytes = 65536;

    // Builds the ring and starts the 16 ms timer.
    AudioThreadCallbacker (int ringBytes, int maxMessageBytes = kMaxMessageBytes);
    ~AudioThreadCallbacker() override;

    // Executes every queued task (message thread).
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
};

} // namespace vqxfrm
