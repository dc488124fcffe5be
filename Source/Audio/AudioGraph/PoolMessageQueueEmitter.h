#pragma once

#include "IAudioProcessUnit.h"
#include "Source/Common/CommonMessage/IPoolMsgQRegistrationSystem.h"
#include "Source/Common/CommonMessage/PoolMessageQueue.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>

namespace vqxfrm
{

// A graph node of the post-render hook that moves every registered pooled
// queue's pool into its queue once per audio block, so that a message pooled
// on the audio thread waits at most until the first block end at which its
// queue's locks are free. On construction it becomes the process-wide
// registration system for pooled queues.
//
// Threads:
// - processBlock: the audio thread; it only tries the queue-list lock and
//   skips the block's flushes when the lock is busy.
// - addMessageQueue: any thread (the audio thread only tries the lock). The
//   list has a fixed room of kQueueRoom; a queue beyond it is refused with a
//   check message and stays unregistered (its owner flushes it).
// - removeMessageQueue: queue destructors, never the audio thread.
// - Construct and destroy while the audio callback does not run this node;
//   destruction detaches the registered queues and stops this being the
//   registration system in use.
class PoolMessageQueueEmitter : public IAudioProcessUnit, public common::IPoolMsgQRegistrationSystem
{
public:
    static constexpr int kQueueRoom = 56;

    PoolMessageQueueEmitter();
    ~PoolMessageQueueEmitter() override;

    void prepareToPlay (double, int) override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using IAudioProcessUnit::processBlock;

    void addMessageQueue (common::PoolMessageQueue* queue) override;
    void removeMessageQueue (common::PoolMessageQueue* queue) override;

private:
    common::PoolMessageQueue** findQueue (common::PoolMessageQueue* queue) noexcept;
    void eraseQueueAt (int index) noexcept;

    // Registered queues, in registration order, in fixed room: registering
    // and unregistering never allocate, whichever thread does it.
    std::array<common::PoolMessageQueue*, kQueueRoom> queues {};
    int numQueues = 0;
    juce::SpinLock queueLock;

    // Whether the last pass left every registered pool empty, and the count
    // of pooled messages (PoolMessageQueue::countPoolAppends) read before it:
    // while both hold, a block has nothing to move and skips the pass. Read
    // and written under queueLock; a registration clears the first.
    bool poolsLeftEmpty = false;
    std::uint64_t poolAppendsSeen = 0;
};

} // namespace vqxfrm
