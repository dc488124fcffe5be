/*
 * Compares what music library items deliver through their asset locations with what the reader of
 * the underlying file delivers. A test puts a tone into a temporary music folder, has MediaLibrary
 * scan it, and asks the reader factory for the location found. The position, session and MP3 tests
 * then compare exact frames with directFrames, while the other two check pitch and silence. The
 * library's folder and the current logger are process-wide state, so MusicFolder and LogCapture
 * set them in their constructors and set them again in their destructors.
 */
#include "PacketReaderTestSupport.h"

#include "Source/Audio/AudioDevice/MultiRouteAudioIODevice.h"
#include "Source/Audio/AudioSource/reader/AudioReaderFactory.h"
#include "Source/Audio/AudioSource/reader/iPodReader/iPodReader.h"
#include "Source/Platform/AudioSession/AudioSessionTypes.h"
#include "Source/Platform/Foundation/NotificationCenter.h"
#include "Source/Platform/MediaLibrary/MediaLibrary.h"

#include "support/Signals.h"

#include <gtest/gtest.h>

using packettest::readAllFrames;
using platform::MediaLibrary;

namespace
{

// Collects what the readers write to the platform log.
class LogCapture : public juce::Logger
{
public:
    LogCapture() { juce::Logger::setCurrentLogger (this); }
    // JUCE keeps a plain pointer to the current logger, so it has to be cleared before this object
    // goes away, or the next log line would reach a destroyed logger.
    ~LogCapture() override { juce::Logger::setCurrentLogger (nullptr); }
    void logMessage (const juce::String& message) override { lines.add (message); }
    juce::StringArray lines;
};

// A music folder the test fills, made the library's folder for the test.
class MusicFolder
{
public:
    MusicFolder() : previous (MediaLibrary::getInstance().getMusicFolder())
    {
        // The initialiser list has already read the old folder into previous, so replacing it here
        // loses nothing.
        MediaLibrary::getInstance().setMusicFolder (folder.get());
    }

    // A destructor body runs before the members are destroyed, so the library is pointed back
    // while the temporary folder still exists.
    ~MusicFolder() { MediaLibrary::getInstance().setMusicFolder (previous); }

    juce::File file (const juce::String& name) const { return folder.file (name); }

    // The asset location of the item for `file`, after a scan.
    juce::String locationOf (const juce::File& file) const
    {
        auto& library = MediaLibrary::getInstance();
        // Scanning on each call lets a test write a file and ask for its location straight away. A
        // file without an item gives an empty string.
        library.scan();
        for (const auto& item : library.getItems())
            if (item.file == file)
                return item.assetUrl;
        return {};
    }

private:
    testkit::TemporaryFolder folder;
    juce::File previous;
};

// The frames the file's own reader delivers (at 44.1 kHz files).
std::vector<vqxfrm::Float2> directFrames (const juce::File& file)
{
    vqxfrm::AbstractReaderPtr reader (vqxfrm::AudioReaderFactory::getInstance().createReaderFor (file.getFullPathName()));
    // A file without a reader gives an empty vector instead of a null dereference.
    return reader ? readAllFrames (*reader) : std::vector<vqxfrm::Float2> {};
}

std::vector<vqxfrm::Float2> readAt (vqxfrm::AbstractReader& reader, std::int64_t start, int count)
{
    // The filler 5.0 lies outside the sample range, so a frame that read leaves untouched can pass
    // neither for signal nor for silence.
    std::vector<vqxfrm::Float2> frames (size_t (count), vqxfrm::Float2 (5.0f));
    reader.read (start, frames.data(), count);
    return frames;
}

} // namespace

TEST (MusicLibraryReader, ReadsLibraryItemsAsTheirFilesReadAtAnyPosition)
{
    MusicFolder music;
    const auto wav = music.file ("Artist/tone.wav");
    wav.getParentDirectory().createDirectory();
    ASSERT_TRUE (testkit::writeWav (wav, testkit::makeTonePcm (44100, 2, 16, 150000, 440.0)));
    const auto location = music.locationOf (wav);
    ASSERT_TRUE (location.startsWith ("ipod-library://item/item.wav?id="));

    auto opened = packettest::Opened { vqxfrm::AudioReaderFactory::getInstance().createReaderFor (location), {} };
    ASSERT_TRUE (opened.reader);
    auto& reader = *opened.reader;
    EXPECT_NE (dynamic_cast<vqxfrm::iPodReader*> (&reader), nullptr);
    EXPECT_EQ (reader.getSamplingRate(), 44100);
    EXPECT_EQ (reader.getBitsPerSample(), 32);
    EXPECT_EQ (reader.getNumChannels(), 2);
    // The rate follows the 32 bits reported above, not the 16 bits in the file: 44100 * 2 * 32 =
    // 2822400.
    EXPECT_EQ (reader.getBitRate(), 2822400);
    EXPECT_EQ (reader.getBufferingPercent(), 0);
    EXPECT_TRUE (reader.isReadable (0, 100));
    EXPECT_EQ (reader.getLength(), 150000u);

    const auto direct = directFrames (wav);
    // The three-iterator std::equal calls below take their length from the other range, so direct
    // must be known to be long enough first.
    ASSERT_EQ (direct.size(), 150000u);

    // Two reads of 512 equal one of 1024; the frame cache keeps what a
    // sample buffer held beyond a request.
    const auto first = readAt (reader, 0, 512);
    const auto second = readAt (reader, 512, 512);
    EXPECT_TRUE (std::equal (first.begin(), first.end(), direct.begin()));
    EXPECT_TRUE (std::equal (second.begin(), second.end(), direct.begin() + 512));

    // Jumps restart decoding a little before the frame and drop the pre-roll.
    for (std::int64_t start : { std::int64_t (100000), std::int64_t (500), std::int64_t (0), std::int64_t (77777) })
    {
        SCOPED_TRACE (start);
        // After the reads up to frame 1024 this goes forward to 100000, back to 500 and 0, and
        // forward again to 77777, so seeks in both directions are covered.
        const auto frames = readAt (reader, start, 3000);
        EXPECT_TRUE (std::equal (frames.begin(), frames.end(), direct.begin() + start));
    }

    // A read across the end delivers the full count, silence beyond the item.
    const auto tail = readAt (reader, 149000, 3000);
    // The item ends at frame 150000, so a read from 149000 holds 1000 real frames and then 2000 of
    // silence.
    EXPECT_TRUE (std::equal (tail.begin(), tail.begin() + 1000, direct.begin() + 149000));
    EXPECT_TRUE (packettest::isSilent (tail, 1000, 2000));
}

// Each audio session event is posted between two adjoining reads, and the later read must continue
// at exactly the next frame, with nothing lost or repeated.
TEST (MusicLibraryReader, SessionStopsAndResetsRestartDecodingAtTheRequestedFrame)
{
    MusicFolder music;
    const auto wav = music.file ("tone.wav");
    ASSERT_TRUE (testkit::writeWav (wav, testkit::makeTonePcm (44100, 2, 16, 60000, 330.0)));
    vqxfrm::AbstractReaderPtr reader (vqxfrm::AudioReaderFactory::getInstance().createReaderFor (music.locationOf (wav)));
    ASSERT_TRUE (reader);
    const auto direct = directFrames (wav);

    auto& centre = platform::NotificationCenter::defaultCenter();
    namespace names = platform::AudioSessionNotification;
    juce::NamedValueSet began, ended;
    // The interruption notification is the same for both phases; this value tells them apart, 1
    // for the beginning and 0 for the end.
    began.set (names::interruptionTypeKey, 1);
    ended.set (names::interruptionTypeKey, 0);

    // Frames 0 to 999 are read first so that decoding is under way when the first event arrives.
    // Five reads of 2000 then end at frame 11000, well inside the 60000.
    std::int64_t position = 1000;
    (void) readAt (*reader, 0, 1000);
    const std::vector<std::function<void()>> events {
        [&] { centre.post (vqxfrm::MultiRouteAudioIODevice::audioSessionStoppedNotification); },
        [&] { centre.post (names::interruption, nullptr, began); },
        [&] { centre.post (names::interruption, nullptr, ended); },
        [&] { centre.post (names::mediaServicesWereReset); },
        [&] { centre.post (names::mediaServicesWereLost); },
    };
    for (const auto& post : events)
    {
        post();
        const auto frames = readAt (*reader, position, 2000);
        EXPECT_TRUE (std::equal (frames.begin(), frames.end(), direct.begin() + position)) << position;
        position += 2000;
    }
}

TEST (MusicLibraryReader, ItemsAtOtherRatesArriveAt44100AtTheirPitch)
{
    MusicFolder music;
    const auto wav = music.file ("tone48.wav");
    ASSERT_TRUE (testkit::writeWav (wav, testkit::makeTonePcm (48000, 1, 16, 96000, 440.0)));
    vqxfrm::AbstractReaderPtr reader (vqxfrm::AudioReaderFactory::getInstance().createReaderFor (music.locationOf (wav)));
    ASSERT_TRUE (reader);
    EXPECT_EQ (reader->getSamplingRate(), 44100);
    // 96000 frames at 48000 Hz last 2 s, which is 88200 frames at 44100 Hz; two frames are allowed
    // for rounding in the conversion.
    EXPECT_NEAR (double (reader->getLength()), 88200.0, 2.0);
    const auto frames = readAllFrames (*reader);
    // Frames passed on without conversion would sound at 440 * 44100 / 48000 = 404.25 Hz, far
    // outside the tolerance. The window of 32768 frames from 20000 on stays clear of both ends.
    EXPECT_NEAR (testkit::peakFrequency (packettest::lane (frames, false, 20000, 32768), 44100.0), 440.0, 1.0);
    // The source is mono, so both lanes must carry identical samples.
    EXPECT_EQ (packettest::lane (frames, false), packettest::lane (frames, true));
}

TEST (MusicLibraryReader, Mp3ItemsFollowTheirStartRules)
{
    MusicFolder music;
    struct Case
    {
        const char* name;
        double seconds;
        // Positions count frames at 44100 Hz, so 220500 is 5 s, 573300 is 13 s and 88200 is 2 s.
        std::int64_t readAt; // frame
    };
    // A short item is always decoded from its start; a long one is never
    // started within its last four seconds.
    for (const auto& c : { Case { "8 s item read at 5 s", 8.0, 220500 }, Case { "14 s item read at 13 s", 14.0, 573300 },
                           Case { "14 s item read at 2 s", 14.0, 88200 } })
    {
        SCOPED_TRACE (c.name);
        const auto mp3 = music.file ("tone.mp3");
        ASSERT_TRUE (testkit::encodeWithFfmpeg (testkit::makeTonePcm (44100, 2, 16, size_t (44100 * c.seconds), 440.0), mp3,
                                                { "-c:a", "libmp3lame" }));
        MediaLibrary::getInstance().scan();
        vqxfrm::AbstractReaderPtr reader (vqxfrm::AudioReaderFactory::getInstance().createReaderFor (music.locationOf (mp3)));
        ASSERT_TRUE (reader);
        const auto direct = directFrames (mp3);
        ASSERT_EQ (reader->getLength(), direct.size());
        // The 14 s item has 617400 frames and its last four seconds begin at 441000, so the read
        // at 573300 falls inside them and the one at 88200 does not.
        const auto frames = readAt (*reader, c.readAt, 4000);
        EXPECT_TRUE (std::equal (frames.begin(), frames.end(), direct.begin() + c.readAt));
        // The cases share one file name, so the file is removed before the next case encodes its
        // own.
        mp3.deleteFile();
    }
}

TEST (MusicLibraryReader, ItemsThatCannotBeLoadedReadSilence)
{
    MusicFolder music;
    const auto wav = music.file ("gone.wav");
    ASSERT_TRUE (testkit::writeWav (wav, testkit::makeTonePcm (44100, 2, 16, 1000, 440.0)));
    // The location is taken while the file exists, and no scan follows the deletion, so it names
    // an item whose file has gone.
    const auto gone = music.locationOf (wav);
    ASSERT_TRUE (wav.deleteFile());

    for (const auto& location : { gone, juce::String ("ipod-library://item/item.mp3?id=1") })
    {
        SCOPED_TRACE (location);
        EXPECT_EQ (vqxfrm::AudioReaderFactory::getInstance().createReaderFor (location), nullptr);

        LogCapture log;
        // The factory returns null for such a location, so a reader is opened directly to see how
        // it behaves after the failure.
        vqxfrm::iPodReader reader;
        EXPECT_FALSE (reader.open (location));
        EXPECT_TRUE (log.lines.contains ("load error 1"));
        EXPECT_EQ (reader.getLength(), 0u);
        EXPECT_TRUE (packettest::isSilent (readAt (reader, 0, 100), 0, 100));
        EXPECT_TRUE (packettest::isSilent (readAt (reader, 100, 100), 0, 100));
    }
}
