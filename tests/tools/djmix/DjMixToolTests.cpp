#include "support/ToolProcess.h"
// djmix as a user runs it: options, script errors by line, and a mix of
// two decks written as a WAV file by the offline device.
#include "Audio/AudioSource/paging/PagingTestSupport.h"

#include "support/Signals.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
constexpr int kRate = 44100;

testkit::ToolRun runDjmix (const juce::StringArray& arguments)
{
    return testkit::runTool (DJMIX_PATH, arguments, 300000);
}

juce::AudioBuffer<float> readWav (const juce::File& file, double& rate)
{
    juce::AudioBuffer<float> audio;
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (file.createInputStream().release(), true));
    if (reader == nullptr)
        return audio;
    rate = reader->sampleRate;
    audio.setSize (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    return audio;
}

juce::File writeScript (const testfiles::TempFolder& folder, const juce::String& text)
{
    auto file = folder.file ("mix.txt");
    file.replaceWithText (text);
    return file;
}

TEST (DjMixTool, HelpListsEveryCommand)
{
    const auto result = runDjmix ({ "--help" });
    EXPECT_EQ (result.exitCode, 0);
    for (const char* command : { "load", "play", "pause", "tempo", "mastertempo", "bend", "slope", "scratch",
                                 "stopscratch", "vinylrates", "vinyl", "launch", "stop", "switch", "route", "cue" })
        EXPECT_NE (result.output.find (std::string ("  ") + command), std::string::npos) << command;
}

TEST (DjMixTool, BadOptionsExitWithTwo)
{
    testfiles::TempFolder folder;
    const auto script = writeScript (folder, "0 deck1 play\n");
    const auto out = folder.file ("out.wav").getFullPathName();
    for (const auto& arguments : { juce::StringArray { script.getFullPathName(), out, "--bogus" },
                                   juce::StringArray { script.getFullPathName(), out, "--block", "12x" },
                                   juce::StringArray { script.getFullPathName(), out, "--length-ms", "ten" },
                                   juce::StringArray { script.getFullPathName() } })
        EXPECT_EQ (runDjmix (arguments).exitCode, 2) << arguments.joinIntoString (" ");
}

TEST (DjMixTool, ABadLineFailsWithItsNumber)
{
    testfiles::TempFolder folder;
    const auto out = folder.file ("out.wav");
    const struct
    {
        const char* script;
        const char* line;
    } cases[] = {
        { "# a mix\n0 deck1 play\n\n100 deck3 play\n", "line 4" },
        { "0 deck1 play\n5 deck1 tempo fast\n", "line 2" },
        { "0 deck2 jump 10\n", "line 1" },
        { "0 deck1 vinylrates 1\n", "line 1" },
        { "x deck1 play\n", "line 1" },
        { "0 deck1 mastertempo maybe\n", "line 1" },
        { "0 sampler fly 1\n", "line 1" },
        { "0 deck1 play\n0 sampler route 0 1\n", "line 2" },
        { "0 sampler launch 17\n", "line 1" },
        { "0 sampler load 1 7 /nowhere.wav\n", "line 1" },
    };
    for (const auto& c : cases)
    {
        const auto script = writeScript (folder, c.script);
        const auto result = runDjmix ({ script.getFullPathName(), out.getFullPathName() });
        EXPECT_EQ (result.exitCode, 1) << c.script;
        EXPECT_NE (result.output.find (c.line), std::string::npos) << result.output;
        EXPECT_FALSE (out.exists());
    }
}

TEST (DjMixTool, TwoDecksSumOnTheOfflineDevice)
{
    testfiles::TempFolder folder;
    const auto low = pagingtest::writeTrack (folder, "low.wav", pagingtest::FileKind::wav, kRate,
                                             pagingtest::sineSamples (3 * kRate, kRate, 440.0, 0.3));
    const auto high = pagingtest::writeTrack (folder, "high.flac", pagingtest::FileKind::flac, kRate,
                                              pagingtest::sineSamples (3 * kRate, kRate, 1000.0, 0.3));
    const auto script = writeScript (folder, "# two decks\n"
                                             "0 deck1 load " + low.getFullPathName() + "\n"
                                             "0 deck2 load " + high.getFullPathName() + "\n"
                                             "0 deck1 tempo 0.06\n"
                                             "0 deck1 play\n"
                                             "1000 deck2 play\n");
    const auto out = folder.file ("mix.wav");
    const auto result = runDjmix ({ script.getFullPathName(), out.getFullPathName(), "--length-ms", "2000" });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    double rate = 0;
    const auto audio = readWav (out, rate);
    EXPECT_EQ (rate, kRate);
    ASSERT_EQ (audio.getNumSamples(), 2 * kRate);

    // First second: deck 1 alone at 466.4 Hz; second second: both.
    const float* left = audio.getReadPointer (0);
    EXPECT_NEAR (testkit::peakFrequency (left + 4096, 32768, kRate), 466.4, 0.5);
    const double both = testkit::rmsDb (left + kRate + 4096, 32768);
    const double alone = testkit::rmsDb (left + 4096, 32768);
    EXPECT_NEAR (both - alone, 3.0, 0.5);
}

TEST (DjMixTool, WithoutALengthItStopsWhenTheDecksFallSilent)
{
    testfiles::TempFolder folder;
    const auto track = pagingtest::writeTrack (folder, "a.wav", pagingtest::FileKind::wav, kRate,
                                               pagingtest::sineSamples (kRate, kRate, 440.0, 0.3));
    const auto script = writeScript (folder, "0 deck1 load " + track.getFullPathName() + "\n0 deck1 play\n"
                                             "500 deck1 pause\n");
    const auto out = folder.file ("mix.wav");
    const auto result = runDjmix ({ script.getFullPathName(), out.getFullPathName() });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    double rate = 0;
    const auto audio = readWav (out, rate);
    EXPECT_NEAR (audio.getNumSamples(), kRate / 2, 2 * 512);
}

TEST (DjMixTool, SamplerClipsAreLaunchedRoutedAndStopped)
{
    testfiles::TempFolder folder;
    const auto clip = pagingtest::writeTrack (folder, "clip.wav", pagingtest::FileKind::wav, kRate,
                                              pagingtest::sineSamples (kRate, kRate, 660.0, 0.3));
    const auto script = writeScript (folder, "0 sampler load 3 1 " + clip.getFullPathName() + "\n"
                                             "500 sampler launch 3\n"
                                             "1000 sampler route 3 1\n"
                                             "1500 sampler stop 3\n");
    const auto out = folder.file ("mix.wav");
    const auto result = runDjmix ({ script.getFullPathName(), out.getFullPathName(), "--length-ms", "2000" });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    double rate = 0;
    const auto audio = readWav (out, rate);
    ASSERT_EQ (audio.getNumSamples(), 2 * kRate);
    const float* left = audio.getReadPointer (0);
    EXPECT_LT (testkit::rmsDb (left, kRate / 2 - 1024), -90.0);
    // Heard on either master-out pair, then silent after the stop's fade.
    EXPECT_NEAR (testkit::peakFrequency (left + kRate / 2 + 2048, 16384, kRate), 660.0, 1.0);
    EXPECT_NEAR (testkit::peakFrequency (left + kRate + 2048, 16384, kRate), 660.0, 1.0);
    EXPECT_LT (testkit::rmsDb (left + 3 * kRate / 2 + 2048, kRate / 2 - 2048), -90.0);
}

} // namespace
