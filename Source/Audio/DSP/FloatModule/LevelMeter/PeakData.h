#pragma once

#include <atomic>
#include <cstdint>

namespace vqxfrm
{

// A word-sized spin lock: the audio thread only tries it, other threads spin.
class WordSpinLock
{
public:
    bool tryLock() noexcept { return word.exchange (1, std::memory_order_acquire) == 0; }
    void lock() noexcept
    {
        while (! tryLock())
            while (word.load (std::memory_order_relaxed) != 0) {}
    }
    void unlock() noexcept { word.store (0, std::memory_order_release); }

private:
    // Acquire on taking and release on giving back order the guarded fields.
    std::atomic<std::uint32_t> word { 0 };
};

// The peak of one metered channel as the detector sees it (working values,
// audio thread only) and as readers take it (`published`, under `lock`).
// Created by a level-meter source unit, owned by the meter it is attached
// to, read by the detector while it lists it.
struct PeakData
{
    struct Values
    {
        float peak = 0.0f;              // largest magnitude since the last reset
        std::int32_t samplesCounted = 0;
        std::int32_t sampleRate = 48000;
        std::int32_t peakPosition = 0;  // sample offset of `peak` in the count
        std::int32_t positionRate = 48000;
    };

    Values working;
    Values published;
    WordSpinLock lock;                  // guards `published` and `resetRequested`
    bool resetRequested = false;
};

} // namespace vqxfrm
