#include "DirectFxSupport.h"

#include "Source/DJ/DjEffector/FxComponent/GateComp/ColorFxGateComp.h"
#include "Source/DJ/DjEffector/FxComponent/GateComp/CompCore.h"
#include "tests/support/Signals.h"
#include "tests/support/ToneMeasure.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace vqxfrm;

namespace
{
constexpr int kGateRate = 44100;

double toneDb (const std::vector<float>& x, size_t from, size_t n, double f)
{
    return 20.0 * std::log10 (testkit::toneAmplitude (x.data() + from, n, f, kGateRate));
}
} // namespace

TEST (GateComp, CentreColourGivesTheInputExactly)
{
    ColorFxGateComp effect (kGateRate, 512);
    effect.setParameter (0, 0.5f);
    effect.setParameter (1, 0.7f);
    fxtest::DirectRig rig (effect);
    const auto input = testkit::sine (150.0, kGateRate, 8192, 0.5);
    const auto output = rig.run (input);
    EXPECT_EQ (effect.getMode(), ColorFxGateComp::off);
    EXPECT_EQ (0, std::memcmp (output.data() + 512, input.data() + 512, (input.size() - 512) * sizeof (float)));
}

TEST (GateComp, FullRightCompressesASteadyToneBySixDecibels)
{
    for (double levelDb : { -30.0, -18.0, -6.0 })
    {
        ColorFxGateComp effect (kGateRate, 512);
        effect.setParameter (0, 1.0f);
        effect.setParameter (1, 0.0f);
        fxtest::DirectRig rig (effect);
        const double amplitude = std::pow (10.0, levelDb / 20.0);
        // The side chain's peak level starts high and settles on the tone
        // within about 2.2 s: measure after that.
        const auto input = testkit::sine (1000.0, kGateRate, 4 * 44100, amplitude);
        const auto output = rig.run (input);
        const size_t from = 3 * 44100;
        const double change = toneDb (output, from, 44100, 1000.0) - toneDb (input, from, 44100, 1000.0);
        EXPECT_NEAR (change, -6.0, 0.5) << levelDb << " dBFS";
        RecordProperty ("change_at_" + std::to_string ((int) levelDb), std::to_string (change));
    }
}

TEST (GateComp, FullLeftGatesADropAndReopensWhenTheReferenceFollows)
{
    ColorFxGateComp effect (kGateRate, 512);
    effect.setParameter (0, 0.0f);
    effect.setParameter (1, 0.0f);
    fxtest::DirectRig rig (effect);
    // Three seconds of tone, then the same tone 12 dB lower for two seconds.
    auto input = testkit::sine (1000.0, kGateRate, 5 * 44100, 0.5);
    for (size_t i = 3 * 44100; i < input.size(); ++i)
        input[i] *= 0.25f;
    const auto output = rig.run (input);
    const size_t drop = 3 * 44100;
    const double before = toneDb (output, drop - 4410, 4410, 1000.0);
    const double later = toneDb (output, drop + 22050 - 2205, 4410, 1000.0);
    EXPECT_LT (later, before - 12.0 - 20.0);
    // Reopened once the side chain's reference has followed the drop.
    const double reopened = toneDb (output, drop + 44100 + 4410, 4410, 1000.0);
    EXPECT_NEAR (reopened, before - 12.0, 1.5);
    // Find where it came back (within 1 dB of the new level).
    size_t back = 0;
    for (size_t pos = drop + 22050; pos + 441 < output.size(); pos += 441)
        if (toneDb (output, pos, 441, 1000.0) > before - 13.0)
        {
            back = pos - drop;
            break;
        }
    EXPECT_GT (back, (size_t) (0.6 * kGateRate));
    EXPECT_LT (back, (size_t) (1.0 * kGateRate));
    RecordProperty ("reopen_ms", std::to_string (back * 1000.0 / kGateRate));
}

// With the mixer's side chain the envelope covers the whole block: a core
// processing the second half of a block reads the second half of it.
TEST (GateComp, ASideChainIsReadAtTheSubBlockOffset)
{
    // A side chain without band filters: its envelope is the rectified
    // block itself.
    EnvelopeGenerator sideChain (512, 9, kGateRate);
    std::vector<float> envelopeInput (512, 0.0f);
    for (size_t i = 256; i < 512; ++i)
        envelopeInput[i] = 0.8f * (float) std::sin (2.0 * M_PI * 100.0 * (double) i / kGateRate);
    for (int warm = 0; warm < 40; ++warm)
        sideChain.createEnvelope (envelopeInput.data(), envelopeInput.data(), 512);

    CompCore core (&sideChain);
    core.setInOutGainEnabled (false);
    core.setStartStopDelayEnabled (false);
    core.activate (false, 1.0f);
    core.setParameter (4, 1.0f); // ratio 1
    core.setParameter (3, 1.0f); // trim 1
    core.setParameter (2, 0.0f); // the follower tracks the envelope
    std::vector<float> l (512, 1.0f), r (512, 1.0f);
    // Settle the threshold scale on the peak level first.
    for (int k = 0; k < 4; ++k)
    {
        std::fill (l.begin(), l.end(), 1.0f);
        core.setEnvelopeOffset (0);
        core.process (l.data(), r.data(), 256);
        core.setEnvelopeOffset (256);
        core.process (l.data() + 256, r.data() + 256, 256);
    }
    // Quiet first half: no gain reduction; loud second half: reduced.
    EXPECT_EQ (*std::min_element (l.begin(), l.begin() + 256), 1.0f);
    EXPECT_LT (*std::min_element (l.begin() + 256, l.end()), 0.9f);
}

TEST (GateComp, SettingsOfTheKnobEnds)
{
    struct Case
    {
        float color, param;
        int mode;
        bool compressor;
        float lowThreshold, highThreshold;
    };
    for (const auto& c : { Case { 0.0f, 0.0f, ColorFxGateComp::gate, false, 0.3408f, 0.39510003f },
                           Case { 0.0f, 1.0f, ColorFxGateComp::gate, false, 0.85920006f, 0.72990006f },
                           Case { 1.0f, 0.0f, ColorFxGateComp::compressor, true, 0.13511676f, 0.10714675f },
                           Case { 148.5f / 255.0f, 1.0f, ColorFxGateComp::compressor, true, 0.95795274f,
                                  0.75965059f } })
    {
        ColorFxGateComp effect (kGateRate, 512);
        effect.setParameter (0, c.color);
        effect.setParameter (1, c.param);
        effect.activate (false, 1.0f);
        EXPECT_EQ (effect.getMode(), c.mode);
        float low = 0.0f, high = 0.0f;
        effect.core (false, c.compressor).getParameter (0, &low);
        effect.core (true, c.compressor).getParameter (0, &high);
        EXPECT_NEAR (low, c.lowThreshold, 1e-5f);
        EXPECT_NEAR (high, c.highThreshold, 1e-5f);
    }
    float dry, wet;
    ColorFxGateComp::levelsOf (100, dry, wet);
    EXPECT_NEAR (dry, 0.0635203f, 1e-6f);
    ColorFxGateComp::levelsOf (140, dry, wet);
    EXPECT_NEAR (wet, 0.4526402f, 1e-6f);
}
