// Cost per 512-frame block of the filter family (the pad filters, crush,
// sweep, the colour filter, the beat filter, flanger, phaser and the
// gate/compressor), as a share of the block's real time (11.6 ms at
// 44,100 Hz): each effect on, in a one-layer unit at insert position 6, and
// at the end of 120 s of silence after 30 s of music; beside SoX's lowpass,
// highpass, bandreject, flanger, phaser and compand, the LADSPA decimator,
// flanger and SC4 (swh), PhaserII and AutoFilter (caps), and the Calf Filter
// (LV2, through lilv) in the same run. Processing runs with denormals
// flushed, as the mixer's audio callback does.
#include "DJ/DjEffector/FxTestSupport.h"

#include "Source/DJ/DjEffector/FxComponent/BeatFilter/BeatFxFilter.h"
#include "Source/DJ/DjEffector/FxComponent/Crush/ColorFxCrush.h"
#include "Source/DJ/DjEffector/FxComponent/Filter/ColorFxFilterZqm730QRB2.h"
#include "Source/DJ/DjEffector/FxComponent/Filter/InstFxHPF.h"
#include "Source/DJ/DjEffector/FxComponent/Filter/InstFxLPF.h"
#include "Source/DJ/DjEffector/FxComponent/Flanger/BeatFxFlanger.h"
#include "Source/DJ/DjEffector/FxComponent/GateComp/ColorFxGateComp.h"
#include "Source/DJ/DjEffector/FxComponent/Phaser/BeatFxPhaser.h"
#include "Source/DJ/DjEffector/FxComponent/Sweep/ColorFxSweep.h"
#include "EffectBenchSupport.h"
#include "Lv2Peer.h"

#include <benchmark/benchmark.h>
#include <ladspa.h>
#include <sox.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <dlfcn.h>
#include <functional>
#include <map>
#include <string>

namespace
{
using namespace fxbench;

constexpr int kPosition = 6;

std::map<std::string, Cost> costs;
std::map<std::string, double> tailRatios;
bool sawNaN = false;

// One effect of the family as its layer builds it: knob 0 (COLOR, CUTOFF or
// LEVEL / DEPTH) at 0.8, the second colour knob at its table setting.
struct Ours
{
    const char* name;
    std::function<vqxfrm::EffectBase*()> make;
};

const std::vector<Ours>& ours()
{
    using namespace vqxfrm;
    static const std::vector<Ours> all {
        { "FILTER(OLD) LPF", [] { auto e = InstFxLPF::create ((int) kRate, kBlock); e->setParameter (1, 1.0f); return (EffectBase*) e.release(); } },
        { "FILTER(OLD) HPF", [] { auto e = InstFxHPF::create ((int) kRate, kBlock); e->setParameter (1, 1.0f); return (EffectBase*) e.release(); } },
        { "CRUSH", [] { auto* e = new ColorFxCrush ((int) kRate, kBlock); e->setParameter (1, 0.5f); return (EffectBase*) e; } },
        { "SWEEP", [] { auto* e = new ColorFxSweep ((int) kRate, kBlock); e->setParameter (1, 0.5f); return (EffectBase*) e; } },
        { "FILTER (colour)", [] { auto* e = new ColorFxFilterZqm730QRB2 ((int) kRate, kBlock); e->setParameter (1, 0.5f); return (EffectBase*) e; } },
        { "FILTER (beat)", [] { return (EffectBase*) new MultiBeatFxFilter ((int) kRate, kBlock); } },
        { "FLANGER", [] { return (EffectBase*) new MultiBeatFxFlanger ((int) kRate, kBlock); } },
        { "PHASER", [] { return (EffectBase*) new MultiBeatFxPhaser ((int) kRate, kBlock); } },
        { "GATE COMP", [] { auto* e = new ColorFxGateComp ((int) kRate, kBlock); e->setParameter (1, 0.5f); return (EffectBase*) e; } },
    };
    return all;
}

std::unique_ptr<fxtest::TestUnit> unitOf (const Ours& effect)
{
    return std::make_unique<fxtest::TestUnit> (nullptr, 1, 0, 1, [&effect] (int, int, int) -> vqxfrm::EffectBase* {
        auto* e = effect.make();
        const bool plainFilter = std::string (effect.name).rfind ("FILTER(OLD)", 0) == 0
                                 || std::string (effect.name) == "FILTER (colour)";
        if (! plainFilter)
        {
            e->outputHighPassEnabled = true;
            e->outputHighPassCutoffHz = 30.0f;
        }
        e->setParameter (0, 0.8f);
        return e;
    }, true, 0, kPosition);
}

std::vector<double> runUnit (vqxfrm::AbstractFxUnit& unit, const std::vector<float>& input, int blocks, size_t& cursor)
{
    const juce::ScopedNoDenormals noDenormals;
    std::vector<double> times;
    times.reserve ((size_t) blocks);
    std::vector<float> left (kBlock), right (kBlock);
    for (int b = 0; b < blocks; ++b)
    {
        for (int i = 0; i < kBlock; ++i)
            left[(size_t) i] = right[(size_t) i] = input.empty() ? 0.0f : input[(cursor + (size_t) i) % input.size()];
        cursor += kBlock;
        const double t0 = now();
        fxtest::runBlock (unit, left.data(), right.data(), kBlock, kPosition);
        times.push_back (now() - t0);
        for (int i = 0; i < kBlock; ++i)
            if (! std::isfinite (left[(size_t) i]) || ! std::isfinite (right[(size_t) i]))
                sawNaN = true;
    }
    return times;
}

void startUnit (vqxfrm::AbstractFxUnit& unit, const std::vector<float>& input, size_t& cursor)
{
    unit.getBpmManager()->setBpm (126.0);
    unit.setBeat (0, { 1, 1 });
    unit.selectEffect (0, 0);
    runUnit (unit, input, 4, cursor);
    unit.turnOn (0);
    runUnit (unit, input, 200, cursor);
}

void BM_Ours (benchmark::State& state, size_t index)
{
    const auto& effect = ours()[index];
    auto unit = unitOf (effect);
    const auto input = music (20.0);
    size_t cursor = 0;
    startUnit (*unit, input, cursor);
    std::vector<double> all;
    for (auto _ : state)
    {
        auto t = runUnit (*unit, input, 2000, cursor);
        double sum = 0.0;
        for (double s : t)
            sum += s;
        state.SetIterationTime (sum);
        all.insert (all.end(), t.begin(), t.end());
    }
    costs[std::string (effect.name) + " on"] = summarise (all);
}

void BM_OursSilenceTail (benchmark::State& state, size_t index)
{
    const auto& effect = ours()[index];
    for (auto _ : state)
    {
        const double t0 = now();
        auto unit = unitOf (effect);
        const auto input = music (30.0);
        size_t cursor = 0;
        startUnit (*unit, input, cursor);
        const auto playing = runUnit (*unit, input, (int) (30.0 / kBlockSeconds), cursor);
        runUnit (*unit, {}, (int) (120.0 / kBlockSeconds) - 400, cursor);
        const auto tail = runUnit (*unit, {}, 400, cursor);
        const std::vector<double> lastPlaying (playing.end() - 400, playing.end());
        tailRatios[effect.name] = summarise (tail).mean / summarise (lastPlaying).mean;
        state.SetIterationTime (now() - t0);
    }
}

// ----------------------------------------------------------------- peers

// A SoX effect on one channel of 2 x 512 samples a block (the work of a
// stereo block).
void BM_Sox (benchmark::State& state, std::string effectName, std::vector<std::string> arguments, std::string name)
{
    fxbench::runSox (state, costs, effectName, std::move (arguments), name, 1);
}

// A LADSPA plug-in by file and label in 512-frame blocks (mono plug-ins
// twice, once per channel), controls at their default hints.
void BM_Ladspa (benchmark::State& state, std::string file, std::string label, std::string name)
{
    fxbench::runLadspa (state, costs, file, label, name);
}

// An LV2 plug-in by URI through lilv in 512-frame blocks, controls set by
// symbol or at their defaults.
void BM_Lv2 (benchmark::State& state, std::string uri, std::map<std::string, float> controls, std::string name)
{
    fxbench::runLv2 (state, costs, uri, name, controls);
}

constexpr double kRealTimeBudgetPercent = 1.0;

void printTable()
{
    std::printf ("\nCost per %d-frame block at 44100 Hz, %% of real time (%.2f ms):\n", kBlock, kBlockSeconds * 1e3);
    std::printf ("%-38s %10s %10s %10s %12s\n", "", "mean", "p99.9", "worst", "mean < 1 %");
    for (const auto& [name, c] : costs)
        std::printf ("%-38s %10.4f %10.4f %10.4f %12s\n", name.c_str(), c.mean, c.p999, c.worst,
                     c.mean < kRealTimeBudgetPercent ? "yes" : "NO");
    const auto get = [] (const std::string& k) { return costs.count (k) ? costs[k].mean : 0.0; };
    std::printf ("\nours/peer (mean, below 1: ours is faster):\n");
    const std::pair<const char*, const char*> pairs[] = {
        { "FILTER(OLD) LPF on", "sox lowpass 1000" },       { "FILTER(OLD) HPF on", "sox highpass 1000" },
        { "FILTER (colour) on", "sox lowpass 1000" },       { "FILTER (beat) on", "sox lowpass 1000" },
        { "SWEEP on", "sox bandreject 1000 1q" },           { "CRUSH on", "swh decimator (x2, mono)" },
        { "FLANGER on", "sox flanger" },                    { "FLANGER on", "swh flanger (x2, mono)" },
        { "PHASER on", "sox phaser" },                      { "GATE COMP on", "sox compand" },
        { "GATE COMP on", "swh sc4 (stereo)" },          { "PHASER on", "caps PhaserII (x2, mono)" },
        { "FILTER(OLD) LPF on", "caps AutoFilter (x2, mono)" }, { "FILTER (beat) on", "caps AutoFilter (x2, mono)" },
        { "SWEEP on", "caps AutoFilter (x2, mono)" },    { "FILTER(OLD) LPF on", "calf filter lowpass 1000" },
        { "FILTER(OLD) HPF on", "calf filter highpass 1000" }, { "FILTER (colour) on", "calf filter lowpass 1000" },
        { "FILTER (beat) on", "calf filter lowpass 1000" },
    };
    for (const auto& [mine, peer] : pairs)
    {
        const std::string label = std::string (mine) + " / " + peer;
        if (get (peer) > 0.0 && get (mine) > 0.0)
            std::printf ("%-52s %10.3f\n", label.c_str(), get (mine) / get (peer));
        else
            std::printf ("%-52s %10s\n", label.c_str(), "not run");
    }
    std::printf ("\nafter 120 s of silence / playing (mean):\n");
    for (const auto& [name, r] : tailRatios)
        std::printf ("%-38s %10.3f\n", name.c_str(), r);
    std::printf ("NaN or infinity in any output: %s\n", sawNaN ? "YES" : "no");
    std::printf ("Targets: 1 %% of real time per effect, silence tail 1.2x, no NaN.\n");
}
} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    for (size_t i = 0; i < ours().size(); ++i)
    {
        const std::string name = ours()[i].name;
        benchmark::RegisterBenchmark (("Ours/" + name).c_str(), BM_Ours, i)->UseManualTime()->Iterations (3);
        benchmark::RegisterBenchmark (("Ours/" + name + "/silenceTail").c_str(), BM_OursSilenceTail, i)
            ->UseManualTime()
            ->Iterations (1);
    }
    const auto sox = [] (const char* effect, std::vector<std::string> args, const char* name) {
        benchmark::RegisterBenchmark ((std::string ("Peer/sox ") + name).c_str(), BM_Sox, std::string (effect), args,
                                      std::string (name))
            ->UseManualTime()
            ->Iterations (3);
    };
    sox ("lowpass", { "1000" }, "sox lowpass 1000");
    sox ("highpass", { "1000" }, "sox highpass 1000");
    sox ("bandreject", { "1000", "1q" }, "sox bandreject 1000 1q");
    sox ("flanger", {}, "sox flanger");
    sox ("phaser", {}, "sox phaser");
    sox ("compand", { "0.01,0.3", "6:-70,-60,-20", "-5", "-90", "0.01" }, "sox compand");
    const auto ladspa = [] (const char* file, const char* label, const char* name) {
        benchmark::RegisterBenchmark ((std::string ("Peer/") + name).c_str(), BM_Ladspa, std::string (file),
                                      std::string (label), std::string (name))
            ->UseManualTime()
            ->Iterations (3);
    };
    ladspa ("decimator_1202.so", "decimator", "swh decimator (x2, mono)");
    ladspa ("flanger_1191.so", "flanger", "swh flanger (x2, mono)");
    ladspa ("sc4_1882.so", "sc4", "swh sc4 (stereo)");
    ladspa ("caps.so", "PhaserII", "caps PhaserII (x2, mono)");
    ladspa ("caps.so", "AutoFilter", "caps AutoFilter (x2, mono)");
    // The Calf Filter's 12 dB/octave low- and high-pass (modes 0 and 3),
    // the slope of our filters' sections, at sox's 1 kHz corner.
    const auto lv2 = [] (const char* uri, std::map<std::string, float> controls, const char* name) {
        benchmark::RegisterBenchmark ((std::string ("Peer/") + name).c_str(), BM_Lv2, std::string (uri), controls,
                                      std::string (name))
            ->UseManualTime()
            ->Iterations (3);
    };
    lv2 ("http://calf.sourceforge.net/plugins/Filter", { { "freq", 1000.0f }, { "mode", 0.0f } },
         "calf filter lowpass 1000");
    lv2 ("http://calf.sourceforge.net/plugins/Filter", { { "freq", 1000.0f }, { "mode", 3.0f } },
         "calf filter highpass 1000");
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printTable();
    fxbench::soxFinish();
    return 0;
}
