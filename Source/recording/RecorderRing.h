#pragma once

#include <vector>

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>

namespace vqxfrm
{

// The recorder's ring of audio frames, handed from the audio thread to the
// REC thread's writer: 2 channels x 88200 frames (2 s at 44100 Hz). Equal
// positions mean empty; at most length - 1 frames are held.
//
// In hold mode (pre-recording while idle) the read position follows the
// write position, so the ring always holds the latest audio and reports
// none as waiting.
//
// A block that does not fit while recording is dropped; the gap is kept as
// a record (ring position, frames) that the writer replaces by silence when
// it reaches that position, so the file keeps time, and the frames are
// counted for the recording's result.
//
// Threads: write on the audio thread; available, read and nextGap on the
// writer's thread (one at a time); the control operations (resize, empty,
// placeReadBehind, setHold, clearGaps) on the control or REC thread while
// no writer reads. Positions are atomics: the audio thread publishes frames
// with a release store of the write position, the reader acquires it; the
// reader gives frames back with a compare-and-swap of the read position, so
// a concurrent empty() by the control side is never undone.
class RecorderRing
{
public:
    static constexpr int kDefaultLength = 88200;
    static constexpr int kMaxGapRecords = 64;

    struct Gap
    {
        int position = 0;         // write position where the dropped frames belonged
        std::int64_t frames = 0;
    };

    enum class WriteResult
    {
        written,
        counted, // hold mode: not copied, but the time passed
        dropped
    };

    explicit RecorderRing (int numChannels = 2, int length = kDefaultLength);

    int getLength() const noexcept { return length; }
    int getNumChannels() const noexcept { return buffer.getNumChannels(); }

    // Audio thread.
    WriteResult write (const juce::AudioBuffer<float>& block, int numFrames) noexcept;

    // Reader.
    int available() const noexcept;
    int getReadPosition() const noexcept { return readPosition.load (std::memory_order_acquire); }
    // Copies `numFrames` (at most available()) into channels 0.. of `destination`
    // from index 0 and gives them back to the ring.
    void read (juce::AudioBuffer<float>& destination, int numFrames) noexcept;
    // The oldest gap not yet filled, or null.
    const Gap* nextGap() const noexcept;
    void popGap() noexcept;

    // Control side.
    void resize (int numChannels);          // positions and gaps to 0
    void empty() noexcept;                  // read position = write position
    void placeReadBehind (int frames) noexcept;
    void setHold (bool on) noexcept { hold.store (on, std::memory_order_release); }
    bool isHolding() const noexcept { return hold.load (std::memory_order_acquire); }
    void clearGaps() noexcept;

    // Frames dropped since the last clearGaps().
    std::int64_t getDroppedFrames() const noexcept { return droppedFrames.load (std::memory_order_relaxed); }

private:
    void pushOpenGap() noexcept;

    // The ring's samples are reached through channel pointers taken once
    // when it is built: the buffer's own accessors also write its "clear"
    // flag, which the writing and the reading thread would share.
    float* channel (int c) const noexcept { return channelPointers[static_cast<std::size_t> (c)]; }

    juce::AudioBuffer<float> buffer;
    std::vector<float*> channelPointers;
    int length;
    std::atomic<int> readPosition { 0 };
    std::atomic<int> writePosition { 0 };
    std::atomic<bool> hold { false };

    // Gap records: written by the audio thread (gapTail, release), taken by
    // the reader (gapHead, release). The open gap is the audio thread's
    // own until the next block fits.
    std::array<Gap, kMaxGapRecords> gaps {};
    std::atomic<int> gapHead { 0 };
    std::atomic<int> gapTail { 0 };
    Gap openGap;
    std::atomic<std::int64_t> droppedFrames { 0 };
};

} // namespace vqxfrm
