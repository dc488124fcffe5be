// Cost per 512-frame block of the echo and space family (CFX Echo, DUB ECHO,
// JET, NOISE, the beat REVERB, the colour reverb and SPACE), as a share of
// the block's real time (11.6 ms at 44,100 Hz): each effect on, in a
// one-layer unit at insert position 6, and at the end of 120 s of silence
// after 30 s of music; beside SoX's reverb and echos and the LADSPA gverb,
// plate, tape delay and comb (swh), TAP Reverberator, caps Plate and the
// Calf Reverb (LV2, through lilv) in the same run.
// Processing runs with denormals flushed, as the mixer's audio callback does.
#include "Source/DJ/DjEffector/FxComponent/DubEcho/ColorFxDubEcho.h"
#include "Source/DJ/DjEffector/FxComponent/Echo/ColorFxEcho.h"
#include "Source/DJ/DjEffector/FxComponent/Jet/ColorFxJetPVW.h"
#include "Source/DJ/DjEffector/FxComponent/Noise/ColorFxNoise.h"
#include "Source/DJ/DjEffector/FxComponent/Reverb/BeatFxReverb.h"
#include "Source/DJ/DjEffector/FxComponent/Reverb/ColorFxReverb.h"
#include "Source/DJ/DjEffector/FxComponent/Space/ColorFxSpace.h"
#include "FxFamilyBench.h"
#include "Lv2Peer.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace
{
using namespace fxbench;

// Each effect of the family as its layer builds it: knob 0 (COLOR or LEVEL /
// DEPTH) at 0.8, the second colour knob at its table setting.
std::vector<fxbench::FamilyEffect> echoSpaceFamily()
{
    using namespace vqxfrm;
    return {
        { "CFX Echo", [] { auto* e = new ColorFxEcho ((int) kRate, kBlock); e->setParameter (1, 0.5f); return (EffectBase*) e; } },
        { "DUB ECHO", [] { auto* e = new ColorFxDubEcho ((int) kRate, kBlock); e->setParameter (1, 0.5f); return (EffectBase*) e; } },
        { "JET", [] { auto* e = new ColorFxJetPVW ((int) kRate, kBlock); e->setParameter (1, 0.5f); return (EffectBase*) e; } },
        { "NOISE", [] { auto* e = new ColorFxNoiseZqm730Qrb2 ((int) kRate, kBlock); e->setParameter (1, 0.5f); return (EffectBase*) e; } },
        { "REVERB (beat)", [] { auto* e = new MultiBeatFxReverb ((int) kRate, kBlock); e->setParameter (1, 45.0f); return (EffectBase*) e; } },
        { "REVERB (colour)", [] { auto* e = new ColorFxReverb ((int) kRate, kBlock); e->setParameter (1, 0.5f); return (EffectBase*) e; } },
        { "SPACE", [] { auto* e = new ColorFxSpace ((int) kRate, kBlock); e->setParameter (1, 0.5f); return (EffectBase*) e; } },
    };
}
} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    FxFamilyBench bench (echoSpaceFamily(), 6);
    bench.registerOurs();
    // SoX's reverb writes its own stereo image: it runs on the stereo stream.
    const auto sox = [&bench] (std::string effect, std::vector<std::string> args, const std::string& name) {
        bench.registerPeer (name, [effect, args] (benchmark::State& state, auto& costs, const std::string& peer) {
            runSox (state, costs, effect, args, peer, 2);
        });
    };
    sox ("reverb", {}, "sox reverb");
    sox ("echos", { "0.8", "0.7", "125", "0.5", "250", "0.5" }, "sox echos (250 ms)");
    // LADSPA plug-ins in 512-frame blocks (mono ones twice, once per
    // channel), controls at their default hints.
    const auto ladspa = [&bench] (std::string file, std::string label, const std::string& name) {
        bench.registerPeer (name, [file, label] (benchmark::State& state, auto& costs, const std::string& peer) {
            runLadspa (state, costs, file, label, peer);
        });
    };
    ladspa ("gverb_1216.so", "gverb", "swh gverb (x2, mono in)");
    ladspa ("plate_1423.so", "plate", "swh plate (x2, mono in)");
    ladspa ("tape_delay_1211.so", "tapeDelay", "swh tape delay (x2, mono)");
    ladspa ("comb_1190.so", "comb", "swh comb (x2, mono)");
    ladspa ("tap_reverb.so", "tap_reverb", "TAP Reverberator (stereo)");
    ladspa ("caps.so", "Plate", "caps Plate (x2, mono in)");
    bench.registerPeer ("calf reverb", [] (benchmark::State& state, auto& costs, const std::string& peer) {
        runLv2 (state, costs, "http://calf.sourceforge.net/plugins/Reverb", peer);
    });
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    bench.printTable ({ { "CFX Echo on", "sox echos (250 ms)" },           { "CFX Echo on", "swh tape delay (x2, mono)" },
                        { "DUB ECHO on", "sox echos (250 ms)" },           { "DUB ECHO on", "swh tape delay (x2, mono)" },
                        { "JET on", "swh comb (x2, mono)" },               { "NOISE on", "sox echos (250 ms)" },
                        { "REVERB (beat) on", "sox reverb" },              { "REVERB (beat) on", "TAP Reverberator (stereo)" },
                        { "REVERB (beat) on", "swh gverb (x2, mono in)" }, { "REVERB (colour) on", "sox reverb" },
                        { "REVERB (colour) on", "swh plate (x2, mono in)" }, { "SPACE on", "sox reverb" },
                        { "SPACE on", "TAP Reverberator (stereo)" },      { "SPACE on", "swh gverb (x2, mono in)" },
                        { "REVERB (colour) on", "caps Plate (x2, mono in)" }, { "REVERB (beat) on", "calf reverb" },
                        { "SPACE on", "calf reverb" } },
                      1.0, "1 % of real time per effect (the reverbs and SPACE 3 %), silence tail 1.2x, no NaN.",
                      { { "REVERB (beat) on", 3.0 }, { "REVERB (colour) on", 3.0 }, { "SPACE on", 3.0 } });
    soxFinish();
    return 0;
}
