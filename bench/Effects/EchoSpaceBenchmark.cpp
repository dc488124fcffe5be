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
#include "support/Signals.h"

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
constexpr int kBlock = 512;
constexpr double kRate = 44100.0;
constexpr double kBlockSeconds = kBlock / kRate;
constexpr int kPosition = 6;

double now()
{
    return std::chrono::duration<double> (std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Cost
{
    double mean = 0.0, p999 = 0.0, worst = 0.0; // percent of real time
};

std::map<std::string, Cost> costs;
std::map<std::string, double> tailRatios;
bool sawNaN = false;

Cost summarise (std::vector<double> seconds)
{
    Cost c;
    if (seconds.empty())
        return c;
    std::sort (seconds.begin(), seconds.end());
    double sum = 0.0;
    for (double s : seconds)
        sum += s;
    const auto pct = [] (double s) { return 100.0 * s / kBlockSeconds; };
    c.mean = pct (sum / (double) seconds.size());
    c.p999 = pct (seconds[std::min (seconds.size() - 1, (size_t) std::floor (0.999 * (double) seconds.size()))]);
    c.worst = pct (seconds.back());
    return c;
}

std::vector<float> music (double seconds)
{
    auto pad = testkit::chordPad (9, true, kRate, seconds);
    const auto clicks = testkit::clickTrack (126.0, kRate, pad.size());
    for (size_t i = 0; i < pad.size(); ++i)
        pad[i] = 0.7f * pad[i] + 0.3f * clicks[i];
    return pad;
}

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

// A SoX effect on 512-frame stereo blocks (interleaved).
void BM_Sox (benchmark::State& state, std::string effectName, std::vector<std::string> arguments, std::string name)
{
    static bool initialised = sox_init() == SOX_SUCCESS;
    const sox_effect_handler_t* handler = initialised ? sox_find_effect (effectName.c_str()) : nullptr;
    if (handler == nullptr)
    {
        state.SkipWithError (("sox effect " + effectName + " not available").c_str());
        return;
    }
    auto* e = sox_create_effect (handler);
    std::vector<char*> args;
    for (auto& a : arguments)
        args.push_back (a.data());
    if (sox_effect_options (e, (int) args.size(), args.data()) != SOX_SUCCESS)
    {
        state.SkipWithError (("sox " + effectName + " refused its options").c_str());
        sox_delete_effect (e);
        return;
    }
    e->in_signal.rate = e->out_signal.rate = kRate;
    // Stereo, as the effects run: SoX's reverb writes its own stereo image.
    e->in_signal.channels = e->out_signal.channels = 2;
    e->in_signal.precision = e->out_signal.precision = 32;
    if (e->handler.start (e) != SOX_SUCCESS)
    {
        state.SkipWithError (("sox " + effectName + " did not start").c_str());
        sox_delete_effect (e);
        return;
    }
    const auto input = music (20.0);
    std::vector<sox_sample_t> in (2 * kBlock), out (8 * kBlock);
    std::vector<double> all;
    size_t cursor = 0;
    for (auto _ : state)
    {
        double sum = 0.0;
        for (int b = 0; b < 2000; ++b)
        {
            for (int i = 0; i < 2 * kBlock; ++i)
                in[(size_t) i] = (sox_sample_t) std::lround (input[(cursor + (size_t) i / 2) % input.size()] * 1.0e9);
            cursor += kBlock;
            size_t isamp = in.size(), osamp = out.size();
            const double t0 = now();
            e->handler.flow (e, in.data(), out.data(), &isamp, &osamp);
            const double t = now() - t0;
            sum += t;
            all.push_back (t);
        }
        state.SetIterationTime (sum);
    }
    costs[name] = summarise (all);
    if (e->handler.stop != nullptr)
        e->handler.stop (e);
    sox_delete_effect (e);
}

float defaultOf (const LADSPA_PortRangeHint& hint)
{
    const auto h = hint.HintDescriptor;
    const float lo = hint.LowerBound, hi = hint.UpperBound;
    if (LADSPA_IS_HINT_DEFAULT_MINIMUM (h))
        return lo;
    if (LADSPA_IS_HINT_DEFAULT_MAXIMUM (h))
        return hi;
    if (LADSPA_IS_HINT_DEFAULT_LOW (h))
        return lo * 0.75f + hi * 0.25f;
    if (LADSPA_IS_HINT_DEFAULT_MIDDLE (h))
        return (lo + hi) * 0.5f;
    if (LADSPA_IS_HINT_DEFAULT_HIGH (h))
        return lo * 0.25f + hi * 0.75f;
    if (LADSPA_IS_HINT_DEFAULT_0 (h))
        return 0.0f;
    if (LADSPA_IS_HINT_DEFAULT_1 (h))
        return 1.0f;
    if (LADSPA_IS_HINT_DEFAULT_100 (h))
        return 100.0f;
    if (LADSPA_IS_HINT_DEFAULT_440 (h))
        return 440.0f;
    return LADSPA_IS_HINT_BOUNDED_BELOW (h) ? lo : 0.0f;
}

// A LADSPA plug-in by file and label in 512-frame blocks (mono plug-ins
// twice, once per channel), controls at their default hints.
void BM_Ladspa (benchmark::State& state, std::string file, std::string label, std::string name)
{
    const std::string path = "/usr/lib/ladspa/" + file;
    void* library = dlopen (path.c_str(), RTLD_NOW);
    if (library == nullptr)
    {
        state.SkipWithError ((path + " is not installed").c_str());
        return;
    }
    auto descriptorOf = (LADSPA_Descriptor_Function) dlsym (library, "ladspa_descriptor");
    const LADSPA_Descriptor* d = nullptr;
    for (unsigned long i = 0; descriptorOf != nullptr && (d = descriptorOf (i)) != nullptr; ++i)
        if (label == d->Label)
            break;
    if (d == nullptr)
    {
        state.SkipWithError ("plug-in label not found");
        dlclose (library);
        return;
    }
    int audioIns = 0;
    for (unsigned long p = 0; p < d->PortCount; ++p)
        if (LADSPA_IS_PORT_AUDIO (d->PortDescriptors[p]) && LADSPA_IS_PORT_INPUT (d->PortDescriptors[p]))
            ++audioIns;
    const int instances = audioIns >= 2 ? 1 : 2;
    std::vector<float> controls (d->PortCount * 2, 0.0f);
    std::vector<std::vector<float>> audio (4, std::vector<float> (kBlock, 0.0f));
    std::vector<LADSPA_Handle> handles;
    for (int k = 0; k < instances; ++k)
    {
        auto handle = d->instantiate (d, (unsigned long) kRate);
        int inIndex = 0, outIndex = 0;
        for (unsigned long p = 0; p < d->PortCount; ++p)
        {
            const auto pd = d->PortDescriptors[p];
            if (LADSPA_IS_PORT_CONTROL (pd))
            {
                auto& c = controls[(size_t) k * d->PortCount + p];
                c = defaultOf (d->PortRangeHints[p]);
                d->connect_port (handle, p, &c);
            }
            else if (LADSPA_IS_PORT_INPUT (pd))
                d->connect_port (handle, p, audio[(size_t) std::min (1, k + inIndex++)].data());
            else
                d->connect_port (handle, p, audio[(size_t) (2 + std::min (1, k + outIndex++))].data());
        }
        if (d->activate != nullptr)
            d->activate (handle);
        handles.push_back (handle);
    }
    const auto input = music (20.0);
    std::vector<double> all;
    size_t cursor = 0;
    const juce::ScopedNoDenormals noDenormals;
    for (auto _ : state)
    {
        double sum = 0.0;
        for (int b = 0; b < 2000; ++b)
        {
            for (int i = 0; i < kBlock; ++i)
                audio[0][(size_t) i] = audio[1][(size_t) i] = input[(cursor + (size_t) i) % input.size()];
            cursor += kBlock;
            const double t0 = now();
            for (auto h : handles)
                d->run (h, kBlock);
            const double t = now() - t0;
            sum += t;
            all.push_back (t);
        }
        state.SetIterationTime (sum);
    }
    costs[name] = summarise (all);
    for (auto h : handles)
    {
        if (d->deactivate != nullptr)
            d->deactivate (h);
        d->cleanup (h);
    }
    dlclose (library);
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
    sox_quit();
    return 0;
}
