#include "DirectFxSupport.h"
#include "FxTestSupport.h"

#include "Source/Audio/DSP/FloatModule/IIR/IirFilter.h"
#include "Source/DJ/DjEffector/FxComponent/BeatFilter/BeatFxFilter.h"
#include "Source/DJ/DjEffector/FxComponent/Crush/ColorFxCrush.h"
#include "Source/DJ/DjEffector/FxComponent/Filter/ColorFxFilterZqm730QRB2.h"
#include "Source/DJ/DjEffector/FxComponent/Filter/InstFxHPF.h"
#include "Source/DJ/DjEffector/FxComponent/Filter/InstFxLPF.h"
#include "Source/DJ/DjEffector/FxComponent/Flanger/BeatFxFlanger.h"
#include "Source/DJ/DjEffector/FxComponent/GateComp/ColorFxGateComp.h"
#include "Source/DJ/DjEffector/FxComponent/Phaser/BeatFxPhaser.h"
#include "Source/DJ/DjEffector/FxComponent/Sweep/ColorFxSweep.h"
#include "tests/support/RealtimeGuard.h"
#include "tests/support/Signals.h"

#include <gtest/gtest.h>

#include <memory>

using namespace vqxfrm;

namespace
{
constexpr int kRobustRate = 44100;
constexpr int kBlock = 512;

// The effects of this family as their layers build them (knob indexes: the
// colour effects' two knobs, the beat effects' LEVEL / DEPTH).
struct Kind
{
    const char* name;
    std::function<std::unique_ptr<EffectBase>()> make;
    std::vector<int> knobs;
    bool crush = false;
    // How far above 4 kHz may reach, in dB against the tone.
    double highBandLimitDb = -40.0;
};

std::vector<Kind> kinds()
{
    return {
        { "FILTER(OLD) HPF", [] { auto e = InstFxHPF::create (kRobustRate, kBlock); e->setParameter (1, 1.0f); return std::unique_ptr<EffectBase> (std::move (e)); }, { 0 } },
        { "FILTER(OLD) LPF", [] { auto e = InstFxLPF::create (kRobustRate, kBlock); e->setParameter (1, 1.0f); return std::unique_ptr<EffectBase> (std::move (e)); }, { 0 } },
        { "FILTER", [] { return std::unique_ptr<EffectBase> (new ColorFxFilterZqm730QRB2 (kRobustRate, kBlock)); }, { 0, 1 } },
        { "CRUSH", [] { return std::unique_ptr<EffectBase> (new ColorFxCrush (kRobustRate, kBlock)); }, { 0, 1 }, true },
        { "SWEEP", [] { return std::unique_ptr<EffectBase> (new ColorFxSweep (kRobustRate, kBlock)); }, { 0, 1 } },
        // The gate/compressor changes mode at the edges of the dead zone while
        // its wet level is still ramping out (3.3 ms ramps against 0.67 ms
        // knob steps): the mode switch leaves a small step, about -29 dB.
        { "GATE COMP", [] { return std::unique_ptr<EffectBase> (new ColorFxGateComp (kRobustRate, kBlock)); }, { 0, 1 }, false, -25.0 },
        { "BEAT FILTER", [] { return std::unique_ptr<EffectBase> (new MultiBeatFxFilter (kRobustRate, kBlock)); }, { 0 } },
        { "FLANGER", [] { return std::unique_ptr<EffectBase> (new MultiBeatFxFlanger (kRobustRate, kBlock)); }, { 0 } },
        { "PHASER", [] { return std::unique_ptr<EffectBase> (new MultiBeatFxPhaser (kRobustRate, kBlock)); }, { 0 } },
    };
}

// Peak of what lies above 4 kHz (two second-order 4 kHz high-passes)
// against the peak of the input tone, in dB; the tone's own onset (its first
// 4096 frames) is left out.
double highBandDb (const std::vector<float>& x, double tonePeak)
{
    IirHpf2ndOrder a (kRobustRate, 4000.0f), b (kRobustRate, 4000.0f);
    std::vector<float> l (x), r (x);
    a.processInPlace (l.data(), r.data(), (int) l.size());
    b.processInPlace (l.data(), r.data(), (int) l.size());
    float peak = 0.0f;
    for (size_t i = 4096; i < l.size(); ++i)
        peak = std::max (peak, std::abs (l[i]));
    return 20.0 * std::log10 (std::max ((double) peak, 1e-12) / tonePeak);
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
        const double hf = highBandDb (l, 0.5);
        RecordProperty (kind.name, std::to_string (hf));
        if (! kind.crush)
        {
            EXPECT_LT (hf, kind.highBandLimitDb) << kind.name;
        }
        for (float v : l)
            ASSERT_TRUE (std::isfinite (v)) << kind.name;
    }
}

TEST (FilterFamily, SwitchingAmongTheEffectsInALayerAddsNothingAbove4kHz)
{
    AudioThreadCallbacker callbacker (65536);
    callbacker.stopTimer();
    const auto all = kinds();
    fxtest::TestUnit unit (&callbacker, 1, 0, (int) all.size(),
                           [&all] (int type, int, int) -> EffectBase* {
                               auto e = all[(size_t) type].make();
                               for (int k : all[(size_t) type].knobs)
                                   e->setParameter (k, 0.3f);
                               return e.release();
                           },
                           true, 0, 6);
    unit.getBpmManager()->setBpm (120.0);
    const auto tone = testkit::sine (100.0, kRobustRate, 20 * kRobustRate, 0.5);
    std::vector<float> l (tone), r (tone);
    int type = 0;
    for (int pos = 0, b = 0; pos < (int) l.size(); pos += kBlock, ++b)
    {
        if (b % 80 == 0)
        {
            // Skip the crush: its own sound is the point.
            if (all[(size_t) type].crush)
                type = (type + 1) % (int) all.size();
            unit.selectEffect (0, type);
            type = (type + 1) % (int) all.size();
        }
        if (b % 80 == 20)
            unit.turnOn (0);
        const int n = std::min (kBlock, (int) l.size() - pos);
        fxtest::runBlock (unit, l.data() + pos, r.data() + pos, n, 6);
    }
    const double hf = highBandDb (l, 0.5);
    RecordProperty ("switching", std::to_string (hf));
    EXPECT_LT (hf, -40.0);
}

TEST (FilterFamily, FiniteAfterMusicAndSilenceAndRealtimeClean)
{
    auto music = testkit::chordPad (3, false, kRobustRate, 30.0, 440.0, 2.0, 0.5);
    const auto drums = testkit::drumClickTrack (128.0, kRobustRate, music.size());
    for (size_t i = 0; i < music.size(); ++i)
        music[i] += 0.5f * drums[i];
    const size_t silence = (size_t) 120 * kRobustRate;
    for (const auto& kind : kinds())
    {
        auto effect = kind.make();
        effect->setBeatTime (468.75f, 0.0f);
        for (int k : kind.knobs)
            effect->setParameter (k, 0.9f);
        effect->activate (false, 1.0f);
        effect->turnOn (0.0f);
        std::vector<float> l (kBlock), r (kBlock);
        bool finite = true;
        double lastPeak = 0.0;
        testkit::RealtimeGuard::resetViolations();
        {
            testkit::RealtimeGuard guard;
            for (size_t pos = 0; pos < music.size() + silence; pos += kBlock)
            {
                for (int i = 0; i < kBlock; ++i)
                    l[(size_t) i] = r[(size_t) i] = pos + (size_t) i < music.size() ? music[pos + (size_t) i] : 0.0f;
                effect->process (l.data(), r.data(), kBlock);
                double peak = 0.0;
                for (int i = 0; i < kBlock; ++i)
                {
                    finite = finite && std::isfinite (l[(size_t) i]) && std::isfinite (r[(size_t) i]);
                    peak = std::max (peak, (double) std::abs (l[(size_t) i]));
                }
                lastPeak = peak;
            }
        }
        EXPECT_TRUE (finite) << kind.name;
        EXPECT_LT (lastPeak, 1e-3) << kind.name;
        if (testkit::RealtimeGuard::isAvailable())
        {
            EXPECT_EQ (testkit::RealtimeGuard::violationCount(), 0u)
                << kind.name << ": " << testkit::RealtimeGuard::describeViolations();
        }
    }
}

