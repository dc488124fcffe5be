/*
 * Runs the djdecode program as a separate process and checks the WAV file it writes, its messages
 * and its exit codes. Inputs are generated signals written as WAV or FLAC or encoded by ffmpeg,
 * and some are then cut or altered to make decoding fail. The tests expect exit code 0 for
 * success, 1 for a track or output that fails and 2 for wrong arguments. Each test keeps its files
 * in its own temporary folder, and the output is read back with JUCE's own WAV reader.
 */
#include "support/ToolProcess.h"
#include "Audio/AudioSource/reader/ReaderTestSupport.h"
#include "support/Signals.h"
#include "support/codec/CodecFixtures.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <random>

using namespace testfiles;

namespace
{
testkit::ToolRun runDjdecode (const juce::StringArray& arguments)
{
    return testkit::runTool (DJDECODE_PATH, arguments, 60000);
}

testkit::ToolRun runDjdecode (const juce::String& in, const juce::String& out)
{
    return runDjdecode (juce::StringArray { in, out });
}

// Lines of the tool's output, without the framework's banner of debug builds.
long countLines (const std::string& text)
{
    // Empty lines are not counted either, so the result is the number of messages printed.
    long lines = 0;
    for (const auto& line : juce::StringArray::fromLines (juce::String (text)))
        lines += line.isNotEmpty() && ! line.startsWith ("JUCE v") ? 1 : 0;
    return lines;
}

bool contains (const std::string& text, const std::string& part)
{
    return text.find (part) != std::string::npos;
}

// The first `keep` bytes of `from`, as `to`.
void writeCut (const juce::File& from, const juce::File& to, std::size_t keep)
{
    auto bytes = readBytes (from);
    // The minimum matters when keep exceeds the file size: resize would otherwise pad the copy
    // with zeros.
    bytes.resize (std::min (keep, bytes.size()));
    writeBytes (to, bytes);
}

std::unique_ptr<juce::AudioFormatReader> openWav (const juce::File& file)
{
    juce::WavAudioFormat wav;
    // The format takes over the raw stream. The true makes it delete the stream when no reader can
    // be made, and the result is then null.
    return std::unique_ptr<juce::AudioFormatReader> (wav.createReaderFor (file.createInputStream().release(), true));
}
} // namespace

TEST (DjDecodeTool, WritesStereoFloatAtTheInternalRate)
{
    TempFolder temp;
    const PcmFormat format { 48000, 1, 24 };
    // 96000 frames at 48000 Hz are two seconds, which become 88200 frames at the 44100 Hz expected
    // below.
    ASSERT_TRUE (writeFlac (temp.file ("in.flac"), format, testSignal (format, 96000, 1000.0)));

    const auto result = runDjdecode (temp.file ("in.flac").getFullPathName(), temp.file ("out.wav").getFullPathName());
    ASSERT_EQ (result.exitCode, 0) << result.output;

    auto reader = openWav (temp.file ("out.wav"));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->sampleRate, 44100.0);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->bitsPerSample, 32u);
    EXPECT_TRUE (reader->usesFloatingPointData);
    EXPECT_EQ (reader->lengthInSamples, 88200);

    juce::AudioBuffer<float> audio (2, 88200);
    reader->read (&audio, 0, 88200, 0, true, true);
    // The first 4410 frames, a tenth of a second, are left out so that the start of the output
    // does not affect the measured frequency.
    std::vector<float> left (audio.getReadPointer (0) + 4410, audio.getReadPointer (0) + 88200);
    EXPECT_NEAR (testkit::peakFrequency (left, 44100.0), 1000.0, 1.0);
    for (int i = 0; i < 88200; i += 997)
        ASSERT_EQ (audio.getSample (0, i), audio.getSample (1, i)); // mono source: equal lanes
}

TEST (DjDecodeTool, PrintsTheReadersErrorLineOnlyWhenVerbose)
{
    TempFolder temp;
    // Seven bytes: the RIFF tag and three more, too few even for the four-byte size that follows
    // the tag.
    writeBytes (temp.file ("broken.wav"), { 'R', 'I', 'F', 'F', 1, 2, 3 });
    const auto in = temp.file ("broken.wav").getFullPathName();
    const auto out = temp.file ("out.wav").getFullPathName();

    const auto verbose = runDjdecode ({ "--verbose", in, out });
    EXPECT_EQ (verbose.exitCode, 1);
    EXPECT_TRUE (contains (verbose.output, analyzeFailureLine (in))) << verbose.output;

    const auto quiet = runDjdecode (in, out);
    EXPECT_EQ (quiet.exitCode, 1);
    EXPECT_FALSE (contains (quiet.output, "ERROR :")) << quiet.output;
    EXPECT_TRUE (contains (quiet.output, "djdecode: " + in.toStdString() + ": no reader opens the file")) << quiet.output;
}

TEST (DjDecodeTool, AlacDecodesWithoutDiagnosticLines)
{
    TempFolder temp;
    const auto pcm = testkit::makeTonePcm (44100, 2, 16, 44100, 1000.0);
    ASSERT_TRUE (testkit::encodeWithFfmpeg (pcm, temp.file ("in.m4a"), { "-c:a", "alac" }));
    const auto result = runDjdecode (temp.file ("in.m4a").getFullPathName(), temp.file ("out.wav").getFullPathName());
    EXPECT_EQ (result.exitCode, 0) << result.output;
    // The searched word is Japanese for "failure". Success alone is not enough here, the output
    // must not contain that word either.
    EXPECT_FALSE (contains (result.output, "失敗")) << result.output;
}

// Every way a track or an output can fail: one line naming the cause, exit
// code 1, no output file, and an earlier output left as it was.
TEST (DjDecodeTool, FailuresNameTheirCause)
{
    TempFolder temp;
    const PcmFormat cd { 44100, 2, 16 };
    const auto tone = testSignal (cd, 4 * 44100, 1000.0);
    writeBytes (temp.file ("whole.wav"), makeWav (cd, tone));
    ASSERT_TRUE (writeFlac (temp.file ("whole.flac"), cd, tone));
    const auto pcm = testkit::makeTonePcm (44100, 2, 16, 4 * 44100, 1000.0);
    // faststart moves the index of the MP4 file to its front. The half file made below therefore
    // keeps its index and loses audio data.
    ASSERT_TRUE (testkit::encodeWithFfmpeg (pcm, temp.file ("whole.m4a"), { "-c:a", "aac", "-b:a", "128k", "-movflags", "+faststart" }));

    // Both odd rates lie between 8000 and 200000 Hz but are not multiples of 50: 11025 / 50 =
    // 220.5 and 44056 / 50 = 881.12. They are refused for the step and not for the range.
    const PcmFormat odd { 11025, 1, 16 };
    writeBytes (temp.file ("rate11025.wav"), makeWav (odd, testSignal (odd, 11025)));
    const PcmFormat odd2 { 44056, 1, 16 };
    writeBytes (temp.file ("rate44056.wav"), makeWav (odd2, testSignal (odd2, 44056)));
    // 44 header bytes and 44100 frames of 4 bytes are 176444 bytes. The header still announces
    // four seconds, hence the expected message of 3.000 s missing from 0:01.000 on.
    writeCut (temp.file ("whole.wav"), temp.file ("cut.wav"), 44 + 44100 * 4); // one of four seconds
    auto hugeFormat = makeWav (cd, tone);
    // The size is stored low byte first, so these bytes read 0x7ffffff0, far more than the file
    // holds.
    hugeFormat[16] = 0xf0, hugeFormat[17] = 0xff, hugeFormat[18] = 0xff, hugeFormat[19] = 0x7f; // "fmt " size
    writeBytes (temp.file ("hugefmt.wav"), hugeFormat);
    writeCut (temp.file ("whole.flac"), temp.file ("cut.flac"), (std::size_t) temp.file ("whole.flac").getSize() / 2);
    writeCut (temp.file ("whole.m4a"), temp.file ("cut.m4a"), (std::size_t) temp.file ("whole.m4a").getSize() / 2);
    // FLAC data under an MP3 name, which is expected to find no reader although the same bytes
    // open as whole.flac.
    ASSERT_TRUE (temp.file ("whole.flac").copyFileTo (temp.file ("flac.mp3")));
    // The fixed seed gives the same noise in each run, so the outcome cannot change by chance.
    std::mt19937 random (7);
    std::vector<std::uint8_t> noise (200000);
    for (auto& b : noise)
        b = (std::uint8_t) random();
    writeBytes (temp.file ("noise.mp3"), noise);
    ASSERT_TRUE (temp.file ("folder").createDirectory());
    // Making a device node needs root rights, so the device case is added only then and the other
    // cases run for any user.
    const bool root = ::geteuid() == 0;
    if (root)
    {
        ASSERT_EQ (::mknod (temp.file ("device").getFullPathName().toRawUTF8(), S_IFCHR | 0666, makedev (1, 3)), 0);
    }

    const auto path = [&] (const char* name) { return temp.file (name).getFullPathName(); };
    struct Case
    {
        juce::String in, out;
        std::string message;
    };
    std::vector<Case> cases = {
        { path ("missing.wav"), path ("out.wav"), "no such file: " + path ("missing.wav").toStdString() },
        { path ("folder"), path ("out.wav"), "is a directory: " + path ("folder").toStdString() },
        { path ("rate11025.wav"), path ("out.wav"), "the sample rate 11025 Hz is not supported (the engine plays 8000 to 200000 Hz in steps of 50 Hz)" },
        { path ("rate44056.wav"), path ("out.wav"), "the sample rate 44056 Hz is not supported" },
        { path ("hugefmt.wav"), path ("out.wav"), "hugefmt.wav: the file holds no audio frames" },
        { path ("cut.wav"), path ("out.wav"), "cut.wav: the file is truncated or damaged: 3.000 s from 0:01.000 on could not be decoded" },
        { path ("cut.flac"), path ("out.wav"), "cut.flac: the file is truncated or damaged:" },
        { path ("cut.m4a"), path ("out.wav"), "cut.m4a: the file is truncated or damaged:" },
        { path ("flac.mp3"), path ("out.wav"), "flac.mp3: no reader opens the file" },
        { path ("noise.mp3"), path ("out.wav"), "noise.mp3: no reader opens the file" },
        { path ("whole.flac"), path ("whole.flac"), "cannot write " + path ("whole.flac").toStdString() + ": is the input file" },
        { path ("whole.flac"), path ("folder"), ": is a folder" },
        { path ("whole.flac"), path ("nowhere/out.wav"), ": its folder does not exist" },
    };
    if (root)
        cases.push_back ({ path ("whole.flac"), path ("device"), ": exists and is not a regular file" });

    // whole.flac is the input of several cases and in one of them the output as well. Its bytes
    // are kept to show that none of the runs changed it.
    const auto flacBefore = readBytes (temp.file ("whole.flac"));
    for (const auto& c : cases)
    {
        // The earlier text is written anew for each case, so its survival speaks for that run
        // alone. The other outputs are left alone: they are the input itself, a folder, a device
        // or a path that cannot exist.
        if (c.out == path ("out.wav"))
        {
            ASSERT_TRUE (temp.file ("out.wav").replaceWithText ("earlier"));
        }

        const auto result = runDjdecode (c.in, c.out);
        EXPECT_EQ (result.exitCode, 1) << c.message << "\n" << result.output;
        EXPECT_TRUE (contains (result.output, c.message)) << c.message << "\n" << result.output;
        // The cause has to be the only message, with no extra lines from the reader.
        EXPECT_EQ (countLines (result.output), 1) << result.output;
        if (c.out == path ("out.wav"))
        {
            EXPECT_EQ (temp.file ("out.wav").loadFileAsString(), "earlier") << c.message;
        }
    }

    EXPECT_EQ (readBytes (temp.file ("whole.flac")), flacBefore);
    if (root)
    {
        struct stat info {};
        ASSERT_EQ (::stat (path ("device").toRawUTF8(), &info), 0);
        // Had the tool replaced the node with a regular file, this would fail.
        EXPECT_TRUE (S_ISCHR (info.st_mode));
    }
    // Nothing but the files made above: no temporary file left behind.
    for (const auto& file : temp.get().findChildFiles (juce::File::findFiles, false))
        EXPECT_FALSE (file.getFileName().startsWith (".")) << file.getFullPathName();
}

// in.wav is never created. Exit code 2 with a message about the arguments, and not 1 with "no such
// file", shows that the command line is checked first.
TEST (DjDecodeTool, ArgumentsAreCheckedBeforeAnythingIsRead)
{
    TempFolder temp;
    const auto in = temp.file ("in.wav").getFullPathName();
    const auto out = temp.file ("out.wav").getFullPathName();
    struct Case
    {
        juce::StringArray arguments;
        std::string message;
    };
    const Case cases[] = {
        { {}, "djdecode: IN is required" },
        { { in }, "djdecode: OUT is required" },
        { { in, out, "extra" }, "djdecode: The following argument was not expected: extra" },
        { { "--bogus", in, out }, "djdecode: The following argument was not expected: --bogus" },
    };
    for (const auto& c : cases)
    {
        const auto result = runDjdecode (c.arguments);
        EXPECT_EQ (result.exitCode, 2) << c.message;
        EXPECT_TRUE (contains (result.output, c.message)) << result.output;
    }

    // Help has to succeed although IN and OUT are absent.
    const auto help = runDjdecode (juce::StringArray { "--help" });
    EXPECT_EQ (help.exitCode, 0);
    EXPECT_TRUE (contains (help.output, "--verbose")) << help.output;
    EXPECT_TRUE (contains (help.output, "IN")) << help.output;
}
