#include "PlatformDecoderAudioFormat.h"

#include "FileReadMp4.h"
#include "iOSFileReadMp3.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace vqxfrm
{

namespace
{

// The MP3 reader over a stream it is handed instead of a file it opens.
class StreamMpegReader : public iOSFileReadMp3
{
public:
    bool openStream (std::unique_ptr<juce::InputStream> input)
    {
        stream = std::move (input);
        return analyze();
    }

    // Gives the stream back without deleting it (a failed open whose caller
    // keeps the stream).
    juce::InputStream* releaseStream() { return stream.release(); }

    // The length once the whole stream is there (its bytes may still be
    // arriving).
    std::int64_t wholeLength() { return expectedLength (stream->getTotalLength()); }
};

// The AAC-in-MP4 reader over a stream it is handed. It reads through a
// view that does not own the stream, so that a refused stream can go back
// to the caller; once open it owns the stream.
class StreamMp4Reader : public FileReadMp4
{
public:
    ~StreamMp4Reader() override { FileReadMp4::close(); }

    bool openStream (std::unique_ptr<juce::InputStream> input)
    {
        owned = std::move (input);
        return openFromStream ("stream.m4a", std::make_unique<juce::SubregionStream> (owned.get(), 0, -1, false));
    }

    juce::InputStream* releaseStream() { return owned.release(); }

    std::int64_t getStreamLength() const { return owned->getTotalLength(); }

private:
    std::unique_ptr<juce::InputStream> owned;
};

// Whether the stream holds an MPEG-4 file: its first box is "ftyp". The
// stream is put back where it was.
bool looksLikeMp4 (juce::InputStream& input)
{
    const auto start = input.getPosition();
    char head[8] = {};
    const bool read = input.read (head, 8) == 8;
    input.setPosition (start);
    return read && std::memcmp (head + 4, "ftyp", 4) == 0;
}

// Presents the reader to the framework: 16-bit, the first and the last
// channel of the track (a mono track fills both).
class PlatformDecoderReader : public juce::AudioFormatReader
{
public:
    PlatformDecoderReader (std::unique_ptr<AbstractReader> r, std::int64_t whole)
        : juce::AudioFormatReader (nullptr, "Platform decoder file"), reader (std::move (r))
    {
        sampleRate = reader->getSamplingRate();
        bitsPerSample = 16;
        lengthInSamples = reader->getLength();
        wholeLength = std::max<std::int64_t> (whole, lengthInSamples);
        numChannels = reader->getNumChannels();
        usesFloatingPointData = true;
        frames.resize (kBlockFrames);
    }

    bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                      juce::int64 startSampleInFile, int numSamples) override
    {
        while (numSamples > 0)
        {
            const int n = std::min (numSamples, kBlockFrames);
            reader->read (startSampleInFile, frames.data(), n);
            for (int c = 0; c < numDestChannels; ++c)
                if (auto* dest = reinterpret_cast<float*> (destChannels[c]))
                    for (int i = 0; i < n; ++i)
                        dest[startOffsetInDestBuffer + i] = c == 0 ? frames[size_t (i)].left : frames[size_t (i)].right;
            startOffsetInDestBuffer += n;
            startSampleInFile += n;
            numSamples -= n;
        }
        return true;
    }

    // The length once the whole stream is there.
    std::int64_t wholeLength = 0;

private:
    static constexpr int kBlockFrames = 4096;
    std::unique_ptr<AbstractReader> reader;
    std::vector<Float2> frames;
};

} // namespace

PlatformDecoderAudioFormat::PlatformDecoderAudioFormat()
    : juce::AudioFormat ("Platform decoder file", readableExtensions())
{
}

juce::int64 PlatformDecoderAudioFormat::wholeStreamLength (const juce::AudioFormatReader& reader)
{
    if (const auto* ours = dynamic_cast<const PlatformDecoderReader*> (&reader))
        return ours->wholeLength;
    return reader.lengthInSamples;
}

juce::StringArray PlatformDecoderAudioFormat::readableExtensions()
{
    return { ".mp3", ".mp2", ".mp1", ".mpga" };
}

juce::AudioFormatReader* PlatformDecoderAudioFormat::createReaderFor (juce::InputStream* input, bool deleteStreamIfOpeningFails)
{
    if (input == nullptr)
        return nullptr;

    std::unique_ptr<juce::InputStream> refused;
    if (looksLikeMp4 (*input))
    {
        auto reader = std::make_unique<StreamMp4Reader>();
        if (reader->openStream (std::unique_ptr<juce::InputStream> (input)))
        {
            // The sample tables list the whole file; fragments arrive one
            // after another.
            const std::int64_t whole = reader->expectedLength (reader->getStreamLength());
            return new PlatformDecoderReader (std::move (reader), whole);
        }
        refused.reset (reader->releaseStream());
    }
    else
    {
        auto reader = std::make_unique<StreamMpegReader>();
        if (reader->openStream (std::unique_ptr<juce::InputStream> (input)))
        {
            const auto whole = reader->wholeLength();
            return new PlatformDecoderReader (std::move (reader), whole);
        }
        refused.reset (reader->releaseStream());
    }
    if (! deleteStreamIfOpeningFails)
        (void) refused.release(); // the caller keeps it
    return nullptr;
}

} // namespace vqxfrm
