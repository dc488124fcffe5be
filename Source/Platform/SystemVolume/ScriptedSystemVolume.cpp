/*
 * Stores the volume before posting it, so observers asking back-end and notification agree.
 */
#include "ScriptedSystemVolume.h"

namespace platform
{

void ScriptedSystemVolume::setVolume (float newVolume)
{
    volume.store (newVolume, std::memory_order_relaxed);
    SystemVolume::shared().postVolumeChange (newVolume);
}

} // namespace platform
