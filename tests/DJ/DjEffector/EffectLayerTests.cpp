/*
 * Checks the pad, multi, colour and release effect layers through a rig that holds a whole unit,
 * so a setting travels from unit or layer call to the effect's own parameter. Each layer picks
 * effects by type number from a table, whose rows give a name, a position and, except on the
 * release layer, a record that maps the layer's logical controls to the effect's parameters. Beat
 * lengths and times reach an effect either through the quantise manager or through a mapped
 * parameter, scaled by the laws in layerbeats. The order of calls matters: tempo comes before
 * lengths, select before reading parameters, and some results show only after audio has been
 * rendered.
 */
#include "FxUnitRig.h"

#include "Source/DJ/DjEffector/DjMobileColorFxUnit.h"
#include "Source/DJ/DjEffector/DjMobileMultiFxUnit.h"
#include "Source/DJ/DjEffector/DjMobilePadFxUnit.h"
#include "Source/DJ/DjEffector/FxComponent/Echo/BeatFxEcho.h"
#include "Source/DJ/DjEffector/FxComponent/Robot/MultiFxPitch.h"
#include "Source/DJ/DjEffector/FxComponent/Robot/MultiFxRobot.h"
#include "Source/DJ/DjEffector/LayerBeatMapping.h"
#include "Source/DJ/DjEffector/TessaloomDJMultiFxLayer.h"
#include "Source/DJ/DjEffector/TessaloomDjColorFxLayer.h"
#include "Source/DJ/DjEffector/TessaloomDjPadFxLayer.h"
#include "Source/DJ/DjEffector/TessaloomDjReleaseFxLayer.h"
#include "tests/support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace vqxfrm;

namespace
{
using PadRig = fxtest::FxUnitRig<DjMobilePadFxUnit>;
using MultiRig = fxtest::FxUnitRig<DjMobileMultiFxUnit>;
using ColourRig = fxtest::FxUnitRig<DjMobileColorFxUnit>;

// The release layer lives inside the pad unit, so the release tests use a pad rig and pass this
// index wherever the pad tests pass 0.
constexpr int kReleaseOnPad = DjMobilePadFxUnit::kReleaseLayer;

// A starting value of one of the effect's own parameters.
struct StartValue
{
    // Counted in the effect's own parameters, not in the layer's logical ones, because
    // rig.parameter reads the effect directly.
    int index;
    float value;
};

// One expected row of the pad table, written out again here so that a changed entry in the layer's
// table makes a test fail.
struct PadCase
{
    int type;
    const char* name;
    int position;
    // The place in the record is the logical control and the value is the effect's parameter, with
    // -1 for unmapped. Entry 0 is the level and entry 1 the length of a beat effect; entries 2 and
    // 3 are the two knobs of a colour effect. SPIRAL's { 1, 0, -1, -1 } therefore puts the level
    // on parameter 1 and the time on parameter 0.
    TessaloomDjPadFxLayer::Record record;
    bool highPass;
    // Values in the parameter's own unit, so a knob at 0.5 and a time of 500 ms can stand in one
    // list, as for SPIRAL.
    std::vector<StartValue> start;
};

const std::vector<PadCase>& padCases()
{
    // Types 0 to 16 are beat effects and leave entries 2 and 3 at -1; types 17 to 25 are colour
    // effects and leave entries 0 and 1 at -1. The test of usesQuantizeManager relies on this
    // split.
    static const std::vector<PadCase> cases {
        { 0, "DELAY", 6, { 0, -1, -1, -1 }, true, { { 0, 0.5f } } },
        { 1, "MULTI ECHO", 3, { 0, -1, -1, -1 }, true, { { 0, 0.5f } } },
        { 2, "SPIRAL", 3, { 1, 0, -1, -1 }, true, { { 1, 0.5f }, { 0, 500.0f } } },
        { 3, "REVERB", 3, { 0, 1, -1, -1 }, true, { { 0, 0.5f } } },
        { 4, "TRANS", 6, { 0, -1, -1, -1 }, true, { { 0, 0.5f } } },
        { 5, "FILTER", 6, { 0, -1, -1, -1 }, true, { { 0, 0.5f } } },
        { 6, "FLANGER", 6, { 0, -1, -1, -1 }, true, { { 0, 0.5f } } },
        { 7, "PHASER", 6, { 0, -1, -1, -1 }, true, { { 0, 0.5f } } },
        { 8, "ROBOT", 6, { 0, 1, -1, -1 }, true, { { 0, 0.5f } } },
        { 9, "SLIP ROLL", 2, { 0, -1, -1, -1 }, true, { { 0, 0.5f } } },
        { 10, "ROLL", 2, { 0, -1, -1, -1 }, true, { { 0, 0.5f } } },
        { 11, "REV ROLL", 2, { 0, -1, -1, -1 }, true, { { 0, 0.5f } } },
        { 12, "MULTI TAP DELAY", 3, { 0, 1, -1, -1 }, true, { { 0, 0.5f }, { 1, 500.0f } } },
        { 13, "UP ECHO", 3, { 0, -1, -1, -1 }, true, { { 0, 0.5f } } },
        { 14, "DOWN ECHO", 3, { 0, -1, -1, -1 }, true, { { 0, 0.5f } } },
        { 15, "REV DELAY", 3, { 0, -1, -1, -1 }, true, { { 0, 0.5f } } },
        { 16, "PAN", 6, { 0, -1, -1, -1 }, true, { { 0, 0.5f } } },
        { 17, "CRUSH", 6, { -1, -1, 0, 1 }, true, { { 1, 0.5f } } },
        { 18, "SPACE", 3, { -1, -1, 0, 1 }, true, { { 1, 0.5f } } },
        { 19, "DUB ECHO", 3, { -1, -1, 0, 1 }, true, { { 1, 0.5f } } },
        { 20, "PITCH", 6, { -1, -1, 0, 1 }, true, { { 1, 0.5f } } },
        // Kept as the table has it: the old filters start at full RESONANCE.
        { 21, "FILTER(OLD)", 6, { -1, -1, 0, 1 }, false, { { 1, 1.0f } } },
        { 22, "FILTER(OLD)", 6, { -1, -1, 0, 1 }, false, { { 1, 1.0f } } },
        { 23, "SWEEP", 6, { -1, -1, 0, 1 }, true, { { 1, 0.5f } } },
        { 24, "NOISE", 1, { -1, -1, 0, 1 }, true, { { 1, 0.5f } } },
        { 25, "GATE COMP", 6, { -1, -1, 0, 1 }, true, { { 1, 0.5f } } },
    };
    return cases;
}

// The fixed answers a layer gives while no effect runs. They differ from those for an unmapped
// index on a running effect, where the pad layer reports 0 values and an empty name, so callers
// can tell the two cases apart. Call it before the first select.
void expectNoEffectAnswers (const EffectLayerBase& layer, const char* notSelected)
{
    EXPECT_EQ (layer.getRunningEffect(), nullptr);
    EXPECT_EQ (layer.getParameter (0), -1.0f);
    EXPECT_EQ (layer.getParameterNumValues (0), 256);
    EXPECT_EQ (layer.getParameterDefault (0), 0.5f);
    EXPECT_EQ (layer.getParameterRange (0).numValues, 2147483647);
    EXPECT_EQ (layer.getParameterName (0), notSelected);
}
} // namespace

TEST (PadFxLayer, EveryTypeHasItsNamePositionRecordHighPassAndStartingSettings)
{
    for (const auto& c : padCases())
    {
        // The type number is part of the trace because names are not unique: 21 and 22 are both
        // FILTER(OLD).
        SCOPED_TRACE (c.name + std::string (" type ") + std::to_string (c.type));
        const auto* row = TessaloomDjPadFxLayer::rowOf (c.type);
        // ASSERT leaves the test at once, which keeps the lines below from reading through a null
        // row.
        ASSERT_NE (row, nullptr);
        EXPECT_STREQ (row->name, c.name);
        EXPECT_EQ (row->position, c.position);
        EXPECT_EQ (row->record, c.record);
        EXPECT_EQ (row->outputHighPass, c.highPass);

        // A new rig for each row, so the starting values come from the effect being built and not
        // from knobs left by the row before.
        PadRig rig (0);
        auto& layer = rig.layer<TessaloomDjPadFxLayer> (0);
        auto* effect = rig.select (0, c.type);
        ASSERT_NE (effect, nullptr);
        EXPECT_STREQ (effect->getName(), c.name);
        EXPECT_EQ (layer.getSlotPosition (layer.getRunningSlot()), c.position);
        EXPECT_EQ (layer.getRecord (layer.getRunningSlot()), c.record);
        EXPECT_EQ (effect->outputHighPassEnabled.load(), c.highPass);
        if (c.highPass)
        {
            EXPECT_EQ (effect->outputHighPassCutoffHz, 30.0f);
        }
        for (const auto& start : c.start)
            EXPECT_FLOAT_EQ (rig.parameter (0, start.index), start.value) << "parameter " << start.index;
        // Beat effects go through the quantise manager, colour effects not.
        EXPECT_EQ (layer.usesQuantizeManager(), c.record[2] == -1);
    }
    // Outside the table: an empty slot.
    EXPECT_EQ (TessaloomDjPadFxLayer::rowOf (26), nullptr);
    // The last row is 25, so 26 is the first number past the end and -1 the first before the
    // start.
    EXPECT_EQ (TessaloomDjPadFxLayer::rowOf (-1), nullptr);
}

TEST (PadFxLayer, TheEchoesAndDelaysStartAt500MsAndANewLayerRunsNothing)
{
    PadRig rig (0);
    auto& layer = rig.layer<TessaloomDjPadFxLayer> (0);
    expectNoEffectAnswers (layer, "FX NOT SELECTED");
    EXPECT_EQ (layer.getNumParameters(), -1);
    EXPECT_EQ (layer.getEffectName(), "DONT USE THIS METHOD");
    EXPECT_EQ (layer.getNumEffects(), 26);
    EXPECT_EQ (layer.setLevel (0.3f), 2);

    // Built at 500 ms, whatever length the quantise manager holds.
    rig.setTempo (120.0);
    // A quarter beat at 120 BPM is 125 ms, so the 500 ms read below cannot have come from the
    // manager.
    rig.unit->setBeat (0, { 1, 4 });
    layer.createEffect (1, 1, 512, 44100.0);
    // The cast also checks the class: an effect of another type in slot 1 would give null and stop
    // the test.
    auto* echo = dynamic_cast<MultiBeatFxEcho*> (layer.getEffect (1));
    ASSERT_NE (echo, nullptr);
    EXPECT_FLOAT_EQ (echo->getBeatTimeMs(), 500.0f);
    layer.deleteEffect (1);   // the layer builds into a slot, the unit empties it
    // The first argument is the type, the second the slot. A type outside the table leaves the
    // slot empty, with position 0 and a record of four -1 entries.
    layer.createEffect (-1, 1, 512, 44100.0);
    EXPECT_EQ (layer.getEffect (1), nullptr);
    EXPECT_EQ (layer.getSlotPosition (1), 0);
    EXPECT_EQ (layer.getRecord (1), (TessaloomDjPadFxLayer::Record { -1, -1, -1, -1 }));
}

TEST (PadFxLayer, LengthsBecomeTimesReverbSizesAndVoiceValues)
{
    PadRig rig (0);
    rig.setTempo (120.0);
    auto& layer = rig.layer<TessaloomDjPadFxLayer> (0);

    // SPIRAL: level on its parameter 1, the time in ms on parameter 0.
    rig.select (0, 2);
    // Logical control 0 looks up record entry 0, which is 1 for SPIRAL, so ratio 1.0 must arrive
    // as the maximum of the effect's parameter 1.
    layer.setParameterRatio (0, 1.0f);
    EXPECT_FLOAT_EQ (rig.parameter (0, 1), layer.getRunningEffect()->getParameterRange (1).rangeMax);
    struct TimeCase
    {
        BeatFraction beats;
        float ms;
    };
    // One beat at 120 BPM is 500 ms, so 3/4 gives 375 and 2/1 gives 1000. A denominator of 0 gives
    // one beat instead of a division by zero.
    for (const auto& t : { TimeCase { { 3, 4 }, 375.0f }, TimeCase { { 1, 0 }, 500.0f }, TimeCase { { 2, 1 }, 1000.0f } })
    {
        EXPECT_EQ (rig.unit->setBeat (0, t.beats), 0);
        EXPECT_FLOAT_EQ (rig.parameter (0, 0), t.ms) << t.beats.numerator << "/" << t.beats.denominator;
    }
    rig.unit->setBeatTimeMs (0, 250);
    EXPECT_FLOAT_EQ (rig.parameter (0, 0), 250.0f);
    rig.unit->setBeatTimeMs (0, 9000);   // limited to the parameter's range
    EXPECT_FLOAT_EQ (rig.parameter (0, 0), layer.getRunningEffect()->getParameterRange (0).rangeMax);

    // REVERB: a time reads linearly along 1/16 .. 32 beats, a beat from the table.
    rig.select (0, 3);
    // 500 ms at 120 BPM is 1 beat. Its place between 1/16 and 32 is (1 - 0.0625) / (32 - 0.0625) =
    // 0.02935, which over the range 1 to 100 gives 1 + 99 * 0.02935 = 3.906. The table below gives
    // 50 for the same beat, so the two ways of setting a length do not agree and must not be
    // swapped.
    layer.setBeatTimeMs (500);
    EXPECT_NEAR (rig.parameter (0, 1), 1.0f + 99.0f * (0.9375f / 31.9375f), 1e-4f);
    EXPECT_NEAR (rig.parameter (0, 1), 3.906f, 1e-3f);
    struct TableCase
    {
        BeatFraction beats;
        float reverb, robot;
    };
    // The last two rows are not in the table and get the fallback, 1 for the reverb and 50 for the
    // robot. 2/4 is among them: fractions are looked up as written and not reduced, or it would
    // give the 30 and -40 of 1/2.
    const TableCase table[] = { { { 1, 16 }, 1, -100 }, { { 1, 2 }, 30, -40 }, { { 3, 4 }, 40, -20 },
                                { { 1, 1 }, 50, 0 },    { { 32, 1 }, 100, 100 }, { { 2, 4 }, 1, 50 },
                                { { 5, 1 }, 1, 50 } };
    for (const auto& t : table)
    {
        layer.setBeat (t.beats);
        EXPECT_FLOAT_EQ (rig.parameter (0, 1), t.reverb) << t.beats.numerator << "/" << t.beats.denominator;
        EXPECT_FLOAT_EQ (layerbeats::padRobotValueOfBeat (t.beats), t.robot);
    }
    // The same place along the beats, 0.02935, spread over -100 to 100 gives about -94.13.
    EXPECT_FLOAT_EQ (layerbeats::padRobotValueOfMs (500.0, 120.0), 0.029354207f * 200.0f - 100.0f);
    // 10 ms is 0.02 beats, below 1/16, and 60000 ms is 120 beats, above 32, so both are held at
    // the ends of the range. A NaN reads as the low end of the reverb.
    EXPECT_FLOAT_EQ (layerbeats::padRobotValueOfMs (10.0, 120.0), -100.0f);
    EXPECT_FLOAT_EQ (layerbeats::padRobotValueOfMs (60000.0, 120.0), 100.0f);
    EXPECT_FLOAT_EQ (layerbeats::padReverbValueOfMs (std::nan (""), 120.0), 1.0f);

    // DELAY takes its length only from the quantise manager.
    rig.select (0, 0);
    // The answer 0 means the length was accepted, although parameter 0, which is DELAY's level,
    // does not move.
    EXPECT_EQ (layer.setBeatTimeMs (750), 0);
    EXPECT_FLOAT_EQ (rig.parameter (0, 0), 0.5f);
    // The new length is read only after rendering, here 22050 samples, one beat at 120 BPM and
    // 44,100 Hz.
    rig.render (22050);
    EXPECT_NEAR (rig.unit->getBeatTimeMs (0), 750.0f, 0.05f);

    // A colour effect has no length: refused, and nothing is stored.
    rig.select (0, 17);
    // Taken after the select, so only the two refused calls below could make a difference.
    const auto before = layer.getQuantizeManager().getRequestedFraction();
    EXPECT_EQ (layer.setBeat ({ 1, 8 }), 2);
    EXPECT_EQ (layer.setBeatTimeMs (125), 2);
    EXPECT_EQ (layer.getQuantizeManager().getRequestedFraction(), before);
    EXPECT_FALSE (layer.usesQuantizeManager());
    EXPECT_EQ (layer.setLevel (0.2f), 2);
}

TEST (PadFxLayer, ABeatEffectSwitchedInAfterAColourEffectIsQuantised)
{
    // Whether the quantise manager takes the effect is decided for the
    // effect being switched in, not for the one fading out.
    PadRig rig (0);
    rig.setTempo (120.0);
    auto& layer = rig.layer<TessaloomDjPadFxLayer> (0);
    rig.select (0, 17);   // CRUSH
    // CRUSH is a colour effect, so the manager must hold no effect while it runs.
    EXPECT_EQ (layer.getQuantizeManager().getEffect(), nullptr);
    auto* delay = rig.select (0, 0);
    ASSERT_NE (delay, nullptr);
    EXPECT_EQ (layer.getQuantizeManager().getEffect(), delay);
    rig.select (0, 23);   // SWEEP
    // Going back to a colour effect must also clear the manager, or it would go on holding the
    // delay that has been switched out.
    EXPECT_EQ (layer.getQuantizeManager().getEffect(), nullptr);
}

// The length is rounded up to the next table entry: 3/2 becomes 2, 7/10 becomes 3/4 and 12 becomes
// 16. Lengths below the table, negative ones included, give 1/16, and 32 is held at 16.
TEST (PadFxLayer, GetBeatSnapsTheLengthUpToTheTableAndNeverPast16)
{
    struct SnapCase
    {
        BeatFraction length;
        BeatFraction expected;
    };
    const SnapCase cases[] = {
        { { 3, 2 }, { 2, 1 } },  { { 7, 10 }, { 3, 4 } }, { { 1, 1 }, { 1, 1 } }, { { 1, 3 }, { 1, 2 } },
        { { -1, 2 }, { 1, 16 } }, { { 1, 32 }, { 1, 16 } }, { { 32, 1 }, { 16, 1 } }, { { 12, 1 }, { 16, 1 } },
    };
    PadRig rig (0);
    rig.setTempo (120.0);
    for (const auto& c : cases)
    {
        rig.unit->setBeat (0, c.length);
        rig.render (512);   // no effect runs: the length is taken over at once
        EXPECT_EQ (rig.unit->getBeat (0), c.expected) << c.length.numerator << "/" << c.length.denominator;
    }
    // A NaN ends at the longest entry here, whereas padReverbValueOfMs puts it at the lowest
    // value.
    EXPECT_EQ (layerbeats::snapToBeat (std::nanf (""), 120.0), (BeatFraction { 16, 1 }));
}

TEST (FxLayers, LogicalIndexesOutsideTheRecordReadAsUnmappedAndWriteNothing)
{
    PadRig pad (0);
    auto& padLayer = pad.layer<TessaloomDjPadFxLayer> (0);
    pad.select (0, 23);   // SWEEP: COLOR on 0, PARAM on 1
    // Read from the effect itself, so a write that went to the wrong parameter would show in the
    // comparison after the loop.
    const float color = pad.parameter (0, 0), param = pad.parameter (0, 1);
    for (int index : { -1, 4, 7, 1000 })
    {
        // The pad layer answers 0 even though nothing is written, so a caller cannot use the
        // answer to learn whether an index is mapped.
        EXPECT_EQ (padLayer.setParameterRatio (index, 0.9f), 0);
        EXPECT_EQ (padLayer.getParameter (index), -1.0f) << index;
        EXPECT_EQ (padLayer.getParameterRange (index).numValues, 0) << index;
        EXPECT_EQ (padLayer.getParameterName (index), "") << index;
    }
    EXPECT_EQ (pad.parameter (0, 0), color);
    EXPECT_EQ (pad.parameter (0, 1), param);

    MultiRig multi (0);
    auto& multiLayer = multi.layer<TessaloomDJMultiFxLayer> (0);
    multi.select (0, 3);   // SPIRAL: level on 1, time on 0
    const float delay = multi.parameter (0, 0), level = multi.parameter (0, 1);
    ColourRig colour (5);
    auto& colourLayer = colour.layer<TessaloomDjColorFxLayer> (0);
    colour.select (0, 7);
    // The records of these two layers have two entries, so 2 and 3 are already outside, while the
    // pad layer's four-entry record still covers them.
    for (int index : { -1, 2, 3, 64 })
    {
        multiLayer.setParameterRatio (index, 0.1f);
        colourLayer.setParameterRatio (index, 0.1f);
        EXPECT_EQ (multiLayer.getParameter (index), -1.0f) << index;
        EXPECT_EQ (colourLayer.getParameter (index), -1.0f) << index;
    }
    EXPECT_EQ (multi.parameter (0, 0), delay);
    EXPECT_EQ (multi.parameter (0, 1), level);
    // The remembered knob must stay as well; a stray write there would only be heard when the next
    // effect starts with it.
    EXPECT_EQ (multiLayer.getLevelKnob(), 0.5f);
    EXPECT_FLOAT_EQ (colour.parameter (0, 0), 0.5f);
    EXPECT_FLOAT_EQ (colour.parameter (0, 1), 0.5f);
}

TEST (PadFxLayer, TheOutputHighPassTakesTheWetTenDecibelsDownAt10Hz)
{
    // The pad's DELAY at full level is the input one beat late and no dry:
    // a 10 Hz tone through it with and without the output high-pass.
    const auto tone = testkit::sine (10.0, 44100.0, 44100 * 4, 0.5);
    // Index 0 holds the level with the high-pass, index 1 the level without it.
    double level[2] {};
    for (bool highPass : { true, false })
    {
        PadRig rig (0);
        rig.setTempo (120.0);
        auto* delay = rig.select (0, 0);
        ASSERT_NE (delay, nullptr);
        // Set after the select, because selecting DELAY switches the high-pass on from its table
        // row and would undo an earlier change.
        delay->outputHighPassEnabled = highPass;
        rig.unit->setParameterRatio (0, 0, 1.0f);
        rig.unit->turnOn (0);
        const auto out = rig.render ((long long) tone.size(), tone);
        // Measures the third second only. By then the half-second delay has filled and the start
        // of the filter has died away, and one second holds ten whole periods of the tone.
        level[highPass ? 0 : 1] = testkit::rmsDb (out.left.data() + 44100 * 2, 44100);
    }
    // Without the filter the delay must pass the tone at its own level; otherwise the difference
    // below would not be the filter's alone.
    EXPECT_NEAR (level[1], testkit::rmsDb (tone), 0.3);
    // A first-order high-pass at 30 Hz passes 10 Hz with a gain of (1/3) / sqrt (1 + 1/9) = 0.316,
    // which is -10 dB.
    EXPECT_NEAR (level[0] - level[1], -10.0, 0.3);
}

TEST (MultiFxLayer, EveryTypeHasItsTableRowAndStartsWithTheKnobAndTheQuantiseLength)
{
    struct MultiCase
    {
        int type;
        const char* name;
        int position;
        TessaloomDJMultiFxLayer::Record record;
    };
    // Type numbers are not shared with the pad layer: SPIRAL is 3 here and 2 there, ROBOT 11 here
    // and 8 there. The record has just the level and the length, as there are no colour effects in
    // this table.
    const MultiCase cases[] = {
        { 0, "DELAY", 6, { 0, -1 } },       { 1, "MULTI ECHO", 3, { 0, -1 } },  { 2, "REV DELAY", 3, { 0, -1 } },
        { 3, "SPIRAL", 3, { 1, 0 } },       { 4, "REVERB", 3, { 0, 1 } },       { 5, "TRANS", 6, { 0, -1 } },
        { 6, "FILTER", 6, { 0, -1 } },      { 7, "FLANGER", 6, { 0, -1 } },     { 8, "PHASER", 6, { 0, -1 } },
        { 9, "SLIP ROLL", 2, { 0, -1 } },   { 10, "ROLL", 2, { 0, -1 } },       { 11, "ROBOT", 6, { 0, 1 } },
        { 12, "REV ROLL", 2, { 0, -1 } },   { 13, "MULTI TAP DELAY", 3, { 0, 1 } }, { 14, "UP ECHO", 3, { 0, -1 } },
        { 15, "DOWN ECHO", 3, { 0, -1 } },  { 16, "PAN", 6, { 0, -1 } },        { 17, "PITCH", 6, { 0, 1 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto* row = TessaloomDJMultiFxLayer::rowOf (c.type);
        ASSERT_NE (row, nullptr);
        EXPECT_STREQ (row->name, c.name);
        EXPECT_EQ (row->position, c.position);
        EXPECT_EQ (row->record, c.record);

        MultiRig rig (0);
        rig.setTempo (120.0);
        rig.unit->setParameterRatio (0, 0, 0.9f);   // remembered before any effect exists
        auto& layer = rig.layer<TessaloomDJMultiFxLayer> (0);
        auto* effect = rig.select (0, c.type);
        ASSERT_NE (effect, nullptr);
        EXPECT_STREQ (effect->getName(), c.name);
        EXPECT_EQ (layer.getSlotPosition (layer.getRunningSlot()), c.position);
        EXPECT_EQ (layer.getRecord (layer.getRunningSlot()), c.record);
        EXPECT_TRUE (effect->outputHighPassEnabled.load());
        EXPECT_EQ (effect->outputHighPassCutoffHz, 30.0f);
        // The level knob's parameter is taken from the record, since SPIRAL has it on parameter 1
        // and the other rows on 0.
        EXPECT_FLOAT_EQ (rig.parameter (0, c.record[0]), 0.9f);
        EXPECT_TRUE (layer.usesQuantizeManager());
    }
    EXPECT_EQ (TessaloomDJMultiFxLayer::rowOf (18), nullptr);
}

TEST (MultiFxLayer, AtOneBeatAnd120BpmEchoesGet500MsAndTheReverbItsLogSize)
{
    MultiRig rig (0);
    auto& layer = rig.layer<TessaloomDJMultiFxLayer> (0);
    EXPECT_EQ (layer.getNumParameters(), 1);
    EXPECT_EQ (layer.getParameterName (0), "");
    // This layer answers 1 to setLevel, where the pad, colour and release layers answer 2.
    EXPECT_EQ (layer.setLevel (0.5f), 1);
    EXPECT_EQ (layer.setSubParameter (3.0f), 1);
    rig.setTempo (120.0);

    auto* echo = dynamic_cast<MultiBeatFxEcho*> (rig.select (0, 1));
    ASSERT_NE (echo, nullptr);
    EXPECT_FLOAT_EQ (echo->getBeatTimeMs(), 500.0f);
    EXPECT_FLOAT_EQ (rig.parameter (0, 0), 0.5f);

    rig.select (0, 4);
    EXPECT_NEAR (rig.parameter (0, 1), 45.336f, 1e-4f);
    // The layer answers 2 to a length; the unit, which sets it, answers 0.
    EXPECT_EQ (layer.setBeatTimeMs (500), 2);
    EXPECT_EQ (rig.unit->setBeatTimeMs (0, 500), 0);
    // Lengths: by the log law in ms, by the table in beats, raw as sub-parameter.
    layer.setBeatTimeMs (1000);
    // The law is logarithmic in time: doubling the length adds ln 2 * 37.891 = 26.26, so 45.336 at
    // 500 ms becomes about 71.60 at 1000 ms.
    EXPECT_NEAR (rig.parameter (0, 1), 45.336 + std::log (2.0) * 37.89134029031008, 1e-3);
    EXPECT_EQ (layer.setBeat ({ 3, 4 }), 0);
    EXPECT_FLOAT_EQ (rig.parameter (0, 1), 40.0f);
    layer.setSubParameter (77.0f);
    EXPECT_FLOAT_EQ (rig.parameter (0, 1), 77.0f);
    // 20000 ms is 40 beats, for which the law alone gives about 185, so the value is held at 100.
    layer.setBeatTimeMs (20000);
    EXPECT_FLOAT_EQ (rig.parameter (0, 1), 100.0f);

    // ROBOT and PITCH share the voice law; their PITCH is a whole number, so
    // the 43.22 the law gives for 1000 ms is kept as 43.
    EXPECT_NEAR (layerbeats::multiVoiceValueOfMs (1000.0, 120.0), 43.22f, 0.01f);
    rig.select (0, 11);
    layer.setBeatTimeMs (1000);
    EXPECT_FLOAT_EQ (rig.parameter (0, MultiFxRobot::pitchAmount), 43.0f);
    rig.select (0, 17);
    layer.setBeatTimeMs (1000);
    EXPECT_FLOAT_EQ (rig.parameter (0, MultiFxPitch::pitchAmount), 43.0f);
    EXPECT_FLOAT_EQ (layerbeats::multiVoiceValueOfMs (100.0, 120.0), -100.0f);
    EXPECT_FLOAT_EQ (layerbeats::multiVoiceValueOfMs (500.0, 120.0), -9.5532f);
    // 10 ms is 0.02 beats and the law gives about -103, held at the lowest size of 1.
    EXPECT_FLOAT_EQ (layerbeats::multiReverbValueOfMs (10.0, 120.0), 1.0f);

    // MULTI TAP DELAY starts at 500 ms and takes lengths in ms.
    rig.select (0, 13);
    // The last length given to the layer was 1000 ms, yet the new effect reads 500, so it starts
    // from its own value.
    EXPECT_FLOAT_EQ (rig.parameter (0, 1), 500.0f);
    layer.setBeat ({ 1, 4 });
    EXPECT_FLOAT_EQ (rig.parameter (0, 1), 125.0f);
}

TEST (MultiFxLayer, WithoutAnEffectLengthsOnlyReachTheQuantiseManager)
{
    MultiRig rig (0);
    rig.setTempo (120.0);
    auto& layer = rig.layer<TessaloomDJMultiFxLayer> (0);
    layer.setBeat ({ 1, 2 });
    EXPECT_EQ (layer.getQuantizeManager().getRequestedFraction(), (BeatFraction { 1, 2 }));
    // getRequestedFraction shows a length at once, but getBeat reports the one in use, so a block
    // is rendered before it is read.
    rig.render (512);
    EXPECT_EQ (layer.getBeat(), (BeatFraction { 1, 2 }));
    // A new delay starts with that length.
    auto* echo = dynamic_cast<MultiBeatFxEcho*> (rig.select (0, 1));
    ASSERT_NE (echo, nullptr);
    // Half a beat at 120 BPM is 250 ms. It differs from the 500 ms of a full beat, which shows
    // that the echo took the manager's length.
    EXPECT_FLOAT_EQ (echo->getBeatTimeMs(), 250.0f);
}

TEST (ColourFxLayer, EveryTypeHasItsTableRowAndTheKnobsSurviveSwitches)
{
    struct ColourCase
    {
        int type;
        const char* name;
        int position;
        bool highPass;
    };
    const ColourCase cases[] = {
        { 0, "FILTER", 6, false },    { 1, "JET", 6, true },       { 2, "CRUSH", 6, true },
        { 3, "NOISE", 1, true },      { 4, "PITCH", 6, true }, { 5, "SPACE", 3, true },
        { 6, "DUB ECHO", 3, true },   { 7, "SWEEP", 6, true },     { 8, "GATE COMP", 6, true },
        { 9, "CFX Echo", 3, true },   { 10, "EFFECT BASE", 3, true }, { 11, "CFX AUTO TUNE", 6, true },
    };
    // One rig serves all twelve rows, unlike in the pad and multi tests, because the knobs have to
    // be seen surviving each switch from one effect to the next.
    ColourRig rig (3);
    auto& layer = rig.layer<TessaloomDjColorFxLayer> (0);
    EXPECT_EQ (layer.getNumParameters(), 2);
    EXPECT_EQ (layer.getEffectName(), "unknown");
    expectNoEffectAnswers (layer, "FX NOT SELECTED");
    // Knobs turned before any effect exists are kept.
    rig.unit->setParameterRatio (0, 0, 0.8f);
    rig.unit->setParameterRatio (0, 1, 0.3f);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto* row = TessaloomDjColorFxLayer::rowOf (c.type);
        ASSERT_NE (row, nullptr);
        EXPECT_STREQ (row->name, c.name);
        EXPECT_EQ (row->position, c.position);
        EXPECT_EQ (row->outputHighPass, c.highPass);

        auto* effect = rig.select (0, c.type);
        ASSERT_NE (effect, nullptr);
        EXPECT_EQ (layer.getEffectName(), c.name);
        EXPECT_EQ (layer.getSlotPosition (layer.getRunningSlot()), c.position);
        EXPECT_EQ (layer.getRecord (layer.getRunningSlot()), (TessaloomDjColorFxLayer::Record { 0, 1 }));
        EXPECT_EQ (effect->outputHighPassEnabled.load(), c.highPass);
        EXPECT_FLOAT_EQ (rig.parameter (0, 0), 0.8f);
        EXPECT_FLOAT_EQ (rig.parameter (0, 1), 0.3f);
        EXPECT_FALSE (layer.usesQuantizeManager());
    }
    // Turned while an effect runs: the effect and the memory follow.
    rig.select (0, 2);
    rig.unit->setParameterRatio (0, 0, 0.1f);
    EXPECT_FLOAT_EQ (rig.parameter (0, 0), 0.1f);
    // A second switch shows that 0.1 reached the layer's memory and not just the effect that was
    // running, while the other knob keeps 0.3.
    rig.select (0, 7);
    EXPECT_FLOAT_EQ (rig.parameter (0, 0), 0.1f);
    EXPECT_FLOAT_EQ (rig.parameter (0, 1), 0.3f);
}

TEST (ColourFxLayer, HasNoLengthsAndAnswersMinusOneBeatOffTheClock)
{
    ColourRig rig (3);
    auto& layer = rig.layer<TessaloomDjColorFxLayer> (0);
    EXPECT_EQ (layer.getBeat(), (BeatFraction { 1, 1 }));
    EXPECT_EQ (layer.setBeatTimeMs (500), 2);
    EXPECT_EQ (layer.setBeat ({ 1, 2 }), 2);
    EXPECT_EQ (layer.setLevel (0.5f), 2);
    // The three refused calls must leave the manager at its starting length of one beat.
    EXPECT_EQ (layer.getQuantizeManager().getRequestedFraction(), (BeatFraction { 1, 1 }));
    for (int source : { BPMManager::tapSource, BPMManager::detectorSource })
    {
        // With tap or detector as the source the answer is -1/1, which callers must handle as no
        // length and not use in a calculation.
        rig.unit->getBpmManager()->setSource (source);
        EXPECT_EQ (layer.getBeat(), (BeatFraction { -1, 1 }));
    }
}

TEST (ReleaseFxLayer, BuildsItsEffectsAtPosition7AndMapsLengths)
{
    PadRig rig (0);
    auto& layer = rig.layer<TessaloomDjReleaseFxLayer> (kReleaseOnPad);
    EXPECT_EQ (layer.getNumEffects(), 3);
    EXPECT_EQ (layer.getNumParameters(), 1);
    // The layer reports one parameter but refuses to set it, and reading it gives 0 and not the -1
    // of an unmapped control.
    EXPECT_EQ (layer.setParameterRatio (0, 0.5f), 2);
    EXPECT_EQ (layer.getParameter (0), 0.0f);
    EXPECT_EQ (layer.getParameterName (0), "");
    EXPECT_EQ (layer.setLevel (1.0f), 2);

    EXPECT_STREQ (TessaloomDjReleaseFxLayer::nameOf (0), "VINYLBRAKE");
    EXPECT_STREQ (TessaloomDjReleaseFxLayer::nameOf (1), "RELEASEECHO");
    EXPECT_STREQ (TessaloomDjReleaseFxLayer::nameOf (2), "BACKSPIN");
    EXPECT_EQ (TessaloomDjReleaseFxLayer::nameOf (3), nullptr);

    layer.createEffect (1, 1, 512, 0.0);   // a rate below 1 builds at 44,100 Hz
    auto* echo = layer.getEffect (1);
    ASSERT_NE (echo, nullptr);
    EXPECT_STREQ (echo->getName(), "RELEASEECHO");
    EXPECT_EQ (echo->getSamplingRate(), 44100);
    EXPECT_EQ (layer.getSlotPosition (1), 7);
    // Unlike the echoes of the pad and multi tables, the release echo is built with the output
    // high-pass off.
    EXPECT_FALSE (echo->outputHighPassEnabled.load());
    float echoTime = 0.0f;
    echo->getParameter (0, &echoTime);
    EXPECT_FLOAT_EQ (echoTime, 500.0f);
    // Type 3 is one past the last release effect and leaves slot 0 empty, at position 0.
    layer.createEffect (3, 0, 512, 44100.0);
    EXPECT_EQ (layer.getEffect (0), nullptr);
    EXPECT_EQ (layer.getSlotPosition (0), 0);

    // The back spin's STOP TIME and TWO BEATS TIME.
    struct SpinCase
    {
        double bpm;
        float stop, twoBeats;
    };
    // At 90 BPM a beat lasts 666.67 ms, so the half beat passed in gives a stop time of 333.33 and
    // two beats are 1333.33. At 120 BPM the same lengths are 250 and 1000.
    for (const auto& c : { SpinCase { 90.0, 333.33333f, 1333.3333f }, SpinCase { 120.0, 250.0f, 1000.0f } })
    {
        const auto lengths
            = TessaloomDjReleaseFxLayer::lengthsFor ("BACKSPIN", layerbeats::beatsToMs ({ 1, 2 }, c.bpm), c.bpm);
        EXPECT_EQ (lengths.count, 2);
        EXPECT_NEAR (lengths.time, c.stop, 0.01f);
        EXPECT_NEAR (lengths.twoBeats, c.twoBeats, 0.01f);
    }
    // The effect is recognised by its name: one length for the brake, two for the back spin, none
    // for a name that is not known.
    EXPECT_EQ (TessaloomDjReleaseFxLayer::lengthsFor ("VINYLBRAKE", 2000.0f, 120.0).count, 1);
    EXPECT_EQ (TessaloomDjReleaseFxLayer::lengthsFor ("OTHER", 2000.0f, 120.0).count, 0);

    // The release echo takes lengths as its ECHO TIME, the quantise manager's
    // length stays.
    rig.setTempo (120.0);
    rig.select (kReleaseOnPad, 1);
    // Read after the select, so that only the length calls below can be the cause of a change.
    const auto before = layer.getQuantizeManager().getRequestedFraction();
    EXPECT_EQ (rig.unit->setBeat (kReleaseOnPad, { 1, 2 }), 0);
    EXPECT_FLOAT_EQ (rig.parameter (kReleaseOnPad, 0), 250.0f);
    rig.unit->setBeatTimeMs (kReleaseOnPad, 100000);
    EXPECT_FLOAT_EQ (rig.parameter (kReleaseOnPad, 0),
                     layer.getRunningEffect()->getParameterRange (0).rangeMax);
    EXPECT_EQ (layer.getQuantizeManager().getRequestedFraction(), before);
}

TEST (ReleaseFxLayer, TheReleaseEchoTurnsOnAtAWindowTheOthersAtOnce)
{
    EXPECT_TRUE (TessaloomDjReleaseFxLayer::isQuantised ("RELEASEECHO"));
    EXPECT_FALSE (TessaloomDjReleaseFxLayer::isQuantised ("VINYLBRAKE"));
    EXPECT_FALSE (TessaloomDjReleaseFxLayer::isQuantised ("BACKSPIN"));

    PadRig rig (0);
    rig.setTempo (120.0);
    auto& layer = rig.layer<TessaloomDjReleaseFxLayer> (kReleaseOnPad);
    auto* echo = rig.select (kReleaseOnPad, 1);
    ASSERT_NE (echo, nullptr);
    EXPECT_TRUE (layer.usesQuantizeManager());
    auto* manager = rig.unit->getBpmManager();
    // Wait for a block that ends between the first quarter and the half of
    // a beat: outside the windows.
    for (int i = 0; i < 200; ++i)
    {
        const double f = manager->getBeatPosition() - std::floor (manager->getBeatPosition());
        if (f > 0.27 && f < 0.4)
            break;
        rig.render (512);
    }
    rig.unit->turnOn (kReleaseOnPad);
    // Starting below 0.4, this block ends near 0.42 at the latest, still before the half beat, so
    // the echo must not be on yet.
    rig.render (512);
    EXPECT_NE (echo->getState(), EffectBase::on) << "not at once";
    // Stays at -1 if the echo never turns on, which the ASSERT after the loop catches before the
    // fraction is worked out.
    double onAt = -1.0;
    for (int i = 0; i < 100 && onAt < 0.0; ++i)
    {
        rig.render (512);
        // The state is looked at after each block, so the position noted is the end of the block
        // in which the echo turned on, up to 0.023 beats late.
        if (echo->getState() == EffectBase::on)
            onAt = manager->getBeatPosition();
    }
    ASSERT_GE (onAt, 0.0);
    const double fraction = onAt - std::floor (onAt);
    // The window opens at the half beat and closes before three quarters. As the wait ended before
    // 0.4, this is the first one the echo could meet.
    EXPECT_GE (fraction, 0.5);
    EXPECT_LT (fraction, 0.75);
}
