/*
 * Puts requests to an effect unit (select, turn on or off, unload) and renders blocks in between,
 * then reads back the unit's state, the listeners' records or the output samples. A request takes
 * hold when a block is rendered, so a read before the render still sees the old state, and the
 * order of request, render and check is part of what each test proves. The two listener types keep
 * what was reported, in order. The last test builds its unit by hand, because there the
 * notification queue has to outlive the unit.
 */
#include "FxTestSupport.h"

#include "Source/Common/Tools/SystemThreadIdentifier.h"
#include "tests/support/Signals.h"
#include "tests/support/SimulatedAudioThread.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vqxfrm;
using fxtest::ProbeRig;

namespace
{
// Keeps the layer numbers in the order reported, so { 0, 0 } means two reports for layer 0, and a
// missing or doubled report fails a plain comparison.
struct CountingListener : IDjEffectStateListener
{
    void onFxChanged (int layer) override { changed.push_back (layer); }
    void onFxStateChanged (int layer) override { states.push_back (layer); }
    std::vector<int> changed, states;
};

struct CountingUnitListener : IDjEffectUnitListener
{
    void onFxChanged (int layer, int unit) override { changed.emplace_back (layer, unit); }
    void onFxStateChanged (int layer, int unit) override { states.emplace_back (layer, unit); }
    std::vector<std::pair<int, int>> changed, states;
};
} // namespace

TEST (AbstractFxUnit, SwitchingEffectsOnASineFadesTheOldOneOutIn147FramesWithoutAJump)
{
    ProbeRig rig (1, false);
    CountingListener listener;
    rig.unit.addListener (&listener);
    const auto sine = testkit::sine (1000.0, 44100.0, 44100);

    rig.unit.selectEffect (1, 0);       // wet 0.5, dry 0
    rig.render (512, 512, sine);
    rig.unit.turnOn (0);
    // The input goes on at frame 512, where the first render stopped. Starting the sine afresh
    // would put a jump into the input itself.
    rig.render (1024, 512, std::vector<float> (sine.begin() + 512, sine.end()));
    ASSERT_TRUE (rig.unit.isOn (0));

    rig.unit.selectEffect (0, 0);
    // The answer is 0 for an ignored selection too, so the return value can't tell whether it
    // took. The listener's count and the selected type further down do.
    EXPECT_EQ (rig.unit.selectEffect (1, 0), 0);   // second selection in the block: ignored
    const std::vector<float> rest (sine.begin() + 1536, sine.end());
    const auto out = rig.render (4096, 512, rest);

    // The old effect's fade (0.5 x sine back to the dry sine) ends after 147
    // frames; from there the block is the input itself.
    EXPECT_GT (std::abs (out[100] - rest[100]), 1e-4f);
    for (int i = 147; i < 4096; ++i)
        ASSERT_NEAR (out[(size_t) i], rest[(size_t) i], 1e-6f) << "frame " << i;
    // The bar is the input's own largest step plus 5 %: a fade bends the sine a little, while a
    // hard switch would step by a good part of its level.
    const float sineStep = testkit::largestJump (rest.data(), 4096);
    EXPECT_LE (testkit::largestJump (out.data(), 4096), sineStep * 1.05f);

    EXPECT_EQ (rig.unit.getSelectedEffect (0), 0);
    EXPECT_FALSE (rig.unit.isOn (0));   // a new effect always starts off
    // Two switches make two reports, and the ignored selection adds none. The one state report
    // comes from turnOn; that the new effect starts off isn't reported as a state change.
    EXPECT_EQ (listener.changed, (std::vector<int> { 0, 0 }));
    EXPECT_EQ (listener.states, (std::vector<int> { 0 }));
}

TEST (AbstractFxUnit, SelectionsAlternateSlotsAndWaitForTheSwitch)
{
    ProbeRig rig (1, false);
    auto& layer = *rig.unit.getLayer (0);
    rig.unit.selectEffect (1, 0);
    EXPECT_EQ (layer.getRequestedSlot(), 0);
    EXPECT_EQ (rig.unit.getSelectedEffect (0), -1);   // until the switch
    // A second selection before the audio thread took the first one keeps
    // the first effect alive.
    auto* first = layer.getEffect (0);
    EXPECT_EQ (rig.unit.selectEffect (0, 0), 0);
    EXPECT_EQ (layer.getEffect (0), first);
    rig.render (512, 512);
    EXPECT_EQ (rig.unit.getSelectedEffect (0), 1);

    rig.unit.selectEffect (0, 0);
    // Slot 0 is still running, so the new effect goes into slot 1, and the old type stays the
    // selected one until blocks have been rendered.
    EXPECT_EQ (layer.getRequestedSlot(), 1);
    EXPECT_EQ (rig.unit.getSelectedEffect (0), 1);
    rig.render (1024, 512);
    EXPECT_EQ (rig.unit.getSelectedEffect (0), 0);
    EXPECT_EQ (layer.getRunningSlot(), 1);

    // Out-of-range types are ignored; a negative one deselects.
    EXPECT_EQ (rig.unit.selectEffect (7, 0), 0);
    // This also proves that type 7 left no request behind: a pending one would have made the unit
    // ignore this selection, as it did the second one above.
    EXPECT_EQ (rig.unit.selectEffect (-1, 0), 0);
    rig.render (1024, 512);
    EXPECT_EQ (rig.unit.getSelectedEffect (0), -1);
}

TEST (AbstractFxUnit, NewEffectsGetTheLayersRateAndBlockSizeBeforeTheyRun)
{
    ProbeRig rig (1, false);
    rig.unit.samplingRate = 48000.0;
    rig.unit.applySamplingRate();
    // Rate and block size are both set and applied before selectEffect, so the effect has to pick
    // them up when it is created, with no later call to correct it.
    rig.unit.bufferSize = 256;
    rig.unit.applyBufferSize();
    rig.unit.selectEffect (0, 0);
    auto* effect = rig.unit.getLayer (0)->getEffect (0);
    ASSERT_NE (effect, nullptr);
    EXPECT_EQ (effect->getSamplingRate(), 48000);
    EXPECT_EQ (effect->getBufferSize(), 256);
    rig.unit.turnOn (0);
    rig.render (2048, 1024);   // blocks longer than prepared run in pieces
    // A block of 1024 frames must not raise the prepared size: it stays 256, the length the effect
    // was set up for.
    EXPECT_EQ (effect->getBufferSize(), 256);
}

TEST (AbstractFxUnit, UnloadKeepsTheRunningEffectUntilTheAudioThreadLetsGo)
{
    ProbeRig rig (1, false);
    auto& layer = *rig.unit.getLayer (0);
    rig.unit.selectEffect (0, 0);
    rig.render (512, 512);
    rig.unit.selectEffect (1, 0);
    rig.render (1024, 512);
    // Both slots are filled at this point: slot 0 with the effect that was faded out, slot 1 with
    // the one running. The unload below has to treat them differently.
    ASSERT_EQ (layer.getRunningSlot(), 1);
    ASSERT_NE (layer.getEffect (0), nullptr);
    EXPECT_EQ (rig.unit.unloadEffects (0), 0);
    EXPECT_EQ (layer.getEffect (0), nullptr);      // unreachable: gone
    EXPECT_NE (layer.getEffect (1), nullptr);      // running: kept
    rig.render (1024, 512);
    EXPECT_EQ (rig.unit.clearLayer (0), 0);
    // 3 is the answer to a layer index outside the unit, whether too high or negative; 0 is
    // success.
    EXPECT_EQ (rig.unit.unloadEffects (4), 3);
    EXPECT_EQ (rig.unit.clearLayer (-1), 3);
    // The layer still runs and switches.
    rig.unit.selectEffect (0, 0);
    rig.render (1024, 512);
    EXPECT_EQ (rig.unit.getSelectedEffect (0), 0);
}

// With three layers the valid indices are 0 to 2, so 3 is the first bad one. Text getters answer
// with an error name, and the calls that change something answer 3.
TEST (AbstractFxUnit, BadLayerIndicesAnswerNeutralValues)
{
    ProbeRig rig (3, false);
    EXPECT_EQ (rig.unit.getParameterName (9, 0), "LAYER_ID_ERROR");
    EXPECT_EQ (rig.unit.getEffectName (-1), "LAYER_ID_ERROR");
    EXPECT_EQ (rig.unit.getNumEffects (3), -1);
    EXPECT_EQ (rig.unit.selectEffect (0, 3), 3);
    EXPECT_EQ (rig.unit.turnOn (3), 3);
    EXPECT_FALSE (rig.unit.isOn (3));
    EXPECT_EQ (rig.unit.getParameter (3, 0), -1.0f);
    EXPECT_EQ (rig.unit.getParameterRange (3, 0).numValues, 256);
    // A bad index gives 0 here, not the -1 of an empty layer, so a caller can't tell it from
    // effect type 0 by this value.
    EXPECT_EQ (rig.unit.getSelectedEffect (5), 0);
    EXPECT_EQ (rig.unit.getBeat (5).numerator, 1);
    EXPECT_EQ (rig.unit.setBeat (5, { 1, 4 }), 3);
    EXPECT_EQ (rig.unit.getNumLayers(), 3);
    EXPECT_EQ (rig.unit.getInterfaceVersion(), 1);
    // Layer 0 exists but has no effect selected, hence 2 and not the 3 of a bad layer.
    EXPECT_EQ (rig.unit.setParameterText (0, 0, "x"), 2);
}

TEST (AbstractFxUnit, ListenersAreAppendedAndRemovedFirstMatchFirst)
{
    ProbeRig rig (1, false);
    CountingListener a;
    CountingUnitListener u;
    rig.unit.addListener (&a);
    rig.unit.addListener (&a);
    rig.unit.addStateListener (&u);
    rig.unit.selectEffect (0, 0);
    rig.render (512, 512);
    // The same listener was added twice and is told twice: the list keeps duplicates.
    EXPECT_EQ (a.changed.size(), 2u);
    EXPECT_EQ (u.changed, (std::vector<std::pair<int, int>> { { 0, 0 } }));
    // This takes out one of the two entries, and removing the stranger, which was never added,
    // changes nothing. One entry is left, so turning on gives one state report.
    rig.unit.removeListener (&a);
    CountingListener stranger;
    rig.unit.removeListener (&stranger);
    rig.unit.turnOn (0);
    rig.render (1024, 512);
    EXPECT_EQ (a.states.size(), 1u);
    rig.unit.removeStateListener (&u);
    rig.unit.removeListener (&a);
}

TEST (AbstractFxUnit, AListenerGoneWithoutRemovingItselfIsDroppedAndTheNextStillTold)
{
    ProbeRig rig (1, false);
    CountingListener first, last;
    CountingUnitListener unitFirst, unitLast;
    // Raw storage lets the test end a listener's life by hand while its memory stays part of this
    // stack frame. The alignment is needed for the placement new.
    alignas (CountingListener) unsigned char storage[sizeof (CountingListener)];
    alignas (CountingUnitListener) unsigned char unitStorage[sizeof (CountingUnitListener)];
    auto* dying = new (storage) CountingListener();
    auto* unitDying = new (unitStorage) CountingUnitListener();
    rig.unit.addListener (&first);
    // The dying listener sits between two live ones: the last one's record shows that the unit
    // went on past the gone entry.
    rig.unit.addListener (dying);
    rig.unit.addListener (&last);
    rig.unit.addStateListener (&unitFirst);
    rig.unit.addStateListener (unitDying);
    rig.unit.addStateListener (&unitLast);

    // Gone without removing themselves: their storage stays.
    dying->~CountingListener();
    unitDying->~CountingUnitListener();
    rig.unit.selectEffect (0, 0);
    rig.render (512, 512);
    rig.unit.turnOn (0);
    rig.render (512, 512);
    EXPECT_EQ (first.changed, (std::vector<int> { 0 }));
    EXPECT_EQ (last.changed, (std::vector<int> { 0 }));
    EXPECT_EQ (last.states, (std::vector<int> { 0 }));
    EXPECT_EQ (unitLast.changed, (std::vector<std::pair<int, int>> { { 0, 0 } }));
    EXPECT_EQ (unitLast.states, (std::vector<std::pair<int, int>> { { 0, 0 } }));
    for (auto* l : { &first, &last })
        rig.unit.removeListener (l);
    for (auto* l : { &unitFirst, &unitLast })
        rig.unit.removeStateListener (l);
}

TEST (AbstractFxUnit, TurningOnReportsOnlyOnceTheEffectIsOn)
{
    ProbeRig rig (1, false);
    rig.unit.selectEffect (0, 0);
    rig.render (512, 512);
    rig.unit.turnOn (0);
    EXPECT_FALSE (rig.unit.isOn (0));
    // The request is taken over at the next block, where the effect starts
    // its turn-on and is heard as on.
    rig.render (100, 100);
    EXPECT_TRUE (rig.unit.isOn (0));
    rig.unit.turnOff (0);
    rig.render (100, 100);     // heard as on until the ramps end
    EXPECT_TRUE (rig.unit.isOn (0));
    // The ramps outlast one block of 100 frames but not two, so the effect is still on after the
    // first block and off after the second.
    rig.render (100, 100);
    EXPECT_FALSE (rig.unit.isOn (0));
}

TEST (AbstractFxUnit, ARingOf9000MsIsSizedForRateAndBlock)
{
    ProbeRig rig (1, false, 9000);
    auto* ring = rig.unit.getLayer (0)->getRingBuffer();
    ASSERT_NE (ring, nullptr);
    // 9000 ms at 44100 Hz are 396900 frames, and one block of 512 on top makes 397412.
    EXPECT_EQ (ring->getFrames(), 397412);
    rig.unit.samplingRate = 44100.0;
    rig.unit.applySamplingRate();
    rig.unit.bufferSize = 512;
    rig.unit.applyBufferSize();
    // Applying the same rate and block size again must not add another block to the length.
    EXPECT_EQ (ring->getFrames(), 397412);
}

TEST (AbstractFxUnit, EffectsRunOnlyAtTheirOwnInsertPositionOrTheMaster)
{
    ProbeRig rig (1, false);
    rig.unit.selectEffect (1, 0);  // wet 0.5
    rig.render (512, 512);
    rig.unit.turnOn (0);
    rig.render (1024, 512);
    std::vector<float> left (512, 1.0f), right (512, 1.0f);
    fxtest::runBlock (rig.unit, left.data(), right.data(), 512, 2);
    EXPECT_EQ (left[300], 1.0f);
    // The block at position 2 left the ones untouched, so the same buffers serve again, and wet
    // 0.5 with dry 0 turns 1.0 into 0.5.
    fxtest::runBlock (rig.unit, left.data(), right.data(), 512, 5);
    EXPECT_FLOAT_EQ (left[300], 0.5f);
}

TEST (AbstractFxUnit, DeletingAUnitWithNotificationsQueuedSkipsThem)
{
    AudioThreadCallbacker callbacker (65536);
    // With the timer stopped, queued notifications wait for the explicit timerCallback below,
    // after the unit is gone.
    callbacker.stopTimer();
    CountingListener listener;
    {
        fxtest::TestUnit unit (&callbacker, 2, 0, 2,
                               [&] (int type, int rate, int frames) -> EffectBase* {
                                   return new fxtest::ProbeEffect (rate, frames, type == 0 ? 1.0f : 0.5f, nullptr);
                               },
                               false);
        unit.addListener (&listener);
        unit.selectEffect (0, 0);
        unit.selectEffect (1, 1);
        testkit::SimulatedAudioThread audio;
        std::vector<float> left (512), right (512);
        audio.renderBlocks (4, [&] (int) { fxtest::runBlock (unit, left.data(), right.data(), 512); });
        EXPECT_TRUE (listener.changed.empty());
    }
    // The listener is still alive here, so a notification delivered for the deleted unit would
    // show up in its record.
    callbacker.timerCallback();
    EXPECT_TRUE (listener.changed.empty());
    // The audio thread id is shared by the whole process and would otherwise carry over into later
    // tests.
    SystemThreadIdentifier::clearAudioThreadId();
}
