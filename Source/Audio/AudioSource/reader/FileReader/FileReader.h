#pragma once

#include "../AbstractReader.h"
#include "PacketEntry.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>
#include <vector>

namespace vqxfrm
{

// Base of the readers that decode a byte stream (WAV, AIFF, FLAC and the
// packet decoders): opens a local file as a page-buffered stream, lets the
// subclass parse the header in analyze, and keeps the format fields behind
// the reader interface's getters. Subclasses supply analyze and read.
//
// When a file cannot be opened or parsed, open writes one line to the log
// sink (LogSink): "ERROR : file open <source>:91 <location>" or
// "ERROR : file analyze <source>:99 <location>".
//
// Threads: open, close, analyze and read are called by one thread at a time
// (the owner); the stream's read-ahead thread runs behind `stream` and is
// stopped by close. getLocation may be called from any thread.
class FileReader : public AbstractReader
{
public:
    FileReader();
    ~FileReader() override;

    bool open (const juce::String& location) override;
    void close() override;
    bool isReadable (std::int64_t firstFrame, std::int32_t frameCount) override;
    std::int32_t getBufferingPercent() override;
    bool analyze() override;

    std::uint32_t getLength() override { return length; }
    std::int32_t getSamplingRate() override { return samplingRate; }
    std::int32_t getFileSamplingRate() override { return samplingRate; }
    std::uint16_t getBitsPerSample() override { return bitsPerSample; }
    std::int32_t getBitRate() override { return bitRate; }
    std::uint16_t getNumChannels() override { return numChannels; }
    void setFileReadCallback (FileReadCallback* callback) override { readCallback = callback; }

    // The location given to open; empty when closed.
    juce::String getLocation() const;

    UnreadableFrames getUnreadableFrames() override;

protected:
    // Takes `source` as the stream of `newLocation` (for bytes that are not a
    // local file), as open does before analyze.
    void useStream (const juce::String& newLocation, std::unique_ptr<juce::InputStream> source);

    // Fills `frameCount` frames with silence.
    static void writeSilence (Float2* destination, std::int64_t frameCount) noexcept;

    // Records that `count` frames from `first` on could not be decoded;
    // frames outside the length are not counted.
    void noteUnreadable (std::int64_t first, std::int64_t count) noexcept;
    // Records that the header declares `count` frames after `first` (the
    // length) that the file does not hold.
    void noteMissingTail (std::int64_t first, std::int64_t count) noexcept;

    // Replaces the location as a whole; readers on other threads see either
    // the old or the new text.
    void setLocation (const juce::String& newLocation);

    std::unique_ptr<juce::InputStream> stream;
    std::vector<PacketEntry> packetTable;
    std::uint32_t length = 0;          // frames
    std::int32_t samplingRate = 48000; // Hz
    std::uint16_t numChannels = 0;
    std::uint16_t bitsPerSample = 0;
    std::int32_t bitRate = 0;          // bits per second
    Float2 scale;                      // per channel, applied after integer-to-float conversion
    std::uint16_t bytesPerSample = 0;  // of one sample of one channel in the stream
    FileReadCallback* readCallback = nullptr;

private:
    std::atomic<std::int64_t> firstUnreadable { -1 };
    std::atomic<std::int64_t> unreadableCount { 0 };
    std::atomic<std::shared_ptr<const juce::String>> location { std::make_shared<const juce::String>() };

    JUCE_DECLARE_NON_COPYABLE (FileReader)
};

} // namespace vqxfrm
