#include "RobustnessSupport.h"

#include "Source/DJ/DjEffector/FxComponent/DubEcho/ColorFxDubEcho.h"
#include "Source/DJ/DjEffector/FxComponent/Echo/ColorFxEcho.h"
#include "Source/DJ/DjEffector/FxComponent/Jet/ColorFxJetPVW.h"
#include "Source/DJ/DjEffector/FxComponent/Noise/ColorFxNoise.h"
#include "Source/DJ/DjEffector/FxComponent/Reverb/BeatFxReverb.h"
#include "Source/DJ/DjEffector/FxComponent/Reverb/ColorFxReverb.h"
#include "Source/DJ/DjEffector/FxComponent/Space/ColorFxSpace.h"
#include "tests/support/Signals.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace vqxfrm;

namespace
{
constexpr int kEchoSpaceRate = fxrobust::kRate;
constexpr int kEchoSpaceBlock = fxrobust::kBlock;

using fxrobust::Kind;

// The echo and space effects as their layers build them.

std::vector<Kind> kinds()
{
    return {
        { "CFX Echo", [] { return std::unique_ptr<EffectBase> (new ColorFxEcho (kEchoSpaceRate, kEchoSpaceBlock)); }, { 0, 1 } },
        // The left echo's delay moves with the knob by 3.3 ms cross-fades
        // between two phases of the echo: about -38 dB.
        { "DUB ECHO", [] { return std::unique_ptr<EffectBase> (new ColorFxDubEcho (kEchoSpaceRate, kEchoSpaceBlock)); }, { 0, 1 }, false, -35.0 },
        // Both knobs: the COLOR side's dry and wet levels move near the
        // centre, as below; about -39 dB.
        { "JET", [] { return std::unique_ptr<EffectBase> (new ColorFxJetPVW (kEchoSpaceRate, kEchoSpaceBlock)); }, { 0, 1 }, false, -37.0 },
        // COLOR alone: the dry and wet levels move near the centre; about
        // -39 dB.
        { "JET COLOR", [] { return std::unique_ptr<EffectBase> (new ColorFxJetPVW (kEchoSpaceRate, kEchoSpaceBlock)); }, { 0 }, false, -37.0 },
        { "NOISE", [] { return std::unique_ptr<EffectBase> (new ColorFxNoiseZqm730Qrb2 (kEchoSpaceRate, kEchoSpaceBlock)); }, { 0, 1 }, true, -40.0, false },
        { "REVERB", [] { return std::unique_ptr<EffectBase> (new MultiBeatFxReverb (kEchoSpaceRate, kEchoSpaceBlock)); }, { 0 } },
        { "COLOUR REVERB", [] { return std::unique_ptr<EffectBase> (new ColorFxReverb (kEchoSpaceRate, kEchoSpaceBlock)); }, { 0, 1 } },
        { "SPACE", [] { return std::unique_ptr<EffectBase> (new ColorFxSpace (kEchoSpaceRate, kEchoSpaceBlock)); }, { 0, 1 } },
    };
}

} // namespace

TEST (EchoSpaceFamily, KnobJumpsAndOnOffAddNothingAbove4kHz)
{
    using fxrobust::Step;
    const std::vector<Step> steps { { 20, Step::turnOn },  { 60, Step::allKnobs, 1.0f },  { 160, Step::allKnobs, 0.0f },
                                    { 260, Step::firstKnob, 0.5f }, { 300, Step::turnOff }, { 360, Step::turnOn },
                                    { 420, Step::deactivate } };
    for (const auto& kind : kinds())
        if (! kind.ownSound)
            fxrobust::expectKnobJumpsClean (kind, 6, 0.0f, steps);
}

TEST (EchoSpaceFamily, SwitchingAmongTheEffectsInALayerAddsNothingAbove4kHz)
{
    const double hf = fxrobust::switchingHighBandDb (kinds(), 16);
    RecordProperty ("switching", std::to_string (hf));
    EXPECT_LT (hf, -40.0);
}

TEST (EchoSpaceFamily, FiniteAfterMusicAndSilenceAndRealtimeClean)
{
    fxrobust::expectFiniteAfterMusicAndSilence (kinds(), -1.0f);
}
