#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>

namespace analyzer
{

// The first frames of a track on the 16-bit scale, as the analysis worker's
// first pass read them, kept for the song-structure step so that it reads
// them again from memory instead of having the track decoded once more for
// each of its passes. A frame is its two sides as 16-bit integers (4 bytes;
// a sample on that scale is an integer, so nothing is lost): 10.1 MiB per
// minute at 44,100 Hz.
//
// Frames are kept in order from frame 0 only: a gap (a read that fell
// short) ends the keeping, and what was kept up to it stays.
//
// Threads: the analysis worker thread.
class SixteenBitFrames
{
public:
    // Makes room for the first `frames` frames (none for 0 or less, or when
    // the memory cannot be had: the step then reads the track again) and
    // forgets what was kept.
    void reset (std::int32_t frames)
    {
        samples.reset();
        capacity = 0;
        kept = 0;
        if (frames > 0)
        {
            // Not cleared: every frame is written before it is read.
            samples.reset (new (std::nothrow) std::int16_t[2 * (std::size_t) frames]);
            if (samples != nullptr)
                capacity = frames;
        }
        ended = capacity == 0;
    }

    void release() { reset (0); }

    // Keeps frames first .. first + count - 1 (16-bit-scale floats, as the
    // first pass holds them) while they follow on what is kept; any other
    // range ends the keeping.
    void keep (std::int32_t first, const float* left, const float* right, std::int32_t count)
    {
        if (ended || count <= 0)
            return;
        if (first != kept)
        {
            ended = true;
            return;
        }
        const std::int32_t n = std::min (count, capacity - kept);
        auto* out = samples.get() + 2 * (std::size_t) kept;
        for (std::int32_t i = 0; i < n; ++i)
        {
            out[2 * i] = (std::int16_t) left[i];
            out[2 * i + 1] = (std::int16_t) right[i];
        }
        kept += n;
        ended = kept == capacity;
    }

    // Frames kept from frame 0 on.
    std::int32_t frames() const noexcept { return kept; }

    // Writes kept frames first .. first + count - 1 as 16-bit-scale floats;
    // the range must lie within frames().
    void read (std::int32_t first, std::int32_t count, float* left, float* right) const noexcept
    {
        const auto* in = samples.get() + 2 * (std::size_t) first;
        for (std::int32_t i = 0; i < count; ++i)
        {
            left[i] = (float) in[2 * i];
            right[i] = (float) in[2 * i + 1];
        }
    }

private:
    std::unique_ptr<std::int16_t[]> samples; // left, right, left, right, ...
    std::int32_t capacity = 0;
    std::int32_t kept = 0;
    bool ended = true;
};

} // namespace analyzer
