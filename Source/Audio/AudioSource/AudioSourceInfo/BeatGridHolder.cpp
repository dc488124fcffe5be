/*
 * Hands out the held grid as a fresh counted reference.
 */
#include "BeatGridHolder.h"

namespace vqxfrm
{

FormattedBeatGridPtr BeatGridHolder::getBeatGrid() const noexcept
{
    FormattedBeatGridPtr reference;
    reference.takeFrom (grid);
    return reference;
}

} // namespace vqxfrm
