#pragma once

#include "WaveColumns.h"

#include <array>
#include <deque>
#include <memory>
#include <vector>

namespace waveform
{

// One computed block of columns: `count` columns from `first` on, one float
// array per channel.
struct WaveBufferInfo
{
    WaveBufferInfo (int firstColumn, int columnCount);

    // The six channel arrays, for ColorWC::produceColumns.
    float* const* outputs() noexcept { return pointers.data(); }

    const int first;
    const int count;
    std::array<std::vector<float>, kNumWaveChannels> channels;

private:
    std::array<float*, kNumWaveChannels> pointers {};
};

// The computed blocks of a track, ordered by first column, never two with
// the same first column.
//
// Threads: the owner's worker lock guards every call.
class WaveBufferList
{
public:
    int size() const noexcept { return (int) blocks.size(); }
    bool empty() const noexcept { return blocks.empty(); }
    const WaveBufferInfo& operator[] (int index) const noexcept { return *blocks[(std::size_t) index]; }

    // The index of the last block whose first column is <= `column`
    // (binary search); -1 when there is none.
    int findAtOrBefore (int column) const noexcept;

    // Whether a block starts at `first`.
    bool hasBlockAt (int first) const noexcept;

    // Files `block` in order; a block with the same first column already
    // stored keeps its place and the new one is dropped.
    void insert (std::unique_ptr<WaveBufferInfo> block);

    void removeFront (int count);
    void removeBack (int count);
    void clear() { blocks.clear(); }

    // The first columns of the stored blocks, in order.
    std::vector<int> getStarts() const;

private:
    std::deque<std::unique_ptr<WaveBufferInfo>> blocks;
};

} // namespace waveform
