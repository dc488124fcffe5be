/*
 * Exercises the reader that wraps the JUCE framework's audio formats, both on its own and as the
 * factory's choice for files the native readers refuse. Fixtures are written by the framework's
 * own writers or by ffmpeg, read back, and judged by pitch, by sample error or against the native
 * MP3 reader. The same expectations recur for a reader that failed to open or was closed: no
 * length, and silence from read(). The last test feeds the platform decoder a stream that has only
 * partly arrived and compares the predicted length with that of the complete file.
 */
#include "PacketReaderTestSupport.h"

#include "Source/Audio/AudioSource/reader/FileReader/JuceAudioReaderWrapper.h"
#include "Source/Audio/AudioSource/reader/FileReader/PlatformDecoderAudioFormat.h"
#include "Source/Audio/AudioSource/reader/FileReader/iOSFileReadMp3.h"

#include "support/Signals.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstring>

#include <gtest/gtest.h>

using packettest::openThroughFactory;
using packettest::readAllFrames;
using vqxfrm::JuceAudioReaderWrapper;

namespace
{

// Writes a two-channel (or mono) tone with one of the framework's writers.
bool writeWithFormat (juce::AudioFormat& format, const juce::File& file, int channels, int bits, double rate,
                      int frames, int quality = 0)
{
    // The framework's output stream appends to an existing file, so an old one has to go first.
    file.deleteFile();
    auto out = file.createOutputStream();
    if (out == nullptr)
        return false;
    // The writer takes over the stream only when it is created. Until then the unique_ptr keeps
    // it, so the early return below frees it; after success it is released to avoid deleting it
    // twice.
    std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (out.get(), rate, unsigned (channels), bits, {}, quality));
    if (writer == nullptr)
        return false;
    (void) out.release();

    juce::AudioBuffer<float> buffer (channels, frames);
    for (int c = 0; c < channels; ++c)
    {
        // Different pitches per channel let a test notice swapped or duplicated channels.
        const auto tone = testkit::sine (c == 0 ? 440.0 : 660.0, rate, size_t (frames), 0.5);
        buffer.copyFrom (c, 0, tone.data(), frames);
    }
    // On return the writer is destroyed together with its stream, which completes the header and
    // flushes the data. The caller may therefore open the file at once.
    return writer->writeFromAudioSampleBuffer (buffer, 0, frames);
}

// A file still arriving: its whole length is known, its bytes only up to
// `available`; reads beyond return nothing.
class ArrivingStream : public juce::InputStream
{
public:
    ArrivingStream (std::vector<std::uint8_t> b, juce::int64 availableIn) : bytes (std::move (b)), available (availableIn) {}
    juce::int64 getTotalLength() override { return (juce::int64) bytes.size(); }
    // Measured against the whole length, so running out of arrived bytes does not look like the
    // end of the file.
    bool isExhausted() override { return position >= getTotalLength(); }
    juce::int64 getPosition() override { return position; }
    bool setPosition (juce::int64 p) override
    {
        // Seeking past the arrived part is allowed; only the whole length limits it. Reads from
        // such a position then return 0.
        position = juce::jlimit<juce::int64> (0, getTotalLength(), p);
        return true;
    }
    int read (void* destination, int n) override
    {
        // With 100 bytes available, a request for 64 at position 90 gets 10. At position 120 the
        // difference is negative and is limited to 0, so nothing is copied and the position stays.
        const auto got = (int) juce::jlimit<juce::int64> (0, n, available - position);
        std::memcpy (destination, bytes.data() + position, (size_t) got);
        position += got;
        return got;
    }

private:
    std::vector<std::uint8_t> bytes;
    // `available` must not exceed the size of `bytes`, since it is what bounds the copy in read().
    // It does not grow: each stage of arrival needs a stream of its own.
    juce::int64 available, position = 0;
};

} // namespace

TEST (FallbackReader, KnowsTheExtensionsOfItsFormatsOnly)
{
    // Extensions come without the dot and are matched regardless of case.
    for (auto* known : { "wav", "WAV", "bwf", "aif", "Aiff", "ogg", "mp3", "MP3", "mp2" })
        EXPECT_TRUE (JuceAudioReaderWrapper::knowsExtension (known)) << known;
    // No framework FLAC format; MP4 files are left to the native readers.
    for (auto* unknown : { "flac", "m4a", "aac", "wave", "", "tmp/track" })
        EXPECT_FALSE (JuceAudioReaderWrapper::knowsExtension (unknown)) << unknown;

    vqxfrm::JuceAudioReaderFactory factory;
    EXPECT_EQ (factory.createReader ("/music/no-extension"), nullptr);
    EXPECT_EQ (factory.createReader (""), nullptr);
    // The test creates no file at this path: the factory goes by the extension, and opening is a
    // separate step. The caller owns the returned reader.
    std::unique_ptr<vqxfrm::AbstractReader> accepted (factory.createReader ("/music/Track.OGG"));
    EXPECT_NE (accepted, nullptr);
}

TEST (FallbackReader, ReadsFilesTheNativeReadersRefuse)
{
    testkit::TemporaryFolder folder;
    juce::WavAudioFormat wav;
    juce::OggVorbisAudioFormat ogg;

    struct Case
    {
        const char* name;
        juce::AudioFormat* format;
        const char* fileName;
        int channels;
        int bits;
        float tolerance; // against the written tone
    };
    // An 8-bit step is 1/128 of full scale, so 1/64 allows an error of two steps. Vorbis is lossy
    // and does not keep the waveform; its negative tolerance skips the sample comparison and
    // leaves the pitch checks.
    const std::vector<Case> cases {
        { "32-bit float WAV", &wav, "float.wav", 2, 32, 1.0e-6f },
        { "8-bit mono WAV", &wav, "eight.wav", 1, 8, 1.0f / 64.0f },
        { "Ogg Vorbis", &ogg, "tone.ogg", 2, 16, -1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = folder.file (c.fileName);
        ASSERT_TRUE (writeWithFormat (*c.format, file, c.channels, c.bits, 44100.0, 44100, 5));

        auto opened = openThroughFactory (file);
        ASSERT_TRUE (opened.reader) << opened.printed;
        // A native reader that took the file would also pass many of the checks below, so the type
        // is settled first.
        auto* reader = dynamic_cast<JuceAudioReaderWrapper*> (opened.reader.get());
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->getSamplingRate(), 44100);
        EXPECT_EQ (reader->getNumChannels(), c.channels);
        // The rate of the decoded samples rather than of the file: 8 bits in mono would give
        // 352800. The Ogg file is held to the same formula although it is compressed.
        EXPECT_EQ (reader->getBitRate(), 44100 * reader->getBitsPerSample() * c.channels);
        EXPECT_EQ (reader->getBufferingPercent(), -1);
        EXPECT_TRUE (reader->isReadable (0, 512));
        EXPECT_EQ (reader->getPath(), file.getFullPathName());

        const auto all = readAllFrames (*reader, 1000);
        // At least the written second, not exactly: a codec may deliver some frames more. The
        // sample comparison below relies on this minimum for its indexing.
        ASSERT_GE (all.size(), 44100u);
        EXPECT_NEAR (testkit::peakFrequency (packettest::lane (all, false, 10000, 16384), 44100.0), 440.0, 2.0);
        if (c.channels == 1)
        {
            // A mono file has to fill both sides of the frame with the same samples.
            EXPECT_EQ (packettest::lane (all, false), packettest::lane (all, true));
        }
        else
        {
            EXPECT_NEAR (testkit::peakFrequency (packettest::lane (all, true, 10000, 16384), 44100.0), 660.0, 2.0);
        }
        if (c.tolerance > 0.0f)
        {
            const auto tone = testkit::sine (440.0, 44100.0, 44100, 0.5);
            float worst = 0.0f;
            for (std::size_t i = 0; i < tone.size(); ++i)
                worst = std::max (worst, std::abs (all[i].left - tone[i]));
            EXPECT_LE (worst, c.tolerance);
        }

        std::vector<vqxfrm::Float2> block (200, vqxfrm::Float2 (3.0f));
        // Spans frames -100 to 99, so the second half of the block must equal the start of the
        // file.
        reader->read (-100, block.data(), 200);
        EXPECT_TRUE (packettest::isSilent (block, 0, 100));
        EXPECT_TRUE (std::equal (block.begin() + 100, block.end(), all.begin()));

        // A closed reader stays usable as an empty one. The block still holds tone from the read
        // above, so the silence after close() has to be written into it.
        reader->close();
        EXPECT_EQ (reader->getLength(), 0u);
        EXPECT_EQ (reader->getPath(), "");
        reader->read (0, block.data(), 200);
        EXPECT_TRUE (packettest::isSilent (block, 0, 200));
    }
}

TEST (FallbackReader, PlatformDecoderReadsMpegAudioOnTheMp3ReadersTimeline)
{
    testkit::TemporaryFolder folder;
    const auto file = folder.file ("tone.mp3");
    ASSERT_TRUE (testkit::encodeWithFfmpeg (testkit::makeTonePcm (44100, 2, 16, 44100, 440.0), file, { "-c:a", "libmp3lame" }));

    iOSFileReadMp3 native;
    ASSERT_TRUE (native.open (file.getFullPathName()));
    JuceAudioReaderWrapper fallback;
    ASSERT_TRUE (fallback.open (file.getFullPathName()));
    EXPECT_EQ (fallback.getLength(), native.getLength());
    EXPECT_EQ (fallback.getSamplingRate(), 44100);
    EXPECT_EQ (fallback.getNumChannels(), 2);
    // The two sides are read in blocks of 1500 and 4096 frames, so equality also shows that the
    // result does not depend on how the requests are cut.
    EXPECT_EQ (readAllFrames (fallback, 1500), readAllFrames (native, 4096));
}

TEST (FallbackReader, MissingAndUnreadableFilesAreRefused)
{
    testkit::TemporaryFolder folder;
    const auto garbage = folder.file ("garbage.ogg");
    ASSERT_TRUE (testkit::writeBytes (garbage, packettest::randomBytes (5000, 4)));
    const auto text = folder.file ("text.mp3");
    ASSERT_TRUE (testkit::writeBytes (text, { 'n', 'o', 't', ' ', 'a', 'u', 'd', 'i', 'o' }));

    // One location for each way to fail: no such file, random bytes and plain text behind
    // extensions the reader knows, and a path that is not absolute.
    for (const auto& location : { folder.file ("missing.wav").getFullPathName(), garbage.getFullPathName(),
                                  text.getFullPathName(), juce::String ("relative/track.wav") })
    {
        SCOPED_TRACE (location);
        JuceAudioReaderWrapper reader;
        // The capture only keeps the error output of the refusal out of the test log; its text is
        // not checked here.
        testing::internal::CaptureStdout();
        EXPECT_FALSE (reader.open (location));
        testing::internal::GetCapturedStdout();
        EXPECT_EQ (reader.getLength(), 0u);
        EXPECT_EQ (reader.getSamplingRate(), 0);
        std::vector<vqxfrm::Float2> block (64, vqxfrm::Float2 (1.0f));
        reader.read (0, block.data(), 64);
        EXPECT_TRUE (packettest::isSilent (block, 0, 64));
    }
}

TEST (FallbackReader, FactoryOffersFilesToItLast)
{
    testkit::TemporaryFolder folder;
    // An MP4 holding MP3 audio: its 'esds' carries no decoder specific
    // information, so the AAC reader refuses it; the ALAC reader finds no
    // 'alac' atom; the fallback does not list ".m4a".
    const auto file = folder.file ("mp3-in.m4a");
    ASSERT_TRUE (testkit::encodeWithFfmpeg (testkit::makeTonePcm (44100, 2, 16, 20000, 440.0), file,
                                            { "-c:a", "libmp3lame", "-f", "mp4" }));
    auto opened = openThroughFactory (file);
    EXPECT_FALSE (opened.reader);
    // Searching backwards from position 0 can match only at the very start, so this message has to
    // be the first thing printed. The general analysis error may follow anywhere.
    EXPECT_EQ (opened.printed.rfind ("デコーダ設定取得失敗\n", 0), 0u) << opened.printed;
    EXPECT_NE (opened.printed.find ("ERROR : file analyze"), std::string::npos) << opened.printed;
}

// The platform decoder's reader of a file still arriving knows the length
// the whole file will have: exactly from the first frame's tag, or (without
// one) at a constant rate exactly from the bytes still to come; whatever part
// of the file has arrived.
TEST (FallbackReader, AnMpegStreamStillArrivingKnowsItsWholeLength)
{
    struct Case
    {
        const char* name;
        juce::StringArray arguments;
        // Zero demands the exact length in the comparison at the end of the loop.
        int slack; // frames on the reader's timeline
    };
    // The cases differ in where the length can come from: a tag in the first frame, or the bit
    // rate and byte count alone. ID3 tags at either end add bytes that hold no audio and must not
    // be counted as such.
    const Case cases[] = {
        { "constant rate, Info tag", { "-c:a", "libmp3lame", "-b:a", "320k" }, 0 },
        { "variable rate, Xing tag", { "-c:a", "libmp3lame", "-q:a", "2" }, 0 },
        { "constant rate, no tag", { "-c:a", "libmp3lame", "-b:a", "128k", "-write_xing", "0" }, 0 },
        { "constant rate, no tag, ID3v1 tag", { "-c:a", "libmp3lame", "-b:a", "64k", "-write_xing", "0", "-write_id3v1", "1", "-metadata", "title=Arriving" }, 0 },
        { "ID3v2 tag first, Info tag", { "-c:a", "libmp3lame", "-b:a", "192k", "-metadata", "title=Arriving" }, 0 },
    };
    vqxfrm::PlatformDecoderAudioFormat format;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        testkit::TemporaryFolder folder;
        const auto file = folder.file ("tone.mp3");
        // Twenty seconds, so that even a tenth of the file holds many frames.
        ASSERT_TRUE (testkit::encodeWithFfmpeg (testkit::makeTonePcm (44100, 2, 16, 20 * 44100, 440.0), file, c.arguments));
        const auto bytes = testkit::readBytes (file);
        iOSFileReadMp3 whole;
        ASSERT_TRUE (whole.open (file.getFullPathName()));
        // The native reader's length of the complete file is the reference for each partial
        // stream.
        const auto length = (juce::int64) whole.getLength();

        for (const double part : { 0.1, 0.5, 0.9, 1.0 })
        {
            SCOPED_TRACE (part);
            const auto available = (juce::int64) ((double) bytes.size() * part);
            // The stream gets its own copy of the bytes and belongs to the reader once that is
            // created; the `true` has the format delete it if opening fails.
            std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (new ArrivingStream (bytes, available), true));
            ASSERT_NE (reader, nullptr);
            EXPECT_LE (reader->lengthInSamples, length);
            if (part < 1.0)
            {
                // The reader's own length covers only what has arrived, so a partial stream must
                // come out shorter.
                EXPECT_LT (reader->lengthInSamples, length);
            }
            // The predicted length, in contrast, must match the complete file whether a tenth or
            // all of it has arrived.
            EXPECT_NEAR ((double) vqxfrm::PlatformDecoderAudioFormat::wholeStreamLength (*reader), (double) length, c.slack);
        }
    }
}
