/*
 * Folds the arrays, tables and scalar outputs of a song-structure context into one running 64-bit
 * hash. The nested lambdas share that state: arrays and tables feed their sizes and then their raw
 * bytes to the same byte loop. The order of the fields is part of the result, so moving or adding
 * one changes the digest.
 */
#pragma once

#include "Source/analysis/Phrase/SongStructureContext.h"

#include <cstdint>
#include <cstring>

namespace testkit
{

// A 64-bit FNV-1a digest of everything stage C hands over to the last
// song-structure stage: equal digests mean byte-identical features.
inline std::uint64_t handOverDigest (const SongStructureContext& c)
{
    std::uint64_t h = 1469598103934665603ull;
    auto bytes = [&h] (const void* data, std::size_t n) {
        const auto* p = static_cast<const unsigned char*> (data);
        for (std::size_t i = 0; i < n; ++i)
            h = (h ^ p[i]) * 1099511628211ull;
    };
    // The count goes in before the data, so an element that moves from one array to the next
    // changes the digest. A null or empty array still adds its count.
    auto array = [&bytes] (const auto& a) {
        bytes (&a.count, sizeof a.count);
        if (a.data != nullptr && a.count > 0)
            bytes (a.data, (std::size_t) a.count * sizeof (*a.data));
    };
    // Both dimensions are hashed, so 2 x 6 and 3 x 4 tables with the same twelve values differ.
    auto table = [&bytes] (const AnalysisTable& t) {
        bytes (&t.rows, sizeof t.rows);
        bytes (&t.columns, sizeof t.columns);
        bytes (t.values.data(), t.values.size() * sizeof (double));
    };
    const auto& o = c.handOver;
    for (const auto* a : { &o.lowQuarterEnergy, &o.midQuarterEnergy, &o.midQuarterPeak, &o.lowBeatPeak,
                           &o.midBandBeatPeak, &o.lowBeatAccent, &o.lowBeatLevel, &o.lowQuarterPeak, &o.midHighBeatSum,
                           &o.lowEnvBeatSum, &o.midEnvBeatSum, &o.subQuarterEnergy, &o.midBeatPeak, &o.highEighthPeak })
        array (*a);
    for (const auto* a : { &o.highOnsetCount, &o.rhythmPatternA, &o.rhythmPatternB })
        array (*a);
    for (const auto* t : { &o.spectrumBeat, &o.spectrumFine, &o.spectrumHalfBar, &o.semitoneSpectrum })
        table (*t);
    array (c.outBeatPosMid);
    for (const auto v : { c.outBeatCount, c.outDownbeatBeat, c.outBeatCountCopy, c.outSemitoneColumns,
                          c.outSemitoneLeadColumns, c.outLowBandHasSignal })
        bytes (&v, sizeof v);
    return h;
}

} // namespace testkit
