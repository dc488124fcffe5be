#pragma once

namespace vqxfrm
{

// Positions inside a loop range [in, out): a position that ran past either
// end comes back in by whole loop lengths, as a play head that kept looping
// would have.
//
// Threads: any (pure functions).
struct LoopingSpace
{
    // `position` wrapped into [in, out). A position at or after `out` lands
    // in [in, out); one below `in` lands in (in, out]. An empty range
    // (in >= out) is reported and leaves the position unchanged.
    static double loopConsideredPosition (double position, double in, double out);
};

} // namespace vqxfrm
