#include "BridgeTestRig.h"

#include "Source/DJSystemFunction/UI/djplay_UiTimer.h"
#include "Source/controller/ScriptedController.h"

#include <atomic>
#include <set>

namespace
{
// Counts the UI timer's ticks (on the timer's thread).
struct TickCounter : djplay::UiTimerCallback
{
    void onUiTimer (std::uint32_t) override { ticks.fetch_add (1, std::memory_order_relaxed); }
    std::atomic<int> ticks { 0 };
};

int jogRing (djplay::ScriptedController& controller)
{
    return controller.lastOutput (1, "JogPlayPauseIndicator").value;
}
} // namespace

// While a controller is connected the UI timer ticks the UI players, and the
// jog ring follows the deck's position; disconnected, nothing ticks.
TEST (UiTimer, TicksTheJogRingWhileAControllerIsConnected)
{
    bridgetest::BridgeRig bridge;
    bridge.load (0, 120.0);
    auto& player = bridge.player (0);
    TickCounter counter;
    djplay::UiTimer::getInstance().addListener (&counter);
    djplay::ScriptedController controller ("KZT-410");
    controller.connect();
    EXPECT_TRUE (djplay::UiTimer::getInstance().isRunning());
    // The ring at 1,000 ms points at 262 degrees, at 500 ms at 162.
    for (const auto& msAndAngle : { std::pair { 1000, 262 }, std::pair { 500, 162 } })
    {
        const int ms = msAndAngle.first;
        const int angle = msAndAngle.second;
        bridge.deck (0).movePlayPositionMs (&player, ms, false);
        for (int i = 0; i < 100 && bridge.state (0).getElapsedTimeMs (false) != ms; ++i)
            bridge.settle (1);
        EXPECT_TRUE (testkit::pumpMessagesUntil ([&] { return jogRing (controller) == angle; })) << ms;
    }
    // Playing, the ring turns.
    player.eventPlay();
    std::set<int> seen;
    EXPECT_TRUE (testkit::pumpMessagesUntil ([&] {
        bridge.rig.render (8);
        seen.insert (jogRing (controller));
        return seen.size() >= 5;
    }));
    controller.disconnect();
    EXPECT_FALSE (djplay::UiTimer::getInstance().isRunning());
    const int ticks = counter.ticks.load();
    EXPECT_GT (ticks, 0);
    testkit::pumpMessages (50);
    EXPECT_EQ (counter.ticks.load(), ticks);
    djplay::UiTimer::getInstance().removeListener (&counter);
}

// Connections come and go while the timer ticks a playing deck's ring; no
// start or stop ever waits on a tick that waits for this thread.
TEST (UiTimer, ThousandConnectionsAndDisconnectionsNeverDeadlock)
{
    bridgetest::BridgeRig bridge;
    bridge.load (0, 120.0, 60.0);
    bridge.player (0).eventPlay();
    bridge.settle();
    TickCounter counter;
    djplay::UiTimer::getInstance().addListener (&counter);
    djplay::ScriptedController controller ("KZT-410");
    for (int cycle = 0; cycle < 1000; ++cycle)
    {
        controller.connect();
        bridge.rig.render (1);
        if (cycle % 100 == 0)
            testkit::pumpMessagesUntil ([&, from = counter.ticks.load()] { return counter.ticks.load() > from; });
        controller.disconnect();
    }
    EXPECT_FALSE (djplay::UiTimer::getInstance().isRunning());
    EXPECT_GE (counter.ticks.load(), 10);
    djplay::UiTimer::getInstance().removeListener (&counter);
}

// The map's "JogIndicatorInterval" byte sets how often the ring follows:
// byte 40 every 5th tick, 200 (over the 128 limit) and none every 16th.
TEST (UiTimer, TheIntervalByteSetsEveryHowManyTicksTheRingFollows)
{
    struct Case
    {
        int byte; // -1: the map has none
        int interval;
    };
    const Case cases[] = { { 40, 5 }, { 200, 16 }, { -1, 16 } };
    bridgetest::BridgeRig bridge;
    bridge.load (0, 120.0);
    auto& player = bridge.player (0);
    for (const auto& k : cases)
    {
        djplay::ScriptedController controller ("KZT-410");
        if (k.byte >= 0)
            controller.setMapValue ("JogIndicatorInterval", k.byte);
        controller.connect();
        djplay::UiTimer::getInstance().stop(); // the ticks come from here
        EXPECT_EQ (player.getJogIndicatorInterval(), k.interval) << k.byte;
        controller.takeOutputs();
        std::vector<std::uint32_t> updated;
        for (std::uint32_t tick = 0; tick <= (std::uint32_t) k.interval * 2; ++tick)
        {
            // A position that differs from the last update's at every
            // update, so that each one shows.
            const int ms = 500 + (int) (tick % 7) * 100;
            bridge.deck (0).movePlayPositionMs (&player, ms, false);
            for (int i = 0; i < 100 && bridge.state (0).getElapsedTimeMs (false) != ms; ++i)
                bridge.settle (1);
            player.onUiTimer (tick);
            for (const auto& output : controller.takeOutputs())
                if (output.deviceNumber == 1 && output.element == "JogPlayPauseIndicator")
                    updated.push_back (tick);
        }
        const std::vector<std::uint32_t> expected { 0u, (std::uint32_t) k.interval, (std::uint32_t) k.interval * 2 };
        EXPECT_EQ (updated, expected) << k.byte;
        controller.disconnect();
    }
}
