// The sync ring: its fade, its end width and its end.

#include "Source/waveform/views/SyncAnimationView.h"

#include "Source/Platform/UI/Clock.h"

#include <gtest/gtest.h>

#include <cmath>

using waveform::SyncAnimationView;

namespace
{
struct Ending : SyncAnimationView::Delegate
{
    void SyncAnimationEnd() override { ++ends; }
    int ends = 0;
};
} // namespace

// A 100-point ring ending at 500 loses 0.005 of opacity a refresh and goes
// at the 101st, when its width passes 500; its delegate hears of it once.
TEST (SyncAnimationView, AHundredPointRingFadesOutOverAHundredRefreshes)
{
    ui::Clock::shared().setManual (true);
    auto cover = std::make_shared<ui::View> (ui::Rect { 0.0, 0.0, 100.0, 100.0 });
    auto ring = std::make_shared<SyncAnimationView> (ui::Rect { 0.0, 0.0, 100.0, 100.0 }, juce::Colours::red, 500.0);
    Ending delegate;
    ring->delegate = &delegate;
    ring->anyDeckSynced = [] { return true; };
    cover->addSubview (ring);
    EXPECT_DOUBLE_EQ (ring->minusAlpha_, 0.005);
    EXPECT_DOUBLE_EQ (ring->getAlpha(), 0.5);
    for (int refresh = 1; refresh <= 100; ++refresh)
        ring->update();
    EXPECT_EQ (ring->width(), 500.0);
    EXPECT_NEAR (ring->getAlpha(), 0.0, 1e-9);
    EXPECT_EQ (ring->superview(), cover.get());
    ring->update();
    EXPECT_EQ (ring->superview(), nullptr);
    EXPECT_EQ (delegate.ends, 1);
}

// A ring as wide as its end (the old formula's division by zero) still
// fades and ends; a wide screen's end is wider. Leaving sync ends it on the
// clock's refreshes without a word to the delegate.
TEST (SyncAnimationView, AWideRingEndsAndLeavingSyncStopsIt)
{
    ui::Clock::shared().setManual (true);
    for (const double width : { 500.0, 600.0 })
    {
        SyncAnimationView ring ({ 0.0, 0.0, width, width }, juce::Colours::red, 500.0);
        EXPECT_TRUE (std::isfinite (ring.minusAlpha_)) << width;
        EXPECT_GT (ring.minusAlpha_, 0.0) << width;
    }
    EXPECT_DOUBLE_EQ (SyncAnimationView ({ 0.0, 0.0, 336.0, 336.0 }, juce::Colours::red, 1000.0).minusAlpha_, 0.5 / 166.0);

    auto cover = std::make_shared<ui::View> (ui::Rect { 0.0, 0.0, 168.0, 168.0 });
    auto ring = std::make_shared<SyncAnimationView> (ui::Rect { 0.0, 0.0, 168.0, 168.0 }, juce::Colours::blue, 500.0);
    Ending delegate;
    ring->delegate = &delegate;
    bool synced = true;
    ring->anyDeckSynced = [&synced] { return synced; };
    cover->addSubview (ring);
    ring->startAnimating();
    ui::Clock::shared().advance (0.2);
    EXPECT_GT (ring->width(), 168.0);
    EXPECT_EQ (ring->superview(), cover.get());
    synced = false;
    ui::Clock::shared().advance (0.05);
    EXPECT_EQ (ring->superview(), nullptr);
    EXPECT_EQ (delegate.ends, 0);
}
