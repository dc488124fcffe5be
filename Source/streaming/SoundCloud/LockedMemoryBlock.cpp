#include "LockedMemoryBlock.h"

#include <algorithm>
#include <cstring>

namespace soundcloud
{

namespace
{
// The framework's array growth: (n + n / 2 + 8) rounded down to a multiple of 8.
juce::int64 grownCapacity (juce::int64 needed)
{
    return (needed + needed / 2 + 8) & ~juce::int64 (7);
}
} // namespace

void LockedMemoryBlock::append (const void* bytes, int count)
{
    if (count <= 0 || bytes == nullptr)
        return;
    const std::lock_guard<std::recursive_mutex> guard (lock);
    const auto needed = size + count;
    if ((juce::int64) data.getSize() < needed)
        data.setSize ((size_t) grownCapacity (needed), false);
    std::memcpy (static_cast<char*> (data.getData()) + size, bytes, (size_t) count);
    size = needed;
}

void LockedMemoryBlock::reserve (juce::int64 total)
{
    const std::lock_guard<std::recursive_mutex> guard (lock);
    if ((juce::int64) data.getSize() < total)
        data.setSize ((size_t) grownCapacity (total), false);
}

juce::int64 LockedMemoryBlock::getSize() const
{
    const std::lock_guard<std::recursive_mutex> guard (lock);
    return size;
}

int LockedMemoryBlock::copyOut (juce::int64 offset, void* destination, int count) const
{
    const std::lock_guard<std::recursive_mutex> guard (lock);
    if (offset < 0 || count <= 0 || offset >= size)
        return 0;
    const auto n = (int) std::min<juce::int64> (count, size - offset);
    std::memcpy (destination, static_cast<const char*> (data.getData()) + offset, (size_t) n);
    return n;
}

void LockedMemoryBlock::copyAll (juce::MemoryBlock& destination) const
{
    const std::lock_guard<std::recursive_mutex> guard (lock);
    destination.replaceAll (data.getData(), (size_t) size);
}

} // namespace soundcloud
