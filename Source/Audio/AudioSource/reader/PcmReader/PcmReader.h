#pragma once

#include "../ReaderOwner/ReaderOwnerTmpl.h"
#include "AbstractPcmReader.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <vector>

namespace vqxfrm
{

// Reads a track through a reader owner while its own thread decodes about
// four seconds ahead of the read position into a ring of 512-frame blocks.
//
// Threads: the consumer (one thread, normally the analysis thread) calls
// open, close, setPosition, read and the queries; the object's thread
// "PcmReaderTemplate:<n>" decodes. bufferLock guards the anchor bookkeeping
// and the copies out of the ring; decoding and copying into the ring happen
// outside it, into ring positions outside the buffered range, and the counts
// are then advanced with release stores that the consumer reads with acquire.
template <typename T>
class PcmReaderTemplate;

template <>
class PcmReaderTemplate<Float2> : public juce::Thread, public ReaderOwnerTmpl<Float2>, public AbstractPcmReader
{
public:
    static constexpr std::int32_t kBlockFrames = 512;
    static constexpr std::int32_t kBehindBlocks = 20;
    static constexpr std::int32_t kDecodeStep = 10240;   // frames decoded per pass
    static constexpr std::int32_t kAnchorSlack = 10240;  // a request this close to the anchor keeps it
    static constexpr std::int32_t kDefaultMinimum = 88200;
    static constexpr std::int32_t kMonoBlock = 512;

    // Sizes the ring for four seconds at `rate` Hz (0: the process-wide
    // samples per millisecond) and, for a non-empty location, opens it
    // through the process-wide factory.
    explicit PcmReaderTemplate (const juce::String& location = {}, std::int32_t rate = 0);
    ~PcmReaderTemplate() override;

    bool open (const juce::String& location, AudioReaderFactory& factory) override;
    void close() override;
    void setPosition (std::int32_t frame) override;
    std::int32_t read (std::int32_t firstFrame, Float2* destination, std::int32_t count) override;
    std::int32_t readMono16 (std::int32_t firstFrame, std::int16_t* destination, std::int32_t count) override;
    std::int32_t readMonoFloat (std::int32_t firstFrame, float* destination, std::int32_t count) override;
    void setReadBackward (bool backward) override { readBackward.store (backward, std::memory_order_relaxed); }
    bool isReady() override;
    bool isBuffered (std::int32_t frame, std::int32_t minimum) override;
    std::int32_t getBufferedFrames (std::int32_t frame, bool forward) override;
    std::pair<std::int32_t, std::int32_t> getBufferedRange() override;

    std::int32_t getAheadBlocks() const noexcept { return aheadBlocks; }
    std::int32_t getRingFrames() const noexcept { return ringBlocks * kBlockFrames; }

private:
    void run() override;
    void stopDecoding();
    void clearBuffered();
    void moveAnchor();
    // Whether a read at `request` wakes the thread: it lies outside the
    // decoded range, or it makes the thread's next pass move the anchor (the
    // only change a request brings to a decoder that has filled both sides)
    // and, reading forward, half the ahead side or less is decoded past it.
    bool requestWakesDecoder (std::int32_t request) const noexcept;
    void rateSides();
    void fillAhead();
    void fillBehind();
    std::int32_t ringIndex (std::int64_t index) const noexcept;
    void copyIntoRing (std::int32_t ringStart, const Float2* frames, std::int32_t count);

    // Mono value of one frame: the average, or the louder channel when the
    // two have (nearly) equal magnitude, so opposite channels do not cancel.
    static float monoOf (const Float2& frame) noexcept;

    const std::int32_t aheadBlocks;
    const std::int32_t ringBlocks;
    std::vector<Float2> ring;
    std::vector<Float2> decodeBuffer;
    std::vector<Float2> monoBuffer;

    // Anchor bookkeeping: changed by the thread under bufferLock (counts also
    // grow outside it, with release, after the frames are in the ring).
    std::atomic<std::int32_t> bufStart { 0 };
    std::atomic<std::int32_t> aheadCount { 0 };
    std::atomic<std::int32_t> behindCount { 0 };
    std::atomic<std::int32_t> ringAnchor { 0 };
    std::int32_t ringAheadEnd = 0;    // thread only
    std::int32_t ringBehindStart = 0; // thread only

    // Plain flags shared between the threads: relaxed, each is one value.
    std::atomic<std::int32_t> aheadState { 0 };
    std::atomic<std::int32_t> behindState { 0 };
    std::atomic<bool> readBackward { false };
    std::atomic<bool> running { false };
    std::atomic<bool> positionSet { false };
    std::atomic<std::int32_t> requestedPosition { 0 };
    // Passes of the thread (each counted after its anchor move), and the
    // pass during which the consumer last woke it: a request that moves the
    // anchor wakes the thread once per pass, not once per read.
    std::atomic<std::uint32_t> passes { 0 };
    std::uint32_t passWoken = ~0u; // consumer only

    juce::SpinLock bufferLock;
    static constexpr int kThreadPriority = 3; // on the engine's 0..10 scale
};

} // namespace vqxfrm
