#pragma once

#include <vector>

class DownBeat;

// The key, overview, loudness and first-pass benchmarks (and their one-off
// memory, loudness and stop measurements), registered beside the beat
// analysis benchmarks of the same executable.
void registerTrackAnalysisBenchmarks();
void printTrackAnalysisTable();

// The QM DSP library's beats of `signal` (44.1 kHz): its detection function
// (complex spectral difference, 1024-sample frames every kQmBeatStep) and
// TempoTrackV2, in detection-function steps; each step's samples also go to
// `downBeat` when given.
inline constexpr int kQmBeatStep = 512;
std::vector<double> qmBeats (const std::vector<float>& signal, DownBeat* downBeat);
