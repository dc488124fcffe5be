#include "Source/controller/BlinkManager.h"
#include "Source/controller/DeviceComponent.h"
#include "Source/controller/ScriptedController.h"
#include "Source/controller/TransitionLedManager.h"

#include <gtest/gtest.h>

using namespace djplay;

namespace
{
// Every report as (tick, state).
struct TickRecorder : BlinkCallback
{
    int tick = 0;
    std::vector<std::pair<int, int>> reports;
    void onBlink (const void*, int state) override { reports.emplace_back (tick, state); }
};

std::vector<std::pair<int, int>> run (BlinkManager& manager, TickRecorder& recorder, int ticks)
{
    for (recorder.tick = 0; recorder.tick < ticks; ++recorder.tick)
        manager.tick();
    return recorder.reports;
}
} // namespace

TEST (BlinkManager, FiniteBlinkRunsItsPeriodsThenReportsItsEndState)
{
    BlinkManager manager;
    TickRecorder recorder;
    int key = 0;
    manager.setBlink (&key, 300, &recorder, 4, 1, 0);
    const std::vector<std::pair<int, int>> expected { { 0, 1 },  { 15, 2 }, { 30, 1 }, { 45, 2 }, { 60, 1 },
                                                      { 75, 2 }, { 90, 1 }, { 105, 2 }, { 120, 2 } };
    EXPECT_EQ (run (manager, recorder, 200), expected);
}

TEST (BlinkManager, EndlessBlinksFollowTheCommonCounter)
{
    BlinkManager manager;
    TickRecorder recorder;
    int early = 0, late = 0;
    manager.setBlink (&early, 500, &recorder, -1, 1, 0);
    for (recorder.tick = 0; recorder.tick < 10; ++recorder.tick)
        manager.tick();
    // A blink started later flashes together with the first.
    manager.setBlink (&late, 500, &recorder, -1, 0, 0);
    for (; recorder.tick < 110; ++recorder.tick)
        manager.tick();
    const std::vector<std::pair<int, int>> expected { { 0, 1 },  { 25, 2 }, { 25, 2 }, { 50, 1 }, { 50, 1 },
                                                      { 75, 2 }, { 75, 2 }, { 100, 1 }, { 100, 1 } };
    EXPECT_EQ (recorder.reports, expected);
}

TEST (BlinkManager, EdgeCountsAndRemovals)
{
    BlinkManager manager;
    TickRecorder recorder, other;
    int a = 0, b = 0;
    manager.setBlink (&a, 300, &recorder, 0, 1, 1); // repeat 0: the end state at once
    manager.setBlink (&b, 300, &other, -1, 1, 0);
    EXPECT_EQ (run (manager, recorder, 50), (std::vector<std::pair<int, int>> { { 0, 1 } }));
    manager.removeCallback (&recorder);
    EXPECT_FALSE (manager.isBlinking (&a));
    EXPECT_TRUE (manager.isBlinking (&b));
    manager.removeBlink (&b);
    EXPECT_FALSE (manager.isBlinking (&b));
}

// A manager ticked by its own timer runs it only while a blink has a state
// left to report: each way of giving it work starts it, and it stops once the
// last report is made or the last blink goes. The ticks are the test's own;
// the timer's own calls would need the message loop, which nothing runs here.
TEST (BlinkManager, TimerRunsOnlyWhileABlinkHasStatesToReport)
{
    BlinkManager manager (BlinkManager::Ticks::byTimer);
    TickRecorder recorder, other;
    int finite = 0, endless = 0, gone = 0;
    EXPECT_FALSE (manager.isTicking());
    EXPECT_FALSE (manager.needsTicks());

    // A finite blink wakes the timer, which stops after its end state.
    manager.setBlink (&finite, 100, &recorder, 2, 1, 0);
    EXPECT_TRUE (manager.isTicking());
    int ticks = 0;
    for (; manager.isTicking() && ticks < 100; ++ticks, ++recorder.tick)
        manager.tick();
    EXPECT_EQ (ticks, 21);
    const std::vector<std::pair<int, int>> expected { { 0, 1 }, { 5, 2 }, { 10, 1 }, { 15, 2 }, { 20, 2 } };
    EXPECT_EQ (recorder.reports, expected);
    EXPECT_TRUE (manager.isBlinking (&finite));
    EXPECT_FALSE (manager.needsTicks());

    // Setting the ended blink again wakes it, as does an endless one, which
    // keeps it running until it is removed; removing a callback's blinks
    // stops it too.
    manager.setBlink (&finite, 100, &recorder, 1, 1, 0);
    EXPECT_TRUE (manager.isTicking());
    for (int i = 0; i < 20; ++i)
        manager.tick();
    EXPECT_FALSE (manager.isTicking());
    manager.setBlink (&endless, 100, &other, -1, 1, 0);
    for (int i = 0; i < 200; ++i)
        manager.tick();
    EXPECT_TRUE (manager.isTicking());
    manager.removeBlink (&endless);
    EXPECT_FALSE (manager.isTicking());
    manager.setBlink (&gone, 100, &other, -1, 1, 0);
    EXPECT_TRUE (manager.isTicking());
    manager.removeCallback (&other);
    EXPECT_FALSE (manager.isTicking());
    EXPECT_TRUE (manager.isBlinking (&finite));
}

// A manager its owner ticks never runs a timer of its own.
TEST (BlinkManager, OwnerTickedManagerRunsNoTimer)
{
    BlinkManager manager;
    TickRecorder recorder;
    int key = 0;
    manager.setBlink (&key, 100, &recorder, -1, 1, 0);
    EXPECT_TRUE (manager.needsTicks());
    EXPECT_FALSE (manager.isTicking());
}

TEST (TransitionLed, RampFallsByStepAndWrapsToTheTop)
{
    ScriptedController controller ("KZT-410");
    controller.connect();
    DeviceComponent led (0, "TransitionFxLed", true);
    auto& transition = TransitionLedManager::getInstance();
    transition.setTarget (&led);
    transition.topLevel = transition.level = 80;
    transition.bottomLevel = 20;
    transition.offLevel = 20;
    transition.step = 20;
    for (int i = 0; i < 8; ++i)
        transition.onBlink (&led, i % 2 == 0 ? 1 : 2);
    std::vector<int> sent;
    for (const auto& output : controller.takeOutputs())
        if (output.element == "TransitionFxLed")
            sent.push_back (output.value);
    EXPECT_EQ (sent, (std::vector<int> { 80, 20, 60, 20, 40, 20, 80, 20 }));
    transition.setTarget (nullptr);
}
