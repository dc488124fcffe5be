#pragma once

// The timing loop shared by the effect benchmarks: block costs as a share
// of the block's real time (mean, p99.9, worst), the music they run on, and
// the SoX and LADSPA peers run block by block on the same music. Processing
// runs with denormals flushed, as the mixer's audio callback does.

#include "support/Signals.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <benchmark/benchmark.h>
#include <ladspa.h>
#include <sox.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <dlfcn.h>
#include <map>
#include <string>
#include <vector>

namespace fxbench
{

constexpr int kBlock = 512;
constexpr double kRate = 44100.0;
constexpr double kBlockSeconds = kBlock / kRate;

inline double now()
{
    return std::chrono::duration<double> (std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Cost
{
    double mean = 0.0, p999 = 0.0, worst = 0.0; // percent of real time
};

inline Cost summarise (std::vector<double> seconds)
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

// A minor chord pad with a click track at 126 BPM.
inline std::vector<float> music (double seconds)
{
    auto pad = testkit::chordPad (9, true, kRate, seconds);
    const auto clicks = testkit::clickTrack (126.0, kRate, pad.size());
    for (size_t i = 0; i < pad.size(); ++i)
        pad[i] = 0.7f * pad[i] + 0.3f * clicks[i];
    return pad;
}

// Times `blocks` calls of `run` (one block each, after `fill` has written
// the block's input, untimed) and answers the seconds of each.
template <typename Fill, typename Run>
std::vector<double> timeBlocks (int blocks, Fill&& fill, Run&& run)
{
    const juce::ScopedNoDenormals noDenormals;
    std::vector<double> times;
    times.reserve ((size_t) blocks);
    for (int b = 0; b < blocks; ++b)
    {
        fill();
        const double t0 = now();
        run();
        times.push_back (now() - t0);
    }
    return times;
}

// A benchmark's iterations: each times `blocks` blocks as timeBlocks does
// and reports their sum; every block's cost goes to costs[name].
template <typename Fill, typename Run>
void timeIterations (benchmark::State& state, std::map<std::string, Cost>& costs, const std::string& name, Fill&& fill,
                     Run&& run, int blocks = 2000)
{
    std::vector<double> all;
    for (auto _ : state)
    {
        const auto times = timeBlocks (blocks, fill, run);
        double sum = 0.0;
        for (double t : times)
            sum += t;
        state.SetIterationTime (sum);
        all.insert (all.end(), times.begin(), times.end());
    }
    costs[name] = summarise (all);
}

// SoX's library, started on the first SoX peer's run; soxFinish() ends it
// at exit only if it was started (sox_quit on a library never started
// fails an assertion, e.g. when a filter runs no SoX peer).
inline bool& soxStarted()
{
    static bool started = false;
    return started;
}

inline bool soxStart()
{
    static const bool ok = (soxStarted() = sox_init() == SOX_SUCCESS);
    return ok;
}

inline void soxFinish()
{
    if (soxStarted())
        sox_quit();
}

// A SoX effect on the work of a stereo 512-frame block: 2 x 512 samples,
// as one interleaved stereo stream (`channels` 2) or one channel twice as
// long (1). Its block costs go to costs[name].
inline void runSox (benchmark::State& state, std::map<std::string, Cost>& costs, const std::string& effectName,
                    std::vector<std::string> arguments, const std::string& name, int channels = 1)
{
    const sox_effect_handler_t* handler = soxStart() ? sox_find_effect (effectName.c_str()) : nullptr;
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
    e->in_signal.channels = e->out_signal.channels = (unsigned) channels;
    e->in_signal.precision = e->out_signal.precision = 32;
    if (e->handler.start (e) != SOX_SUCCESS)
    {
        state.SkipWithError (("sox " + effectName + " did not start").c_str());
        sox_delete_effect (e);
        return;
    }
    const auto input = music (20.0);
    std::vector<sox_sample_t> in (2 * kBlock), out (8 * kBlock);
    size_t cursor = 0;
    timeIterations (
        state, costs, name,
        [&] {
            for (int i = 0; i < 2 * kBlock; ++i)
                in[(size_t) i] = (sox_sample_t) std::lround (input[(cursor + (size_t) i / 2) % input.size()] * 1.0e9);
            cursor += kBlock;
        },
        [&] {
            size_t isamp = in.size(), osamp = out.size();
            e->handler.flow (e, in.data(), out.data(), &isamp, &osamp);
        });
    if (e->handler.stop != nullptr)
        e->handler.stop (e);
    sox_delete_effect (e);
}

// A control port's default from its hints; low, middle and high lie a
// quarter, half and three quarters of the way up the range, on a log scale
// for logarithmic ports, and bounds given per hertz of sample rate scaled
// by it (as the LADSPA header defines them).
inline float ladspaDefaultOf (const LADSPA_PortRangeHint& hint)
{
    const auto h = hint.HintDescriptor;
    const float scale = LADSPA_IS_HINT_SAMPLE_RATE (h) ? (float) kRate : 1.0f;
    const float lo = hint.LowerBound * scale, hi = hint.UpperBound * scale;
    const auto between = [&] (float upward) {
        if (LADSPA_IS_HINT_LOGARITHMIC (h) && lo > 0.0f && hi > 0.0f)
            return std::exp (std::log (lo) * (1.0f - upward) + std::log (hi) * upward);
        return lo * (1.0f - upward) + hi * upward;
    };
    if (LADSPA_IS_HINT_DEFAULT_MINIMUM (h))
        return lo;
    if (LADSPA_IS_HINT_DEFAULT_MAXIMUM (h))
        return hi;
    if (LADSPA_IS_HINT_DEFAULT_LOW (h))
        return between (0.25f);
    if (LADSPA_IS_HINT_DEFAULT_MIDDLE (h))
        return between (0.5f);
    if (LADSPA_IS_HINT_DEFAULT_HIGH (h))
        return between (0.75f);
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

// A LADSPA plug-in by file and label in 512-frame blocks (a mono plug-in
// twice, once per channel), its controls at their default hints unless
// `controlValues` gives a value for a part of the port's name. Its block costs go to
// costs[name]; skipped when the plug-in is not installed.
inline void runLadspa (benchmark::State& state, std::map<std::string, Cost>& costs, const std::string& file,
                       const std::string& label, const std::string& name,
                       const std::map<std::string, float>& controlValues = {})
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
                c = ladspaDefaultOf (d->PortRangeHints[p]);
                for (const auto& [fragment, value] : controlValues)
                    if (std::string (d->PortNames[p]).find (fragment) != std::string::npos)
                        c = value;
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
    size_t cursor = 0;
    timeIterations (
        state, costs, name,
        [&] {
            for (int i = 0; i < kBlock; ++i)
                audio[0][(size_t) i] = audio[1][(size_t) i] = input[(cursor + (size_t) i) % input.size()];
            cursor += kBlock;
        },
        [&] {
            for (auto h : handles)
                d->run (h, kBlock);
        });
    for (auto h : handles)
    {
        if (d->deactivate != nullptr)
            d->deactivate (h);
        d->cleanup (h);
    }
    dlclose (library);
}

} // namespace fxbench
