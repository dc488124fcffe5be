/*
 * Wraps a play position into a loop range by whole loop lengths.
 */
#include "LoopingSpace.h"

#include "CheckMessage.h"

#include <cmath>

namespace vqxfrm
{

double LoopingSpace::loopConsideredPosition (double position, double in, double out)
{
    if (in >= out)
    {
        VQX_CHECK_FAILED ("loopConsideredPosition");
        return position;
    }
    const double length = out - in;
    if (position < in)
    {
        // With in 10, out 14 and position 5, d is 5 and the result is 14 - 5 + 4 = 13.
        const double d = in - position;
        return out - d + length * std::trunc (d / length);
    }
    if (position >= out)
    {
        const double e = position - out;
        return in + e - length * std::trunc (e / length);
    }
    return position;
}

} // namespace vqxfrm
