// Pass 1 of the song-structure step per minute of audio: the track read
// again through a reader (everything decoded), mixed, low-passed and
// decimated by 8, and stage A on the first 210 s, as the analysis worker
// runs it after the first pass; on a 247.5 s track (the sectioned kit track
// at 128 BPM twice), 44.1 kHz, one core. Its peak memory is the rise of the
// resident set's high-water mark over the pass.
//
// Bar phase: kit tracks (the sectioned track at five tempi) with a grid on
// the right beats but numbered one beat off (bar position 2 where the kick's
// bars start on the grid's first beat). Ours: stage A's first downbeat
// through the driver; the QM DSP library's DownBeat (decimation 16, beats
// in 512-frame steps, four beats per bar): its first downbeat. Printed: the
// share set right, the time and ours/peer.

#include "SongStructureBenchmark.h"

#include "support/MemoryPcmReader.h"
#include "support/Signals.h"

#include "Source/analysis/Pipeline/SongStructureDriver.h"

#include <benchmark/benchmark.h>
#include <dsp/tempotracking/DownBeat.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <malloc.h>
#include <string>
#include <vector>

namespace
{
constexpr int kRate = 44100;
constexpr double kBpm = 128.0;
constexpr double kPhaseTempi[] = { 120.0, 124.0, 128.0, 132.0, 136.0 };
constexpr std::int32_t kQmStep = 512;
constexpr std::size_t kQmDecimation = 16;

const std::vector<float>& longTrack()
{
    static const auto signal = [] {
        auto once = testkit::sectionedTrack (kBpm, kRate);
        auto twice = once;
        twice.insert (twice.end(), once.begin(), once.end());
        return twice;
    }();
    return signal;
}

analyzer::SongStructureInput inputFor (std::int32_t frames, double bpm, std::int32_t barPosition)
{
    analyzer::SongStructureInput input;
    input.bpmTimes100 = (std::uint32_t) (bpm * 100.0 + 0.5);
    input.firstBeatMs = 0;
    input.barPosition = barPosition;
    input.beatCount = 100;
    input.length = frames - 1;
    input.rate = kRate;
    input.fixBarsFromPhrases = true;
    input.fileName = "bench";
    return input;
}

double passOneSeconds (analyzer::SongStructureOutcome& outcome)
{
    testkit::MemoryPcmReader reader ((std::int32_t) longTrack().size(),
                                     [] (std::int64_t i) { return longTrack()[(std::size_t) i]; });
    const auto start = std::chrono::steady_clock::now();
    outcome = analyzer::analyzeSongStructure (inputFor (reader.frames(), kBpm, 1), reader);
    return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
}

double bestPassOne = 1e30;
analyzer::SongStructureOutcome passOneOutcome;

void BM_PassOne (benchmark::State& state)
{
    longTrack();
    for (auto _ : state)
    {
        const double seconds = passOneSeconds (passOneOutcome);
        state.SetIterationTime (seconds);
        bestPassOne = std::min (bestPassOne, seconds);
    }
}

// The resident set's high-water mark above its level before pass 1, in MB.
// Blocks of 128 kB and more are mapped and unmapped one by one (a fixed
// threshold, which glibc would otherwise raise after the first frees), so
// the resident set follows what pass 1 holds.
double passOnePeakMb()
{
    longTrack();
    mallopt (M_MMAP_THRESHOLD, 128 * 1024);
    malloc_trim (0);
    const long before = statusKb ("VmRSS");
    std::ofstream ("/proc/self/clear_refs") << "5"; // resets VmHWM to the current resident set
    analyzer::SongStructureOutcome outcome;
    passOneSeconds (outcome);
    return (double) (statusKb ("VmHWM") - before) / 1024.0;
}

struct PhaseScore
{
    int right = 0;
    int tracks = 0;
    double seconds = 0.0;
};

PhaseScore oursPhase()
{
    PhaseScore score;
    for (double bpm : kPhaseTempi)
    {
        const auto track = testkit::sectionedTrack (bpm, kRate);
        testkit::MemoryPcmReader reader (track);
        const auto start = std::chrono::steady_clock::now();
        const auto outcome = analyzer::analyzeSongStructure (inputFor (reader.frames(), bpm, 2), reader);
        score.seconds += std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        score.right += outcome.stageAStartBeat == 1 ? 1 : 0;
        ++score.tracks;
    }
    return score;
}

PhaseScore qmPhase()
{
    PhaseScore score;
    for (double bpm : kPhaseTempi)
    {
        const auto track = testkit::sectionedTrack (bpm, kRate);
        const auto start = std::chrono::steady_clock::now();
        DownBeat finder ((float) kRate, kQmDecimation, kQmStep);
        finder.setBeatsPerBar (4);
        for (std::size_t at = 0; at + kQmStep <= track.size(); at += kQmStep)
            finder.pushAudioBlock (track.data() + at);
        std::size_t length = 0;
        const float* audio = finder.getBufferedAudio (length);
        // The grid's beats in 512-frame steps; it starts on a downbeat.
        std::vector<double> beats;
        for (int k = 0; k < testkit::kSectionedTrackBeats; ++k)
            beats.push_back (k * 60.0 / bpm * kRate / kQmStep);
        std::vector<int> downbeats;
        finder.findDownBeats (audio, length, beats, downbeats);
        score.seconds += std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        score.right += ! downbeats.empty() && downbeats.front() % 4 == 0 ? 1 : 0;
        ++score.tracks;
    }
    return score;
}
} // namespace

long statusKb (const std::string& field)
{
    std::ifstream status ("/proc/self/status");
    std::string line;
    while (std::getline (status, line))
        if (line.rfind (field + ":", 0) == 0)
            return std::stol (line.substr (field.size() + 1));
    return -1;
}

void registerSongStructureBenchmarks()
{
    benchmark::RegisterBenchmark ("SongStructure/PassOne", BM_PassOne)
        ->UseManualTime()->Iterations (3)->Unit (benchmark::kMillisecond);
}

void printSongStructureTable()
{
    const double minutes = (double) passOneOutcome.stageASamples * 8.0 / kRate / 60.0;
    std::printf ("\nSong-structure pass 1 (read, decimate by 8, stage A) on a %.1f s kit track, %d Hz, one core "
                 "(best of the iterations)\n",
                 (double) longTrack().size() / kRate, kRate);
    // Left out by the filter, pass 1 has no time of its own.
    if (bestPassOne < 1e30)
        std::printf ("  %.2f ms per audio minute read, %.1fx real time (target 300x); stage A on %d samples; ",
                     bestPassOne * 1000.0 / minutes, minutes * 60.0 / bestPassOne, passOneOutcome.stageASamples);
    else
        std::printf ("  not run; ");
    std::printf ("peak memory %.1f MB (target 50 MB or less)\n", passOnePeakMb());

    const auto ours = oursPhase();
    const auto qm = qmPhase();
    std::printf ("\nBar phase on %d kit tracks (%.0f to %.0f BPM) with the grid numbered one beat off\n", ours.tracks,
                 kPhaseTempi[0], kPhaseTempi[std::size (kPhaseTempi) - 1]);
    std::printf ("  %-8s %10s %12s %12s\n", "finder", "set right", "ms", "ours/peer");
    std::printf ("  %-8s %6d / %d %12.1f %12.3f\n", "ours", ours.right, ours.tracks, ours.seconds * 1000.0,
                 ours.seconds / qm.seconds);
    std::printf ("  %-8s %6d / %d %12.1f %12s\n", "qm-dsp", qm.right, qm.tracks, qm.seconds * 1000.0, "-");
}
