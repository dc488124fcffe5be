#pragma once

#include "BandPassFilter.h"
#include "MaxFilter.h"
#include "WaveColumns.h"

#include <cstdint>
#include <vector>

namespace waveform
{

class WaveFileReader;

// Turns a track into zoom-waveform columns. Column c covers the samples
// ceil(C c / B) up to ceil(C (c + 1) / B) of the track (B, C the rate pair),
// so at 44.1 kHz every ten columns take exactly 441 samples. The track is
// read and filtered in converter blocks of ceil(512 / B) rate units (m B
// columns, m C samples) starting at unit boundaries; consecutive requests
// continue one signal, a jump restarts the filters from silence at the unit
// that holds the requested column.
//
// Colour mode 1: low band = low-pass 100 Hz; mid = high-pass 300 Hz then
// low-pass 3 kHz; high = high-pass 1.5 kHz. Mode 0: low = low-pass 200 Hz
// twice; mid = high-pass 200 Hz twice then low-pass 2 kHz twice; high =
// high-pass 2 kHz twice. The one-colour channel is a 150 Hz low-pass in
// both modes.
//
// Threads: one thread at a time (the deck's column worker); init may run
// again between requests.
class ColorWC
{
public:
    virtual ~ColorWC();

    // (Re)builds the converter for `reader` (not owned): filters, block
    // geometry, work arrays and the reader's frame buffer. Allocates.
    virtual void init (WaveFileReader* reader, int columnRate, int colourMode);

    // Releases the filters and arrays.
    virtual void clear();

    // ceil(length x column rate / sample rate), in 64 bits.
    std::int64_t getTotalColumns() const noexcept { return totalColumns; }
    int getColourMode() const noexcept { return colourMode; }

    // The column after the last one produced; -1 after init.
    std::int64_t getNextColumn() const noexcept { return nextColumn; }

    // Columns per converter block (m B) and samples per block (m C).
    std::int64_t getBlockColumns() const noexcept { return unitsPerBlock * ratePair.getColumns(); }
    std::int64_t getBlockSamples() const noexcept { return unitsPerBlock * ratePair.getSamples(); }

    // Fills outputs[channel][0 .. count) with columns first .. first + count
    // - 1; columns outside the track are 0 in all six channels. Allocates
    // nothing.
    void produceColumns (std::int64_t first, float* const* outputs, int count);

private:
    void computeBlock (std::int64_t unit);
    void reduceColumns (int columns);
    void resetFilters() noexcept;

    WaveFileReader* reader = nullptr;
    std::int64_t totalColumns = 0;
    int columnRate = 0;
    std::int64_t nextColumn = -1;
    MaxFilter ratePair;
    BandPassFilter oneColour;
    std::vector<BandPassFilter> lowChain, midChain, highChain;
    std::int64_t unitsPerBlock = 0; // m
    std::int64_t blockPosition = 0;
    std::int64_t blockSize = 0;
    bool restartPending = true;
    std::vector<float> mono, scratch, low, mid, high;
    std::vector<float> columnValues[kNumWaveChannels];
    int colourMode = 1;
};

// The converter the column worker owns.
class WaveConverter final : public ColorWC
{
};

} // namespace waveform
