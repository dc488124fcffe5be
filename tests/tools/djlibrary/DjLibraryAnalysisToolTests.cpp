// djlibrary's analysis commands on a music folder of tagged FLAC click
// tracks the test encodes, and imports killed at random moments.
#include "support/Signals.h"
#include "support/TemporaryFolder.h"
#include "support/ToolProcess.h"
#include "support/codec/CodecFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <thread>

namespace
{
// Keeps a library and its music in one temporary folder per test, so no test sees the tracks of
// another. The folder member has to stay first, because the two paths after it are initialised
// from it.
struct MusicTool
{
    testkit::TemporaryFolder folder;
    juce::File documents = folder.get().getChildFile ("Documents");
    juce::File music = folder.get().getChildFile ("Music");

    MusicTool()
    {
        documents.createDirectory();
        music.createDirectory();
    }

    // Puts the folder options in front of the command: { "import" } becomes --documents, its path,
    // --music, its path, import. It is separate from run because the test that kills imports
    // starts the process itself.
    juce::StringArray withFolders (juce::StringArray arguments) const
    {
        arguments.insert (0, "--documents");
        arguments.insert (1, documents.getFullPathName());
        arguments.insert (2, "--music");
        arguments.insert (3, music.getFullPathName());
        return arguments;
    }

    // Exit code and the printed lines that are the tool's (tab-separated, and
    // its failures).
    std::pair<int, juce::StringArray> run (const juce::StringArray& arguments, int timeoutMs = 300000)
    {
        const auto result = testkit::runTool (DJLIBRARY_PATH, withFolders (arguments), timeoutMs);
        juce::StringArray lines;
        for (const auto& line : juce::StringArray::fromLines (juce::String::fromUTF8 (result.output.c_str())))
            if (line.contains ("\t") || line.endsWith (": ok") || line.startsWith ("djlibrary: "))
                lines.add (line);
        return { result.exitCode, lines };
    }

    // A tagged FLAC click track.
    void clickTrack (const juce::String& name, double bpm, double seconds, int rate)
    {
        const auto clicks = testkit::drumClickTrack (bpm, rate, (std::size_t) (seconds * rate));
        testkit::Pcm pcm;
        pcm.sampleRate = rate;
        // Every mono sample is pushed twice, which gives interleaved stereo. Clamping comes before
        // scaling, so a peak above 1.0 becomes 32767 and does not leave the 16-bit range.
        for (const float x : clicks)
            for (int c = 0; c < 2; ++c)
                pcm.samples.push_back ((std::int32_t) std::lround (std::clamp (x, -1.0f, 1.0f) * 32767.0f));
        // The title tag equals the file name without its extension, which is what lets the tests
        // look up rows by that name.
        ASSERT_TRUE (testkit::encodeWithFfmpeg (pcm, music.getChildFile (name + ".flac"),
                                                       { "-metadata", "title=" + name, "-metadata", "artist=Click Band",
                                                         "-metadata", "album=Tempi", "-metadata", "genre=Techno" }));
    }
};

// Picks the track rows out of the printed lines and keys them by title. Should two rows have the
// same title, the later one replaces the earlier.
std::map<juce::String, juce::StringArray> rowsByTitle (const juce::StringArray& lines)
{
    std::map<juce::String, juce::StringArray> rows;
    for (const auto& line : lines)
    {
        // The empty quote set makes quotation marks ordinary characters. Empty fields are kept, so
        // a missing value does not shift the columns after it.
        const auto fields = juce::StringArray::fromTokens (line, "\t", "");
        // Seven fields and an id starting with 1: mark a track row. A progress line such as an id
        // followed by fail has two fields and is passed over.
        if (fields.size() == 7 && fields[0].startsWith ("1:"))
            rows[fields[1]] = fields;
    }
    return rows;
}
} // namespace

TEST (DjLibraryAnalysis, ImportInfoAnalyzeReplayAndCancel)
{
    MusicTool tool;
    tool.clickTrack ("Ninety", 90.0, 60.0, 44100);
    tool.clickTrack ("Twenty", 120.0, 60.0, 44100);
    tool.clickTrack ("TwentyEight", 128.0, 60.0, 48000);
    // Has the extension of an audio file but plain text as content, so it is picked up by the
    // import and then fails.
    tool.music.getChildFile ("Broken.flac").replaceWithText ("not audio");

    // A run in which a track failed ends with exit 1 and says which and why.
    const auto [code, lines] = tool.run ({ "import" });
    ASSERT_EQ (code, 1) << lines.joinIntoString ("\n");
    auto rows = rowsByTitle (lines);
    // Builds the full expected line from the id in the row and the path of the file. The import
    // and the later analyze must both print it, word for word.
    const auto saysWhy = [&] (const juce::StringArray& printed) {
        return printed.contains ("djlibrary: " + rows["Broken"][0] + ": " + tool.music.getChildFile ("Broken.flac").getFullPathName()
                                 + ": no reader opens the file (not an audio format the engine reads, or damaged)");
    };
    // Fatal, because the code below indexes into the rows, and asking the map for an absent title
    // would insert an empty one.
    ASSERT_EQ (rows.size(), 4u) << lines.joinIntoString ("\n");
    const std::map<juce::String, int> tempi { { "Ninety", 9000 }, { "Twenty", 12000 }, { "TwentyEight", 12800 } };
    for (const auto& [title, bpm] : tempi)
    {
        SCOPED_TRACE (title);
        const auto& row = rows[title];
        // Tempo is in hundredths of a BPM, so for 120 BPM the values 11999 to 12001 pass.
        EXPECT_NEAR (row[2].getIntValue(), bpm, 1);
        EXPECT_TRUE (row[3].isNotEmpty());           // a key
        EXPECT_GT (row[5].getDoubleValue(), 0.01);   // peak
        const auto status = row[6].getIntValue();
        EXPECT_TRUE (status == 1 || status == 9) << status;
    }
    EXPECT_EQ (rows["Broken"][6], "4");
    EXPECT_TRUE (lines.contains (rows["Broken"][0] + "\tfail")) << lines.joinIntoString ("\n");
    EXPECT_TRUE (saysWhy (lines)) << lines.joinIntoString ("\n");

    // The tags are the rows' descriptive columns.
    const auto [listed, listLines] = tool.run ({ "list" });
    EXPECT_EQ (listed, 0);
    int tagged = 0;
    // The tabs around the text make artist, album and duration match as whole fields. The broken
    // file has none of them, so three of the four tracks count.
    for (const auto& line : listLines)
        tagged += line.contains ("\tClick Band\tTempi\t60.000\t") ? 1 : 0;
    EXPECT_EQ (tagged, 3);

    const auto id = rows["Twenty"][0];
    const auto [infoCode, info] = tool.run ({ "info", id });
    EXPECT_EQ (infoCode, 0);
    ASSERT_GE (info.size(), 6);
    // Stricter than the import check above: 11999 was accepted there, but would not print as
    // 120.00 here.
    EXPECT_EQ (info[0], "bpm\t120.00");
    EXPECT_EQ (info[1], "key\t" + rows["Twenty"][3]);
    EXPECT_NE (info[3], "genre\t0");
    // Sixty seconds at 120 BPM hold 120 beats, so up to five may be missing. The limit of 500 for
    // the first beat equals the length of one beat in milliseconds.
    EXPECT_GE (info[4].fromFirstOccurrenceOf ("\t", false, false).getIntValue(), 115); // beats
    EXPECT_LT (info[5].fromFirstOccurrenceOf ("\t", false, false).getIntValue(), 500); // first beat

    // A replay sends what is stored and queues nothing.
    const auto [replayCode, replay] = tool.run ({ "replay", id });
    EXPECT_EQ (replayCode, 0);
    juce::StringArray kinds;
    // Collects the second field of every line about this track, for example overview from an
    // overview line. The final line is the track row, whose second field is its title, so the
    // expected list ends with the title.
    for (const auto& line : replay)
        if (line.startsWith (id + "\t"))
            kinds.add (line.fromFirstOccurrenceOf ("\t", false, false).upToFirstOccurrenceOf ("\t", false, false));
    EXPECT_EQ (kinds, (juce::StringArray { "tempo", "overview", "grid", "structure", rows["Twenty"][1] }))
        << replay.joinIntoString ("\n");
    EXPECT_TRUE (replay.contains (id + "\toverview\t1200")) << replay.joinIntoString ("\n");

    // The unreadable file analysed again fails again.
    const auto [analyzeCode, analyzed] = tool.run ({ "analyze", rows["Broken"][0] });
    EXPECT_EQ (analyzeCode, 1);
    EXPECT_TRUE (saysWhy (analyzed)) << analyzed.joinIntoString ("\n");
    EXPECT_EQ (rowsByTitle (analyzed)["Broken"][6], "4");
    EXPECT_TRUE (analyzed.contains (rows["Broken"][0] + "\tfail")) << analyzed.joinIntoString ("\n");
    EXPECT_EQ (tool.run ({ "cancel" }).first, 0);
    EXPECT_EQ (tool.run ({ "info", "1:1" }).first, 1);
}

TEST (DjLibraryAnalysis, ImportsKilledAtRandomMomentsResumeCleanly)
{
    MusicTool tool;
    for (int i = 0; i < 3; ++i)
        tool.clickTrack ("Short" + juce::String (i), 120.0 + 4 * i, 4.0, 44100);

    // The fixed seed repeats the same delays on every run. Where in the import a kill lands still
    // depends on the speed of the machine.
    std::mt19937 random (42);
    std::uniform_int_distribution<int> moment (0, 1500);
    // The rounds work on one library without clearing it, so each import starts from whatever the
    // killed one before it left on disk.
    for (int round = 0; round < 20; ++round)
    {
        juce::ChildProcess import;
        juce::StringArray command { DJLIBRARY_PATH };
        command.addArray (tool.withFolders ({ "import" }));
        // With no stream flags the output of the child is not captured, so it cannot stall on a
        // pipe that nobody reads.
        ASSERT_TRUE (import.start (command, 0));
        std::this_thread::sleep_for (std::chrono::milliseconds (moment (random)));
        import.kill();
        import.waitForProcessToFinish (10000);
    }

    // One import left to finish must complete the work and return 0, whatever state the twenty
    // kills produced.
    const auto [code, lines] = tool.run ({ "import" });
    ASSERT_EQ (code, 0);
    const auto rows = rowsByTitle (lines);
    ASSERT_EQ (rows.size(), 3u) << lines.joinIntoString ("\n");
    for (const auto& [title, row] : rows)
    {
        SCOPED_TRACE (title);
        const auto status = row[6].getIntValue();
        EXPECT_TRUE (status == 1 || status == 9) << status;
    }
    const auto [checked, check] = tool.run ({ "check" });
    EXPECT_EQ (checked, 0);
    // Comparing the whole list means each of the three databases has to pass and no further line
    // may be printed.
    EXPECT_EQ (check, (juce::StringArray { "main.db: ok", "tag.db: ok", "history.db: ok" }));
}
