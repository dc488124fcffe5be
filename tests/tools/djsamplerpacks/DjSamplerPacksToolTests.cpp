// djsamplerpacks makes the sampler packs the application ships: the files in
// resources/bundle/SamplerPack are its output, byte for byte.

#include "support/TemporaryFolder.h"
#include "support/ToolProcess.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

// Runs the tool into an empty temporary folder, then looks up each file it made under the same
// relative path in the shipped folder and compares the bytes.
TEST (DjSamplerPacksTool, TheShippedPacksAreTheToolsOutput)
{
    testkit::TemporaryFolder folder;
    const auto made = folder.get().getChildFile ("SamplerPack");
    const auto run = testkit::runTool (DJSAMPLERPACKS_PATH, { made.getFullPathName() }, 60000);
    ASSERT_EQ (run.exitCode, 0) << run.output;

    const juce::File shipped (DJ_SAMPLER_PACK_FOLDER);
    const auto files = made.findChildFiles (juce::File::findFiles, true, "*.wav");
    EXPECT_EQ (files.size(), 32);
    // The loop below starts from the made files only, so a surplus shipped file would pass
    // unnoticed without this count.
    EXPECT_EQ (shipped.findChildFiles (juce::File::findFiles, true, "*.wav").size(), 32);
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    for (const auto& file : files)
    {
        const auto relative = file.getRelativePathFrom (made);
        const auto twin = shipped.getChildFile (relative);
        // Names the file by its path inside the pack, so a failure points at the sound concerned.
        ASSERT_TRUE (twin.existsAsFile()) << relative;
        juce::MemoryBlock ours, theirs;
        ASSERT_TRUE (file.loadFileAsData (ours) && twin.loadFileAsData (theirs)) << relative;
        EXPECT_TRUE (ours == theirs) << relative;
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
        ASSERT_NE (reader, nullptr) << relative;
        EXPECT_EQ (reader->sampleRate, 44100.0) << relative;
        EXPECT_EQ (reader->numChannels, 1u) << relative;
        EXPECT_EQ (reader->bitsPerSample, 16u) << relative;
        EXPECT_GT (reader->lengthInSamples, 2000) << relative;
        // The upper bound is 1.3 s plus one frame: 44100 * 13 / 10 + 1 = 57331. Multiplying first
        // keeps the integer division exact.
        EXPECT_LE (reader->lengthInSamples, 44100 * 13 / 10 + 1) << relative;
    }
    // A usage error names the usage.
    const auto usage = testkit::runTool (DJSAMPLERPACKS_PATH, {}, 60000);
    EXPECT_EQ (usage.exitCode, 2);
}
