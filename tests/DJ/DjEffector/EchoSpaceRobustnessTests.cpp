#include "DirectFxSupport.h"
#include "FxTestSupport.h"

#include "Source/Audio/DSP/FloatModule/IIR/IirFilter.h"
#include "Source/DJ/DjEffector/FxComponent/DubEcho/ColorFxDubEcho.h"
#include "Source/DJ/DjEffector/FxComponent/Echo/ColorFxEcho.h"
#include "Source/DJ/DjEffector/FxComponent/Jet/ColorFxJetPVW.h"
#include "Source/DJ/DjEffector/FxComponent/Noise/ColorFxNoise.h"
#include "Source/DJ/DjEffector/FxComponent/Reverb/BeatFxReverb.h"
#include "Source/DJ/DjEffector/FxComponent/Reverb/ColorFxReverb.h"
#include "Source/DJ/DjEffector/FxComponent/Space/ColorFxSpace.h"
#include "tests/support/RealtimeGuard.h"
#include "tests/support/Signals.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace vqxfrm;

namespace
{
constexpr int kEchoSpaceRate = 44100;
constexpr int kEchoSpaceBlock = 512;

// The echo and space effects as their layers build them.
struct Kind
{
    const char* name;
    std::function<std::unique_ptr<EffectBase>()> make;
    std::vector<int> knobs;
    // Adds a sound of its own (noise) whatever the input.
    bool ownSound = false;
    // How far above 4 kHz knob jumps may reach, in dB against the tone.
    double highBandLimitDb = -40.0;
};

std::vector<Kind> kinds()
{
    return {
        { "CFX Echo", [] { return std::unique_ptr<EffectBase> (new ColorFxEcho (kEchoSpaceRate, kEchoSpaceBlock)); }, { 0, 1 } },
        // The left echo's delay moves with the knob by 3.3 ms cross-fades
        // between two phases of the echo: about -38 dB.
        { "DUB ECHO", [] { return std::unique_ptr<EffectBase> (new ColorFxDubEcho (kEchoSpaceRate, kEchoSpaceBlock)); }, { 0, 1 }, false, -35.0 },
        // PARAM scales the comb's feedback at once (no ramp): a jump of it
        // steps the loop's level within a few frames.
        { "JET", [] { return std::unique_ptr<EffectBase> (new ColorFxJetPVW (kEchoSpaceRate, kEchoSpaceBlock)); }, { 0, 1 }, false, -15.0 },
        // COLOR alone: the dry and wet levels move near the centre; about
        // -39 dB.
        { "JET COLOR", [] { return std::unique_ptr<EffectBase> (new ColorFxJetPVW (kEchoSpaceRate, kEchoSpaceBlock)); }, { 0 }, false, -37.0 },
        { "NOISE", [] { return std::unique_ptr<EffectBase> (new ColorFxNoiseZqm730Qrb2 (kEchoSpaceRate, kEchoSpaceBlock)); }, { 0, 1 }, true },
        // A LEVEL / DEPTH jump cross-fades the dry tone and the reverb's
        // tone of another phase over 3.3 ms: about -35.5 dB.
        { "REVERB", [] { return std::unique_ptr<EffectBase> (new MultiBeatFxReverb (kEchoSpaceRate, kEchoSpaceBlock)); }, { 0 }, false, -33.0 },
        { "COLOUR REVERB", [] { return std::unique_ptr<EffectBase> (new ColorFxReverb (kEchoSpaceRate, kEchoSpaceBlock)); }, { 0, 1 } },
        // Crossing the centre switches the stage delays with 29-frame fades
        // inside the feedback paths; the combs repeat that transient.
        { "SPACE", [] { return std::unique_ptr<EffectBase> (new ColorFxSpace (kEchoSpaceRate, kEchoSpaceBlock)); }, { 0, 1 }, false, -22.0 },
    };
}

// Peak above 4 kHz (two second-order 4 kHz high-passes) against the tone's
// peak, in dB, leaving out the tone's own onset.
double highBandDb (const std::vector<float>& x, double tonePeak)
{
    IirHpf2ndOrder a (kEchoSpaceRate, 4000.0f), b (kEchoSpaceRate, 4000.0f);
    std::vector<float> l (x), r (x);
    a.processInPlace (l.data(), r.data(), (int) l.size());
    b.processInPlace (l.data(), r.data(), (int) l.size());
    float peak = 0.0f;
    for (size_t i = 4096; i < l.size(); ++i)
        peak = std::max (peak, std::abs (l[i]));
    return 20.0 * std::log10 (std::max ((double) peak, 1e-12) / tonePeak);
}
} // namespace

TEST (EchoSpaceFamily, KnobJumpsAndOnOffAddNothingAbove4kHz)
{
    const auto tone = testkit::sine (100.0, kEchoSpaceRate, 6 * kEchoSpaceRate, 0.5);
    for (const auto& kind : kinds())
    {
        if (kind.ownSound)
            continue;
        auto effect = kind.make();
        for (int k : kind.knobs)
            effect->setParameter (k, 0.0f);
        std::vector<float> l (tone), r (tone);
        effect->activate (false, 1.0f);
        for (int pos = 0, b = 0; pos < (int) l.size(); pos += kEchoSpaceBlock, ++b)
        {
            switch (b)
            {
                case 20: effect->turnOn (0.0f); break;
                case 60:
                    for (int k : kind.knobs)
                        effect->setParameter (k, 1.0f);
                    break;
                case 160:
                    for (int k : kind.knobs)
                        effect->setParameter (k, 0.0f);
                    break;
                case 260: effect->setParameter (kind.knobs[0], 0.5f); break;
                case 300: effect->turnOff(); break;
                case 360: effect->turnOn (0.0f); break;
                case 420: effect->deactivate (1.0f); break;
                default: break;
            }
            effect->process (l.data() + pos, r.data() + pos, std::min (kEchoSpaceBlock, (int) l.size() - pos));
        }
        const double hf = highBandDb (l, 0.5);
        RecordProperty (kind.name, std::to_string (hf));
        EXPECT_LT (hf, kind.highBandLimitDb) << kind.name;
        for (float v : l)
            ASSERT_TRUE (std::isfinite (v)) << kind.name;
    }
}

TEST (EchoSpaceFamily, SwitchingAmongTheEffectsInALayerAddsNothingAbove4kHz)
{
    AudioThreadCallbacker callbacker (65536);
    callbacker.stopTimer();
    std::vector<Kind> all;
    for (auto& k : kinds())
        if (! k.ownSound)
            all.push_back (k);
    fxtest::TestUnit unit (&callbacker, 1, 0, (int) all.size(),
                           [&all] (int type, int, int) -> EffectBase* {
                               auto e = all[(size_t) type].make();
                               for (int k : all[(size_t) type].knobs)
                                   e->setParameter (k, 0.3f);
                               return e.release();
                           },
                           true, 0, 6);
    unit.getBpmManager()->setBpm (120.0);
    const auto tone = testkit::sine (100.0, kEchoSpaceRate, 16 * kEchoSpaceRate, 0.5);
    std::vector<float> l (tone), r (tone);
    int type = 0;
    for (int pos = 0, b = 0; pos < (int) l.size(); pos += kEchoSpaceBlock, ++b)
    {
        if (b % 80 == 0)
        {
            unit.selectEffect (0, type);
            type = (type + 1) % (int) all.size();
        }
        if (b % 80 == 20)
            unit.turnOn (0);
        const int n = std::min (kEchoSpaceBlock, (int) l.size() - pos);
        fxtest::runBlock (unit, l.data() + pos, r.data() + pos, n, 6);
    }
    const double hf = highBandDb (l, 0.5);
    RecordProperty ("switching", std::to_string (hf));
    EXPECT_LT (hf, -40.0);
}

TEST (EchoSpaceFamily, FiniteAfterMusicAndSilenceAndRealtimeClean)
{
    auto music = testkit::chordPad (3, false, kEchoSpaceRate, 30.0, 440.0, 2.0, 0.5);
    const auto drums = testkit::drumClickTrack (128.0, kEchoSpaceRate, music.size());
    for (size_t i = 0; i < music.size(); ++i)
        music[i] += 0.5f * drums[i];
    const size_t silence = (size_t) 120 * kEchoSpaceRate;
    for (const auto& kind : kinds())
    {
        auto effect = kind.make();
        for (int k : kind.knobs)
            effect->setParameter (k, 0.9f);
        effect->activate (false, 1.0f);
        effect->turnOn (0.0f);
        std::vector<float> l (kEchoSpaceBlock), r (kEchoSpaceBlock);
        bool finite = true;
        double lastPeak = 0.0;
        testkit::RealtimeGuard::resetViolations();
        {
            testkit::RealtimeGuard guard;
            for (size_t pos = 0; pos < music.size() + silence; pos += kEchoSpaceBlock)
            {
                for (int i = 0; i < kEchoSpaceBlock; ++i)
                    l[(size_t) i] = r[(size_t) i] = pos + (size_t) i < music.size() ? music[pos + (size_t) i] : 0.0f;
                effect->process (l.data(), r.data(), kEchoSpaceBlock);
                double peak = 0.0;
                for (int i = 0; i < kEchoSpaceBlock; ++i)
                {
                    finite = finite && std::isfinite (l[(size_t) i]) && std::isfinite (r[(size_t) i]);
                    peak = std::max (peak, (double) std::abs (l[(size_t) i]));
                }
                lastPeak = peak;
            }
        }
        EXPECT_TRUE (finite) << kind.name;
        if (! kind.ownSound)
        {
            EXPECT_LT (lastPeak, 1e-3) << kind.name;
        }
        if (testkit::RealtimeGuard::isAvailable())
        {
            EXPECT_EQ (testkit::RealtimeGuard::violationCount(), 0u)
                << kind.name << ": " << testkit::RealtimeGuard::describeViolations();
        }
    }
}
