#pragma once

// Pass 1 of the song-structure step (reading, decimation and stage A) and
// its peak memory, and stage A's bar phase against the QM DSP library's
// downbeat finder, registered beside the other analysis benchmarks.
void registerSongStructureBenchmarks();
void printSongStructureTable();
