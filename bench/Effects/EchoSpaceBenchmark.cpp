// Cost per 512-frame block of the echo and space family (CFX Echo, DUB ECHO,
// JET, NOISE, the beat REVERB, the colour reverb and SPACE), as a share of
// the block's real time (11.6 ms at 44,100 Hz): each effect on, in a
// one-layer unit at insert position 6, and at the end of 120 s of silence
// after 30 s of music; beside SoX's reverb and echos and the LADSPA gverb,
// plate, tape delay and comb (swh) and TAP Reverberator in the same run.
// Processing runs with denormals flushed, as the mixer's audio callback does.
#include "DJ/DjEffector/FxTestSupport.h"

#include "Source/DJ/DjEffector/FxComponent/DubEcho/ColorFxDubEcho.h"
#include "Source/DJ/DjEffector/FxComponent/Echo/ColorFxEcho.h"
#include "Source/DJ/DjEffector/FxComponent/Jet/ColorFxJetPVW.h"
#include "Source/DJ/DjEffector/FxComponent/Noise/ColorFxNoise.h"
#include "Source/DJ/DjEffector/FxComponent/Reverb/BeatFxReverb.h"
#include "Source/DJ/DjEffector/FxComponent/Reverb/ColorFxReverb.h"
#include "Source/DJ/DjEffector/FxComponent/Space/ColorFxSpace.h"
#include "EffectBenchSupport.h"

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
        { "CFX Echo", [] { auto* e = new ColorFxEcho ((int) kRate, kBlock); e->setParameter (1, 0.5f); return (EffectBase*) e; } },
        { "DUB ECHO", [] { auto* e = new ColorFxDubEcho ((int) kRate, kBlock); e->setParameter (1, 0.5f); return (EffectBase*) e; } },
        { "JET", [] { auto* e = new ColorFxJetPVW ((int) kRate, kBlock); e->setParameter (1, 0.5f); return (EffectBase*) e; } },
        { "NOISE", [] { auto* e = new ColorFxNoiseZqm730Qrb2 ((int) kRate, kBlock); e->setParameter (1, 0.5f); return (EffectBase*) e; } },
        { "REVERB (beat)", [] { auto* e = new MultiBeatFxReverb ((int) kRate, kBlock); e->setParameter (1, 45.0f); return (EffectBase*) e; } },
        { "REVERB (colour)", [] { auto* e = new ColorFxReverb ((int) kRate, kBlock); e->setParameter (1, 0.5f); return (EffectBase*) e; } },
        { "SPACE", [] { auto* e = new ColorFxSpace ((int) kRate, kBlock); e->setParameter (1, 0.5f); return (EffectBase*) e; } },
    };
    return all;
}

std::unique_ptr<fxtest::TestUnit> unitOf (const Ours& effect)
{
    return std::make_unique<fxtest::TestUnit> (nullptr, 1, 0, 1, [&effect] (int, int, int) -> vqxfrm::EffectBase* {
        auto* e = effect.make();
        e->outputHighPassEnabled = true;
        e->outputHighPassCutoffHz = 30.0f;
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

// A SoX effect on the stereo stream of 512-frame blocks (SoX's reverb
// writes its own stereo image).
void BM_Sox (benchmark::State& state, std::string effectName, std::vector<std::string> arguments, std::string name)
{
    fxbench::runSox (state, costs, effectName, std::move (arguments), name, 2);
}

// A LADSPA plug-in by file and label in 512-frame blocks (mono plug-ins
// twice, once per channel), controls at their default hints.
void BM_Ladspa (benchmark::State& state, std::string file, std::string label, std::string name)
{
    fxbench::runLadspa (state, costs, file, label, name);
}

void printTable()
{
    std::printf ("\nCost per %d-frame block at 44100 Hz, %% of real time (%.2f ms):\n", kBlock, kBlockSeconds * 1e3);
    std::printf ("%-38s %10s %10s %10s\n", "", "mean", "p99.9", "worst");
    for (const auto& [name, c] : costs)
        std::printf ("%-38s %10.4f %10.4f %10.4f\n", name.c_str(), c.mean, c.p999, c.worst);
    const auto get = [] (const std::string& k) { return costs.count (k) ? costs[k].mean : 0.0; };
    std::printf ("\nours/peer (mean, below 1: ours is faster):\n");
    const std::pair<const char*, const char*> pairs[] = {
        { "CFX Echo on", "sox echos (250 ms)" },           { "CFX Echo on", "swh tape delay (x2, mono)" },
        { "DUB ECHO on", "sox echos (250 ms)" },           { "DUB ECHO on", "swh tape delay (x2, mono)" },
        { "JET on", "swh comb (x2, mono)" },               { "NOISE on", "sox echos (250 ms)" },
        { "REVERB (beat) on", "sox reverb" },              { "REVERB (beat) on", "TAP Reverberator (stereo)" },
        { "REVERB (beat) on", "swh gverb (x2, mono in)" }, { "REVERB (colour) on", "sox reverb" },
        { "REVERB (colour) on", "swh plate (x2, mono in)" }, { "SPACE on", "sox reverb" },
        { "SPACE on", "TAP Reverberator (stereo)" },      { "SPACE on", "swh gverb (x2, mono in)" },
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
    std::printf ("Not installed, not run: caps Plate, calf reverb (lilv).\n");
    std::printf ("NaN or infinity in any output: %s\n", sawNaN ? "YES" : "no");
    std::printf ("Targets: 1 %% of real time per effect (the reverbs and SPACE 3 %%), silence tail 1.2x, no NaN.\n");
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
    sox ("reverb", {}, "sox reverb");
    sox ("echos", { "0.8", "0.7", "125", "0.5", "250", "0.5" }, "sox echos (250 ms)");
    const auto ladspa = [] (const char* file, const char* label, const char* name) {
        benchmark::RegisterBenchmark ((std::string ("Peer/") + name).c_str(), BM_Ladspa, std::string (file),
                                      std::string (label), std::string (name))
            ->UseManualTime()
            ->Iterations (3);
    };
    ladspa ("gverb_1216.so", "gverb", "swh gverb (x2, mono in)");
    ladspa ("plate_1423.so", "plate", "swh plate (x2, mono in)");
    ladspa ("tape_delay_1211.so", "tapeDelay", "swh tape delay (x2, mono)");
    ladspa ("comb_1190.so", "comb", "swh comb (x2, mono)");
    ladspa ("tap_reverb.so", "tap_reverb", "TAP Reverberator (stereo)");
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printTable();
    fxbench::soxFinish();
    return 0;
}
