#pragma once

#include <cstdint>

namespace vqxfrm
{

// A circular store of stereo frames (left, right interleaved) with two write
// heads and two fractional read positions: head 0 runs forwards, head 1
// backwards. Mono users keep their samples in the left slot of each frame.
//
// The owner sizes the buffer when it builds it (a float count; frames are
// half of it) and may point it at new memory of its own through `resize`.
// Reads ask for at most `getFrames()` frames at a time.
//
// A ring that holds only silence (every float of its frame range +0.0, known
// from its own writes) skips the stores of a silent stereo write on head 0
// and only moves the head: a paused deck's history costs no memory traffic.
// Any other write, a resize that keeps old memory, and every hand-out of the
// writable memory (getData) end that knowledge until a whole ring of silent
// frames has been written again.
//
// Threads: the owner's audio thread; nothing allocates after construction.
class RingBuffer
{
public:
    // `floatCount` floats (zeroed) when both arguments are not negative.
    RingBuffer (int floatCount, int blockSize);
    virtual ~RingBuffer();

    RingBuffer (const RingBuffer&) = delete;
    RingBuffer& operator= (const RingBuffer&) = delete;

    virtual void reset() noexcept;

    virtual void writeStereo (const float* left, const float* right, int n, int head) noexcept;
    void write (const float* left, const float* right, int n) noexcept { writeStereo (left, right, n, 0); }
    virtual void writeMono (const float* samples, int n, int head) noexcept;
    void write (const float* samples, int n) noexcept { writeMono (samples, n, 0); }

    void readStereo (float* left, float* right, int n, int head) noexcept;
    void readMono (float* dst, int n, int head) noexcept;
    void readInterpolated (float* dst, int n, int head) noexcept;
    void readVariableSpeed (float* dst, int n, const float* increments, float maxIncrement) noexcept;

    // Grows the memory to `floatCount` floats when it exceeds what is
    // allocated (re-zeroing it then), sets the frame range and resets the
    // heads. Allocates: call from the owner's prepare step only.
    void resize (int floatCount);

    int getFrames() const noexcept { return frames; }
    int getAllocated() const noexcept { return allocated; }
    int getFirst() const noexcept { return first; }
    int getLast() const noexcept { return last; }
    int getBlockSize() const noexcept { return blockSize; }
    void setBlockSize (int n) noexcept { blockSize = n; }
    bool ownsData() const noexcept { return ownsMemory; }

    int getWriteHead (int head) const noexcept { return writeHead[head & 1]; }
    double getReadPosition (int head) const noexcept { return readPosition[head & 1]; }
    void setReadPosition (int head, double position) noexcept { readPosition[head & 1] = position; }

    // The caller may write through the pointer: the ring no longer counts on
    // holding silence.
    float* getData() noexcept
    {
        forgetSilence();
        return data;
    }
    const float* getData() const noexcept { return data; }

protected:
    int wrapForward (int frame) const noexcept { return frame > last ? first : frame; }
    int wrapBackward (int frame) const noexcept { return frame < first ? last : frame; }
    void forgetSilence() noexcept
    {
        holdsSilence = false;
        silentFramesWritten = 0;
    }

    int frames = 0;
    int allocated = 0;
    int first = 0;
    int last = -1;
    int blockSize = 0;
    bool ownsMemory = false;
    float* data = nullptr;
    int writeHead[2] {};
    double readPosition[2] {};
    // True while every float of the frame range is +0.0.
    bool holdsSilence = false;
    // Silent frames written by head 0 since the last write that was not;
    // a whole ring of them makes holdsSilence true.
    int silentFramesWritten = 0;
};

// A ring whose stereo writes stop once it has been filled once (until
// `reset`): it captures a fixed stretch of audio. Mono writes are not limited.
class RingBufferForbiddenOverwriting : public RingBuffer
{
public:
    using RingBuffer::RingBuffer;

    void reset() noexcept override;
    void writeStereo (const float* left, const float* right, int n, int head) noexcept override;

    int getWritten() const noexcept { return written; }
    bool isFull() const noexcept { return full; }

private:
    int written = 0;
    bool full = false;
};

} // namespace vqxfrm
