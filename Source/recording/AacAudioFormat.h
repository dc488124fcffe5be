#pragma once

#include "Source/Platform/AudioCodec/Mpeg4AacWriter.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <array>
#include <cstdint>

namespace vqxfrm
{

// A write-only framework audio format for stereo 16-bit audio as AAC-LC at
// 192 kb/s in MPEG-4 (".m4a", ".mp4"), at 44100 or 48000 Hz. Its writer
// encodes into fragmented MPEG-4 directly in the output stream it is given:
// nothing goes through a shared temporary file, two writers never disturb
// each other, and the stream holds a playable file after every flush.
class AacAudioFormat : public juce::AudioFormat
{
public:
    static constexpr int kBitRate = 192000;

    AacAudioFormat();
    ~AacAudioFormat() override;

    juce::Array<int> getPossibleSampleRates() override { return { 44100, 48000 }; }
    juce::Array<int> getPossibleBitDepths() override { return { 16 }; }
    bool canDoStereo() override { return true; }
    bool canDoMono() override { return false; }
    bool isCompressed() override { return true; }
    juce::StringArray getQualityOptions() override { return { "96000", "128000", "160000", "192000" }; }

    juce::AudioFormatReader* createReaderFor (juce::InputStream*, bool) override { return nullptr; }

    // Null (and the caller keeps the stream) unless the rate is 44100 or
    // 48000, 16 bits and 2 channels. Metadata and quality are not used.
    using juce::AudioFormat::createWriterFor;
    juce::AudioFormatWriter* createWriterFor (juce::OutputStream* stream, double sampleRate, unsigned int channels,
                                              int bitsPerSample, const juce::StringPairArray& metadata,
                                              int qualityOptionIndex) override;
};

// Feeds the AAC encoder in chunks of up to 2048 frames from a fixed buffer.
// A writer whose encoder could not be set up refuses every write.
class AacAudioFormatWriter : public juce::AudioFormatWriter
{
public:
    static constexpr int kChunkFrames = 2048;

    AacAudioFormatWriter (juce::OutputStream* stream, double sampleRate);
    ~AacAudioFormatWriter() override;

    bool write (const int** samples, int numSamples) override;
    // Completes a fragment and flushes the stream.
    bool flush() override;

    bool isEncoding() const noexcept { return encoder.isOpen(); }
    std::int64_t getFramesWritten() const noexcept { return framesWritten; }

private:
    platform::Mpeg4AacWriter encoder;
    std::int64_t framesWritten = 0;
    std::array<std::int16_t, kChunkFrames * 2> pcm {};
};

} // namespace vqxfrm
