// The engine's master tempo (the threaded FGPR stretcher) against Rubber Band
// R2 and R3 in real-time mode and SoundTouch:
//  - cost per block of 128 and of 512 frames at tempo 1.06 on the same 60 s
//    stereo drum and chord signal: mean, 99.9th percentile and worst, as CPU
//    time of every thread involved (the calling thread for every engine, plus
//    our worker's CPU time for ours);
//  - quality of that same tempo change on a 440 Hz sine, and of a key shift
//    of +1 semitone: pitch error in cents and the energy outside +-20 Hz of
//    the expected tone.
// Prints a table with the ratios (ours / peer time: below 1, ours is faster)
// after Google Benchmark's own report.

#include "Source/Audio/DSP/Float2Module/TimeStretch/FGPR/dsp_PitchTimeStretchFGPR.h"
#include "Source/Audio/DSP/Float2Module/TimeStretch/FGPR/dsp_TimeStretchFGPR.h"
#include "Audio/DSP/TimeStretch/SignalSource.h"
#include "support/Signals.h"

#include <benchmark/benchmark.h>
#include <rubberband/RubberBandStretcher.h>
#include <soundtouch/SoundTouch.h>

#include <pthread.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{
using vqxfrm::Float2;

constexpr double kRate = 44100.0;
// Block sizes whose cost is measured; the quality figures use the larger.
constexpr int kBlockSizes[] = { 128, 512 };
// At 44.1 kHz the 8 s of output that both quality measurements ask for come to 689 blocks of this
// size, or 352,768 frames.
constexpr int kQualityBlock = 512;
constexpr double kTempo = 1.06;
constexpr int kSeconds = 60;
constexpr double kPi = 3.14159265358979323846;

// 60 s of kick, snare, hat and an A minor chord at 124 BPM, slightly
// different in the two channels.
const std::vector<Float2>& drumAndChord()
{
    // Built once, on the first call, and shared by every engine and block size after that. The
    // fixed seed of the random generator gives the same signal on each run. measureTempo asks for
    // it before it starts an engine, so building it is in no block's cost.
    static const std::vector<Float2> signal = [] {
        const auto length = (std::size_t) (kSeconds * kRate);
        std::vector<Float2> s (length);
        std::mt19937 random (124);
        std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
        // One beat lasts 21,338.7 frames. It is kept as a fraction, so the beat does not drift
        // over the 60 s.
        const double beat = kRate * 60.0 / 124.0;
        for (std::size_t i = 0; i < length; ++i)
        {
            const double t = (double) i / kRate;
            const double inBeat = std::fmod ((double) i, beat);
            const double inBar = std::fmod ((double) i, 4.0 * beat);
            // The factor in front of inBeat slides from 110 down towards 50 as the beat goes on.
            // The phase restarts at zero on each beat, and by then the envelope has fallen to
            // about 0.0008, so the restart leaves no audible step.
            const double kick = 0.6 * std::exp (-inBeat / 3000.0) * std::sin (2.0 * kPi * (50.0 + 60.0 * std::exp (-inBeat / 800.0)) * inBeat / kRate);
            // True in the second half of every two beats, which puts the snare on beats 2 and 4 of
            // the bar.
            const bool snareBeat = std::fmod (inBar, 2.0 * beat) >= beat;
            const double snare = snareBeat ? 0.3 * std::exp (-inBeat / 2500.0) * noise (random) : 0.0;
            // The envelope restarts every half beat, so the hat plays eighth notes. Its noise is
            // drawn after the snare's from the same generator; swapping the two lines would change
            // the signal.
            const double hat = 0.12 * std::exp (-std::fmod ((double) i, beat / 2.0) / 400.0) * noise (random);
            const double chordLeft = 0.1 * (std::sin (2 * kPi * 220.0 * t) + std::sin (2 * kPi * 261.63 * t) + std::sin (2 * kPi * 329.63 * t));
            const double chordRight = 0.1 * (std::sin (2 * kPi * 220.5 * t) + std::sin (2 * kPi * 261.2 * t) + std::sin (2 * kPi * 330.0 * t));
            s[i] = Float2 ((float) (kick + snare + hat + chordLeft), (float) (kick + snare + 0.8 * hat + chordRight));
        }
        return s;
    }();
    return signal;
}

struct BlockCosts
{
    // One entry per rendered block, in the order of rendering. percentile() sorts a copy so that
    // this order stays.
    std::vector<double> microseconds;

    double mean() const
    {
        double sum = 0.0;
        for (auto v : microseconds)
            sum += v;
        return microseconds.empty() ? 0.0 : sum / (double) microseconds.size();
    }
    double percentile (double p) const
    {
        auto sorted = microseconds;
        std::sort (sorted.begin(), sorted.end());
        // With the 4,794 blocks of 512 frames, p = 0.999 gives index 4789, the fifth highest cost.
        // The min keeps p = 1 inside the vector, where the product equals the size.
        return sorted.empty() ? 0.0 : sorted[std::min (sorted.size() - 1, (std::size_t) (p * (double) sorted.size()))];
    }
    double worst() const { return microseconds.empty() ? 0.0 : *std::max_element (microseconds.begin(), microseconds.end()); }
};

// A thread's CPU clock stands still while the thread sleeps or waits, so differences between two
// readings count only the work done.
double threadCpuMicroseconds (clockid_t clock)
{
    timespec ts {};
    clock_gettime (clock, &ts);
    return (double) ts.tv_sec * 1.0e6 + (double) ts.tv_nsec / 1.0e3;
}

// CPU time of the calling thread: the one clock every engine is timed with.
double now() { return threadCpuMicroseconds (CLOCK_THREAD_CPUTIME_ID); }

//==============================================================================
// Renders `blocks` blocks of `block` frames at `speed` through our stretcher;
// records the cost per block (audio-thread time plus the worker's CPU time).
template <typename Engine>
std::vector<float> renderOurs (Engine& engine, const std::vector<Float2>& input, int block, int blocks, double speed,
                               BlockCosts* costs)
{
    auto* source = new stretchtest::SignalSource (input);
    engine.prepare (1024);
    engine.setAudioSource (source);
    engine.setWorkerPacing (false);
    engine.setSpeed (true, speed);
    engine.reset (0);
    // Work the worker still has to do after the reset is waited for here, so that it is not
    // charged to the first block.
    engine.waitUntilWorkerIdle (5000);

    clockid_t workerClock {};
    // The clock of the worker thread, read from this thread. The id must be that of a live thread,
    // so this comes after the engine has been prepared and reset.
    pthread_getcpuclockid ((pthread_t) engine.getThreadId(), &workerClock);

    std::vector<float> left;
    std::vector<Float2> out ((std::size_t) block);
    vqxfrm::ReadInfo info;
    int position = 0;
    for (int b = 0; b < blocks; ++b)
    {
        // Read before the block starts, and again only after the wait below, so the difference
        // holds all the worker did for this block. If operate takes 30 us here and the worker's
        // clock goes from 1000 to 1090 us, the block costs 120 us.
        const double workerBefore = threadCpuMicroseconds (workerClock);
        const double start = now();
        info.reset();
        // The returned position is where the next block starts, so it has to be passed back in on
        // the next turn.
        position = engine.operate (position, out.data(), block, &info, false);
        const double audio = now() - start;
        // Stands outside the audio time but before the second reading of the worker's clock.
        // Without it, work the worker has yet to finish would be charged to a later block. It also
        // runs when no costs are recorded.
        engine.waitUntilWorkerIdle (5000);
        if (costs != nullptr)
            costs->microseconds.push_back (audio + threadCpuMicroseconds (workerClock) - workerBefore);
        for (auto& f : out)
            left.push_back (f.left);
    }
    // The engine belongs to the caller and outlives this call, so the source is detached before
    // returning.
    engine.setAudioSource (nullptr);
    return left;
}

// timeRatio is output length over input length, so a tempo of 1.06 is passed as 1 / 1.06 = 0.943.
// pitch is a frequency ratio, where 1.0 leaves the key alone.
std::vector<float> renderRubberBand (bool finer, const std::vector<Float2>& input, int block, int blocks,
                                     double timeRatio, double pitch, BlockCosts* costs)
{
    using RB = RubberBand::RubberBandStretcher;
    RB stretcher ((std::size_t) kRate, 2,
                  RB::OptionProcessRealTime | (finer ? RB::OptionEngineFiner : RB::OptionEngineFaster), timeRatio, pitch);
    std::vector<float> inL (8192), inR (8192), outL ((std::size_t) block), outR ((std::size_t) block);
    std::vector<float> left;
    std::size_t fed = 0;
    for (int b = 0; b < blocks; ++b)
    {
        const double start = now();
        // Input is fed only while less than one block of output is ready. Some blocks therefore
        // feed nothing and others several times, which is why the worst cost can lie far above the
        // mean. Filling the channel buffers counts as part of the cost.
        while (stretcher.available() < block)
        {
            // At least one frame, so that the loop moves on even when the stretcher asks for none,
            // and at most the 8192 that inL and inR hold.
            const auto needed = std::min<std::size_t> (std::max<std::size_t> (stretcher.getSamplesRequired(), 1), 8192);
            for (std::size_t i = 0; i < needed; ++i)
            {
                // Past the end of the input silence is fed, so the loop can still fill the last
                // blocks.
                const auto& f = fed + i < input.size() ? input[fed + i] : Float2();
                inL[i] = f.left;
                inR[i] = f.right;
            }
            fed += needed;
            const float* channels[2] = { inL.data(), inR.data() };
            // The last argument says that this is not the final input. The stream is never closed,
            // and what is left inside the stretcher at the end is dropped.
            stretcher.process (channels, needed, false);
        }
        float* outs[2] = { outL.data(), outR.data() };
        stretcher.retrieve (outs, (std::size_t) block);
        if (costs != nullptr)
            costs->microseconds.push_back (now() - start);
        left.insert (left.end(), outL.begin(), outL.end());
    }
    return left;
}

// Unlike Rubber Band, this takes the tempo itself (1.06, not its inverse) and the key shift in
// semitones, not as a ratio.
std::vector<float> renderSoundTouch (const std::vector<Float2>& input, int block, int blocks, double tempo,
                                     double semitones, BlockCosts* costs)
{
    soundtouch::SoundTouch st;
    st.setSampleRate ((unsigned) kRate);
    st.setChannels (2);
    st.setTempo (tempo);
    st.setPitchSemiTones (semitones);
    std::vector<float> out (2 * (std::size_t) block), left;
    std::size_t fed = 0;
    // The feed size is fixed, whatever the block size. A block of 128 frames can often be served
    // from output that an earlier feed left behind.
    const std::size_t chunk = 256;
    std::vector<float> interleaved (2 * chunk);
    for (int b = 0; b < blocks; ++b)
    {
        const double start = now();
        while (st.numSamples() < (unsigned) block)
        {
            for (std::size_t i = 0; i < chunk; ++i)
            {
                const auto& f = fed + i < input.size() ? input[fed + i] : Float2();
                interleaved[2 * i] = f.left;
                interleaved[2 * i + 1] = f.right;
            }
            fed += chunk;
            st.putSamples (interleaved.data(), (unsigned) chunk);
        }
        st.receiveSamples (out.data(), (unsigned) block);
        if (costs != nullptr)
            costs->microseconds.push_back (now() - start);
        // The output is interleaved, so the even entries are the left channel.
        for (int i = 0; i < block; ++i)
            left.push_back (out[(std::size_t) (2 * i)]);
    }
    return left;
}

//==============================================================================
const std::vector<std::string> kEngines { "ours (FGPR)", "Rubber Band R2", "Rubber Band R3", "SoundTouch" };
// Costs per block size and engine.
std::map<int, std::map<std::string, BlockCosts>> costsByEngine;

// Blocks that use up 59 of the 60 s at the tempo: 4,794 of 512 frames or 19,176 of 128. The second
// left over lets an engine read ahead without running into the end of the signal.
int tempoBlocks (int block) { return (int) ((double) (kSeconds - 1) * kRate / kTempo / block); }

// Each call builds a new engine, so nothing carries over from one measurement to the next.
BlockCosts measureTempo (const std::string& engine, int block)
{
    BlockCosts costs;
    const auto& input = drumAndChord();
    // The engine is chosen by its place in kEngines, here and in both quality measurements: 0 is
    // ours, 1 and 2 are Rubber Band, and any other name is rendered with SoundTouch. Reordering or
    // extending that list means changing all three.
    if (engine == kEngines[0])
    {
        dsp::TimeStretchFGPR ours;
        renderOurs (ours, input, block, tempoBlocks (block), kTempo, &costs);
    }
    else if (engine == kEngines[1] || engine == kEngines[2])
        renderRubberBand (engine == kEngines[2], input, block, tempoBlocks (block), 1.0 / kTempo, 1.0, &costs);
    else
        renderSoundTouch (input, block, tempoBlocks (block), kTempo, 0.0, &costs);
    return costs;
}

// One iteration renders the whole signal, but the time reported is the mean cost of one block: a
// mean of 50 us is set as 0.00005 s. The costs are kept in costsByEngine for printTable.
void BM_TempoBlock (benchmark::State& state, std::string engine, int block)
{
    for (auto _ : state)
    {
        const auto costs = measureTempo (engine, block);
        costsByEngine[block][engine] = costs;
        state.SetIterationTime (costs.mean() * 1.0e-6);
    }
    const auto& costs = costsByEngine[block][engine];
    state.counters["mean_us"] = costs.mean();
    state.counters["p99.9_us"] = costs.percentile (0.999);
    state.counters["worst_us"] = costs.worst();
}

struct PitchResult
{
    double centsError = 0.0;
    double outOfBandDb = 0.0;
};

PitchResult measurePitch (const std::string& engine)
{
    const double semitones = 1.0;
    // One semitone is a ratio of 1.0595, which moves the 440 Hz sine to 466.16 Hz. Ours and Rubber
    // Band take this ratio, SoundTouch the semitones.
    const double ratio = std::pow (2.0, semitones / 12.0);
    const double expected = 440.0 * ratio;
    const auto mono = testkit::sine (440.0, kRate, (std::size_t) (10 * kRate), 0.5);
    std::vector<Float2> input;
    for (auto s : mono)
        input.emplace_back (s, s);
    const int blocks = (int) (8.0 * kRate / kQualityBlock);

    std::vector<float> out;
    if (engine == kEngines[0])
    {
        dsp::PitchTimeStretchFGPR ours;
        ours.setPitch (false, ratio);
        out = renderOurs (ours, input, kQualityBlock, blocks, 1.0, nullptr);
    }
    else if (engine == kEngines[1] || engine == kEngines[2])
        out = renderRubberBand (engine == kEngines[2], input, kQualityBlock, blocks, 1.0, ratio, nullptr);
    else
        out = renderSoundTouch (input, kQualityBlock, blocks, 1.0, semitones, nullptr);

    // Measure after every engine's start-up.
    const std::vector<float> steady (out.begin() + 16384, out.end());
    // The 16,384 frames dropped are 0.37 s; 336,384 remain to be measured. The output must be
    // longer than the cut, so a much lower block count would break the copy above.
    return { testkit::cents (testkit::peakFrequency (steady, kRate), expected),
             testkit::outOfBandDb (steady, kRate, expected, 20.0) };
}

// The tempo change whose cost is measured, on a 440 Hz sine: the pitch must
// stay.
PitchResult measureTempoQuality (const std::string& engine)
{
    // 8 s of output at tempo 1.06 use 8.48 s of input. The rest is there for engines that read
    // ahead.
    const auto mono = testkit::sine (440.0, kRate, (std::size_t) (12 * kRate), 0.5);
    std::vector<Float2> input;
    for (auto s : mono)
        input.emplace_back (s, s);
    const int blocks = (int) (8.0 * kRate / kQualityBlock);

    std::vector<float> out;
    if (engine == kEngines[0])
    {
        dsp::TimeStretchFGPR ours;
        out = renderOurs (ours, input, kQualityBlock, blocks, kTempo, nullptr);
    }
    else if (engine == kEngines[1] || engine == kEngines[2])
        out = renderRubberBand (engine == kEngines[2], input, kQualityBlock, blocks, 1.0 / kTempo, 1.0, nullptr);
    else
        out = renderSoundTouch (input, kQualityBlock, blocks, kTempo, 0.0, nullptr);

    const std::vector<float> steady (out.begin() + 16384, out.end());
    return { testkit::cents (testkit::peakFrequency (steady, kRate), 440.0), testkit::outOfBandDb (steady, kRate, 440.0, 20.0) };
}

void printTable()
{
    std::printf ("\nMaster tempo %.2f, %d s stereo drum and chord signal; key shift +1 semitone on 440 Hz (%d-frame blocks)\n",
                 kTempo, kSeconds, kQualityBlock);
    std::printf ("%-16s %6s %10s %10s %10s %10s | %-23s | %-23s\n", "", "", "CPU us per", "", "", "ours/peer",
                 "tempo: pitch, out-of-band", "key shift: pitch, oob");
    std::printf ("%-16s %6s %10s %10s %10s %10s | %10s %12s | %10s %12s\n", "engine", "block", "mean", "p99.9", "worst",
                 "mean", "cents", "dB", "cents", "dB");
    for (const auto& engine : kEngines)
    {
        // Both quality figures are rendered here, after the benchmarks and also for engines the
        // filter left out. They do not depend on the row's block size, so both rows of an engine
        // show the same values.
        const auto tempo = measureTempoQuality (engine);
        const auto pitch = measurePitch (engine);
        for (const int block : kBlockSizes)
        {
            // The lookup adds an empty entry for an engine that was not run. The next line may add
            // one too, which leaves this reference valid because std::map does not move its
            // elements.
            const auto& c = costsByEngine[block][engine];
            const double oursMean = costsByEngine[block][kEngines[0]].mean();
            // An engine the filter left out has no costs: its columns say so
            // rather than show zeros, and so does every ratio it would enter.
            if (c.microseconds.empty())
                std::printf ("%-16s %6d %10s %10s %10s %10s", engine.c_str(), block, "not run", "-", "-", "-");
            else if (oursMean <= 0.0)
                std::printf ("%-16s %6d %10.2f %10.2f %10.2f %10s", engine.c_str(), block, c.mean(), c.percentile (0.999),
                             c.worst(), "-");
            else
                std::printf ("%-16s %6d %10.2f %10.2f %10.2f %10.3f", engine.c_str(), block, c.mean(),
                             c.percentile (0.999), c.worst(), oursMean / c.mean());
            std::printf (" | %10.3f %12.1f | %10.3f %12.1f\n", tempo.centsError, tempo.outOfBandDb, pitch.centsError,
                         pitch.outOfBandDb);
        }
    }
    std::printf ("Target: ours/Rubber Band R2 <= 1 and out-of-band energy <= -60 dB.\n");
}
} // namespace

// The benchmarks are registered at run time because their names come from kEngines, such as
// "TempoBlock/128/SoundTouch". Initialize must come before the run, since it reads the filter and
// other flags.
int main (int argc, char** argv)
{
    for (const int block : kBlockSizes)
        for (const auto& engine : kEngines)
            benchmark::RegisterBenchmark (("TempoBlock/" + std::to_string (block) + "/" + engine).c_str(), BM_TempoBlock,
                                          engine, block)
                ->UseManualTime()
                ->Iterations (1)
                ->Unit (benchmark::kMicrosecond);
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printTable();
    return 0;
}
