#pragma once

// Stages B and C of the song-structure step per minute of audio with the
// heap they add, and the phrase transform against FFTW, registered beside
// the other analysis benchmarks.
void registerSongStructureStageCBenchmarks();
void printSongStructureStageCTable();
