// The mixer's DSP against peers, in one run:
//  - one deck channel strip (trim, tone control, inserts, fader, crossfader)
//    in equaliser and in isolator mode, per second of stereo in 512-frame
//    blocks, and the tone control alone, against SoX's biquad equaliser
//    (three peaking bands, one instance per channel, on pre-converted
//    samples);
//  - the splice pitch shifter at +12 semitones against SoundTouch's pitch
//    shift, per second of stereo, with the pitch error on a 220 Hz sine;
//  - the cost of a block of silence after 10 s of decaying filter tails
//    against a block of programme, for the whole mixer (isolator mode, which
//    has the most filter state) and for the bare tone controls and pitch
//    shifter (no flush-to-zero mode set around them).
// Prints a table of ratios (ours / peer time) after Google Benchmark's report.

#include "Source/Audio/DSP/FloatModule/PitchShifter/PitchShifter.h"
#include "Source/mixer/EqIso.h"
#include "Source/mixer/InputChannelGraph.h"
#include "Source/mixer/OfflineMixerRig.h"
#include "support/Signals.h"

#include <benchmark/benchmark.h>
#include <sox.h>
#include <soundtouch/SoundTouch.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace
{
constexpr double kRate = 44100.0;
constexpr int kBlock = 512;
// The timed loops take whole blocks only, so a "second" is 44100 / 512 = 86 blocks, or 44032
// frames, and the last 68 frames are not processed. This holds for our code and for the peers
// alike, so the ratios compare equal work.
constexpr int kSecond = 44100;

// Filled by timed() and read by printTable(). The keys are plain strings written out in both
// places, so a renamed benchmark key must be changed in the table too, or its row shows 0.
std::map<std::string, double> secondsPerRun;   // mean seconds per iteration
// In cents against 440 Hz, set after the timing of each pitch benchmark. They keep 0 when that
// benchmark did not run, for example under a filter.
double pitchErrorOurs = 0.0, pitchErrorPeer = 0.0;

double now() { return std::chrono::duration<double> (std::chrono::steady_clock::now().time_since_epoch()).count(); }

// Two sines with Gaussian noise over them. The generator is seeded by the caller, so equal
// arguments give equal samples: the strip, the tone control and the SoX run all use seed 1 and so
// process the same signal.
std::vector<float> programme (int n, unsigned seed)
{
    std::mt19937 random (seed);
    std::normal_distribution<float> noise (0.0f, 0.05f);
    auto x = testkit::sine (110.0, kRate, (size_t) n, 0.3);
    const auto y = testkit::sine (2500.0, kRate, (size_t) n, 0.1);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] += y[i] + noise (random);
    return x;
}

// Times `run` alone with the steady clock and hands each duration to the library, so the benchmark
// must be registered with UseManualTime(). Work done by the caller before or after is not counted.
template <typename Run>
void timed (benchmark::State& state, const std::string& name, Run&& run)
{
    double total = 0.0;
    int count = 0;
    for (auto _ : state)
    {
        const double t0 = now();
        run();
        const double t = now() - t0;
        state.SetIterationTime (t);
        total += t;
        ++count;
    }
    // The library may call a benchmark function several times while it looks for a suitable
    // iteration count. Each call overwrites the entry, so the table shows the mean of the last
    // call.
    secondsPerRun[name] = count > 0 ? total / count : 0.0;
}

// ------------------------------------------------------------ channel strip

void BM_ChannelStrip (benchmark::State& state, int mode)
{
    vqxfrm::InputChannelGraph strip (0);
    strip.setPlayConfigDetails (2, 6, kRate, kBlock);
    strip.prepareToPlay (kRate, kBlock);
    strip.setEqualizerMode (mode);
    strip.setEqualizer (0, 0.3f);
    strip.setEqualizer (2, 0.8f);
    strip.setDigitalTrim (0.9f);
    const auto input = programme (kSecond, 1);
    // Six channels although only two carry input: the strip is set to 2 in and 6 out, and a JUCE
    // processor works in place in one buffer that must hold the larger number.
    juce::AudioBuffer<float> buffer (6, kBlock);
    juce::MidiBuffer midi;
    auto second = [&]
    {
        for (int pos = 0; pos + kBlock <= kSecond; pos += kBlock)
        {
            // The input is copied in again for every block because processBlock() overwrites the
            // buffer with its output. The copies are part of the measured time.
            buffer.copyFrom (0, 0, input.data() + pos, kBlock);
            buffer.copyFrom (1, 0, input.data() + pos, kBlock);
            strip.processBlock (buffer, midi);
        }
        // Makes the result count as used, so that the compiler cannot drop the work that produced
        // it.
        benchmark::DoNotOptimize (buffer.getReadPointer (0)[0]);
    };
    second();   // settle the mode switch and the graph's first block
    timed (state, mode == 1 ? "strip/equaliser" : "strip/isolator", second);
}

// The tone control alone (no graph, gain stages, meters or envelopes): the
// like-for-like comparison with the peer's three bands.
void BM_ToneControl (benchmark::State& state, int mode)
{
    vqxfrm::EqIso eq (kRate, kBlock);
    eq.requestMode (mode);
    eq.setParameter (0, 70.0f);
    eq.setParameter (2, 200.0f);
    const auto input = programme (kSecond, 1);
    std::vector<float> l ((size_t) kBlock), r ((size_t) kBlock);
    auto second = [&]
    {
        for (int pos = 0; pos + kBlock <= kSecond; pos += kBlock)
        {
            std::copy_n (input.begin() + pos, kBlock, l.begin());
            std::copy_n (input.begin() + pos, kBlock, r.begin());
            // The tone control takes an array of channel pointers with a channel and a frame
            // count, and works in place on `l` and `r`. That is why both are refilled from `input`
            // for each block.
            float* ch[] = { l.data(), r.data() };
            eq.process ({ ch, 2, kBlock });
        }
        benchmark::DoNotOptimize (l[0]);
    };
    // One run outside the timing, so that the change to the requested mode and the first use of
    // the memory do not count.
    second();
    timed (state, mode == 1 ? "tone/equaliser" : "tone/isolator", second);
}

// Drives the SoX effect handlers directly instead of through an effects chain: create, set
// options, fill in the signal formats, start, flow, stop, delete. The caller therefore does what
// the chain would do, such as setting the formats before start().
void BM_SoxEqualizer (benchmark::State& state)
{
    // A function-local static, so the library is initialised once however often the benchmark is
    // called. The matching sox_quit() is at the end of main().
    static bool initialised = sox_init() == SOX_SUCCESS;
    if (! initialised)
    {
        state.SkipWithError ("sox_init failed");
        return;
    }
    const sox_effect_handler_t* handler = sox_find_effect ("equalizer");
    std::vector<sox_effect_t*> effects;   // 3 bands x 2 channels
    // Each band is centre frequency in Hz, width as a Q factor and gain in dB, in the order the
    // SoX equalizer takes its arguments.
    const char* bands[3][3] = { { "13000", "0.33q", "-6" }, { "1000", "0.5q", "3" }, { "70", "1q", "4" } };
    for (int channel = 0; channel < 2; ++channel)
        for (auto& band : bands)
        {
#if defined(__SANITIZE_ADDRESS__)
            // libsox keeps a small allocation per effect that sox_delete_effect
            // does not give back; it is the peer's, not ours.
            __lsan_disable();
#endif
            auto* e = sox_create_effect (handler);
#if defined(__SANITIZE_ADDRESS__)
            __lsan_enable();
#endif
            char* args[] = { const_cast<char*> (band[0]), const_cast<char*> (band[1]), const_cast<char*> (band[2]) };
            sox_effect_options (e, 3, args);
            // The filter works out its coefficients from the rate when it starts, so the formats
            // must be set before start(). Each instance is mono, as the filter history is kept per
            // effect and two channels must not share it.
            e->in_signal.rate = e->out_signal.rate = kRate;
            e->in_signal.channels = e->out_signal.channels = 1;
            e->in_signal.precision = e->out_signal.precision = 32;
            e->handler.start (e);
            // The order of insertion is what the index channel * 3 + band relies on later: entries
            // 0 to 2 are the first channel's bands, 3 to 5 the second's.
            effects.push_back (e);
        }
    const auto input = programme (kSecond, 1);
    std::vector<sox_sample_t> converted ((size_t) kSecond), a ((size_t) kBlock), b ((size_t) kBlock);
    // SoX samples are signed 32-bit integers, so full scale 1.0 maps to 2147483647; 0.5 becomes
    // about 1073741824. The conversion is done before the timing and is not charged to the peer.
    for (size_t i = 0; i < converted.size(); ++i)
        converted[i] = (sox_sample_t) std::lround (input[i] * 2147483647.0);
    auto second = [&]
    {
        for (int channel = 0; channel < 2; ++channel)
            for (int pos = 0; pos + kBlock <= kSecond; pos += kBlock)
            {
                std::copy (converted.begin() + pos, converted.begin() + pos + kBlock, a.begin());
                for (int band = 0; band < 3; ++band)
                {
                    auto* e = effects[(size_t) (channel * 3 + band)];
                    // Both counts are read and written by flow(): they go in as the room available
                    // and come back as the samples used, so they are set again for every call.
                    size_t in = kBlock, out = kBlock;
                    e->handler.flow (e, a.data(), b.data(), &in, &out);
                    // The output of this band becomes the input of the next. After each swap the
                    // newest samples are in `a`, which is also where the result of the third band
                    // ends up.
                    std::swap (a, b);
                }
            }
        benchmark::DoNotOptimize (a[0]);
    };
    timed (state, "sox/equalizer", second);
    for (auto* e : effects)
    {
        if (e->handler.stop != nullptr)
            e->handler.stop (e);
        sox_delete_effect (e);
    }
}

// ------------------------------------------------------------ pitch shift

double centsError (const std::vector<float>& out, double expected)
{
    // Measures only the last 32768 samples (about 0.74 s), which leaves out the start of the run.
    // `out` must hold at least that many, or the iterator would lie before its beginning; both
    // callers see to that.
    std::vector<float> tail (out.end() - 32768, out.end());
    return testkit::cents (testkit::peakFrequency (tail, kRate), expected);
}

void BM_PitchShifter (benchmark::State& state)
{
    const auto input = testkit::sine (220.0, kRate, kSecond, 0.5);
    std::vector<float> l, r;
    vqxfrm::PitchShifter shifter (kBlock, kRate);
    shifter.targetSpeed = 1.0f;   // +12 semitones
    auto second = [&]
    {
        // The shifter works in place, so each run starts from fresh copies. Its inner state
        // carries on from run to run, while the sine starts anew.
        l = input;
        r = input;
        for (int pos = 0; pos + kBlock <= kSecond; pos += kBlock)
            shifter.process (l.data() + pos, r.data() + pos, kBlock);
    };
    second();
    timed (state, "pitch/ours", second);
    // Only the 86 whole blocks were shifted. The last 68 frames of `l` are still the 220 Hz input
    // and are cut off, leaving 44032 samples; an octave above 220 Hz is 440 Hz.
    pitchErrorOurs = centsError (std::vector<float> (l.begin(), l.begin() + (kSecond / kBlock) * kBlock), 440.0);
}

void BM_SoundTouch (benchmark::State& state)
{
    const auto input = testkit::sine (220.0, kRate, kSecond, 0.5);
    soundtouch::SoundTouch st;
    st.setSampleRate ((unsigned) kRate);
    st.setChannels (2);
    st.setPitchSemiTones (12.0);
    std::vector<float> interleaved ((size_t) kBlock * 2), received ((size_t) kBlock * 2), out;
    auto second = [&]
    {
        // Emptied for each run, so that after the timing it holds the last run's output only.
        out.clear();
        for (int pos = 0; pos + kBlock <= kSecond; pos += kBlock)
        {
            for (int i = 0; i < kBlock; ++i)
                interleaved[(size_t) i * 2] = interleaved[(size_t) i * 2 + 1] = input[(size_t) (pos + i)];
            // SoundTouch counts frames, not single floats: kBlock here stands for 1024 interleaved
            // values, and `received` is sized to match.
            st.putSamples (interleaved.data(), kBlock);
            unsigned got;
            // The library hands out samples in batches of its own size, so a block may give none
            // or several. The loop drains it until it returns 0, and keeps the left channel only.
            while ((got = st.receiveSamples (received.data(), kBlock)) > 0)
                for (unsigned i = 0; i < got; ++i)
                    out.push_back (received[i * 2]);
        }
    };
    second();
    timed (state, "pitch/soundtouch", second);
    // The output can be shorter than the input because of the library's latency. The limit keeps
    // the length above the 32768 samples centsError() needs.
    if (out.size() > 40000)
        pitchErrorPeer = centsError (out, 440.0);
}

// ------------------------------------------------------------ decaying tails

struct TailCost
{
    // Both in seconds per block: `normal` while the programme plays, `tail` on silence once the
    // filters have had ten seconds to decay.
    double normal = 0.0, tail = 0.0;
};
std::map<std::string, TailCost> tailCosts;

// Mean seconds per block over `blocks` calls of `render`.
template <typename Render>
double perBlock (int blocks, Render&& render)
{
    // The clock is read once around the whole loop, so its own cost is spread over all the blocks.
    // `blocks` must be above zero.
    const double t0 = now();
    for (int i = 0; i < blocks; ++i)
        render();
    return (now() - t0) / blocks;
}

void BM_TailMixer (benchmark::State& state)
{
    vqxfrm::OfflineMixerRig rig (kRate, kBlock);
    auto& m = rig.mixer();
    m.setEqualizerMode (0);
    m.setHeadphoneCue (0, true);
    m.setHeadphoneCue (1, true);
    auto buffer = rig.makeBlockBuffer();
    const auto input = programme (kBlock * 200, 2);
    int cursor = 0;
    auto loud = [&]
    {
        buffer.clear();
        // The same programme block goes to four channels. The cursor wraps at 200, the number of
        // blocks in `input`, so the read stays inside it.
        for (int c = 0; c < 4; ++c)
            buffer.copyFrom (c, 0, input.data() + (cursor % 200) * kBlock, kBlock);
        ++cursor;
        rig.processBlock (buffer);
    };
    auto silent = [&]
    {
        buffer.clear();
        rig.processBlock (buffer);
    };
    TailCost cost;
    for (auto _ : state)
    {
        const double t0 = now();
        cost.normal = perBlock (200, loud);
        // The order of the three phases matters: the programme fills the filter states, 44100 * 10
        // / 512 = 861 silent blocks let them decay, and only then is silence measured. Very small
        // decayed values can become subnormal floats, which many processors handle slowly. The
        // result of this call is dropped on purpose.
        perBlock (10 * kSecond / kBlock, silent);   // 10 s of decaying tails
        cost.tail = perBlock (200, silent);
        // The library's own report shows the time of all three phases together. The per-block
        // costs go to the table through `cost`, which keeps the last iteration's figures.
        state.SetIterationTime (now() - t0);
    }
    tailCosts["whole mixer"] = cost;
}

void BM_TailComponents (benchmark::State& state)
{
    vqxfrm::EqIso isolator (kRate, kBlock), equaliser (kRate, kBlock);
    isolator.requestMode (0);
    isolator.setParameter (2, 200.0f);
    equaliser.setParameter (0, 30.0f);
    equaliser.setParameter (2, 220.0f);
    vqxfrm::PitchShifter shifter (kBlock, kRate);
    shifter.targetSpeed = 0.5f;
    std::vector<float> l ((size_t) kBlock), r ((size_t) kBlock);
    const auto input = programme (kBlock * 200, 3);
    int cursor = 0;
    auto run = [&] (bool withSignal)
    {
        if (withSignal)
        {
            std::copy_n (input.begin() + (cursor % 200) * kBlock, kBlock, l.begin());
            std::copy_n (input.begin() + (cursor % 200) * kBlock, kBlock, r.begin());
            ++cursor;
        }
        else
        {
            std::fill (l.begin(), l.end(), 0.0f);
            std::fill (r.begin(), r.end(), 0.0f);
        }
        float* ch[] = { l.data(), r.data() };
        // The three run in series on the same buffers, so each is fed the output of the one
        // before, also during silence. The cost measured is their sum, not that of a single
        // component.
        isolator.process ({ ch, 2, kBlock });
        equaliser.process ({ ch, 2, kBlock });
        shifter.process (l.data(), r.data(), kBlock);
    };
    TailCost cost;
    for (auto _ : state)
    {
        const double t0 = now();
        cost.normal = perBlock (200, [&] { run (true); });
        perBlock (10 * kSecond / kBlock, [&] { run (false); });
        cost.tail = perBlock (200, [&] { run (false); });
        state.SetIterationTime (now() - t0);
    }
    tailCosts["tone controls + pitch shifter"] = cost;
}

void printTable()
{
    // Tests for the key first, because operator[] would add an empty entry. A benchmark that did
    // not run reads as 0, and the ratios below print 0 instead of dividing by it.
    auto get = [] (const char* k) { return secondsPerRun.count (k) ? secondsPerRun[k] : 0.0; };
    std::printf ("\nPer second of stereo at 44100 Hz in %d-frame blocks (milliseconds):\n", kBlock);
    std::printf ("%-28s %12s %12s\n", "", "ms", "ours/peer");
    const double sox = get ("sox/equalizer");
    // All four rows are divided by the same SoX time, but the strip rows include gain stages and
    // the graph. Only the tone rows compare like with like.
    for (const char* k : { "strip/equaliser", "strip/isolator", "tone/equaliser", "tone/isolator" })
        std::printf ("%-28s %12.3f %12.3f\n", k, get (k) * 1e3, sox > 0.0 ? get (k) / sox : 0.0);
    std::printf ("%-28s %12.3f\n", "sox/equalizer (3 bands)", sox * 1e3);
    const double st = get ("pitch/soundtouch");
    std::printf ("%-28s %12.3f %12.3f   pitch error %+.1f cents\n", "pitch shifter +12 st", get ("pitch/ours") * 1e3,
                 st > 0.0 ? get ("pitch/ours") / st : 0.0, pitchErrorOurs);
    std::printf ("%-28s %12.3f %12s   pitch error %+.1f cents\n", "soundtouch +12 st", st * 1e3, "", pitchErrorPeer);
    std::printf ("\nBlock cost after 10 s of decaying tails (microseconds per %d-frame block):\n", kBlock);
    std::printf ("%-32s %12s %12s %12s\n", "", "programme", "tail", "tail/normal");
    for (const auto& [name, c] : tailCosts)
        std::printf ("%-32s %12.2f %12.2f %12.3f\n", name.c_str(), c.normal * 1e6, c.tail * 1e6,
                     c.normal > 0.0 ? c.tail / c.normal : 0.0);
    // Printed for the reader only: the ratio is not checked, and the program's exit code does not
    // depend on it.
    std::printf ("Target: tail/normal <= 2.\n");
}
} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI framework;   // the mixer's graphs need the message manager
    // The last argument is passed on as `mode`: 1 for the equaliser, 0 for the isolator.
    benchmark::RegisterBenchmark ("ChannelStrip/equaliser", BM_ChannelStrip, 1)->UseManualTime()->Unit (benchmark::kMillisecond);
    benchmark::RegisterBenchmark ("ChannelStrip/isolator", BM_ChannelStrip, 0)->UseManualTime()->Unit (benchmark::kMillisecond);
    benchmark::RegisterBenchmark ("ToneControl/equaliser", BM_ToneControl, 1)->UseManualTime()->Unit (benchmark::kMillisecond);
    benchmark::RegisterBenchmark ("ToneControl/isolator", BM_ToneControl, 0)->UseManualTime()->Unit (benchmark::kMillisecond);
    benchmark::RegisterBenchmark ("SoxEqualizer", BM_SoxEqualizer)->UseManualTime()->Unit (benchmark::kMillisecond);
    benchmark::RegisterBenchmark ("PitchShifter/+12", BM_PitchShifter)->UseManualTime()->Unit (benchmark::kMillisecond);
    benchmark::RegisterBenchmark ("SoundTouch/+12", BM_SoundTouch)->UseManualTime()->Unit (benchmark::kMillisecond);
    // The count is fixed because one iteration is long: 200 + 861 + 200 = 1261 blocks, about 14.6
    // s of audio.
    benchmark::RegisterBenchmark ("Tails/mixer", BM_TailMixer)->UseManualTime()->Iterations (2)->Unit (benchmark::kMillisecond);
    benchmark::RegisterBenchmark ("Tails/components", BM_TailComponents)->UseManualTime()->Iterations (2)->Unit (benchmark::kMillisecond);
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Must come after the run, since the benchmarks fill the maps it reads.
    printTable();
    sox_quit();
    return 0;
}
