#include "ZoomTwinTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

using waveform::WaveZoomTwinTouchView;
using zoomtest::Rig;

namespace
{
using Call = std::tuple<int, int, int>;

// Deck 1's lane of the standard horizontal view starts at window (50, 5).
ui::Point lane0 (double x) { return { 50.0 + x, 40.0 }; }
} // namespace

TEST (WaveZoomTwinTouch, SlicerSlotTable)
{
    struct Case { int layout; double p, length; int slot; };
    const Case cases[] = {
        { 1, 300, 600, 4 }, { 0, 300, 600, 4 }, { 2, 300, 600, 2 }, { 1, 600, 600, 0 },
        { 1, 0, 600, 0 },   { 1, 599, 600, 7 }, { 1, -1, 600, 0 }, { 3, 300, 600, 0 }, { 2, 150, 600, 1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (WaveZoomTwinTouchView::slicerTouchArea (c.layout, c.p, c.length), c.slot) << c.layout << " " << c.p;
}

TEST (WaveZoomTwinTouch, ScratchSpeedFollowsTheFinger)
{
    // 10 px to the left in 10 ms, 4,000 ms over 300 points at scale 2.
    EXPECT_EQ (WaveZoomTwinTouchView::scratchSpeed (110, 100, 0.01, 4000, 300, 2), 6666);
    EXPECT_EQ (WaveZoomTwinTouchView::scratchSpeed (100, 110, 0.01, 4000, 300, 2), -6666);
    // A tiny time step is clamped to the int32 range, never cast from infinity.
    EXPECT_EQ (WaveZoomTwinTouchView::scratchSpeed (1e9, 0, 1e-12, 4000, 1, 1), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ (WaveZoomTwinTouchView::scratchSpeed (0, 1e9, 1e-12, 4000, 1, 1), std::numeric_limits<std::int32_t>::min());
}

TEST (WaveZoomTwinTouch, AcceptedArea)
{
    Rig rig;
    rig.screen.advance (1.0);
    rig.screen.down (lane0 (0));
    rig.screen.up (lane0 (0));
    ASSERT_EQ (rig.host.jog.size(), 2u);
    EXPECT_EQ (rig.host.jog[0], (Call { 0, 341, 0 }));

    // The tempo panel covers 132/667 of the screen width at the right.
    rig.host.jog.clear();
    rig.host.HorizontalBpmViewDisp[0] = true;
    rig.screen.down (lane0 (567 - 131));
    EXPECT_TRUE (rig.host.jog.empty());
    rig.screen.up (lane0 (567 - 131));
    rig.host.jog.clear();
    rig.screen.down (lane0 (567 - 133));
    EXPECT_EQ (rig.host.jog.at (0), (Call { 0, 341, 0 }));
    rig.screen.up (lane0 (567 - 133));
}

TEST (WaveZoomTwinTouch, MovesSendSpeedsAndAStillFingerStops)
{
    Rig rig;
    auto& layer = rig.view->touchView (0);
    layer.WidthWaveMsec = 4000;
    rig.screen.advance (1.0);
    rig.screen.down (lane0 (300));
    rig.screen.move (lane0 (290)); // the first move: no speed
    EXPECT_EQ (rig.host.jog.size(), 1u);
    rig.screen.move (lane0 (280)); // same time stamp: nothing, the base stays
    EXPECT_EQ (rig.host.jog.size(), 1u);
    rig.screen.advance (0.01);
    rig.screen.move (lane0 (270)); // the whole way from 290 over the 10 ms
    ASSERT_EQ (rig.host.jog.size(), 2u);
    const int expected = WaveZoomTwinTouchView::scratchSpeed (290, 270, ui::Clock::shared().now() - (1.0), 4000, 567, 1);
    EXPECT_EQ (std::get<1> (rig.host.jog[1]), 343);
    EXPECT_NEAR (std::get<2> (rig.host.jog[1]), expected, 1);
    EXPECT_GT (std::get<2> (rig.host.jog[1]), 0); // leftwards: forwards
    rig.screen.advance (0.11);
    EXPECT_EQ (rig.host.jog.back(), (Call { 0, 343, 0 }));
    rig.screen.up (lane0 (270));
    EXPECT_EQ (rig.host.jog.back(), (Call { 0, 342, 0 }));

    // A new touch measures from its own first move.
    rig.host.jog.clear();
    rig.screen.advance (1.0);
    rig.screen.down (lane0 (100));
    rig.screen.advance (0.01);
    rig.screen.move (lane0 (90));
    EXPECT_EQ (rig.host.jog.size(), 1u);
    rig.screen.up (lane0 (90));
}

TEST (WaveZoomTwinTouch, SlicerTouchPlaysASlot)
{
    Rig rig;
    auto& layer = rig.view->touchView (0);
    layer.SlicerOn = true;
    rig.screen.advance (1.0);
    rig.screen.down (lane0 (284));
    ASSERT_EQ (rig.host.slots.size(), 1u);
    EXPECT_EQ (rig.host.slots[0], (std::tuple<int, int, bool> { 0, 4, true }));
    EXPECT_EQ (rig.host.SlicerBackGroundPlaying[0], 5);
    EXPECT_FALSE (rig.host.isScraching[0]);
    rig.screen.up (lane0 (284));
    EXPECT_TRUE (rig.host.jog.empty()); // no 342
    EXPECT_EQ (rig.host.SlicerBackGroundPlaying[0], 0);
    EXPECT_EQ (std::get<2> (rig.host.slots.back()), false);
}
