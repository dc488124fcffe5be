/*
 * Checks the path from controller and screen through the UI mixer's components to the engine's
 * mixer unit, and the reports that come back to the delegate and the controller's lamps.
 * Controller values are 14-bit numbers from 0 to 16383, which the components turn into engine
 * values from 0 to 1, while the screens use positions from -1 to 1. Controller input is handled on
 * the message loop, so the tests pump messages after sending and before reading. Two further tests
 * cover the audible crossfader curve and the deletion of the manager while work is queued.
 */
#include "BridgeTestRig.h"

#include "Source/DJSystemFunction/UI/DJSystemFunction.h"
#include "Source/DJSystemFunction/UI/djplay_ChannelFaderComp.h"
#include "Source/DJSystemFunction/UI/djplay_CrossFaderComp.h"
#include "Source/DJSystemFunction/UI/djplay_MixerControlComp.h"
#include "Source/DJSystemFunction/UI/djplay_UiMixer.h"
#include "Source/controller/ScriptedController.h"
#include "Source/mixer/DjMixerUnit.h"
#include "Source/mixer/MixerCurves.h"

#include "support/Signals.h"

#include <cmath>

namespace
{
struct MixerRig : bridgetest::BridgeRig
{
    djplay::UiMixer& mixer() { return *manager->getMixer(); }
    vqxfrm::DjMixerUnit& unit() { return *engine.getSystem()->getMixer(); }
};
} // namespace

TEST (UiMixer, InitialiseSetsTheMixersStartValues)
{
    MixerRig r;
    r.settle();
    auto& unit = r.unit();
    for (int channel = 0; channel < 2; ++channel)
    {
        EXPECT_FLOAT_EQ (unit.getChannelFader (channel), 1.0f) << channel;
        // Sides 1 and 2 are the mixer's A (0) and B (1).
        EXPECT_EQ (unit.getCrossFaderAssign (channel), channel) << channel;
    }
    // The centre falls between two steps: 0.5 * 1023 = 511.5, so the mixer holds step 511 or 512,
    // either of them half a step away. An exact comparison would fail.
    EXPECT_NEAR (unit.getCrossFader(), 0.5f, 0.5f / 1023.0f); // in 1,024 steps
    EXPECT_EQ (unit.getEqualizerMode(), 3);
    // The default curve setting 1: (true, 18).
    EXPECT_EQ (unit.getCrossFaderCurveType(), 1);
    EXPECT_EQ (unit.getCrossFaderCurve(), 18);
}

TEST (UiMixer, ControllerValuesMapToTheEngine)
{
    MixerRig r;
    djplay::ScriptedController controller ("KZT-410");
    controller.connect();
    testkit::pumpMessages (20);
    controller.value (1, "EQHigh", 8192);
    controller.value (1, "Gain", 8192);
    testkit::pumpMessages (20);
    auto& strip = *r.mixer().getChannel (0);
    // The EQ maps the controller's centre 8192 to exactly 0.5, while the trim below divides by the
    // full range and lands slightly above it.
    EXPECT_EQ (strip.getEq().getLastSent (0), 0.5);
    EXPECT_EQ (strip.getTrimLastSent(), 8192.0 / 16383.0);
    EXPECT_NEAR (strip.getTrimLastSent(), 0.500031, 5e-7);
    // The screens hear where the sliders went: EQ high of channel 0 is id 7,
    // trim id 3, both at the centre (-1..1).
    const auto messages = r.delegate.take();
    EXPECT_NE (std::find (messages.begin(), messages.end(), "slider 7 0.000000"), messages.end());
    // The trim's small offset doubles on the screen's scale: 8192 / 16383 * 2 - 1 is about
    // 0.000061, so this text differs from the EQ's plain zero.
    EXPECT_NE (std::find (messages.begin(), messages.end(), "slider 3 " + std::to_string ((float) (8192.0 / 16383.0 * 2.0 - 1.0))),
               messages.end());
    controller.disconnect();
}

TEST (UiMixer, JumpProtectionKeepsAQuarterAroundTheValueLastSent)
{
    MixerRig r;
    djplay::ScriptedController controller ("KZT-410");
    controller.connect();
    testkit::pumpMessages (20);
    auto& fader = *r.mixer().getChannelFader (0);
    struct Case { int value; bool protection; bool taken; };
    // With the fader at 0.6, protection accepts 0.35 to 0.85. In controller values these limits
    // are 5734.05 and 13925.55, so 5734 and 13926 are the nearest whole values refused, and 5735
    // and 13925 the nearest taken. The last two cases jump to the ends with protection off.
    const Case cases[] = { { 5734, true, false }, { 5735, true, true }, { 13925, true, true }, { 13926, true, false },
                           { 16383, false, true }, { 0, false, true } };
    for (const auto& c : cases)
    {
        // The fader at 0.6 from the screen (slider position 0.2), through
        // the same component.
        fader.setFromScreen (-1.0);
        // Screen position 0.2 becomes (0.2 + 1) / 2 = 0.6. Every case has to start from this value
        // again, because a value taken in the case before has moved the reference for the jump
        // limit.
        fader.setFromScreen (0.2);
        ASSERT_NEAR (fader.getLastSent(), 0.6, 1e-7);
        controller.setJumpProtection (c.protection);
        controller.value (1, "ChannelFader", c.value);
        testkit::pumpMessages (20);
        EXPECT_NEAR (fader.getLastSent(), c.taken ? c.value / 16383.0 : 0.6, 1e-12) << c.value;
        // The mixer takes it in 1,024 steps.
        EXPECT_NEAR (r.unit().getChannelFader (0), c.taken ? c.value / 16383.0 : 0.6, 0.5 / 1023.0 + 1e-6) << c.value;
    }
    controller.disconnect();
}

TEST (UiMixer, HeadphoneCueReportsStateThenPressAndReleaseOnly)
{
    MixerRig r;
    djplay::ScriptedController controller ("KZT-410");
    controller.connect();
    testkit::pumpMessages (20);
    r.delegate.take();
    controller.press (2, "HeadphoneCue");
    testkit::pumpMessages (20);
    EXPECT_EQ (r.delegate.take(), (std::vector<std::string> { "button 1 31 1", "pressed 1 31 1" }));
    EXPECT_TRUE (r.unit().isHeadphoneCue (1));
    EXPECT_EQ (controller.lastOutput (2, "HeadphoneCue").kind, "light");
    controller.release (2, "HeadphoneCue");
    testkit::pumpMessages (20);
    // The cue latches on the press. The release therefore reports the button's movement alone,
    // with no second "button" message, and the cue checked below is still on.
    EXPECT_EQ (r.delegate.take(), (std::vector<std::string> { "pressed 1 31 0" }));
    EXPECT_TRUE (r.unit().isHeadphoneCue (1));
    controller.disconnect();
}

TEST (UiMixer, CrossfaderThroughTheBridgeFollowsTheCurve)
{
    MixerRig r;
    const auto path = r.rig.writeTrack ("sine.wav", testkit::sine (1000.0, testkit::kInternalRate, 44100 * 10, 0.25));
    r.rig.loadDeck (0, path, 120.0);
    r.settle();
    r.player (0).eventPlay();
    r.settle (40);
    auto& crossFader = *r.mixer().getCrossFader();
    const auto& table = vqxfrm::mixercurves::crossFaderCurve (1, 18);
    // Returns the linear RMS level at a crossfader position. The first 40 blocks are thrown away
    // so that the ramp is not measured, and the decibel value is turned back into an amplitude
    // because the curve table is compared as plain ratios.
    const auto levelAt = [&] (double x) {
        crossFader.setValue (x, false);
        r.rig.render (40); // the gain ramps settle
        std::vector<float> left;
        r.rig.render (40, &left);
        return std::pow (10.0, testkit::rmsDb (left) / 20.0);
    };
    const double full = levelAt (-1.0);
    // A silent deck would make every expected level zero and let the loop below pass without
    // testing the curve.
    ASSERT_GT (full, 0.01);
    for (const double x : { -0.5, 0.0, 0.5, 1.0 })
    {
        // Picks the table entry for the position: -0.5 gives 0.25 * 1023 = 255.75, so step 256,
        // and 1.0 gives the last step, 1023.
        const int step = (int) std::lround ((x + 1.0) * 0.5 * 1023.0);
        const double expected = full * table[(size_t) step] / (double) table[0];
        EXPECT_NEAR (levelAt (x), expected, 0.02 * full + 1e-4) << x << " full " << full;
    }
}

// The UI manager goes while controller values, effect reports, pad and
// sampler notifications are still queued: none of them reaches a deleted
// component.
TEST (UiMixer, DeletingTheUiManagerWithNotificationsQueuedIsSafe)
{
    MixerRig r;
    djplay::ScriptedController controller ("KZT-410");
    controller.connect();
    testkit::pumpMessages (20);
    r.rig.render (4);
    // No messages are pumped between these sends and the reset of the manager, so the
    // notifications are still waiting when their receivers go.
    for (int value : { 1000, 9000, 16000 })
    {
        controller.value (1, "Gain", value);
        controller.value (2, "EQLow", value);
        controller.value (1, "ChannelFader", value);
        controller.value (0, "CrossFader", value);
        controller.value (0, "CFXParameterCH1", value);
    }
    controller.press (1, "HeadphoneCue");
    controller.press (1, "FX1-0Select");
    controller.press (1, "PAD1_PadFx1");
    controller.press (1, "PAD1_Sampler");
    r.rig.render (4); // effect reports queue up for the message thread
    r.manager.reset();
    testkit::pumpMessages (40);
    // The engine keeps rendering without a UI manager, which gives late effect reports a chance to
    // be raised and then delivered by the next pump.
    r.rig.render (8);
    testkit::pumpMessages (40);
    controller.disconnect();
    SUCCEED();
}
