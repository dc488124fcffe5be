#include "Source/Platform/UI/TouchStamps.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// Taps 500 ms apart on the window system's clock (which runs 1000 s ahead
// of the UI clock), the first handled 300 ms late by a busy message thread,
// the rest at once: their stamps stay 500 ms apart, though the first delay
// was no delay at all.
TEST (TouchStamps, TheTapsOfASeriesKeepTheirSpacingWhenTheFirstWasHandledLate)
{
    ui::TouchStamps stamps;
    const double ahead = 1000.0;
    std::vector<double> stamped;
    for (int tap = 0; tap < 4; ++tap)
    {
        const double happened = 10.0 + 0.5 * tap;
        const double handled = happened + (tap == 0 ? 0.3 : 0.001);
        stamped.push_back (stamps.stamp (happened + ahead, handled, true));
        stamps.stamp (happened + 0.05 + ahead, handled + 0.05, false);
    }
    for (std::size_t i = 1; i < stamped.size(); ++i)
        EXPECT_NEAR (stamped[i] - stamped[i - 1], 0.5, 1.0e-9) << "tap " << i;
}

// After a quiet moment the next touch counts from the best origin seen; a
// stamp 10 s away from the origin (a clock that jumped) takes a new one at
// once, and the events within a touch keep their own spacing throughout.
TEST (TouchStamps, AQuietMomentOrAClockJumpTakesTheBetterOrigin)
{
    ui::TouchStamps stamps;
    EXPECT_NEAR (stamps.stamp (100.0, 1.3, true), 1.3, 1.0e-9);     // handled 300 ms late: taken as none
    EXPECT_NEAR (stamps.stamp (100.5, 1.501, false), 1.8, 1.0e-9);  // the same touch: its spacing
    EXPECT_NEAR (stamps.stamp (101.0, 2.001, true), 2.3, 1.0e-9);   // a quick next touch: the same origin
    // Quiet for 5 s: the better origin (1 ms late) counts from here.
    EXPECT_NEAR (stamps.stamp (106.0, 7.002, true), 7.001, 1.0e-9);
    EXPECT_NEAR (stamps.stamp (106.2, 7.25, false), 7.201, 1.0e-9);
    // The window system's clock jumped back 60 s.
    EXPECT_NEAR (stamps.stamp (46.5, 7.6, false), 7.6, 1.0e-9);
}

} // namespace
