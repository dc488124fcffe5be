#include "OutOfRangeBehavior.h"

#include <cfloat>

namespace vqxfrm
{

void OutOfRangeBehavior::doSync (const PlayHeadInfo*, int)
{
    // The largest tempo asked for: the ratio stops at the largest allowed.
    setOutputBpm (true, DBL_MAX);
}

void OutOfRangeBehavior::matchMasterTempo (const PlayHeadInfo*)
{
    setOutputBpm (true, DBL_MAX);
}

} // namespace vqxfrm
