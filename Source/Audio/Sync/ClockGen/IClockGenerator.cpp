#include "IClockGenerator.h"

namespace vqxfrm
{

int IClockGenerator::getSubPriorityAsSyncMaster (int, bool isCurrentMaster, bool, bool)
{
    const bool following = isSyncActive();

    if (isRunning())
    {
        if (isCurrentMaster)
            return following ? 60 : 50;
        return following ? 40 : 20;
    }

    // Stopped: keeps a lead it has, never takes one.
    if (! isCurrentMaster)
        return -1;
    return following ? 30 : 10;
}

} // namespace vqxfrm
