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
    const auto tone = testkit::sine (100.0, kRobustRate, 4 * kRobustRate, 0.5);
    for (const auto& kind : kinds())
    {
        auto effect = kind.make();
        effect->setBeatTime (500.0f, 0.0f);
        for (int k : kind.knobs)
            effect->setParameter (k, 0.0f);
        std::vector<float> l (tone), r (tone);
        effect->activate (false, 1.0f);
        for (int pos = 0, b = 0; pos < (int) l.size(); pos += kBlock, ++b)
        {
            switch (b)
            {
                case 20: effect->turnOn (0.0f); break;
                case 60:
                    for (int k : kind.knobs)
                        effect->setParameter (k, 1.0f);
                    break;
                case 110:
                    for (int k : kind.knobs)
                        effect->setParameter (k, 0.0f);
                    break;
                case 140: effect->setParameter (kind.knobs[0], 0.7f); break;
                case 160: effect->turnOff(); break;
                case 200: effect->turnOn (0.0f); break;
                case 240: effect->setBeatTime (250.0f, 0.0f); break;
                case 300: effect->deactivate (1.0f); break;
                default: break;
            }
            effect->process (l.data() + pos, r.data() + pos, std::min (kBlock, (int) l.size() - pos));
        }
        const double hf = fxrobust::highBandDb (l, 0.5);
        RecordProperty (kind.name, std::to_string (hf));
        if (! kind.ownSound)
        {
            EXPECT_LT (hf, kind.highBandLimitDb) << kind.name;
        }
        for (float v : l)
            ASSERT_TRUE (std::isfinite (v)) << kind.name;
    }
}

TEST (FilterFamily, SwitchingAmongTheEffectsInALayerAddsNothingAbove4kHz)
{
    const double hf = fxrobust::switchingHighBandDb (kinds(), 20);
    RecordProperty ("switching", std::to_string (hf));
    EXPECT_LT (hf, -40.0);
}

TEST (FilterFamily, FiniteAfterMusicAndSilenceAndRealtimeClean)
{
    fxrobust::expectFiniteAfterMusicAndSilence (kinds(), 468.75f);
}
