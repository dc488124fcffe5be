#pragma once

#include "IirFilter.h"

#include <cstdint>
#include <vector>

// Keeps a high-band envelope of the track at a quarter of the analysis rate
// (one value per 4 frames, at most 900 s) and builds and scores candidate
// beat grids against it. Grid positions are quarter-rate samples.
//
// Threads: the analysis worker that owns the Analyzer.
class UnitBeatAdjust
{
public:
    static constexpr std::int32_t kMaxSeconds = 900;

    virtual ~UnitBeatAdjust() = default;

    void setup (std::int32_t rate, std::int32_t total);

    // Interleaved stereo 16-bit frames, continuing from the last call.
    void addFrames (const std::int16_t* frames, std::int32_t count);

    // Appends one grid from start `z` at `bpm` reaching to the end of the
    // track, unless the arguments are unusable.
    void makeGrid (std::int32_t z, double bpm);

    // Writes the alignment score of grid `row` over at most `beatLimit`
    // beats; leaves `score` untouched for a missing row.
    void scoreGrid (std::int32_t beatLimit, std::int32_t row, double& score);

    std::int32_t getQuarterRate() const noexcept { return quarterRate; }
    std::int32_t getUsableLength() const noexcept { return usableLength; }
    std::int32_t getGridCount() const noexcept { return (std::int32_t) grids.size(); }
    const std::vector<std::int32_t>& getGrid (std::int32_t row) const { return grids[(std::size_t) row]; }
    const std::vector<std::int16_t>& getEnvelope() const noexcept { return envelope; }
    std::vector<double>& getWindow() noexcept { return window; }
    std::int32_t getHalfWindow() const noexcept { return (std::int32_t) (quarterRate * 0.05); }

    void setBeatCount (std::int32_t count) noexcept { beatCount = count; }
    void reserveGrids (std::size_t count) { grids.reserve (grids.size() + count); }

private:
    std::int32_t total = 0;
    std::int32_t quarterRate = 0;
    std::int32_t pushed = 0;
    std::int32_t usableLength = 0;
    std::int32_t beatCount = 0;
    std::vector<double> window;
    std::vector<std::vector<std::int32_t>> grids;
    std::vector<std::int16_t> envelope;
    balib::HighPathFilter2D highPass;
    balib::LowPathFilter2D lowPass;
};
