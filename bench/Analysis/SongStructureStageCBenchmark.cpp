// Stages B to D per minute of audio: the song-structure step run with the
// structure requested, less the same step without it (pass 1 alone), on kit
// tracks (the sectioned track at 128 BPM, repeated) of 264, 600 and 2429
// beats, 44.1 kHz, one core. Their heap is the rise of the resident set's
// high-water mark over the step less that of pass 1, printed beside the
// whole-track tables stage B sizes (targets: tables + 35 MB at most, 150x
// real time). Stage D alone is the time from stage C's hand-over to the end
// of the step (target 0.5 s at 2429 beats).
//
// Phrases: the starts found on the kit track at 100, 128 and 140 BPM against
// its section starts (beats 1, 33, 97, 129, 161, 225; a start within one
// beat counts), as the F-measure, with the mood and the kinds; beside it
// qm-dsp's ClusterMeltSegmenter (constant-Q features, default parameters,
// four segment types) on the same tracks: its boundaries' F-measure against
// the section times (within one beat) and the time of the whole
// song-structure step against the segmenter's.
//
// Transform: fftRadix2Complex against FFTW's complex forward transform
// (double, FFTW_MEASURE) at 256, 2048 and 4096 points; time per transform
// and ours/FFTW.

#include "SongStructureStageCBenchmark.h"

#include "SongStructureBenchmark.h"

#include "support/HandOverDigest.h"
#include "support/MemoryPcmReader.h"
#include "support/Signals.h"

#include "Source/analysis/Phrase/PhraseFilters.h"
#include "Source/analysis/Phrase/SongStructureContext.h"
#include "Source/analysis/Pipeline/BeatGridCollector.h"
#include "Source/analysis/Pipeline/SongStructureDriver.h"
#include "Source/analysis/Pipeline/SongStructureResult.h"

#include <benchmark/benchmark.h>
#include <dsp/segmentation/ClusterMeltSegmenter.h>
#include <fftw3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <malloc.h>
#include <string>
#include <vector>

namespace stagecbench
{
constexpr int kRate = 44100;
constexpr double kBpm = 128.0;
constexpr int kTrackBeats[] = { 264, 600, 2429 };

// The track lengths measured: all, or the shortest alone when
// DJ_BENCH_SECONDS asks for a quick run.
std::vector<int> trackBeats()
{
    if (const char* text = std::getenv ("DJ_BENCH_SECONDS"); text != nullptr && std::atoi (text) > 0)
        return { kTrackBeats[0] };
    return { std::begin (kTrackBeats), std::end (kTrackBeats) };
}
constexpr std::int32_t kTransformSizes[] = { 256, 2048, 4096 };

const std::vector<float>& kit()
{
    static const auto signal = testkit::sectionedTrack (kBpm, kRate);
    return signal;
}

struct Run
{
    double seconds = 0.0;
    double peakMb = 0.0;
    double tableMb = 0.0;
    double fineMb = 0.0;
    double stageDSeconds = 0.0;
    std::int32_t beats = 0;
    std::uint64_t digest = 0;
};

double tableMb (const AnalysisTable& t) { return (double) t.values.size() * sizeof (double) / 1048576.0; }

// The step on `frames` of the kit track repeated (`beats` beats); with
// `structure` stages B and C run after pass 1.
Run runStep (std::int32_t frames, int beats, bool structure, bool measureHeap);

Run runStep (int beats, bool structure, bool measureHeap)
{
    return runStep ((std::int32_t) ((beats + 0.5) * 60.0 / kBpm * kRate), beats, structure, measureHeap);
}

// Seconds of stages B to D and of stage D per track length, from the
// benchmark runs (made before any heap measurement changes how memory is
// mapped).
std::map<int, double> stagesSeconds, stageDSeconds;

// With `measureHeap`, blocks of 128 kB and more are mapped and unmapped one
// by one, so the resident set follows what the step holds; this slows
// allocation down, so timed runs leave it off.
Run runStep (std::int32_t frames, int beats, bool structure, bool measureHeap)
{
    testkit::MemoryPcmReader reader (frames, [] (std::int64_t i) { return kit()[(std::size_t) i % kit().size()]; });
    analyzer::SongStructureInput input;
    input.bpmTimes100 = (std::uint32_t) (kBpm * 100);
    input.firstBeatMs = 0;
    input.barPosition = 1;
    input.beatCount = beats;
    input.length = frames - 1;
    input.rate = kRate;
    input.requestSongStructure = structure;
    input.fileName = "bench";
    Run run;
    std::chrono::steady_clock::time_point handedOver;
    input.handOverObserver = [&run, &handedOver] (const SongStructureContext& c) {
        const auto& o = c.handOver;
        run.fineMb = tableMb (o.spectrumFine);
        run.tableMb = run.fineMb + tableMb (o.spectrumBeat) + tableMb (o.spectrumHalfBar) + tableMb (o.semitoneSpectrum)
                      + (double) c.outBeatCount * (21 * sizeof (double) + 1) / 1048576.0;
        run.beats = c.outBeatCount;
        run.digest = testkit::handOverDigest (c);
        handedOver = std::chrono::steady_clock::now();
    };
    if (measureHeap)
        mallopt (M_MMAP_THRESHOLD, 128 * 1024);
    malloc_trim (0);
    const long before = statusKb ("VmRSS");
    std::ofstream ("/proc/self/clear_refs") << "5";
    const auto start = std::chrono::steady_clock::now();
    analyzer::analyzeSongStructure (input, reader);
    const auto end = std::chrono::steady_clock::now();
    run.seconds = std::chrono::duration<double> (end - start).count();
    if (structure)
        run.stageDSeconds = std::chrono::duration<double> (end - handedOver).count();
    run.peakMb = (double) (statusKb ("VmHWM") - before) / 1024.0;
    return run;
}

class StructureCopy : public analyzer::BeatGridCollector
{
public:
    SongStructureResult result;
    std::int32_t failed = -1;

    std::int32_t writeSongStruct (analyzer::AnalyzeRequestRecord*, std::int32_t f, const SongStructureResult* r) override
    {
        failed = f;
        if (r != nullptr)
            result = *r;
        return 0;
    }
};

double fMeasure (int hits, int found, int expected)
{
    const double precision = found > 0 ? (double) hits / found : 0.0;
    const double recall = std::min (1.0, (double) hits / expected);
    return precision + recall > 0.0 ? 2.0 * precision * recall / (precision + recall) : 0.0;
}

constexpr int kSectionBeats[] = { 1, 33, 97, 129, 161, 225 };

// The segmenter's boundaries (seconds) on `signal`, and its time.
std::vector<double> clusterMeltBoundaries (const std::vector<float>& signal, int rate, double& seconds)
{
    const auto start = std::chrono::steady_clock::now();
    ClusterMeltSegmenterParams params;
    ClusterMeltSegmenter segmenter (params);
    segmenter.initialise (rate);
    const int window = segmenter.getWindowsize(), hop = segmenter.getHopsize();
    std::vector<double> block ((std::size_t) window);
    for (std::size_t at = 0; at + (std::size_t) window <= signal.size(); at += (std::size_t) hop)
    {
        std::copy (signal.begin() + (std::ptrdiff_t) at, signal.begin() + (std::ptrdiff_t) (at + (std::size_t) window),
                   block.begin());
        segmenter.extractFeatures (block.data(), window);
    }
    segmenter.segment (4);
    std::vector<double> boundaries;
    for (const auto& segment : segmenter.getSegmentation().segments)
        boundaries.push_back ((double) segment.start / rate);
    seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    return boundaries;
}

void printPhraseScores()
{
    std::printf ("\nPhrase starts on the kit track against its sections (1, 33, 97, 129, 161, 225; within one beat)\n");
    std::printf ("  %5s %6s %5s %5s %5s %8s %8s %8s %9s  %s\n", "BPM", "rate", "F", "mood", "end", "ours s", "qm F",
                 "qm s", "ours/qm", "starts:kinds");
    for (const double bpm : { 100.0, 128.0, 140.0 })
        for (const int rate : { 44100, 48000 })
        {
            const auto signal = testkit::sectionedTrack (bpm, rate);
            testkit::MemoryPcmReader reader (signal);
            StructureCopy store;
            analyzer::SongStructureInput input;
            input.bpmTimes100 = (std::uint32_t) (bpm * 100);
            input.firstBeatMs = 0;
            input.barPosition = 1;
            input.beatCount = 264;
            input.length = reader.frames() - 1;
            input.rate = rate;
            input.requestSongStructure = true;
            input.fileName = "kit";
            input.callback = &store;
            const auto start = std::chrono::steady_clock::now();
            analyzer::analyzeSongStructure (input, reader);
            const double ours = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
            double qmSeconds = 0.0;
            const auto qm = clusterMeltBoundaries (signal, rate, qmSeconds);
            int qmHits = 0;
            for (const double t : qm)
                qmHits += std::any_of (std::begin (kSectionBeats), std::end (kSectionBeats),
                                       [t, bpm] (int s) { return std::abs ((s - 1) * 60.0 / bpm - t) <= 60.0 / bpm; })
                              ? 1
                              : 0;
            const auto& r = store.result;
            int hits = 0;
            std::string text;
            for (std::int32_t i = 0; i < r.phraseCount; ++i)
            {
                const auto start = r.phraseStartBeat[(std::size_t) i];
                hits += std::any_of (std::begin (kSectionBeats), std::end (kSectionBeats),
                                     [start] (int s) { return std::abs (s - start) <= 1; })
                            ? 1
                            : 0;
                text += std::to_string (start) + ":" + std::to_string (r.phraseKind[(std::size_t) i]) + " ";
            }
            std::printf ("  %5.0f %6d %5.2f %5u %5d %8.2f %8.2f %8.2f %9.2f  %s\n", bpm, rate,
                         fMeasure (hits, r.phraseCount, 6), r.mood, r.songEndBeat, ours,
                         fMeasure (qmHits, (int) qm.size(), 6), qmSeconds, ours / qmSeconds, text.c_str());
        }
    std::printf ("  goal (reported, not tuned): F 0.9 or more; mood 1 kinds INTRO, CHORUS, DOWN, UP, CHORUS, OUTRO\n");
}

void BM_StagesBC (benchmark::State& state)
{
    const int beats = (int) state.range (0);
    for (auto _ : state)
    {
        const auto with = runStep (beats, true, false);
        const auto without = runStep (beats, false, false);
        const double seconds = std::max (with.seconds - without.seconds, 1e-9);
        state.SetIterationTime (seconds);
        stagesSeconds[beats] = stagesSeconds.count (beats) != 0 ? std::min (stagesSeconds[beats], seconds) : seconds;
        stageDSeconds[beats] = stageDSeconds.count (beats) != 0 ? std::min (stageDSeconds[beats], with.stageDSeconds)
                                                                : with.stageDSeconds;
    }
}

double transformSeconds (std::int32_t n, bool ours, int repeats)
{
    std::vector<double> input (2 * (std::size_t) n);
    for (std::size_t i = 0; i < input.size(); ++i)
        input[i] = std::sin (0.01 * (double) (i * i % 9973));
    if (ours)
    {
        FftPlan plan;
        initFftPlan (plan, n);
        std::vector<double> buffer (input.size());
        const auto start = std::chrono::steady_clock::now();
        for (int r = 0; r < repeats; ++r)
        {
            std::copy (input.begin(), input.end(), buffer.begin());
            fftRadix2Complex (plan, buffer.data());
            benchmark::DoNotOptimize (buffer.data());
        }
        return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count() / repeats;
    }
    auto* in = fftw_alloc_complex ((std::size_t) n);
    auto* out = fftw_alloc_complex ((std::size_t) n);
    fftw_plan plan = fftw_plan_dft_1d (n, in, out, FFTW_FORWARD, FFTW_MEASURE);
    const auto start = std::chrono::steady_clock::now();
    for (int r = 0; r < repeats; ++r)
    {
        std::copy (input.begin(), input.end(), &in[0][0]);
        fftw_execute (plan);
        benchmark::DoNotOptimize (out);
    }
    const double seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count() / repeats;
    fftw_destroy_plan (plan);
    fftw_free (in);
    fftw_free (out);
    return seconds;
}
} // namespace stagecbench

using namespace stagecbench;

void registerSongStructureStageCBenchmarks()
{
    for (int beats : trackBeats())
        benchmark::RegisterBenchmark ("SongStructure/StagesBC", BM_StagesBC)
            ->Arg (beats)->UseManualTime()->Iterations (2)->Unit (benchmark::kMillisecond);
}

void printSongStructureStageCTable()
{
    std::printf ("\nSong-structure stages B to D (second pass: bands, batches of 35 s, features, tables; phrases) on "
                 "kit tracks, %d Hz, one core\n",
                 kRate);
    std::printf ("  %6s %8s %12s %10s %12s %10s %10s %12s %12s\n", "beats", "minutes", "ms/minute", "x real",
                 "stage D ms", "tables MB", "fine MB", "heap MB", "heap-tables");
    for (int beats : trackBeats())
    {
        const auto with = runStep (beats, true, true);
        const auto without = runStep (beats, false, true);
        const double minutes = beats * 60.0 / kBpm / 60.0;
        const double seconds = stagesSeconds.count (beats) != 0 ? stagesSeconds[beats] : with.seconds - without.seconds;
        const double heap = with.peakMb - without.peakMb;
        const double stageD = stageDSeconds.count (beats) != 0 ? stageDSeconds[beats] : with.stageDSeconds;
        std::printf ("  %6d %8.2f %12.1f %10.0f %12.1f %10.1f %10.1f %12.1f %12.1f\n", with.beats, minutes,
                     seconds * 1000.0 / minutes, minutes * 60.0 / seconds, stageD * 1000.0, with.tableMb, with.fineMb,
                     heap, heap - with.tableMb);
    }
    std::printf ("  targets: heap - tables 35 MB or less, 100x real time or more, stage D 500 ms or less at 2429 "
                 "beats\n");
    std::printf ("  hand-over digest of the kit track: %016llx\n",
                 (unsigned long long) runStep ((std::int32_t) kit().size(), 264, true, false).digest);
    printPhraseScores();

    std::printf ("\nfftRadix2Complex against FFTW (complex, double, forward)\n");
    std::printf ("  %6s %12s %12s %10s\n", "points", "ours us", "FFTW us", "ours/FFTW");
    for (std::int32_t n : kTransformSizes)
    {
        const int repeats = 2000000 / n;
        const double ours = transformSeconds (n, true, repeats);
        const double fftw = transformSeconds (n, false, repeats);
        std::printf ("  %6d %12.2f %12.2f %10.2f\n", n, ours * 1e6, fftw * 1e6, ours / fftw);
    }
}
