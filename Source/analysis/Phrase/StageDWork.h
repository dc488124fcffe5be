#pragma once

#include "SongStructureContext.h"
#include "SongStructureResult.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <type_traits>
#include <vector>

// The working record of the last song-structure stage for one track: the
// features stage C handed over, read under the names of their roles, and
// what each step of the stage leaves for the next. Beats and bars are
// 1-based; a bar spans four beats from the start beat. The steps throw
// std::bad_alloc when memory runs out and return false when the content
// does not allow a song structure (too short, a kernel refusing its input).
//
// Threads: the analysis worker thread of one track, on its context only.

namespace staged
{
using Doubles = std::vector<double>;
using Ints = std::vector<std::int32_t>;
using Bytes = std::vector<std::uint8_t>;

// Which hand-over series plays which role: the one place that maps them.
struct Inputs
{
    const AnalysisDoubleArray& level;      // per beat: bass envelope peak
    const AnalysisDoubleArray& accents;    // four per beat: bass envelope peak per quarter beat
    const AnalysisDoubleArray& beatFlags;  // per beat: 1.0 a bass jump
    const AnalysisDoubleArray& seriesA;    // per beat: rectified 150 Hz level
    const AnalysisDoubleArray& seriesB;    // per beat: 500 Hz high-pass envelope sum
    const AnalysisDoubleArray& seriesC;    // per beat: 400-1000 Hz envelope peak
    const AnalysisDoubleArray& seriesD;    // per beat: raw mid-band peak
    const AnalysisDoubleArray& seriesE;    // eight per beat: 5-7 kHz envelope peak
    const AnalysisDoubleArray& stepX;      // four per beat: bass energy
    const AnalysisDoubleArray& stepY;      // four per beat: mid-band energy
    const AnalysisDoubleArray& loudnessL1; // per beat: second mid envelope sum
    const AnalysisDoubleArray& loudnessL2; // per beat: 500 Hz low-pass envelope sum
    const AnalysisByteArray& beatOnsets;   // per beat: high-band onsets (0..4)
    const AnalysisByteArray& patternA;     // 16 steps per bar from the start beat
    const AnalysisByteArray& patternB;
    const AnalysisTable& beatSpectra;      // one row per beat from the start beat
    const AnalysisTable& fineSpectra;      // 32 rows per beat from the start beat
    const AnalysisTable& semitones;        // 72 semitones x one column per hop
    const AnalysisTable& beatFeatures;     // rows compared for the phrase similarity
};

Inputs inputsOf (const SongStructureContext& c) noexcept;

struct Work
{
    explicit Work (const SongStructureContext& c) : context (c), in (inputsOf (c)) {}

    const SongStructureContext& context;
    Inputs in;
    std::int32_t startBeat = 1;
    std::int32_t beatCount = 0;
    std::int32_t firstPhraseBeat = 1;
    double bpm = 0.0;
    // Step onsets counted from beat 1 (the bars before the start beat read 0).
    Bytes stepsA, stepsB;

    // Bar and beat features.
    Doubles density, expandedDensity;
    Bytes densityPresent, densityChange;
    Doubles barA, barB, barC, barD;
    Bytes changeA, changeB;
    Ints barClass;
    Bytes classChange;
    Doubles normE;

    std::int32_t mood = 3;

    // Phrase boundaries.
    Doubles beatPeakLevel;
    Ints scoreBoundaries;
    std::int32_t anchor = 0;
    std::int32_t routeFlag = 0;
    Ints starts;

    // Codes.
    Ints codes, extraBeat, subA, subB, subC, subD;
    std::int32_t intonation = 0;
    std::int32_t songEnd = 0;
};

// The steps, in order.
bool barAndBeatFeatures (Work& w);
bool decideMood (Work& w);
bool phraseStarts (Work& w);
bool codesForMoodOne (Work& w);
bool codesForMoodsTwoAndThree (Work& w);
void foldCodes (Work& w, bool moodOne, const Doubles& meanB);
// The result record from the phrase list: codes decoded into phrase kinds
// and their words, the mood, the flags and the song end.
void assembleResult (const Work& w, SongStructureResult& r);

// Growable-array copies for the kernels; bad_alloc when memory runs out.
template <typename Array, typename Value>
void fill (Array& array, const std::vector<Value>& values)
{
    if (values.empty())
    {
        if (Array::setSize (array, 1, true) == nullptr)
            throw std::bad_alloc();
        array.count = 0;
        return;
    }
    if (Array::assign (array, values.data(), (std::int32_t) values.size()) == nullptr)
        throw std::bad_alloc();
}

template <typename Array>
auto valuesOf (const Array& a)
{
    using Value = std::remove_cv_t<std::remove_pointer_t<decltype (a.data)>>;
    return a.data != nullptr ? std::vector<Value> (a.data, a.data + std::max (a.count, 0)) : std::vector<Value>();
}

inline double at (const Doubles& v, std::int64_t i) noexcept
{
    return i >= 0 && i < (std::int64_t) v.size() ? v[(std::size_t) i] : 0.0;
}

template <typename Value>
Value at (const std::vector<Value>& v, std::int64_t i) noexcept
{
    return i >= 0 && i < (std::int64_t) v.size() ? v[(std::size_t) i] : Value {};
}

// 1 / maximum (333.33... for a zero maximum) times every value.
Doubles normalisedByMaximum (const Doubles& v);
void removeZeros (Ints& v);
} // namespace staged
