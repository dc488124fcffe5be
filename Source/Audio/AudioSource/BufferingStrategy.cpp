/*
 * Clamps the reaches of a buffering strategy and orders missing page starts by a computed distance
 * key, which depends only on the arguments and priorityWindow.
 */
#include "BufferingStrategy.h"

#include <algorithm>
#include <cstdint>

namespace vqxfrm
{

BufferingStrategy::BufferingStrategy (float lookAheadIn, float lookBehindIn, float priorityWindowIn,
                                      float alternateLookAheadIn, float alternateLookBehindIn) noexcept
    : lookAhead (std::max (lookAheadIn, 0.0f)), lookBehind (std::max (lookBehindIn, 0.0f)),
      priorityWindow (std::max (priorityWindowIn, 0.0f)), alternateLookAhead (std::max (alternateLookAheadIn, 0.0f)),
      alternateLookBehind (std::max (alternateLookBehindIn, 0.0f))
{
}

void BufferingStrategy::sortPagesByPriority (int position, bool reverse, int pageLength, int rate,
                                             std::vector<int>& positions) const
{
    if (positions.empty() || pageLength <= 0)
        return;

    const int window = (static_cast<int> (priorityWindow * static_cast<float> (rate)) / 16) * 16;

    int low, high;
    if (reverse)
    {
        // In reverse the near window lies below the position, and a page starting exactly at the
        // position falls outside it because high is exclusive.
        low = ((position - window) / pageLength) * pageLength;
        high = ((position + pageLength - 1) / pageLength) * pageLength;
    }
    else
    {
        low = (position / pageLength) * pageLength;
        // Rounded up so a partly covered page counts: position 5000, window 4400 and pages of 1024
        // give low 4096 and high 10240.
        high = ((position + pageLength + window - 1) / pageLength) * pageLength;
    }
    low = std::min (low, high);

    const auto key = [=] (int start) -> std::int64_t {
        if (start >= low && start < high)
            return 0;
        // Widened before doubling, so the weighted distance cannot overflow int.
        if (start < low)
            return std::int64_t (position - start) * (reverse ? 1 : 2);
        return std::int64_t (start - position) * (reverse ? 2 : 1);
    };

    std::sort (positions.begin(), positions.end(), [&] (int a, int b) {
        const auto keyA = key (a), keyB = key (b);
        // Near-window pages all have key 0, so this tie-break puts them in ascending order, in
        // reverse too.
        return keyA != keyB ? keyA < keyB : a < b;
    });
}

} // namespace vqxfrm
