#pragma once

#include <atomic>
#include <memory>

namespace vqxfrm
{

// A queue of stereo samples for one writer (the audio thread) and one
// reader, in two circular float arrays with atomic indices. One slot always
// stays empty. Samples that do not fit are dropped, unless `keepNewest` is
// set: then the writer moves the read index on so that the newest samples
// fit, and the reader, whose advance then fails, reads again from there.
//
// Threads: write on one thread, read on one other; construction allocates.
class StereoSampleFifo
{
public:
    explicit StereoSampleFifo (int size, bool keepNewest = false);

    void write (const float* left, const float* right, int n) noexcept;
    // Copies up to n samples and releases them; returns how many.
    int read (float* left, float* right, int n) noexcept;

    int getSize() const noexcept { return size; }
    int getNumReady() const noexcept;
    int getFreeSpace() const noexcept;
    int getReadIndex() const noexcept { return readIndex.load (std::memory_order_acquire); }
    int getWriteIndex() const noexcept { return writeIndex.load (std::memory_order_acquire); }

private:
    int freeSpace (int r, int w) const noexcept { return r - w - 1 + (w >= r ? size : 0); }

    std::unique_ptr<float[]> left, right;
    int size;
    std::atomic<int> readIndex { 0 };
    std::atomic<int> writeIndex { 0 };
    bool keepNewest;
};

} // namespace vqxfrm
