#pragma once

#include <algorithm>
#include <vector>

namespace vqxfrm
{

// One channel of a reverb comb or all-pass: a circular line of whole frames
// with a write head. Reads happen at positions behind the head that the
// owner computes; the owner never reads a frame it has not yet written in
// the same chunk.
//
// Threads: the owner's audio thread; resize allocates (prepare step only).
struct ReverbDelayLine
{
    std::vector<float> data;
    int writeIndex = 0;

    // Grows only; zero-fills when it grows.
    void resize (int frames)
    {
        frames = std::max (frames, 2);
        if ((int) data.size() < frames)
            data.assign ((size_t) frames, 0.0f);
        length = frames;
        writeIndex = std::min (writeIndex, length - 1);
    }

    int size() const noexcept { return length; }

    // A position `delay` frames behind the write head, in [0, size).
    double positionBehind (double delay) const noexcept
    {
        double p = (double) writeIndex - delay;
        while (p < 0.0)
            p += (double) length;
        while (p >= (double) length)
            p -= (double) length;
        return p;
    }

    float readAt (double position, bool interpolate) const noexcept
    {
        const int i = (int) position;
        if (! interpolate)
            return data[(size_t) i];
        const float frac = (float) (position - (double) i);
        const int j = i + 1 >= length ? 0 : i + 1;
        return data[(size_t) i] + frac * (data[(size_t) j] - data[(size_t) i]);
    }

    void push (float x) noexcept
    {
        data[(size_t) writeIndex] = x;
        if (++writeIndex >= length)
            writeIndex = 0;
    }

    double wrap (double p) const noexcept
    {
        if (p >= (double) length)
            p -= (double) length;
        else if (p < 0.0)
            p += (double) length;
        return p;
    }

private:
    int length = 0;
};

} // namespace vqxfrm
