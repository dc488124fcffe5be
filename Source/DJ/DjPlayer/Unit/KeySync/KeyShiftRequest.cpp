/*
 * Hands a semitone shift over to the deck's stretch behaviour by way of a task on the message
 * thread. The stretch behaviour is confirmed once before posting and again when the task runs,
 * because it may have gone in between.
 */
#include "KeyShiftRequest.h"

#include "Source/Audio/Messaging/MessageThreadExecutor.h"
#include "Source/Common/Tools/CheckMessage.h"
#include "Source/DJ/DjPlayer/Unit/Core/DjPlayerCore.h"
#include "Source/DJ/DjPlayer/Unit/Stretch/StretchBehavior.h"

namespace vqxfrm
{

bool KeyShiftRequest::post (DjPlayerCore& core, int semitones)
{
    class ShiftPlayKeySemitoneTask : public AudioThreadCallbackTask
    {
    public:
        ShiftPlayKeySemitoneTask (StretchBehavior* s, int n) noexcept : stretch (s), semitones (n) {}
        void execute() override
        {
            if (! ExistenceConfirmable::confirm (stretch))
            {
                VQX_CHECK_FAILED ("reqShiftPlayKeySemitone");
                return;
            }
            stretch->reqShiftPlayKeySemitone (nullptr, semitones, true);
        }

    private:
        StretchBehavior* stretch;
        int semitones;
    };

    auto* stretch = core.getStretchBehavior();
    if (! ExistenceConfirmable::confirm (stretch))
    {
        VQX_CHECK_FAILED ("reqShiftPlayKeySemitone");
        return false;
    }
    // True means only that the task was handed over; the shift can still be dropped or refused
    // once the task runs.
    return MessageThreadExecutor::post<ShiftPlayKeySemitoneTask> (core.getAudioThreadCallbacker(), stretch, semitones);
}

} // namespace vqxfrm
