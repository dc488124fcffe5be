#pragma once

#include <array>
#include <cmath>
#include <cstdint>

namespace DjController
{

// The recent jog counts of an idle scratch processor: {time, count} pairs in
// fixed storage, oldest first. When full, the oldest pair goes; the window
// the processor sums (60 ms) holds far fewer blocks than the capacity.
//
// Threads: one thread (the deck's audio thread).
class BendCount
{
public:
    static constexpr int kCapacity = 256;

    void clear() noexcept { first = size = 0; }
    bool isEmpty() const noexcept { return size == 0; }

    void add (std::uint32_t timeMs, double count) noexcept
    {
        if (size == kCapacity)
            dropOldest();
        entries[(std::size_t) ((first + size) % kCapacity)] = { timeMs, count };
        ++size;
    }

    // Drops the pairs not newer than `oldestMs` (unsigned difference from
    // `nowMs`, so the 32-bit counter may wrap) and sums |count| of the rest.
    double keepNewerAndSum (std::uint32_t nowMs, std::uint32_t windowMs) noexcept
    {
        while (size > 0 && (std::uint32_t) (nowMs - entries[(std::size_t) first].timeMs) >= windowMs)
            dropOldest();
        double sum = 0.0;
        for (int i = 0; i < size; ++i)
            sum += std::abs (entries[(std::size_t) ((first + i) % kCapacity)].count);
        return sum;
    }

private:
    struct Entry
    {
        std::uint32_t timeMs = 0;
        double count = 0.0;
    };

    void dropOldest() noexcept
    {
        first = (first + 1) % kCapacity;
        --size;
    }

    std::array<Entry, kCapacity> entries {};
    int first = 0, size = 0;
};

} // namespace DjController
