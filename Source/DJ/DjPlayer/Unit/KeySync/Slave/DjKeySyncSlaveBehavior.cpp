/*
 * Reads the deck's own key code and passes semitone shifts on, with a failed check when that key
 * is off the wheel or the request cannot be posted.
 */
#include "DjKeySyncSlaveBehavior.h"

#include "Source/Common/Tools/CheckMessage.h"
#include "Source/DJ/DjPlayer/Unit/KeySync/KeyShiftRequest.h"

namespace vqxfrm
{

std::uint16_t DjKeySyncSlaveBehavior::ownKeyCode() const
{
    return KeyWheel::toWord (playerState.orientedKeyCode.load (std::memory_order_relaxed));
}

void DjKeySyncSlaveBehavior::reqShiftPlayKeySemitone (int semitones)
{
    if (! KeyWheel::isKeyNumber (KeyWheel::numberOf (ownKeyCode())) || ! KeyShiftRequest::post (core, semitones))
        VQX_CHECK_FAILED ("reqShiftPlayKeySemitone");
}

} // namespace vqxfrm
