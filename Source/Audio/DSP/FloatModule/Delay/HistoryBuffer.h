#pragma once

#include <utility>
#include <vector>

namespace vqxfrm
{

// A circular sample history of one or two channels: the recent past of a
// signal, read back at whole or fractional delays, and a running sum of the
// squares of the samples held (for RMS windows).
//
// The sum is kept in double precision and never below zero, so rounding in
// the subtract-old/add-new update cannot make a root of it fail.
//
// Threads: the owner's audio thread; construction allocates.
class HistoryBuffer
{
public:
    enum Interpolation : int
    {
        fourPoint = 0,
        linear = 1
    };

    HistoryBuffer (int numChannels, int capacity, bool overwrite = true);

    // The right channel is ignored by a one-channel history.
    void write (const float* left, const float* right, int n) noexcept;
    // Copies n samples starting `delay` samples before the write position;
    // zeroes the output when fewer than `delay` samples are held; leaves it
    // unchanged when the range would pass the write position.
    void readBlock (float* left, float* right, int delay, int n) noexcept;
    // One stereo sample at delay D + x (0 <= x < 1): y(k) is the sample k
    // positions before the write position, y(1) the newest; taps beyond the
    // valid length read 0, and a tap at k < 1 (the four-point kernel's first
    // tap at D = 1) reads the newest sample.
    std::pair<float, float> readAt (int delay, float frac, int interpolation) const noexcept;
    // Forgets every sample (the memory keeps its values).
    void clear() noexcept;

    int getCapacity() const noexcept { return capacity; }
    int getNumChannels() const noexcept { return (int) channels.size(); }
    int getValidLength() const noexcept { return full ? capacity : writeIndex; }
    int getWriteIndex() const noexcept { return writeIndex; }
    int getReadIndex() const noexcept { return readIndex; }
    bool isFull() const noexcept { return full; }
    float getSumSquares (int channel) const noexcept { return (float) sumSquares[channel]; }
    // The sample in storage slot `index` (0..capacity-1), oldest first until
    // the history is full.
    float getStored (int channel, int index) const noexcept { return channels[(size_t) channel][(size_t) index]; }

private:
    float tap (int channel, int k) const noexcept;

    int capacity;
    int readIndex = 0;
    int writeIndex = 0;
    bool full = false;
    bool overwrite;
    std::vector<std::vector<float>> channels;
    double sumSquares[2] = { 0.0, 0.0 };
};

} // namespace vqxfrm
