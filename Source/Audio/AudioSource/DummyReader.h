#pragma once

#include "Source/Audio/AudioSource/reader/AbstractReader.h"
#include "Source/Audio/AudioSource/reader/SampleRateConverter/ISampleRateConverter.h"

namespace vqxfrm
{

// Stand-ins that a paging source keeps after decoding a whole track into
// memory and releasing its file: they answer the format questions of the
// reader and converter they replace, and decode nothing.
//
// Threads: constant after construction; any thread.
class DummyReader : public AbstractReader
{
public:
    // Copies the length, rate and format values of `original`.
    explicit DummyReader (AbstractReader& original);

    bool open (const juce::String&) override { return false; }
    void close() override {}
    void read (std::int64_t, Float2*, std::int32_t) override {}
    bool isReadable (std::int64_t, std::int32_t) override { return true; }
    std::int32_t getBufferingPercent() override { return 0; }
    bool analyze() override { return false; }
    std::uint32_t getLength() override { return length; }
    std::int32_t getSamplingRate() override { return sampleRate; }
    std::int32_t getFileSamplingRate() override { return fileSampleRate; }
    std::uint16_t getBitsPerSample() override { return bitsPerSample; }
    std::int32_t getBitRate() override { return bitRate; }
    std::uint16_t getNumChannels() override { return numChannels; }
    void setFileReadCallback (FileReadCallback*) override {}

private:
    std::uint32_t length;
    std::int32_t sampleRate;
    std::int32_t fileSampleRate;
    std::uint16_t bitsPerSample;
    std::int32_t bitRate;
    std::uint16_t numChannels;
};

class DummySRC : public ISampleRateConverter
{
public:
    DummySRC (std::int32_t outputLength, std::int32_t outputRate) noexcept
        : length (outputLength), rate (outputRate)
    {
    }

    // Nothing may convert through the stand-in.
    void Init (const AbstractReaderPtr&, std::int32_t) override;
    void fileRead (std::int32_t, Float2*, std::int32_t) override;

    std::int32_t getLength() override { return length; }
    std::int32_t getSamplingRate() override { return rate; }
    bool isReadable (std::int32_t, std::int32_t) override { return true; }

private:
    std::int32_t length;
    std::int32_t rate;
};

} // namespace vqxfrm
