#pragma once

#include <string>

// Pass 1 of the song-structure step (reading, decimation and stage A) and
// its peak memory, and stage A's bar phase against the QM DSP library's
// downbeat finder, registered beside the other analysis benchmarks.
void registerSongStructureBenchmarks();
void printSongStructureTable();

// A field of /proc/self/status in kB (-1 when absent).
long statusKb (const std::string& field);
