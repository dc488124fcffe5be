/*
 * Reads the speed through the wrapper's engine set; when either is missing, it reports a failed
 * check and returns 0, which counts as forward.
 */
#include "StretchablePlayerState.h"

#include "Source/Audio/AudioSource/Stretchable/StretchableAudioSource.h"
#include "Source/Common/Tools/CheckMessage.h"

namespace vqxfrm
{

bool StretchablePlayerState::isReverse() { return ! (getXSpeed() >= 0.0f); }

float StretchablePlayerState::getXSpeed()
{
    if (! ExistenceConfirmable::confirm (stretchSource) || stretchSource->getEngineSet() == nullptr)
    {
        VQX_CHECK_FAILED ("getXSpeed");
        return 0.0f;
    }
    return stretchSource->getEngineSet()->getXSpeed();
}

} // namespace vqxfrm
