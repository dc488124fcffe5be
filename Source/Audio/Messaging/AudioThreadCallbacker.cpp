#include "AudioThreadCallbacker.h"

namespace vqxfrm
{

AudioThreadCallbacker::AudioThreadCallbacker (int ringBytes, int maxMessageBytes)
    : FastMessageBuffer (ringBytes, maxMessageBytes)
{
    startTimer (kTimerPeriodMs);
}

AudioThreadCallbacker::~AudioThreadCallbacker()
{
    // Stopped before the ring goes, so no tick can reach a destroyed ring.
    stopTimer();
}

void AudioThreadCallbacker::timerCallback()
{
    // Tasks published while this runs are executed too if the drain reaches
    // them; a damaged block stops the drain until the next tick.
    while (auto* const block = readMessageBlock())
    {
        const ScopedMessageBlock task (block);
        task->execute();
    }
}

AudioThreadCallbacker& AudioThreadCallbacker::getDefault()
{
    static AudioThreadCallbacker callbacker (kDefaultRingBytes, kMaxMessageBytes);
    return callbacker;
}

} // namespace vqxfrm
