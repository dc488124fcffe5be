/*
 * Runs the built djmidi tool as a separate process and checks its exit code and printed lines. The
 * mapping tests feed it CSV files, the bundled ones and a small faulty one, and compare what
 * linesOf() leaves of the output. The last test covers the commands that need the ALSA sequencer.
 */
#include "support/TemporaryFolder.h"
#include "support/ToolProcess.h"

#include <gtest/gtest.h>

namespace
{
testkit::ToolRun runDjmidi (const juce::StringArray& arguments)
{
    return testkit::runTool (DJMIDI_PATH, arguments, 60000);
}

// Drops empty lines and those that begin with "JUCE v", so the counts and whole-line matches in
// the tests see the tool's own output.
juce::StringArray linesOf (const std::string& text)
{
    juce::StringArray lines;
    for (const auto& line : juce::StringArray::fromLines (juce::String (text)))
        if (line.isNotEmpty() && ! line.startsWith ("JUCE v"))
            lines.add (line);
    return lines;
}
} // namespace

TEST (DjMidiTool, BuiltInMappingFilesHaveNoLineErrors)
{
    for (const char* model : { "KZT-410", "KZT-Tiko4", "BRENMAR KZT-Tiko3" })
    {
        const auto file = juce::File (DJ_BUNDLE_FOLDER).getChildFile (juce::String (model) + ".midi.csv");
        const auto run = runDjmidi ({ "map", file.getFullPathName() });
        EXPECT_EQ (run.exitCode, 0) << model << "\n" << run.output;
        const auto lines = linesOf (run.output);
        // Without this count an empty listing would pass the loop below unnoticed.
        EXPECT_GT (lines.size(), 30) << model;
        for (const auto& line : lines)
            EXPECT_TRUE (line.startsWith ("in ") || line.startsWith ("out ")) << model << ": " << line;
        EXPECT_TRUE (lines.contains ("in  900B deck 1 PlayPause Button")) << model;
        EXPECT_TRUE (lines.contains ("out 910B deck 2 PlayPause Button")) << model;
    }
}

TEST (DjMidiTool, PrintsElementsAndLineErrorsAndFailsOnARefusedLine)
{
    testkit::TemporaryFolder folder;
    const auto file = folder.file ("Mine.midi.csv");
    file.replaceWithText ("@file,1,Mine\n"
                          "Play,,Buton,903C,,,,,,,,,,RO;Blink=250,\n"
                          "Cue,,Button,903C,,,,,,,,,,,\n"
                          "Pad,,Pad,,9040,,,,,,,,,,\n");
    auto run = runDjmidi ({ "map", file.getFullPathName(), "--device", "KZT-PV" });
    EXPECT_EQ (run.exitCode, 1) << run.output;
    const auto lines = linesOf (run.output);
    EXPECT_TRUE (lines.contains ("in  903C deck 0 Play Button RO;Blink=250;")) << run.output;
    EXPECT_TRUE (lines.contains ("in  9040 deck 1 Pad KztPvPad")) << run.output;
    EXPECT_TRUE (lines.contains (file.getFullPathName() + ":2: unknown type \"Buton\": read as Button")) << run.output;
    EXPECT_TRUE (lines.contains (file.getFullPathName() + ":3: input of deck 0 refused: key 903C is held by a read-only element"))
        << run.output;

    // Altered lines alone do not fail.
    file.replaceWithText ("@file,1,Mine\nPlay,,Buton,903C,,,,,,,,,,,\n");
    run = runDjmidi ({ "map", file.getFullPathName() });
    EXPECT_EQ (run.exitCode, 0) << run.output;
    // A missing file argument gives 2, apart from the 1 of a refused line.
    EXPECT_EQ (runDjmidi ({ "map" }).exitCode, 2);
}

TEST (DjMidiTool, WithoutASequencerListMonitorAndSendSaySoAndFail)
{
    if (juce::File ("/dev/snd/seq").exists())
        GTEST_SKIP() << "ALSA sequencer present: the failure is not reproducible here";
    for (const auto& arguments : { juce::StringArray ("list"), juce::StringArray ({ "monitor", "KZT-410" }),
                                   juce::StringArray ({ "send", "KZT-410", "90", "0B", "7F" }) })
    {
        const auto run = runDjmidi (arguments);
        EXPECT_EQ (run.exitCode, 1) << arguments.joinIntoString (" ") << "\n" << run.output;
        const auto lines = linesOf (run.output);
        ASSERT_EQ (lines.size(), 1) << run.output;
        EXPECT_TRUE (lines[0].contains ("ALSA sequencer unavailable")) << lines[0];
    }
}
