#pragma once

// The key, overview, loudness and first-pass benchmarks (and their one-off
// memory, loudness and stop measurements), registered beside the beat
// analysis benchmarks of the same executable.
void registerTrackAnalysisBenchmarks();
void printTrackAnalysisTable();
