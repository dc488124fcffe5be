#include "BridgeTestRig.h"

#include "Source/DJ/DjEffector/AbstractFxUnit.h"
#include "Source/DJSystemFunction/UI/djplay_UiTransitionFx.h"
#include "Source/controller/BlinkManager.h"
#include "Source/controller/ScriptedController.h"
#include "Source/controller/TransitionLedManager.h"
#include "Source/mixer/DjMixerUnit.h"

namespace
{
struct TransitionRig : bridgetest::BridgeRig
{
    djplay::UiTransitionFx& transition() { return *manager->getTransition(); }
    bool until (const std::function<bool()>& done, int timeoutMs = 5000)
    {
        return testkit::pumpMessagesUntil (
            [&] {
                rig.render (2);
                return done();
            },
            timeoutMs);
    }
    std::pair<float, float> vinyl (int index) { return { state (index).getVinylSpeedPerMs (true), state (index).getVinylSpeedPerMs (false) }; }
    // Deck 0 at 126 BPM, deck 1 at 120, each with vinyl speeds of its own,
    // the crossfader on deck 0's side, ROLL CUT IN switched on, then the
    // crossfader moved off the edge: the countdown runs.
    void startCutIn (bool playing)
    {
        load (0, 126.0);
        load (1, 120.0);
        deck (0).adjustVinylSpeed (0.5f, 0.25f);
        deck (1).adjustVinylSpeed (2.0f, 4.0f);
        settle();
        saved[0] = vinyl (0);
        saved[1] = vinyl (1);
        ASSERT_NE (saved[0], saved[1]);
        if (playing)
        {
            player (0).eventPlay();
            ASSERT_TRUE (until ([&] { return (state (0).getPlayMode() & 0x110u) == 0x110u; }));
        }
        switchOn (0);
        ASSERT_FALSE (::testing::Test::HasFatalFailure());
        transition().crossFaderMoved (-0.5f);
        ASSERT_TRUE (transition().isCountingDown());
    }
    std::pair<float, float> saved[2];

    // The crossfader on deck 0's side, `type` chosen and switched on.
    void switchOn (int type)
    {
        transition().crossFaderMoved (-1.0f);
        transition().selectTransitionFx (type);
        ASSERT_TRUE (committed (type));
        transition().setOnOff (true);
    }

    bool committed (int type)
    {
        return until ([&] { return transition().getComp (0)->getCommittedType() == type
                                && transition().getComp (1)->getCommittedType() == type; });
    }
};
} // namespace

TEST (UiTransitionFx, RollShortensAsTheCrossfaderCrosses)
{
    TransitionRig r;
    auto& transition = r.transition();
    transition.selectTransitionFx (0);
    ASSERT_TRUE (r.committed (0));
    auto& unit = transition.getComp (0)->getUnit();
    struct Case { float x; vqxfrm::BeatFraction beat; };
    for (const auto& c : { Case { -0.7f, { 1, 2 } }, Case { -0.3f, { 1, 4 } }, Case { 0.2f, { 1, 8 } }, Case { 0.8f, { 1, 16 } } })
    {
        transition.crossFaderMoved (c.x);
        r.settle(); // the layer takes the beat on the audio thread
        EXPECT_EQ (unit.getBeat (1), c.beat) << c.x;
    }
    // Channel 1 mirrors it.
    transition.crossFaderMoved (0.6f);
    r.settle();
    EXPECT_EQ (transition.getComp (1)->getUnit().getBeat (1), (vqxfrm::BeatFraction { 1, 2 }));
}

TEST (UiTransitionFx, EchoOutMutesTheOutgoingChannelPastAQuarter)
{
    TransitionRig r;
    auto& transition = r.transition();
    auto& mixer = *r.engine.getSystem()->getMixer();
    r.switchOn (8);
    ASSERT_FALSE (::testing::Test::HasFatalFailure());
    EXPECT_EQ (transition.getState(), 1);
    EXPECT_EQ (transition.getOutgoingDeck(), 0);
    for (const auto& [x, muted] : { std::pair { -0.3f, false }, std::pair { -0.25f, true }, std::pair { 0.5f, true },
                                    std::pair { -0.6f, false }, std::pair { 0.9f, true }, std::pair { 1.0f, false } })
    {
        transition.crossFaderMoved (x);
        r.settle();
        EXPECT_EQ (mixer.isChannelMuted (0), muted) << x;
    }
    // At the far edge deck 1 becomes the outgoing deck.
    EXPECT_EQ (transition.getState(), 1);
    EXPECT_EQ (transition.getOutgoingDeck(), 1);
}

TEST (UiTransitionFx, CutInParksNudgesAndCutsTheIncomingDeckIn)
{
    TransitionRig r;
    r.startCutIn (true);
    ASSERT_FALSE (::testing::Test::HasFatalFailure());
    auto& transition = r.transition();
    // Three beats at 126 BPM.
    EXPECT_EQ ((int) (transition.getBeatLengthMs() * 3.0f), 1428);
    ASSERT_TRUE (r.until ([&] { return transition.getState() == 4; }, 10000));
    // The nudges' four flashes give way to the steady cut-done lamp.
    EXPECT_FALSE (djplay::BlinkManager::getInstance().isBlinking (&transition.getLedElement()));
    EXPECT_EQ (transition.getLedElement().getLastValue(), 30);
    r.settle (8);
    EXPECT_EQ (r.state (1).getPlayMode() & 0x110u, 0x110u);
    EXPECT_EQ (r.state (0).getPlayMode() & 0x110u, 0x10u);
    // Each deck has its own vinyl speeds back.
    EXPECT_EQ (r.vinyl (0), r.saved[0]);
    EXPECT_EQ (r.vinyl (1), r.saved[1]);

    // Back to the outgoing edge: waiting again, and the next run blinks.
    transition.crossFaderMoved (-1.0f);
    EXPECT_EQ (transition.getState(), 1);
    transition.crossFaderMoved (-0.5f);
    EXPECT_TRUE (djplay::BlinkManager::getInstance().isBlinking (&transition.getLedElement()));
}

TEST (UiTransitionFx, ReturningBeforeTheCountdownEndsRestoresBothDecks)
{
    TransitionRig r;
    r.startCutIn (false);
    ASSERT_FALSE (::testing::Test::HasFatalFailure());
    r.settle();
    r.transition().crossFaderMoved (-1.0f);
    EXPECT_FALSE (r.transition().isCountingDown());
    r.settle();
    EXPECT_EQ (r.vinyl (0), r.saved[0]);
    EXPECT_EQ (r.vinyl (1), r.saved[1]);
}

namespace
{
// Deck 0 at `bpm`, a controller connected to watch the transition LED, and
// `type` switched on with the crossfader on deck 0's side.
struct LedRig : TransitionRig
{
    LedRig (int type, double bpm)
    {
        load (0, bpm);
        settle();
        controller.connect();
        testkit::pumpMessages (20);
        switchOn (type);
    }
    djplay::ScriptedController controller { "KZT-410" };
};

// The transition LED's values over `ticks` blink ticks as (tick, value),
// ticking the process-wide blink manager by hand: no messages are pumped
// meanwhile, so its own timer stays still.
std::vector<std::pair<int, int>> ledOverTicks (djplay::ScriptedController& controller, int ticks)
{
    std::vector<std::pair<int, int>> values;
    for (int tick = 0; tick < ticks; ++tick)
    {
        djplay::BlinkManager::getInstance().tick();
        for (const auto& output : controller.takeOutputs())
            if (output.element == "TransitionFx")
                values.emplace_back (tick, output.value);
    }
    return values;
}

// Blinking between `lit` and `off`: lit for `litTicks`, then off for
// `offTicks`. The first value may come mid-period (a new period or level).
void expectBlink (const std::vector<std::pair<int, int>>& values, int lit, int off, int litTicks, int offTicks)
{
    ASSERT_GE (values.size(), 5u);
    for (size_t i = 2; i < values.size(); ++i)
    {
        const bool wasLit = values[i - 1].second == lit;
        EXPECT_EQ (values[i - 1].second, wasLit ? lit : off) << i;
        EXPECT_EQ (values[i].second, wasLit ? off : lit) << i;
        EXPECT_EQ (values[i].first - values[i - 1].first, wasLit ? litTicks : offTicks) << i;
    }
}
} // namespace

TEST (UiTransitionFx, RollLedBlinksInTimeWithTheOutgoingDeck)
{
    LedRig r (0, 126.0);
    ASSERT_FALSE (::testing::Test::HasFatalFailure());
    auto& controller = r.controller;
    auto& transition = r.transition();
    EXPECT_EQ (controller.lastOutput (0, "TransitionFx").value, 100);
    auto& blinks = djplay::BlinkManager::getInstance();
    EXPECT_FALSE (blinks.isBlinking (&transition.getLedElement()));
    controller.takeOutputs();

    // A beat of 476 ms at 126 BPM; the blink runs twice the roll's length in
    // the blink manager's 10 ms ticks, dimmer when faster.
    struct Case { float x; int periodMs, level; };
    for (const auto& c : { Case { -0.3f, 238, 50 }, Case { 0.2f, 119, 20 } })
    {
        transition.crossFaderMoved (c.x);
        EXPECT_EQ (transition.getState(), 2);
        EXPECT_EQ (djplay::TransitionLedManager::getInstance().periodMs, c.periodMs) << c.x;
        const int ticks = c.periodMs / djplay::BlinkManager::kTickMs;
        expectBlink (ledOverTicks (controller, 4 * ticks), c.level, 0, ticks / 2, ticks - ticks / 2);
    }

    // Back at the edge: steady again.
    transition.crossFaderMoved (-1.0f);
    EXPECT_FALSE (blinks.isBlinking (&transition.getLedElement()));
    EXPECT_EQ (controller.lastOutput (0, "TransitionFx").value, 100);
    transition.crossFaderMoved (-0.3f);
    EXPECT_TRUE (blinks.isBlinking (&transition.getLedElement()));
    // A controller leaving ends the blink.
    controller.disconnect();
    EXPECT_FALSE (blinks.isBlinking (&transition.getLedElement()));
    transition.setOnOff (false);
}

TEST (UiTransitionFx, EchoOutLedFlashesFourTimesOncePerZone)
{
    LedRig r (8, 120.0);
    ASSERT_FALSE (::testing::Test::HasFatalFailure());
    auto& controller = r.controller;
    auto& transition = r.transition();
    // Before the quarter: the steady blink at half a beat (250 ms snaps to 80).
    transition.crossFaderMoved (-0.5f);
    controller.takeOutputs();
    expectBlink (ledOverTicks (controller, 100), 80, 0, 12, 13);

    // Past it: four falling flashes of half a beat, then off.
    transition.crossFaderMoved (0.0f);
    std::vector<int> values;
    for (const auto& [tick, value] : ledOverTicks (controller, 300))
        values.push_back (value);
    EXPECT_EQ (values, (std::vector<int> { 100, 20, 80, 20, 60, 20, 40, 20 }));
    // Moving on in the same zone starts nothing new.
    transition.crossFaderMoved (0.5f);
    EXPECT_TRUE (ledOverTicks (controller, 300).empty());
    transition.setOnOff (false);
}
