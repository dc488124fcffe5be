// Cost per 512-frame block of the filter family (the pad filters, crush,
// sweep, the colour filter, the beat filter, flanger, phaser and the
// gate/compressor), as a share of the block's real time (11.6 ms at
// 44,100 Hz): each effect on, in a one-layer unit at insert position 6, and
// at the end of 120 s of silence after 30 s of music; beside SoX's lowpass,
// highpass, bandreject, flanger, phaser and compand, the LADSPA decimator,
// flanger and SC4 (swh), PhaserII and AutoFilter (caps), and the Calf Filter
// (LV2, through lilv) in the same run. Processing runs with denormals
// flushed, as the mixer's audio callback does.
#include "Source/DJ/DjEffector/FxComponent/BeatFilter/BeatFxFilter.h"
#include "Source/DJ/DjEffector/FxComponent/Crush/ColorFxCrush.h"
#include "Source/DJ/DjEffector/FxComponent/Filter/ColorFxFilterZqm730QRB2.h"
#include "Source/DJ/DjEffector/FxComponent/Filter/InstFxHPF.h"
#include "Source/DJ/DjEffector/FxComponent/Filter/InstFxLPF.h"
#include "Source/DJ/DjEffector/FxComponent/Flanger/BeatFxFlanger.h"
#include "Source/DJ/DjEffector/FxComponent/GateComp/ColorFxGateComp.h"
#include "Source/DJ/DjEffector/FxComponent/Phaser/BeatFxPhaser.h"
#include "Source/DJ/DjEffector/FxComponent/Sweep/ColorFxSweep.h"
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

// Each effect of the family as its layer builds it: knob 0 (COLOR, CUTOFF
// or LEVEL / DEPTH) at 0.8, the second colour knob at its table setting. The
// pad filters and the colour filter are timed without the layers' 30 Hz
// output high-pass, as the filters the peers are.
std::vector<fxbench::FamilyEffect> filterFamily()
{
    using namespace vqxfrm;
    return {
        { "FILTER(OLD) LPF", [] { auto e = InstFxLPF::create ((int) kRate, kBlock); e->setParameter (1, 1.0f); return (EffectBase*) e.release(); }, false },
        { "FILTER(OLD) HPF", [] { auto e = InstFxHPF::create ((int) kRate, kBlock); e->setParameter (1, 1.0f); return (EffectBase*) e.release(); }, false },
        { "CRUSH", [] { auto* e = new ColorFxCrush ((int) kRate, kBlock); e->setParameter (1, 0.5f); return (EffectBase*) e; } },
        { "SWEEP", [] { auto* e = new ColorFxSweep ((int) kRate, kBlock); e->setParameter (1, 0.5f); return (EffectBase*) e; } },
        { "FILTER (colour)", [] { auto* e = new ColorFxFilterZqm730QRB2 ((int) kRate, kBlock); e->setParameter (1, 0.5f); return (EffectBase*) e; }, false },
        { "FILTER (beat)", [] { return (EffectBase*) new MultiBeatFxFilter ((int) kRate, kBlock); } },
        { "FLANGER", [] { return (EffectBase*) new MultiBeatFxFlanger ((int) kRate, kBlock); } },
        { "PHASER", [] { return (EffectBase*) new MultiBeatFxPhaser ((int) kRate, kBlock); } },
        { "GATE COMP", [] { auto* e = new ColorFxGateComp ((int) kRate, kBlock); e->setParameter (1, 0.5f); return (EffectBase*) e; } },
    };
}
} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    FxFamilyBench bench (filterFamily(), 6);
    bench.registerOurs();
    // SoX effects on one channel of 2 x 512 samples a block (the work of a
    // stereo block).
    const auto sox = [&bench] (std::string effect, std::vector<std::string> args, const std::string& name) {
        bench.registerPeer (name, [effect, args] (benchmark::State& state, auto& costs, const std::string& peer) {
            runSox (state, costs, effect, args, peer, 1);
        });
    };
    sox ("lowpass", { "1000" }, "sox lowpass 1000");
    sox ("highpass", { "1000" }, "sox highpass 1000");
    sox ("bandreject", { "1000", "1q" }, "sox bandreject 1000 1q");
    sox ("flanger", {}, "sox flanger");
    sox ("phaser", {}, "sox phaser");
    sox ("compand", { "0.01,0.3", "6:-70,-60,-20", "-5", "-90", "0.01" }, "sox compand");
    // LADSPA plug-ins in 512-frame blocks (mono ones twice, once per
    // channel), controls at their default hints.
    const auto ladspa = [&bench] (std::string file, std::string label, const std::string& name) {
        bench.registerPeer (name, [file, label] (benchmark::State& state, auto& costs, const std::string& peer) {
            runLadspa (state, costs, file, label, peer);
        });
    };
    ladspa ("decimator_1202.so", "decimator", "swh decimator (x2, mono)");
    ladspa ("flanger_1191.so", "flanger", "swh flanger (x2, mono)");
    ladspa ("sc4_1882.so", "sc4", "swh sc4 (stereo)");
    ladspa ("caps.so", "PhaserII", "caps PhaserII (x2, mono)");
    ladspa ("caps.so", "AutoFilter", "caps AutoFilter (x2, mono)");
    // The Calf Filter (LV2, through lilv) in its 12 dB/octave low- and
    // high-pass (modes 0 and 3), the slope of our filters' sections, at
    // sox's 1 kHz corner.
    const auto lv2 = [&bench] (std::string uri, std::map<std::string, float> controls, const std::string& name) {
        bench.registerPeer (name, [uri, controls] (benchmark::State& state, auto& costs, const std::string& peer) {
            runLv2 (state, costs, uri, peer, controls);
        });
    };
    lv2 ("http://calf.sourceforge.net/plugins/Filter", { { "freq", 1000.0f }, { "mode", 0.0f } },
         "calf filter lowpass 1000");
    lv2 ("http://calf.sourceforge.net/plugins/Filter", { { "freq", 1000.0f }, { "mode", 3.0f } },
         "calf filter highpass 1000");
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    bench.printTable ({ { "FILTER(OLD) LPF on", "sox lowpass 1000" },       { "FILTER(OLD) HPF on", "sox highpass 1000" },
                        { "FILTER (colour) on", "sox lowpass 1000" },       { "FILTER (beat) on", "sox lowpass 1000" },
                        { "SWEEP on", "sox bandreject 1000 1q" },           { "CRUSH on", "swh decimator (x2, mono)" },
                        { "FLANGER on", "sox flanger" },                    { "FLANGER on", "swh flanger (x2, mono)" },
                        { "PHASER on", "sox phaser" },                      { "GATE COMP on", "sox compand" },
                        { "GATE COMP on", "swh sc4 (stereo)" },             { "PHASER on", "caps PhaserII (x2, mono)" },
                        { "FILTER(OLD) LPF on", "caps AutoFilter (x2, mono)" }, { "FILTER (beat) on", "caps AutoFilter (x2, mono)" },
                        { "SWEEP on", "caps AutoFilter (x2, mono)" },       { "FILTER(OLD) LPF on", "calf filter lowpass 1000" },
                        { "FILTER(OLD) HPF on", "calf filter highpass 1000" }, { "FILTER (colour) on", "calf filter lowpass 1000" },
                        { "FILTER (beat) on", "calf filter lowpass 1000" } },
                      1.0, "1 % of real time per effect, silence tail 1.2x, no NaN.");
    soxFinish();
    return 0;
}
