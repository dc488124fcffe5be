#pragma once

#include "../IIndividualReaderFactory.h"
#include "JuceAudioReaderWrapper.h"

#include <memory>
#include <mutex>

namespace vqxfrm
{

// The reader of SoundCloud tracks ("soundcloud:tracks:" + id), which decks
// play while they download. open asks the download side for the track
// (waiting within its bound until the track's first audio is in the cache),
// then delegates everything to a framework fallback reader over the cache.
// MP3 and AAC-in-MPEG-4 (.m4a, .mp4) streams open; other formats do not.
//
// Threads: open and close serialise on the reader's lock (open waits for the
// download before it takes it); read and the queries take no lock and are
// not called while open or close runs.
class SoundCloudReader : public AbstractReader
{
public:
    SoundCloudReader() = default;
    ~SoundCloudReader() override;

    bool open (const juce::String& location) override;
    void close() override;
    void read (std::int64_t start, Float2* destination, std::int32_t count) override;
    bool isReadable (std::int64_t start, std::int32_t count) override;
    std::int32_t getBufferingPercent() override;
    bool analyze() override { return true; }
    std::uint32_t getLength() override;
    std::int32_t getSamplingRate() override;
    std::int32_t getFileSamplingRate() override;
    std::uint16_t getBitsPerSample() override;
    std::int32_t getBitRate() override;
    std::uint16_t getNumChannels() override;
    void setFileReadCallback (FileReadCallback* callback) override;

private:
    std::recursive_mutex lock;
    std::unique_ptr<JuceAudioReaderWrapper> wrapper;

    JUCE_DECLARE_NON_COPYABLE (SoundCloudReader)
};

// Accepts the locations the streaming registry's SoundCloud service claims.
class SoundCloudReaderFactory : public IIndividualReaderFactory
{
public:
    AbstractReader* createReader (const juce::String& location) override;
};

} // namespace vqxfrm
