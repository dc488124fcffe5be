#pragma once

#include "Source/analysis/Files/AnalysisArrays.h"

#include <cstdint>

// The kernels with which the last song-structure stage finds phrase
// boundaries, section levels, breaks, the song's end and the moments of
// change in the per-beat and per-bar features that stage C hands over.
// Beats and bars are 1-based (beat k is element k - 1 of a per-beat
// series); a divisor that is exactly 0 is replaced by 0.003 and a scale
// whose maximum is 0 becomes 333.33... Each returns false when an input has
// no storage, an argument is out of range or memory runs out; outputs may
// then be partly written.
//
// Threads: any analysis worker thread; no state is kept.

// Whether a figure of two aligned 16-step patterns repeats in consecutive
// bars: a joint hit, both quiet, the second band alone near the middle of
// the bar, both quiet, a joint hit about a bar later. found = 1 when two
// such repeats are counted. False (found untouched) when either has no data.
bool detectOnsetPattern (const AnalysisByteArray& first, const AnalysisByteArray& second, std::int32_t& found) noexcept;

// A chain of phrase boundaries from `startBeat`, stepping 32, 64, 16, 96,
// 48, 80 beats (then 16 x attempt) from the last boundary and landing where
// `candidates` holds exactly 1.0 at the landing beat or the beat before, or
// where the landing beat's bar is flagged. Bar j covers window beats
// 4j .. 4j + 3 from `firstBeat`. `boundaries` holds the beats landed
// followed by zeros (at least one entry per 16 window beats); `count` the
// number landed.
bool phraseBoundaryWalk (std::int32_t startBeat, const AnalysisDoubleArray& candidates, std::int32_t firstBeat,
                         const AnalysisByteArray& barFlags, std::int32_t& count, AnalysisIntArray& boundaries) noexcept;

// The bars of one window (element c is bar offset + c) at which a change
// series B peaks clearly above its mean, among its four largest, judged with
// the level series A and the guard series C (at least n - 3 values).
// Windows shorter than 10 bars leave `bars` unchanged; no accepted peak
// gives the single entry 0.
bool phraseWindowPeaks (const AnalysisDoubleArray& a, const AnalysisDoubleArray& b, const double* c,
                        std::int32_t offset, AnalysisIntArray& bars) noexcept;

// Per section between consecutive `boundaries` (beats), the means of two
// per-beat series over the section without its last 4 x w beats (w = 4.5 %
// of its length, rounded, at most 4): `first` (length firstLength, value 0
// at beat `firstBeat`) and `second` (value k - 1 at beat k). Boundaries past
// the shorter series are dropped. `beatMeans` gets the mean of each beat's
// four quarter values.
bool phraseSectionLevels (const AnalysisIntArray& boundaries, const double* first, std::int32_t firstLength,
                          const AnalysisDoubleArray& second, std::int32_t firstBeat, const AnalysisDoubleArray& quarters,
                          AnalysisDoubleArray& firstMeans, AnalysisDoubleArray& secondMeans,
                          AnalysisDoubleArray& beatMeans) noexcept;

// Whether the bar before boundary k ends with a regular high-band figure
// (three or more similar peaks two to four eighth beats apart in its second
// half) that the bar before it lacks; `eighths` holds 32 values per bar from
// boundary 0. leadInBeat = boundary k - 2 when so, else 0; `second` is
// always 0.
bool phraseBoundaryLeadIn (const std::int32_t* boundaries, const AnalysisDoubleArray& eighths, std::int32_t beats,
                           std::int32_t k, std::int32_t& leadInBeat, std::int32_t& second) noexcept;

// Bars following a steep joint drop of two per-beat levels (from beat 17 on,
// in the second half of a bar) after which `first` climbs back above 2.5
// times its dropped level within four beats. `bars` gets the bars found in
// ascending order, or `slots` zeros.
bool phraseDropAndReturn (const AnalysisDoubleArray& first, const AnalysisDoubleArray& second, std::int32_t beats,
                          std::int32_t slots, AnalysisIntArray& bars) noexcept;

// The beat at which the music ends, from the outro rule of a last phrase of
// kind 60 (onsets: four bytes per beat), the level after the last boundary
// and the bar phase from `firstBeat`. `ends` gets one entry per boundary, all
// 0 but the last, which holds the end; `kindsOut` the kinds with the last
// raised by one when the last phrase, up to the end, is steady.
bool phraseSongEnd (const AnalysisIntArray& boundaries, const AnalysisIntArray& kinds, const AnalysisDoubleArray& level,
                    const AnalysisByteArray& onsets, const AnalysisDoubleArray& quarters, std::int32_t firstBeat,
                    AnalysisIntArray& kindsOut, AnalysisIntArray& ends) noexcept;

// The bars (in order found) at which the high band's activity, the sum of
// the heights of each bar's local peaks (32 eighth-beat values a bar),
// rises or falls beyond adaptive thresholds and then holds; `bars` gets
// `barCount` entries, zeros after the bars found. `beats` is not used.
bool phraseActivityChanges (const AnalysisDoubleArray& eighths, std::int32_t beats, std::int32_t barCount,
                            AnalysisIntArray& bars) noexcept;
