#pragma once

#include "Source/Common/SIMD/Float2.h"
#include "Source/Platform/MediaLibrary/MediaAsset.h"

#include <cstdint>
#include <memory>
#include <vector>

// Drives the platform's asset reader for one music-library item: decodes it
// to 32-bit float stereo at 44,100 Hz, starting up to 1,024 frames before the
// requested frame and dropping that pre-roll, keeps the frames decoded beyond
// a request in a frame cache for the next read, and restarts decoding at a
// frame when asked to seek. MP3 items are never started within their last
// four seconds, and short MP3 items (below eleven seconds) are always decoded
// from their beginning.
//
// Load failures are written to the platform log as "load error 1", "load
// error 7", "load error 2", "load error 5" and "load error 6".
//
// Threads: one thread at a time (the reader's thread).
class iPodAssetReader
{
public:
    iPodAssetReader (float sampleRate, int bitDepth, int channel); // initWithSampleRate:bitDepth:channel:
    ~iPodAssetReader();

    // loadWithURL: true when decoding has started.
    bool loadWithURL (const juce::String& location);

    // read:size: the count asked for (silence where the item ended), or -1
    // when no asset reader exists.
    int read (vqxfrm::Float2* out, int count);

    // seek: restarts decoding at `frame`, keeping the asset; false, doing
    // nothing, when no asset reader exists.
    bool seek (std::int64_t frame);

    // unload, then loadWithURL with the last location.
    bool reload();

    void unload();

    // The item's duration in seconds.
    float totalTime() const noexcept { return float (duration.seconds()); }

    float sampleRate() const noexcept { return sampleRate_; }
    int bitDepth() const noexcept { return bitDepth_; }
    int channel() const noexcept { return channel_; }
    std::int64_t readPosition() const noexcept { return readPosition_; }
    void setReadPosition (std::int64_t position) noexcept { readPosition_ = position; }
    bool hasAssetReader() const noexcept { return assetReader != nullptr; }

private:
    // Frames decoded beyond a request, in order. Grows by doubling when
    // full; never shrinks.
    class FrameCache
    {
    public:
        explicit FrameCache (std::int32_t capacity) : storage (size_t (capacity)) {}
        bool empty() const noexcept { return readIndex == writeIndex; }
        void clear() noexcept { readIndex = writeIndex = 0; }
        vqxfrm::Float2 pop() noexcept;
        void push (vqxfrm::Float2 frame);

    private:
        std::vector<vqxfrm::Float2> storage;
        std::int32_t readIndex = 0;
        std::int32_t writeIndex = 0;
    };

    static constexpr std::int64_t kPreRollFrames = 1024;
    static constexpr std::uint32_t kMp3Format = 0x2E6D7033; // '.mp3'

    void log (const char* text) const;

    float sampleRate_;
    int bitDepth_;
    int channel_;
    std::unique_ptr<platform::MediaAssetReader> assetReader;
    platform::MediaTime duration;
    FrameCache cacheLR { 8192 };
    std::int64_t readPosition_ = 0;
    std::int64_t dummySamples_ = 0;
    juce::String strURL_;
    bool disableSeek_ = false;
    std::shared_ptr<platform::MediaAsset> urlAsset_;
    std::uint32_t formatID_ = 0;
    std::vector<float> sampleBuffer;
};
