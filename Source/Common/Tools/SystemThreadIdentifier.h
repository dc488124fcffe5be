#pragma once

#include <atomic>
#include <pthread.h>

namespace vqxfrm
{

// Records which thread is the audio thread. The audio thread writes its own
// identity at the start of every graph block; every poster of the engine asks
// whether it runs on that thread to decide between posting and calling.
class SystemThreadIdentifier
{
public:
    // Records the calling thread as the audio thread (audio thread only).
    static void setAudioThreadId() noexcept;

    // True only on the recorded audio thread; before the first block no
    // thread is the audio thread. Any thread, never blocks.
    static bool isAudioThread() noexcept;

    // Forgets the recorded thread, so that no thread counts as the audio
    // thread (tests, and a device that stops rendering).
    static void clearAudioThreadId() noexcept;

private:
    // Relaxed: only the audio thread writes; readers on other threads need
    // not see the newest value, they only must never see their own identity
    // unless they wrote it.
    static std::atomic<pthread_t> audioThread;
    static std::atomic<bool> hasAudioThread;
};

} // namespace vqxfrm
