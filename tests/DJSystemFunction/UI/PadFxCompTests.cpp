/*
 * Drives the pad effects of a bridge rig, through a scripted controller or by direct calls, and
 * checks both the pads' own on/off state and the effect unit behind them. Most tests assign
 * choices to pads with setFxButton, switch pads on and off, and read the result by layer of the
 * unit. The unit follows only as audio is rendered and messages are pumped, so the tests wait with
 * until or settle before they read it.
 */
#include "BridgeTestRig.h"

#include "Source/DJ/DjEffector/AbstractFxUnit.h"
#include "Source/DJSystemFunction/UI/djplay_PadFxComp.h"
#include "Source/DJSystemFunction/UI/djplay_UiEffecter.h"
#include "Source/controller/ScriptedController.h"

namespace
{
struct PadRig : bridgetest::BridgeRig
{
    djplay::PadFxComp& pads() { return *manager->getEffecter()->getPadComp (0); }
    vqxfrm::AbstractFxUnit& unit() { return pads().getUnit(); }
    // Renders two blocks before each look at the condition, because pumping messages alone would
    // not move the audio side on. The result is false if the condition never came true, so callers
    // assert it.
    bool until (const std::function<bool()>& done)
    {
        return testkit::pumpMessagesUntil ([&] {
            rig.render (2);
            return done();
        });
    }
};
// A choice is a position in the pads' list, not an effect number: choice 1 selects effect 5, as
// the table in the last test shows.
constexpr int kFilterChoice = 1, kReverbChoice = 4, kBackSpinChoice = 16, kSlipLoopChoice = 0;
constexpr int kFilterEffect = 5;
} // namespace

TEST (PadFxComp, AFilterPadRunsItsBeatAndLevelOnceReady)
{
    PadRig r;
    r.manager->getEffecter()->setFxButton (0, 0, kFilterChoice, -1);
    djplay::ScriptedController controller ("KZT-410");
    controller.connect();
    testkit::pumpMessages (20);
    controller.press (1, "PAD1_PadFx1");
    testkit::pumpMessages (20);
    EXPECT_TRUE (r.pads().isPadFxOn (0));
    // The pad reports on before the unit has to, so the wait covers both the selected effect and
    // its running state.
    ASSERT_TRUE (r.until ([&] { return r.unit().getSelectedEffect (0) == kFilterEffect && r.unit().isOn (0); }));
    EXPECT_EQ (r.unit().getBeat (0), (vqxfrm::BeatFraction { 4, 1 }));
    EXPECT_NEAR (r.unit().getParameter (0, 0), 0.5f, 1e-3);
    EXPECT_EQ (controller.lastOutput (1, "PAD1_PadFx1").value, 9);
    controller.release (1, "PAD1_PadFx1");
    ASSERT_TRUE (r.until ([&] { return ! r.unit().isOn (0); }));
    EXPECT_EQ (controller.lastOutput (1, "PAD1_PadFx1").value, 0);
    controller.disconnect();
}

TEST (PadFxComp, PadsOfOneBeatEffectHandOverAndReverbPadsRestart)
{
    PadRig r;
    auto& effecter = *r.manager->getEffecter();
    auto& pads = r.pads();
    // Two FILTER pads with beats 1/2 and 2 (beat table indexes 4 and 7).
    effecter.setFxButton (0, 0, kFilterChoice, 4);
    effecter.setFxButton (0, 1, kFilterChoice, 7);
    pads.setPadFxOnOff (0, true);
    ASSERT_TRUE (r.until ([&] { return r.unit().isOn (0); }));
    std::vector<int> changes;
    struct Probe : vqxfrm::IDjEffectStateListener
    {
        // State changes are noted with 100 added, so a state change of layer 0 reads 100 and
        // cannot be mistaken for an effect change of layer 0.
        std::vector<int>* seen;
        void onFxChanged (int layer) override { seen->push_back (layer); }
        void onFxStateChanged (int layer) override { seen->push_back (100 + layer); }
    } probe;
    probe.seen = &changes;
    // Added only once the first pad's effect runs, so that its own start is not noted and any
    // entry must come from the handover.
    r.unit().addListener (&probe);
    pads.setPadFxOnOff (1, true);
    r.settle();
    // Both FILTER pads use layer 0: the second pad changes the beat from 1/2 to 2 in place, and
    // the first pad gives up its on state.
    EXPECT_EQ (r.unit().getBeat (0), (vqxfrm::BeatFraction { 2, 1 }));
    EXPECT_TRUE (r.unit().isOn (0));
    EXPECT_TRUE (changes.empty()) << "the running effect was restarted";
    EXPECT_FALSE (pads.isPadFxOn (0));
    EXPECT_TRUE (pads.isPadFxOn (1));
    pads.setPadFxOnOff (1, false);
    r.settle();
    // Pad 0 was never switched off by the test, so releasing pad 1 gives it the layer back with
    // its own beat of 1/2.
    EXPECT_EQ (r.unit().getBeat (0), (vqxfrm::BeatFraction { 1, 2 }));
    EXPECT_TRUE (pads.isPadFxOn (0));
    pads.setPadFxOnOff (0, false);

    // REVERB pads (room size first): the first stops, the second starts
    // afresh with its own room.
    r.unit().removeListener (&probe);
    // For REVERB pads the last argument is the room size, not a beat index; 30 and 80 differ so
    // that the takeover shows in the unit's parameter 1.
    effecter.setFxButton (0, 2, kReverbChoice, 30);
    effecter.setFxButton (0, 3, kReverbChoice, 80);
    pads.setPadFxOnOff (2, true);
    ASSERT_TRUE (r.until ([&] { return r.unit().isOn (2); }));
    r.settle();
    const float firstRoom = r.unit().getParameter (2, 1);
    // Pad 3 takes over layer 2 from pad 2, so the layer is on again afterwards while pad 2 itself
    // reports off.
    pads.setPadFxOnOff (3, true);
    r.settle();
    EXPECT_FALSE (pads.isPadFxOn (2));
    EXPECT_TRUE (pads.isPadFxOn (3));
    EXPECT_TRUE (r.unit().isOn (2));
    EXPECT_NE (r.unit().getParameter (2, 1), firstRoom);
}

TEST (PadFxComp, ABackSpinPadStopsTheHeldPads)
{
    PadRig r;
    auto& effecter = *r.manager->getEffecter();
    auto& pads = r.pads();
    effecter.setFxButton (0, 0, kFilterChoice, -1);
    effecter.setFxButton (0, 1, kReverbChoice, -1);
    effecter.setFxButton (0, 7, kBackSpinChoice, -1);
    pads.setPadFxOnOff (0, true);
    pads.setPadFxOnOff (1, true);
    ASSERT_TRUE (r.until ([&] { return r.unit().isOn (0) && r.unit().isOn (1); }));
    pads.setPadFxOnOff (7, true);
    // The back spin of pad 7 runs on layer 8, apart from the layers 0 and 1 of the held pads,
    // which have to go off.
    ASSERT_TRUE (r.until ([&] { return ! r.unit().isOn (0) && ! r.unit().isOn (1) && r.unit().isOn (8); }));
    EXPECT_FALSE (pads.isPadFxOn (0));
    EXPECT_FALSE (pads.isPadFxOn (1));
    // Other pads wait for the release.
    pads.setPadFxOnOff (0, true);
    EXPECT_FALSE (pads.isPadFxOn (0));
    pads.setPadFxOnOff (7, false);
    EXPECT_FALSE (pads.isPadFxOn (7));
}

TEST (PadFxComp, TheSlipLoopPadLoopsTheDeckWhileHeld)
{
    PadRig r;
    r.load (0, 120.0);
    r.player (0).eventPlay();
    r.settle (20);
    r.manager->getEffecter()->setFxButton (0, 0, kSlipLoopChoice, -1);
    r.pads().setPadFxOnOff (0, true);
    // This choice acts on the deck instead of the unit, so the waits watch the deck's loop state.
    ASSERT_TRUE (r.until ([&] { return r.state (0).isLooping(); }));
    const auto loop = r.state (0).getRunningLoop (false);
    EXPECT_NEAR (loop.getOutPointMs() - loop.getInPointMs(), 500, 2); // one beat at 120 BPM
    EXPECT_EQ (r.unit().getSelectedEffect (0), -1); // no effect asked for
    r.pads().setPadFxOnOff (0, false);
    ASSERT_TRUE (r.until ([&] { return ! r.state (0).isLooping(); }));
}

TEST (PadFxComp, EachChoiceTakesItsEffectRecord)
{
    PadRig r;
    // Indexed by choice, so the order matters. If kNumChoices grows without a number added here,
    // the missing entry is 0 and the comparison uses that.
    const int numbers[djplay::PadFxComp::kNumChoices] { 28, 5, 6, 1, 3, 2, 7, 10, 4, 22, 26, 19, 23, 24, 25, 29, 31, 30 };
    for (int choice = 0; choice < djplay::PadFxComp::kNumChoices; ++choice)
    {
        r.pads().selectPadFx (0, choice, -1);
        EXPECT_EQ (r.pads().getPadEffectId (0), numbers[choice]) << "choice " << choice;
    }
}
