#pragma once

#include "MediaLibrary.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace platform
{

// A media time: value ÷ timescale seconds.
struct MediaTime
{
    std::int64_t value = 0;
    std::int32_t timescale = 1;

    static MediaTime make (std::int64_t value, std::int32_t timescale) noexcept { return { value, timescale }; }
    double seconds() const noexcept { return timescale != 0 ? double (value) / timescale : 0.0; }
    MediaTime operator- (const MediaTime& other) const noexcept;
    // -1, 0 or 1 as this time is before, at or after `other`.
    int compare (const MediaTime& other) const noexcept;
};

// The asset of one music-library item: its duration and audio format, and
// the decoder its asset readers read through.
//
// Threads: one thread at a time (the reader that loaded it).
class MediaAsset
{
public:
    // The asset an "ipod-library://" location names; null when the library
    // holds no such item or its file cannot be decoded.
    static std::shared_ptr<MediaAsset> createWithUrl (const juce::String& url);

    static constexpr std::int32_t kOutputRate = 44100;

    MediaTime getDuration() const noexcept { return duration; }

    // The format of the first audio track; 0 when it has none.
    std::uint32_t getAudioTrackFormatId() const noexcept { return formatId; }

    const MediaItem& getItem() const noexcept { return item; }

    MediaAssetDecoder& getDecoder() const noexcept { return *decoder; }

private:
    MediaItem item;
    MediaTime duration;
    std::uint32_t formatId = 0;
    std::shared_ptr<MediaAssetDecoder> decoder;
};

// Reads an asset's audio track as interleaved 32-bit float stereo at
// 44,100 Hz, from a start time on, one sample buffer at a time.
//
// Threads: one thread at a time.
class MediaAssetReader
{
public:
    static constexpr int kBufferFrames = 4096;

    // A reader for `asset`; null, with `error` set, when there is no asset.
    static std::unique_ptr<MediaAssetReader> create (std::shared_ptr<MediaAsset> asset, juce::String& error);

    // Output settings the readers of this system ask for; any other settings
    // are refused.
    bool addTrackOutput (std::int32_t sampleRate, int channels, int bitDepth, bool isFloat);

    // Where reading starts (the duration is open-ended).
    void setTimeRange (MediaTime start);

    bool startReading();
    void cancelReading();

    // The next sample buffer: up to kBufferFrames frames of interleaved
    // stereo into `buffer`; 0 at the end of the item or when not reading.
    int copyNextSampleBuffer (std::vector<float>& buffer);

private:
    std::shared_ptr<MediaAsset> asset;
    bool hasOutput = false;
    bool reading = false;
    std::int64_t nextFrame = 0;
    std::int64_t startFrame = 0;
};

} // namespace platform
