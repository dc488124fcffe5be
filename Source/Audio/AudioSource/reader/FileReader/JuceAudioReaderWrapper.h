#pragma once

#include "../IIndividualReaderFactory.h"

#include "Source/streaming/StreamedBytes.h"
#include "Source/streaming/StreamingListener.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>
#include <mutex>

namespace streaming
{
class StreamingService;
}

namespace vqxfrm
{

// The reader of last resort: reads any file whose extension one of the
// framework's audio formats claims, through the process-wide default format
// manager with, in this order, the WAV (default), AIFF, Ogg Vorbis and
// platform-decoder formats.
//
// Reads go through the framework reader's buffered read into a two-channel
// float buffer sized at open, so reading allocates nothing.
//
// A SoundCloud track (when the streaming registry has a SoundCloud service)
// is read from the byte store the registry holds for the service (the
// in-memory cache of its download) instead of a file, with
// the format its stream URL's extension names (MPEG-4 audio, .m4a or .mp4,
// through the platform decoder's format). While it downloads, its length is
// the whole track's (the decoder judges it from the bytes received and the
// file's total size), a range is readable once the download has announced
// its samples, and each time more are announced the decoder is opened again
// over the bytes received, so it reaches them. Once complete, the length is
// what the decoder finds in the whole file. After the service reports a
// stream error for the track, reads give silence and the getters 0.
//
// Threads: open, close and read on the reader's thread; isReadable and the
// getters from any thread once open has returned. A streamed track's decoder
// is opened again only under the decoder lock: read takes it, isReadable only
// when it is free and never on the audio thread, so no query swaps the
// decoder under a read. Since a read first takes in all the announced audio,
// isReadable answers from the download's announcement, except on the audio
// thread, which answers from what the last opening covered.
// The getters answer from values stored at each opening. The stream-error
// flag may be set from any thread and is read without a lock.
class JuceAudioReaderWrapper : public AbstractReader, public streaming::StreamingListener
{
public:
    JuceAudioReaderWrapper();
    ~JuceAudioReaderWrapper() override;

    bool open (const juce::String& location) override;
    void close() override;
    void read (std::int64_t start, Float2* destination, std::int32_t count) override;
    bool isReadable (std::int64_t start, std::int32_t count) override;
    std::int32_t getBufferingPercent() override { return -1; }
    bool analyze() override { return false; }
    std::uint32_t getLength() override;
    std::int32_t getSamplingRate() override;
    std::int32_t getFileSamplingRate() override { return getSamplingRate(); }
    std::uint16_t getBitsPerSample() override;
    std::int32_t getBitRate() override;
    std::uint16_t getNumChannels() override;
    void setFileReadCallback (FileReadCallback*) override {}

    // The location of the last open; empty when closed.
    juce::String getPath() const;

    // Whether a format of the default format manager lists "." + `extension`
    // (case ignored).
    static bool knowsExtension (const juce::String& extension);

    // The default format manager, created with its formats on first use and
    // deleted at shut-down.
    static juce::AudioFormatManager& getFormatManager();

    void didStreamError (const juce::String& location) override;

    // How long a decode waits for bytes of a streamed track that have not
    // arrived, ms (its range was announced, so they are on their way).
    static constexpr int kStreamReadWaitMs = 2000;

private:
    static constexpr int kReadBlockFrames = 4096;

    // Opens the decoder of a streamed track over the bytes received so far;
    // false when the format refuses them. Under the decoder lock (or in open).
    bool openStreamed();
    // Opens it again when the download announced more samples or completed.
    // Under the decoder lock.
    void followDownload();
    // Stores what the getters report of the current decoder.
    void publishFormat() noexcept;

    juce::AudioFormatManager* formatManager;
    std::atomic<std::shared_ptr<const juce::String>> path { std::make_shared<const juce::String>() };
    // Set once a stream error is reported for the open track; relaxed: a
    // read that starts before the store may still decode.
    std::atomic<bool> streamError { false };
    // Guards the decoder and the read buffer while a streamed track is open.
    std::mutex decoderLock;
    std::unique_ptr<juce::AudioFormatReader> formatReader;
    juce::AudioBuffer<float> readBuffer;

    // What the getters report, stored whenever a decoder is opened; relaxed:
    // single values, read on their own.
    std::atomic<std::int64_t> lengthInSamples { 0 };
    std::atomic<double> sampleRate { 0.0 };
    std::atomic<unsigned int> bitsPerSample { 0 }, numChannels { 0 };

    // The streamed track's state. `streamed`, `streamedFormat` and `bytes`
    // change only in open and close; the other two under the decoder lock.
    bool streamed = false;
    streaming::StreamingService* listened = nullptr; // the service this reader listens to, until close
    streaming::StreamedBytes* bytes = nullptr; // the service's byte store
    juce::AudioFormat* streamedFormat = nullptr;
    std::atomic<juce::uint64> coveredSamples { 0 }; // announced samples the decoder was opened for
    std::atomic<bool> coversAll { false };          // opened over the complete download

    JUCE_DECLARE_NON_COPYABLE (JuceAudioReaderWrapper)
};

// Accepts SoundCloud track locations (when the streaming registry exists;
// this test never creates it) and locations whose extension, the text after
// the last ".", a format of the default format manager lists.
class JuceAudioReaderFactory : public IIndividualReaderFactory
{
public:
    AbstractReader* createReader (const juce::String& location) override;
};

} // namespace vqxfrm
