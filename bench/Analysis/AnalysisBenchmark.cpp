// Beat analysis speed: one 3-minute synthetic drum track (kick and hat on
// every beat at 126 BPM, bar accents) held in memory, analysed by
//   - ours: Analyzer set-up, feeding in two-second chunks on the 16-bit
//     scale, run and the beat-grid report, as the analysis worker does;
//   - aubio's tempo object (default method, 1024/512 at 44.1 kHz);
//   - the QM DSP library's detection function and TempoTrackV2 (complex
//     spectral difference, 1024/512, period and beat tracking).
// Each reports its BPM. Prints the time per minute of audio, the real-time
// factor and ours/peer after Google Benchmark's own report.
//
// Google Benchmark names each run with its settings, "Key/ours" as
// "Key/ours/iterations:3/manual_time": a filter for one benchmark is
// '^Key/ours/' (one ending in '$' after the name matches none). The one-off
// measurements after the tables (memory, the worker end to end against the
// peer, stop times) run whatever the filter; the rows of benchmarks it left
// out say "not run".

#include "SongStructureBenchmark.h"
#include "SongStructureStageCBenchmark.h"
#include "TrackAnalysisBenchmark.h"

#include "support/Signals.h"

#include "Source/Common/Tools/LogSink.h"
#include "Source/analysis/Beat/Analyzer.h"
#include "Source/analysis/Pipeline/BeatGridCollector.h"
#include "Source/analysis/Pipeline/BeatGridReport.h"

#include <aubio/aubio.h>
#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>
#include <dsp/onsets/DetectionFunction.h>
#include <dsp/tempotracking/DownBeat.h>
#include <dsp/tempotracking/TempoTrackV2.h>

#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace
{
constexpr int kRate = 44100;
constexpr double kTempo = 126.0;
// The track's length, 180 s (DJ_BENCH_SECONDS=N: N s, at least 20, for a
// quick run).
const int kSeconds = [] {
    const char* text = std::getenv ("DJ_BENCH_SECONDS");
    return text != nullptr && std::atoi (text) > 0 ? std::max (20, std::atoi (text)) : 180;
}();
constexpr int kStep = kQmBeatStep;
constexpr int kFrame = 1024;

const std::vector<float>& track()
{
    static const auto signal = testkit::drumClickTrack (kTempo, kRate, (std::size_t) kSeconds * kRate);
    return signal;
}

struct Outcome
{
    double seconds = 1e30; // best of the iterations
    double bpm = 0.0;
    // False for a benchmark the filter left out: its row says so instead
    // of figures.
    bool ran() const noexcept { return seconds < 1e30; }
};
std::map<std::string, Outcome> outcomes;


double analyseOurs()
{
    const auto& signal = track();
    const auto total = (std::int32_t) signal.size() - 1;
    Analyzer beatAnalyzer;
    beatAnalyzer.setup (kRate, total, 32, 0);
    const std::int32_t chunk = 2 * kRate;
    std::vector<float> left ((std::size_t) chunk), right ((std::size_t) chunk);
    for (std::int32_t at = 0; at < total; at += chunk)
    {
        const std::int32_t n = std::min (chunk, total - at);
        for (std::int32_t i = 0; i < n; ++i)
        {
            const float s = (float) (std::int16_t) std::clamp (signal[(std::size_t) (at + i)] * 32768.0f, -32768.0f, 32767.0f);
            left[(std::size_t) i] = s;
            right[(std::size_t) i] = s;
        }
        if (beatAnalyzer.acceptsInput())
        {
            beatAnalyzer.processBlock (left.data(), right.data(), n);
            if (! beatAnalyzer.acceptsInput())
                beatAnalyzer.run();
        }
    }
    analyzer::BeatGridReportState state;
    state.wantBeatGrid = true;
    state.analysisRate = kRate;
    state.trackLength = total;
    analyzer::BeatGridCollector callback;
    analyzer::reportBeatGrid (&beatAnalyzer, state, &callback, nullptr);
    return state.bpmTimes100 / 100.0;
}

double analyseAubio()
{
    const auto& signal = track();
    aubio_tempo_t* tempo = new_aubio_tempo ("default", kFrame, kStep, kRate);
    fvec_t* in = new_fvec (kStep);
    fvec_t* out = new_fvec (2);
    for (std::size_t at = 0; at + kStep <= signal.size(); at += kStep)
    {
        std::copy_n (signal.data() + at, kStep, in->data);
        aubio_tempo_do (tempo, in, out);
    }
    const double bpm = aubio_tempo_get_bpm (tempo);
    del_fvec (out);
    del_fvec (in);
    del_aubio_tempo (tempo);
    return bpm;
}

} // namespace

std::vector<double> qmBeats (const std::vector<float>& signal, DownBeat* downBeat)
{
    DFConfig config {};
    config.stepSize = kStep;
    config.frameLength = kFrame;
    config.DFType = DF_COMPLEXSD;
    config.dbRise = 3.0;
    config.adaptiveWhitening = false;
    config.whiteningRelaxCoeff = -1.0;
    config.whiteningFloor = -1.0;
    DetectionFunction detection (config);
    std::vector<double> frame (kFrame), df;
    for (std::size_t at = 0; at + kFrame <= signal.size(); at += kStep)
    {
        std::copy_n (signal.data() + at, kFrame, frame.data());
        df.push_back (detection.processTimeDomain (frame.data()));
        if (downBeat != nullptr)
            downBeat->pushAudioBlock (signal.data() + at);
    }
    // The tracker skips the first two values of the detection function.
    std::vector<double> trimmed (df.begin() + std::min<std::size_t> (2, df.size()), df.end());
    TempoTrackV2 tracker (kRate, kStep);
    // The tracker writes the period of every detection-function value into
    // a vector of the same size.
    std::vector<double> periods (trimmed.size(), 0.0), tempi, beats;
    tracker.calculateBeatPeriod (trimmed, periods, tempi);
    tracker.calculateBeats (trimmed, periods, beats);
    return beats;
}

namespace
{
double analyseQm()
{
    const auto beats = qmBeats (track(), nullptr);
    if (beats.size() < 2)
        return 0.0;
    // BPM from the median beat interval.
    std::vector<double> intervals;
    for (std::size_t i = 1; i < beats.size(); ++i)
        intervals.push_back (beats[i] - beats[i - 1]);
    std::nth_element (intervals.begin(), intervals.begin() + (std::ptrdiff_t) intervals.size() / 2, intervals.end());
    return 60.0 * kRate / (intervals[intervals.size() / 2] * kStep);
}

template <double (*Analyse)()>
void BM_Analysis (benchmark::State& state, const std::string& name)
{
    vqxfrm::LogSink::setEnabled (false);
    track();
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        const double bpm = Analyse();
        const double seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime (seconds);
        auto& outcome = outcomes[name];
        outcome.seconds = std::min (outcome.seconds, seconds);
        outcome.bpm = bpm;
    }
}

void printTable()
{
    std::printf ("\nBeat analysis of a %d s drum track at %.1f BPM, %d Hz, one core (best of the iterations)\n",
                 kSeconds, kTempo, kRate);
    std::printf ("%-10s %18s %14s %10s %12s\n", "analysis", "ms per audio min", "x real time", "BPM", "ours/peer");
    const auto& ours = outcomes["ours"];
    for (const char* name : { "ours", "aubio", "qm-dsp" })
    {
        const auto& o = outcomes[name];
        if (! o.ran())
        {
            std::printf ("%-10s %18s\n", name, "not run");
            continue;
        }
        char ratio[32] = "-";
        if (ours.ran())
            std::snprintf (ratio, sizeof ratio, "%.3f", ours.seconds / o.seconds);
        const double perMinute = o.seconds * 1000.0 / (kSeconds / 60.0);
        std::printf ("%-10s %18.2f %14.1f %10.2f %12s\n", name, perMinute, kSeconds / o.seconds, o.bpm, ratio);
    }
    std::printf ("Target: ours at 200x real time or more.\n");
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    benchmark::RegisterBenchmark ("BeatAnalysis/ours", BM_Analysis<analyseOurs>, std::string ("ours"))
        ->UseManualTime()->Iterations (3)->Unit (benchmark::kMillisecond);
    benchmark::RegisterBenchmark ("BeatAnalysis/aubio", BM_Analysis<analyseAubio>, std::string ("aubio"))
        ->UseManualTime()->Iterations (3)->Unit (benchmark::kMillisecond);
    benchmark::RegisterBenchmark ("BeatAnalysis/qm-dsp", BM_Analysis<analyseQm>, std::string ("qm-dsp"))
        ->UseManualTime()->Iterations (3)->Unit (benchmark::kMillisecond);
    registerTrackAnalysisBenchmarks();
    registerSongStructureBenchmarks();
    registerSongStructureStageCBenchmarks();
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printTable();
    printTrackAnalysisTable();
    printSongStructureTable();
    printSongStructureStageCTable();
    return 0;
}
