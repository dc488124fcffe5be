#pragma once

#include "Source/Common/Tools/CheckMessage.h"

namespace vqxfrm
{

// A behaviour slot that changes at run time, with a do-nothing variant: the
// dispatcher forwards to its current behaviour, or to its embedded dummy
// while no live behaviour is installed, so an operation sent through it
// always has a receiver.
//
// Threads: reqSetBehavior from any thread (the swap runs on the audio thread
// at the start of the next block); doSetBehavior and refBehavior on the
// audio thread.
template <typename Core, typename BehaviorType, typename DummyType>
class BehaveDispatcher : public Core::Behavior
{
public:
    explicit BehaveDispatcher (Core& coreIn) : Core::Behavior (coreIn), dummy (coreIn) {}
    ~BehaveDispatcher() override = default;

    // Called after a behaviour is installed.
    virtual void onBehaviorChanged (BehaviorType* /*behavior*/) {}

    void reqSetBehavior (BehaviorType* behavior)
    {
        class doSetBehaviorTask : public Core::TaskOnAudioThread
        {
        public:
            doSetBehaviorTask (BehaveDispatcher& d, BehaviorType* b) noexcept : dispatcher (d), behavior (b) {}
            void execute (const Float2*, Float2*, int) override { dispatcher.doSetBehavior (behavior); }

        private:
            BehaveDispatcher& dispatcher;
            BehaviorType* behavior;
        };

        this->core.template queueRequest<doSetBehaviorTask> ([&] { doSetBehavior (behavior); }, *this, behavior);
    }

    void doSetBehavior (BehaviorType* behavior)
    {
        if (! ExistenceConfirmable::confirm (behavior))
        {
            CheckMessage::report ("Source/Audio/Messaging/RecievableAudioRenderer", "doSetBehavior");
            current = nullptr;
            return;
        }
        current = behavior;
        onBehaviorChanged (behavior);
    }

    BehaviorType& refBehavior()
    {
        if (ExistenceConfirmable::confirm (current))
            return *current;
        CheckMessage::report ("Source/Audio/Messaging/RecievableAudioRenderer", "refBehavior");
        return dummy;
    }

    // The installed behaviour, or null (no check message).
    BehaviorType* getCurrentBehavior() const noexcept { return current; }

protected:
    BehaviorType* current = nullptr;
    DummyType dummy;
};

} // namespace vqxfrm
