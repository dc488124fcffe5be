#include "support/TemporaryFolder.h"
#include "support/ToolProcess.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

namespace
{
testkit::ToolRun runApplication (const juce::StringArray& arguments)
{
    return testkit::runTool (BRENMARDJ_PATH, arguments, 30000);
}

std::unique_ptr<juce::AudioFormatReader> openWav (const juce::File& file)
{
    if (! file.existsAsFile())
        return nullptr;
    juce::WavAudioFormat wav;
    return std::unique_ptr<juce::AudioFormatReader> (wav.createReaderFor (file.createInputStream().release(), true));
}
} // namespace

TEST (Application, RefusesBadOptionsBeforeItStarts)
{
    testkit::TemporaryFolder folder;
    struct Case
    {
        juce::StringArray arguments;
        std::string message;
    };
    const Case cases[] = {
        { { "--audio-out" }, "--audio-out" },
        { { "--audio-out", folder.file ("missing/out.wav").getFullPathName() }, "its folder does not exist" },
        { { "--audio-out", folder.get().getFullPathName() }, "is a folder" },
        { { "--bogus" }, "--bogus" },
        { { "stray" }, "stray" },
    };
    for (const auto& c : cases)
    {
        const auto result = runApplication (c.arguments);
        EXPECT_EQ (result.exitCode, 2) << c.message << "\n" << result.output;
        EXPECT_NE (result.output.find ("brenmardj: "), std::string::npos) << result.output;
        EXPECT_NE (result.output.find (c.message), std::string::npos) << result.output;
        EXPECT_EQ (result.output.find ("running"), std::string::npos) << result.output;
    }

    const auto help = runApplication ({ "--help" });
    EXPECT_EQ (help.exitCode, 0);
    EXPECT_NE (help.output.find ("--audio-out"), std::string::npos) << help.output;
}

// A recording that is killed still tells its true length: the header's sizes
// are kept up to date while it is written.
TEST (Application, AKilledRecordingIsReadAtItsTrueLength)
{
    testkit::TemporaryFolder folder;
    const auto file = folder.file ("rec.wav");
    juce::ChildProcess process;
    ASSERT_TRUE (process.start (juce::StringArray { BRENMARDJ_PATH, "--headless", "--audio-out", file.getFullPathName() }));

    // Wait for the header to announce more than a second of audio.
    std::int64_t announced = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds (60);
    while (announced < 2 * 44100 && std::chrono::steady_clock::now() < until)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (200));
        if (auto reader = openWav (file))
            announced = reader->lengthInSamples;
    }
    process.kill();
    process.waitForProcessToFinish (10000);
    ASSERT_GE (announced, 2 * 44100) << "the header never told more than two seconds";

    auto reader = openWav (file);
    ASSERT_NE (reader, nullptr);
    const auto inFile = (file.getSize() - 44) / (2 * (std::int64_t) reader->numChannels);
    EXPECT_GT (reader->lengthInSamples, 0);
    EXPECT_LE (reader->lengthInSamples, inFile);
    // At most a second and a half (refresh period plus the writer's queue)
    // behind what reached the disk.
    EXPECT_GE (reader->lengthInSamples, inFile - (std::int64_t) (1.5 * reader->sampleRate));
}

// What the start-up says about the output: a device named on the command
// line must open (alsa-lib's own lines only with --verbose), and an earlier
// take that --audio-out replaces is named.
TEST (Application, StartUpTellsWhereTheAudioGoes)
{
    testkit::TemporaryFolder folder;
    const auto quit = folder.file ("quit.txt");
    ASSERT_TRUE (quit.replaceWithText ("quit\n"));
    const auto earlier = folder.file ("earlier.wav");
    ASSERT_TRUE (earlier.replaceWithText ("an earlier take"));
    struct Case
    {
        juce::StringArray arguments;
        int exitCode;
        std::string says, neverSays;
    };
    const Case cases[] = {
        { { "--audio-device", "nosuch", "--script", quit.getFullPathName() }, 1,
          "brenmardj: ALSA device \"nosuch\" does not open", "ALSA lib" },
        { { "--audio-device", "nosuch", "--verbose", "--script", quit.getFullPathName() }, 1, "ALSA lib", "running" },
        { { "--audio-out", earlier.getFullPathName(), "--script", quit.getFullPathName() }, 0,
          "Audio goes to " + earlier.getFullPathName().toStdString() + " (replacing the file that was there)", "error" },
        { { "--audio-device", "null", "--script", quit.getFullPathName() }, 0, "Audio device: the null output", "iOS" },
    };
    for (const auto& c : cases)
    {
        const auto result = runApplication (c.arguments);
        EXPECT_EQ (result.exitCode, c.exitCode) << result.output;
        EXPECT_NE (result.output.find (c.says), std::string::npos) << result.output;
        EXPECT_EQ (result.output.find (c.neverSays), std::string::npos) << result.output;
    }
}

// Without commands the application opens its window; without a display it
// says so in one line and ends with exit code 1. Bad window options are
// refused before it starts.
TEST (Application, TheWindowNeedsADisplay)
{
    ::unsetenv ("DISPLAY");
    const auto result = runApplication ({ "--audio-device", "null" });
    EXPECT_EQ (result.exitCode, 1) << result.output;
    juce::StringArray lines;
    lines.addLines (juce::String (result.output));
    lines.removeEmptyStrings();
    lines.removeString ("JUCE v" + juce::SystemStats::getJUCEVersion().fromFirstOccurrenceOf ("v", false, false));
    ASSERT_EQ (lines.size(), 1) << result.output;
    EXPECT_TRUE (lines[0].startsWith ("brenmardj: no X display")) << result.output;

    for (const auto& bad : { juce::StringArray { "--screen", "1334" }, juce::StringArray { "--screen", "50x50" },
                             juce::StringArray { "--scale", "9" }, juce::StringArray { "--window", "--headless" } })
        EXPECT_EQ (runApplication (bad).exitCode, 2) << bad.joinIntoString (" ");
}
