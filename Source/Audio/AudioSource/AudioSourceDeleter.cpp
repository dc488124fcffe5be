#include "IStereoAudioSource.h"

#include "Source/Common/Tools/CheckMessage.h"
#include "Source/Common/Tools/SystemThreadIdentifier.h"

#include <atomic>

namespace vqxfrm
{

// Sources released on the audio thread wait in a lock-free list linked
// through the sources themselves, so queuing one never allocates and never
// fails. The list is emptied (its sources deleted) by the next deletion made
// off the audio thread and at process exit.
//
// Threads: push on the audio thread; deleteAwaiting on any other thread.
class AudioSourceDeleter
{
public:
    static void push (IStereoAudioSource* source) noexcept
    {
        auto* head = awaiting().load (std::memory_order_relaxed);
        do
            source->nextAwaitingDeletion = head;
        // Release: the link written above is visible to whoever takes the list.
        while (! awaiting().compare_exchange_weak (head, source, std::memory_order_release, std::memory_order_relaxed));
    }

    static void deleteAwaiting()
    {
        // Acquire: pairs with the release of push, so the links are visible.
        auto* source = awaiting().exchange (nullptr, std::memory_order_acquire);
        while (source != nullptr)
        {
            auto* next = source->nextAwaitingDeletion;
            if (ExistenceConfirmable::confirm (source))
                delete source;
            else
                VQX_CHECK_FAILED ("execute");
            source = next;
        }
    }

private:
    static std::atomic<IStereoAudioSource*>& awaiting() noexcept
    {
        static std::atomic<IStereoAudioSource*> head { nullptr };
        return head;
    }
};

namespace
{
struct DeleteAwaitingAtExit
{
    ~DeleteAwaitingAtExit() { AudioSourceDeleter::deleteAwaiting(); }
};
DeleteAwaitingAtExit deleteAwaitingAtExit;
} // namespace

void IStereoAudioSource::startDeleterThread() {}

void IStereoAudioSource::deleteAsync (IStereoAudioSource* source)
{
    if (! ExistenceConfirmable::confirm (source))
    {
        VQX_CHECK_FAILED ("deleteAsync");
        return;
    }

    if (! SystemThreadIdentifier::isAudioThread())
    {
        delete source;
        AudioSourceDeleter::deleteAwaiting();
        return;
    }

    AudioSourceDeleter::push (source);
}

} // namespace vqxfrm
