/*
 * Runs the filter, crush, sweep, gate, flanger and phaser effects through the shared robustness
 * checks. One table says how to build each effect, and the three tests hand it on: effect by
 * effect for the knob jumps, as a whole for switching within a layer and for the run of music and
 * silence. An effect added to the table is covered by all three.
 */
#include "RobustnessSupport.h"

#include "Source/DJ/DjEffector/FxComponent/BeatFilter/BeatFxFilter.h"
#include "Source/DJ/DjEffector/FxComponent/Crush/ColorFxCrush.h"
#include "Source/DJ/DjEffector/FxComponent/Filter/ColorFxFilterZqm730QRB2.h"
#include "Source/DJ/DjEffector/FxComponent/Filter/InstFxHPF.h"
#include "Source/DJ/DjEffector/FxComponent/Filter/InstFxLPF.h"
#include "Source/DJ/DjEffector/FxComponent/Flanger/BeatFxFlanger.h"
#include "Source/DJ/DjEffector/FxComponent/GateComp/ColorFxGateComp.h"
#include "Source/DJ/DjEffector/FxComponent/Phaser/BeatFxPhaser.h"
#include "Source/DJ/DjEffector/FxComponent/Sweep/ColorFxSweep.h"
#include "tests/support/Signals.h"

#include <gtest/gtest.h>

#include <memory>

using namespace vqxfrm;

namespace
{
constexpr int kRobustRate = fxrobust::kRate;
constexpr int kBlock = fxrobust::kBlock;

using fxrobust::Kind;

// The effects of this family as their layers build them.

std::vector<Kind> kinds()
{
    // Each factory builds a new effect per call, so no state carries over from one check to the
    // next. The two old filters get parameter 1 set to full before they are handed out, and their
    // index list names 0 alone. CRUSH is the one row that sets the extra flag.
    return {
        { "FILTER(OLD) HPF", [] { auto e = InstFxHPF::create (kRobustRate, kBlock); e->setParameter (1, 1.0f); return std::unique_ptr<EffectBase> (std::move (e)); }, { 0 } },
        { "FILTER(OLD) LPF", [] { auto e = InstFxLPF::create (kRobustRate, kBlock); e->setParameter (1, 1.0f); return std::unique_ptr<EffectBase> (std::move (e)); }, { 0 } },
        { "FILTER", [] { return std::unique_ptr<EffectBase> (new ColorFxFilterZqm730QRB2 (kRobustRate, kBlock)); }, { 0, 1 } },
        { "CRUSH", [] { return std::unique_ptr<EffectBase> (new ColorFxCrush (kRobustRate, kBlock)); }, { 0, 1 }, true },
        { "SWEEP", [] { return std::unique_ptr<EffectBase> (new ColorFxSweep (kRobustRate, kBlock)); }, { 0, 1 } },
        { "GATE COMP", [] { return std::unique_ptr<EffectBase> (new ColorFxGateComp (kRobustRate, kBlock)); }, { 0, 1 } },
        { "BEAT FILTER", [] { return std::unique_ptr<EffectBase> (new MultiBeatFxFilter (kRobustRate, kBlock)); }, { 0 } },
        { "FLANGER", [] { return std::unique_ptr<EffectBase> (new MultiBeatFxFlanger (kRobustRate, kBlock)); }, { 0 } },
        { "PHASER", [] { return std::unique_ptr<EffectBase> (new MultiBeatFxPhaser (kRobustRate, kBlock)); }, { 0 } },
    };
}

} // namespace

TEST (FilterFamily, KnobJumpsAndSwitchingAddNothingAbove4kHz)
{
    using fxrobust::Step;
    // The steps are in ascending order and cover a switch-off and a second turn-on between the
    // knob jumps, so both are tested with knobs away from where they started.
    const std::vector<Step> steps { { 20, Step::turnOn },       { 60, Step::allKnobs, 1.0f }, { 110, Step::allKnobs, 0.0f },
                                    { 140, Step::firstKnob, 0.7f }, { 160, Step::turnOff },      { 200, Step::turnOn },
                                    { 240, Step::beatTime, 250.0f }, { 300, Step::deactivate } };
    for (const auto& kind : kinds())
        fxrobust::expectKnobJumpsClean (kind, 4, 500.0f, steps);
}

TEST (FilterFamily, SwitchingAmongTheEffectsInALayerAddsNothingAbove4kHz)
{
    const double hf = fxrobust::switchingHighBandDb (kinds(), 20);
    // Recorded on a pass as well, so that a slow drift towards the limit can be seen in the
    // reports. The limit of -40 dB is an amplitude ratio of 1 to 100.
    RecordProperty ("switching", std::to_string (hf));
    EXPECT_LT (hf, -40.0);
}

TEST (FilterFamily, FiniteAfterMusicAndSilenceAndRealtimeClean)
{
    fxrobust::expectFiniteAfterMusicAndSilence (kinds(), 468.75f);
}
