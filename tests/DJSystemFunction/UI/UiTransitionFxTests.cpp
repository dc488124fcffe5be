#include "BridgeTestRig.h"

#include "Source/DJ/DjEffector/AbstractFxUnit.h"
#include "Source/DJSystemFunction/UI/djplay_UiTransitionFx.h"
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
        transition().crossFaderMoved (-1.0f);
        transition().selectTransitionFx (0);
        ASSERT_TRUE (committed (0));
        transition().setOnOff (true);
        transition().crossFaderMoved (-0.5f);
        ASSERT_TRUE (transition().isCountingDown());
    }
    std::pair<float, float> saved[2];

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
    transition.crossFaderMoved (-1.0f);
    transition.selectTransitionFx (8);
    ASSERT_TRUE (r.committed (8));
    transition.setOnOff (true);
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
    r.settle (8);
    EXPECT_EQ (r.state (1).getPlayMode() & 0x110u, 0x110u);
    EXPECT_EQ (r.state (0).getPlayMode() & 0x110u, 0x10u);
    // Each deck has its own vinyl speeds back.
    EXPECT_EQ (r.vinyl (0), r.saved[0]);
    EXPECT_EQ (r.vinyl (1), r.saved[1]);

    // Back to the outgoing edge: waiting again.
    transition.crossFaderMoved (-1.0f);
    EXPECT_EQ (transition.getState(), 1);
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
