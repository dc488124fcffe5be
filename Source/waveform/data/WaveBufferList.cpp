/*
 * Keeps computed blocks in a deque sorted by first column, so lookups and inserts use binary
 * search and eviction trims either end. A block allocates its channels zeroed and hands out raw
 * pointers for a converter to fill.
 */
#include "WaveBufferList.h"

#include <algorithm>

namespace waveform
{

WaveBufferInfo::WaveBufferInfo (int firstColumn, int columnCount) : first (firstColumn), count (columnCount)
{
    for (std::size_t ch = 0; ch < channels.size(); ++ch)
    {
        channels[ch].assign ((std::size_t) std::max (columnCount, 0), 0.0f);
        // Points into the vector's own storage, so the channel vectors must not be resized after
        // this.
        pointers[ch] = channels[ch].data();
    }
}

int WaveBufferList::findAtOrBefore (int column) const noexcept
{
    const auto after = std::upper_bound (blocks.begin(), blocks.end(), column,
                                         [] (int c, const auto& block) { return c < block->first; });
    // upper_bound lands one past the wanted block: with starts 0, 512 and 1,024, column 700 gives
    // index 1, and a column before the first block gives -1.
    return (int) (after - blocks.begin()) - 1;
}

bool WaveBufferList::hasBlockAt (int first) const noexcept
{
    const int index = findAtOrBefore (first);
    return index >= 0 && blocks[(std::size_t) index]->first == first;
}

void WaveBufferList::insert (std::unique_ptr<WaveBufferInfo> block)
{
    const auto at = std::lower_bound (blocks.begin(), blocks.end(), block->first,
                                      [] (const auto& stored, int first) { return stored->first < first; });
    if (at != blocks.end() && (*at)->first == block->first)
        return;
    blocks.insert (at, std::move (block));
}

void WaveBufferList::removeFront (int count)
{
    // Asking for more blocks than are stored empties the list.
    count = std::clamp (count, 0, size());
    blocks.erase (blocks.begin(), blocks.begin() + count);
}

void WaveBufferList::removeBack (int count)
{
    count = std::clamp (count, 0, size());
    blocks.erase (blocks.end() - count, blocks.end());
}

std::vector<int> WaveBufferList::getStarts() const
{
    std::vector<int> starts;
    starts.reserve (blocks.size());
    for (const auto& block : blocks)
        starts.push_back (block->first);
    return starts;
}

} // namespace waveform
