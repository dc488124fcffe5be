#pragma once

#include "Source/analysis/Beat/IirFilter.h"
#include "Source/analysis/Files/AnalysisRecords.h"

#include <array>
#include <cstdint>
#include <vector>

namespace analyzer
{

// One second-order section of the overview's band split, its state carried
// from block to block.
class BandPassFilter : public balib::SecondOrderSection
{
};

// The colour overview of a whole track: 1200 columns, each the largest and
// smallest sample, a 400 Hz low-pass level and the low (< 200 Hz), mid and
// high (> 2 kHz) band levels weighted by how often each band dominates. The
// mono signal is filtered in two-second blocks into one item of six 16-bit
// values per millisecond; items are kept only until the columns that read
// them (with a look-around of up to 12 items) are made.
//
// Threads: owned and used by one analysis worker thread.
class WholeWaveAnalyzer
{
public:
    static constexpr int kColumns = db::kWholeWaveColumns;

    // `totalFrames` is the number of frames the worker will deliver at
    // `rate` (44100 or 48000).
    void setup (std::int64_t rate, std::int64_t totalFrames);

    // Appends mono samples (full scale 1.0) and makes every item and column
    // they complete; at the end of the stream all 1200 columns. Whole blocks
    // are filtered where they lie; only a block's parts are gathered first.
    void append (const double* mono, std::int64_t n);

    // Turns held items into columns; returns the number completed.
    std::int64_t emitColumns (std::int64_t count);

    std::int64_t getColumnsMade() const noexcept { return columnsMade; }
    bool isComplete() const noexcept { return framesConsumed + framesBuffered == totalFrames; }

    // The columns as signed bytes (each value / 256, truncated); columns not
    // yet made are zero.
    void toBytes (db::sWholeWaveInfo* out) const noexcept;

    std::int32_t lastSentProgress = 0;

    // The band split of n samples: low (sections 0 then 1), mid (2 to 5),
    // high (6, 7) and the 400 Hz level (8), each value the one the sections
    // give run one after the other, sample by sample (their state carries
    // over); the chains run side by side (in the lanes of a register where
    // the processor allows).
    static void splitBands (BandPassFilter (&sections)[9], const double* input, double* low, double* mid, double* high,
                            double* level, std::int32_t n) noexcept;

private:
    using Item = std::array<std::int16_t, 6>;
    using Column = std::array<float, 6>;

    std::int64_t rate = 44100, totalFrames = 0, durationMs = 0;
    std::int64_t msPerGroup = 10, framesPerGroup = 441, block = 88200, need = 25;
    // Frames filtered, and frames gathered in `input` towards the next block.
    std::int64_t framesConsumed = 0, framesBuffered = 0;
    std::vector<double> input, scratch, lowBand, midBand, highBand;
    BandPassFilter sections[9];
    std::int64_t firstItemIndex = -12;
    std::vector<Item> items;
    std::int64_t columnsMade = 0;
    std::vector<Column> columnValues;

    // Filters `frames` samples (counted as consumed already) into items;
    // returns the number of items made.
    std::int64_t processBlock (const double* samples, std::int64_t frames);
    Item itemAt (std::int64_t index) const noexcept;
};

} // namespace analyzer
