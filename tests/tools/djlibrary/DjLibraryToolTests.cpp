/*
 * Runs the program at DJLIBRARY_PATH on a throwaway documents folder and checks exit codes,
 * printed lines and what is left on disk. Each command is a process of its own, so one command
 * sees the work of another only through the database files, and the order of commands within a
 * test matters. Several tests hold a table of arguments with expected results and run it from top
 * to bottom. Others prepare the library from outside first, by planting a damaged or foreign
 * main.db or by inserting rows through LBDBManager, and let go of the files before the tool
 * starts.
 */
#include "Source/ComLib/DB/main/LBDBManager.h"
#include "Source/Platform/MediaLibrary/MediaLibrary.h"
#include "support/TemporaryFolder.h"
#include "support/ToolProcess.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace
{
// The library's files, a documents folder and the tool run on them.
struct LibraryTool
{
    // Declared before documents, which is initialised from it.
    testkit::TemporaryFolder folder { testkit::TemporaryFolder::Backing::memory };
    juce::File documents = folder.get().getChildFile ("Documents");

    LibraryTool() { documents.createDirectory(); }

    // Exit code and the printed lines (without the framework's banner of
    // debug builds).
    std::pair<int, juce::StringArray> run (juce::StringArray arguments)
    {
        // The folder option goes in front of everything a test passes, so options such as --today
        // follow it and still come before the command.
        arguments.insert (0, "--documents");
        arguments.insert (1, documents.getFullPathName());
        const auto result = testkit::runTool (DJLIBRARY_PATH, arguments, 60000);
        juce::StringArray lines;
        // Nothing but blank lines and the banner is dropped, so an empty expected list means that
        // the command printed nothing else.
        for (const auto& line : juce::StringArray::fromLines (juce::String::fromUTF8 (result.output.c_str())))
            if (line.isNotEmpty() && ! line.startsWith ("JUCE v"))
                lines.add (line);
        return { result.exitCode, lines };
    }

    // Writes a silent 16-bit stereo WAV without tags, which is why the tests expect the file name
    // without its extension as title. The writer is destroyed on return, so the file is complete
    // when the caller gets it.
    juce::File writeTrack (const juce::String& name, double seconds)
    {
        const auto file = documents.getChildFile ("Files").getChildFile (name);
        file.getParentDirectory().createDirectory();
        juce::WavAudioFormat wav;
        // The writer takes over the released stream and deletes it.
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (file.createOutputStream().release(), 44100.0, 2, 16, {}, 0));
        juce::AudioBuffer<float> silence (2, (int) (seconds * 44100));
        // A new AudioBuffer has undefined content, so the silence has to be made explicitly.
        silence.clear();
        writer->writeFromAudioSampleBuffer (silence, 0, silence.getNumSamples());
        return file;
    }
};

using Lines = juce::StringArray;
} // namespace

// The steps build on each other: ids 7:1 and 7:2 come from the first, the playlist number 1 from
// the one that creates it. Inserting or reordering steps changes what the later ones should print.
TEST (DjLibraryTool, TracksPlaylistsAndHistoryRoundTrip)
{
    LibraryTool tool;
    const auto a = tool.writeTrack ("O'Neil.wav", 1.0);
    const auto b = tool.writeTrack ("b.wav", 0.5);

    struct Step
    {
        juce::StringArray arguments;
        int exitCode;
        Lines lines;
    };
    // The title holds a tab, a line break, a backslash and SQL text. It has to be stored as plain
    // data and printed with the control characters escaped, so that a row stays on one line with
    // its columns intact. The playlist starts as 7:1, 7:2, 7:1. Moving entry 3 to position 1 gives
    // 7:1, 7:1, 7:2, and removing 7:1 takes out both copies, leaving a count of 1. The history
    // keeps the order of playing, 7:2 before 7:1, and --today makes its date independent of the
    // clock.
    const Step steps[] = {
        { { "add", a.getFullPathName(), b.getFullPathName() }, 0, { "7:1\t" + a.getFullPathName(), "7:2\t" + b.getFullPathName() } },
        { { "title", "7:2", "tab\there\nx\\ '; DROP TABLE main;--" }, 0, {} },
        { { "list" }, 0, { "7:1\tO'Neil\t\t\t1.000\t/Documents/Files/O'Neil.wav",
                           "7:2\ttab\\there\\nx\\\\ '; DROP TABLE main;--\t\t\t0.500\t/Documents/Files/b.wav" } },
        { { "playlist", "new", "Warm-up" }, 0, { "1" } },
        { { "playlist", "add", "1", "7:1", "7:2", "7:1" }, 0, {} },
        { { "playlist", "move", "1", "3", "1" }, 0, {} },
        { { "playlist", "show", "1" }, 0, { "1\t7:1\tO'Neil", "2\t7:1\tO'Neil", "3\t7:2\ttab\\there\\nx\\\\ '; DROP TABLE main;--" } },
        { { "playlist", "remove", "1", "7:1" }, 0, {} },
        { { "playlists" }, 0, { "1\t1\tWarm-up" } },
        { { "--today", "2024-03-07", "played", "7:2" }, 0, {} },
        { { "--today", "2024-03-07", "played", "7:1" }, 0, {} },
        { { "history", "2024-03-07" }, 0, { "7:2\ttab\\there\\nx\\\\ '; DROP TABLE main;--", "7:1\tO'Neil" } },
        { { "remove", a.getFullPathName() }, 0, {} },
        { { "list" }, 0, { "7:2\ttab\\there\\nx\\\\ '; DROP TABLE main;--\t\t\t0.500\t/Documents/Files/b.wav" } },
        { { "check" }, 0, { "main.db: ok", "tag.db: ok", "history.db: ok" } },
    };
    for (const auto& step : steps)
    {
        const auto [code, lines] = tool.run (step.arguments);
        // These checks are not fatal, so the remaining steps still run after a mismatch. Read the
        // first failure first, since later ones may follow from it.
        EXPECT_EQ (code, step.exitCode) << step.arguments.joinIntoString (" ");
        EXPECT_EQ (lines, step.lines) << step.arguments.joinIntoString (" ") << "\n" << lines.joinIntoString ("\n");
    }
}

TEST (DjLibraryTool, ErrorsAreOneLineWithExitOneAndUsageTwo)
{
    LibraryTool tool;
    const auto a = tool.writeTrack ("a.wav", 0.2);
    // The cases need one track, 7:1, and one playlist, number 1, which stays empty. That is why
    // moving its entry 1 is already past the end.
    ASSERT_EQ (tool.run ({ "add", a.getFullPathName() }).first, 0);
    ASSERT_EQ (tool.run ({ "playlist", "new", "one" }).first, 0);

    struct Case
    {
        juce::StringArray arguments;
        int exitCode;
    };
    // Exit code 1 is for a well-formed request the library cannot carry out, and 2 for arguments
    // that cannot be understood: 7:99 is a proper id without a track, while seven:1 is no id at
    // all.
    const Case cases[] = {
        { { "add", a.getFullPathName() }, 1 },                    // already there
        { { "remove", "/no/such/file.wav" }, 1 },
        { { "title", "7:99", "x" }, 1 },
        { { "playlist", "add", "1", "7:99" }, 1 },
        { { "playlist", "move", "1", "1", "2" }, 1 },             // past the end
        { { "title", "seven:1", "x" }, 2 },
        { { "--today", "yesterday", "list" }, 2 },
        { { "bogus" }, 2 },
    };
    for (const auto& c : cases)
    {
        const auto [code, lines] = tool.run (c.arguments);
        EXPECT_EQ (code, c.exitCode) << c.arguments.joinIntoString (" ");
        // Exactly one line, so neither a silent failure nor a longer usage text passes.
        EXPECT_EQ (lines.size(), 1) << c.arguments.joinIntoString (" ") << "\n" << lines.joinIntoString ("\n");
    }
}

TEST (DjLibraryTool, ADamagedMainFileIsReportedAndLeftAlone)
{
    LibraryTool tool;
    const auto database = tool.documents.getChildFile (".BrenmarDJ/DB");
    // The tool has not run yet in this test, so the database folder has to be made by hand before
    // a file can be planted in it.
    database.createDirectory();
    const juce::String noise = "this is not a database, only some text that fills the first page of the file";
    database.getChildFile ("main.db").replaceWithText (noise);

    const auto [code, lines] = tool.run ({ "check" });
    EXPECT_EQ (code, 1);
    // A bad main file must not stop the check: the tag database is still examined and reported.
    EXPECT_TRUE (lines.contains ("tag.db: ok")) << lines.joinIntoString ("\n");
    EXPECT_EQ (tool.run ({ "list" }).first, 1);
    // Read after both commands, so neither check nor list may have repaired, replaced or emptied
    // the file.
    EXPECT_EQ (database.getChildFile ("main.db").loadFileAsString(), noise);
}

// Unlike plain noise, this main.db is a valid SQLite file that opens without trouble. Only the
// columns of its table show that it does not belong to the library.
TEST (DjLibraryTool, AMainTableOfAForeignLayoutIsRefusedAndLeftByteIdentical)
{
    LibraryTool tool;
    const auto database = tool.documents.getChildFile (".BrenmarDJ/DB");
    database.createDirectory();
    const auto main = database.getChildFile ("main.db");
    {
        sqlite3* raw = nullptr;
        ASSERT_EQ (sqlite3_open (main.getFullPathName().toRawUTF8(), &raw), SQLITE_OK);
        ASSERT_EQ (sqlite3_exec (raw, "CREATE TABLE main(id INTEGER PRIMARY KEY, payload TEXT);"
                                      "INSERT INTO main VALUES (1, 'kept as it is')", nullptr, nullptr, nullptr), SQLITE_OK);
        // Closed before the bytes are read below, so the snapshot is the finished file and no open
        // connection holds it while the tool runs.
        sqlite3_close (raw);
    }
    juce::MemoryBlock before;
    ASSERT_TRUE (main.loadFileAsData (before));

    for (const auto& arguments : { juce::StringArray { "list" }, juce::StringArray { "check" } })
    {
        const auto [code, lines] = tool.run (arguments);
        EXPECT_EQ (code, 1) << arguments[0];
        // Just list is held to a single line, because check also reports on the other databases.
        if (arguments[0] == "list")
        {
            EXPECT_EQ (lines.size(), 1) << lines.joinIntoString ("\n");
        }
        EXPECT_TRUE (lines.joinIntoString ("\n").contains ("main.db: the table main is not a library table")) << lines.joinIntoString ("\n");
    }
    juce::MemoryBlock after;
    ASSERT_TRUE (main.loadFileAsData (after));
    EXPECT_TRUE (after == before);
    // In write-ahead mode SQLite puts changes into this side file first, so comparing the bytes of
    // main.db alone could miss a write.
    EXPECT_FALSE (database.getChildFile ("main.db-wal").exists());
}

TEST (DjLibraryTool, AddRefusesAFileNoReaderOpensAtOnceWithItsReason)
{
    LibraryTool tool;
    const auto good = tool.writeTrack ("good.wav", 0.2);
    // Lies in the Files folder that writeTrack has just created.
    const auto text = tool.documents.getChildFile ("Files/notes.flac");
    ASSERT_TRUE (text.replaceWithText ("not audio at all"));
    // The good file comes first on purpose: if files were registered one by one, it would already
    // be in the library when the second is refused.
    const auto [code, lines] = tool.run ({ "add", good.getFullPathName(), text.getFullPathName() });
    EXPECT_EQ (code, 1);
    // Fatal because the next check reads the first line.
    ASSERT_EQ (lines.size(), 1);
    EXPECT_TRUE (lines[0].contains ("notes.flac: no reader opens the file")) << lines[0];
    // Nothing was registered, not even the good file before it.
    EXPECT_EQ (tool.run ({ "list" }).second, Lines());
}

TEST (DjLibraryTool, AnalyzeOfADeletedFileFailsSayingWhichAndWhy)
{
    LibraryTool tool;
    const auto gone = tool.writeTrack ("gone.wav", 0.5);
    ASSERT_EQ (tool.run ({ "add", gone.getFullPathName() }).first, 0);
    // Deleted after adding, so the library still has the row for 7:1 and the id is accepted. The
    // failure can then come only from the missing file.
    ASSERT_TRUE (gone.deleteFile());
    const auto [code, lines] = tool.run ({ "analyze", "7:1" });
    EXPECT_EQ (code, 1);
    EXPECT_TRUE (lines.contains ("djlibrary: 7:1: " + gone.getFullPathName() + ": no such file")) << lines.joinIntoString ("\n");
}

// Run as another user (root may write whatever the modes say) on a library
// whose files and folders nobody may write.
TEST (DjLibraryTool, AReadOnlyLibraryCanBeListed)
{
    // Both conditions are needed: changing to another user takes root, and setpriv is what makes
    // the change.
    if (::geteuid() != 0 || ! juce::File ("/usr/bin/setpriv").existsAsFile())
        GTEST_SKIP() << "needs root and setpriv to run the tool as another user";
    LibraryTool tool;
    const auto a = tool.writeTrack ("a.wav", 0.3);
    ASSERT_EQ (tool.run ({ "add", a.getFullPathName() }).first, 0);
    // Changes the modes of a whole tree. The path is quoted because it goes through a shell.
    const auto each = [] (const juce::File& root, const char* mode) {
        std::system (("chmod -R " + juce::String (mode) + " " + root.getFullPathName().quoted()).toRawUTF8());
    };
    // The folders above must let the other user through.
    for (auto folder = tool.documents; folder.getFullPathName() != "/"; folder = folder.getParentDirectory())
        if (folder.isAChildOf (tool.folder.get().getParentDirectory()))
            ::chmod (folder.getFullPathName().toRawUTF8(), 0755);
    // Takes write permission from everyone and gives read permission to everyone. The capital X
    // adds the execute bit to folders, which is needed to enter them, but not to plain files.
    each (tool.documents, "a-w,a+rX");
    // Goes to runTool directly, since the run method can only start the tool itself. Clearing the
    // supplementary groups keeps the process from gaining access through a group of root.
    const auto result = testkit::runTool ("/usr/bin/setpriv",
                                          { "--reuid=65534", "--regid=65534", "--clear-groups", DJLIBRARY_PATH, "--documents",
                                            tool.documents.getFullPathName(), "list" },
                                          60000);
    // Restored before the expectations, so the tree is writable again for its owner whatever they
    // find.
    each (tool.documents, "u+w");
    EXPECT_EQ (result.exitCode, 0) << result.output;
    EXPECT_TRUE (juce::String (result.output).contains ("7:1\ta\t")) << result.output;
}

TEST (DjLibraryTool, BrowseListsSectionedAndSortedAsTheBrowserShowsThem)
{
    LibraryTool tool;
    const auto a = tool.writeTrack ("zebra.wav", 205.0 / 60.0);
    const auto b = tool.writeTrack ("Alpha.wav", 0.5);
    const auto c = tool.writeTrack ("9 lives.wav", 0.25);
    // Ids follow the order of the arguments and not the alphabet: zebra is 7:1, Alpha 7:2 and 9
    // lives 7:3. A listing in id order would therefore fail the sorted steps.
    ASSERT_EQ (tool.run ({ "add", a.getFullPathName(), b.getFullPathName(), c.getFullPathName() }).first, 0);
    // Exists but stays empty, so browsing its tracks must succeed and print nothing.
    const auto music = tool.folder.get().getChildFile ("Music");
    music.createDirectory();

    struct Step
    {
        juce::StringArray arguments;
        Lines lines;
    };
    // By title the section is the capital first letter, zebra under Z, and a title starting with a
    // digit goes under # behind the letters. Descending order turns the whole list round, with #
    // in front. By duration the tracks come as 0.25, 0.5 and about 3.4 seconds. Without sorting
    // there is one section, ALL, and the search for ALP finds Alpha regardless of case.
    const Step steps[] = {
        { { "browse", "files" }, { "A\t7:2\tAlpha\t", "Z\t7:1\tzebra\t", "#\t7:3\t9 lives\t" } },
        { { "browse", "files", "--sort", "title", "--desc" }, { "#\t7:3\t9 lives\t", "Z\t7:1\tzebra\t", "A\t7:2\tAlpha\t" } },
        // 0 s and 3 s share the section of minute 0.
        { { "browse", "files", "--sort", "duration" }, { "00:00\t7:3\t9 lives\t", "00:00\t7:2\tAlpha\t", "00:00\t7:1\tzebra\t" } },
        { { "browse", "files", "--sort", "none", "--search", "ALP" }, { "ALL\t7:2\tAlpha\t" } },
        { { "--music", music.getFullPathName(), "browse", "tracks" }, {} },
        // The shipped demo tracks, as the generator analysed them.
        { { "demo" }, { "8:1\tDemo Track 1\t12200\tAm\t/Documents/Files/Demo Track 1_01.mp3",
                        "8:2\tDemo Track 2\t12600\tC\t/Documents/Files/Demo Track 2_01.mp3",
                        "8:3\tSteady Rise\t12400\tEm\t/Documents/Files/Steady Rise - Brenmar Generator.mp3",
                        "8:4\tLow Tide\t11800\tF\t/Documents/Files/Low Tide - Brenmar Generator.mp3" } },
    };
    for (const auto& step : steps)
    {
        const auto [code, lines] = tool.run (step.arguments);
        EXPECT_EQ (code, 0) << step.arguments.joinIntoString (" ");
        EXPECT_EQ (lines, step.lines) << step.arguments.joinIntoString (" ") << "\n" << lines.joinIntoString ("\n");
    }
}

TEST (DjLibraryTool, RelatedListsTheTrackSharingArtistGenreTempoAndKeyFirst)
{
    LibraryTool tool;
    const auto music = tool.folder.get().getChildFile ("Music");
    music.createDirectory();
    struct Track
    {
        const char* file;
        const char* artist;
        const char* genre;
        std::int32_t bpm;
        const char* key;
    };
    // The match equals the base in all four properties, near is 1 BPM away with another key and
    // artist, and rock shares nothing with it. In the table rock stands before near, so a result
    // in table order would fail.
    const Track tracks[] = {
        { "base.wav", "Alpha", "Deep House", 12800, "8A" },  { "match.wav", "Alpha", "Deep House", 12800, "8A" },
        { "rock.wav", "Gamma", "Rock", 9000, "3B" },          { "near.wav", "Beta", "Tech House", 12900, "9A" },
    };
    // Tagged files in the music folder, and the library's rows of their
    // analysis (tempo and key).
    {
        const auto database = tool.documents.getChildFile (".BrenmarDJ/DB");
        database.createDirectory();
        // Lives in this block so that its hold on the database files ends before the tool opens
        // them.
        db::LBDBManager library (database, db::LibraryNotifier::silentPoster());
        for (const auto& track : tracks)
        {
            juce::StringPairArray tags;
            // The title is the file name up to the first dot, so base.wav gets the title base.
            tags.set (juce::WavAudioFormat::riffInfoTitle, juce::String (track.file).upToFirstOccurrenceOf (".", false, false));
            tags.set (juce::WavAudioFormat::riffInfoArtist, track.artist);
            tags.set (juce::WavAudioFormat::riffInfoGenre, track.genre);
            juce::WavAudioFormat wav;
            std::unique_ptr<juce::AudioFormatWriter> writer (
                wav.createWriterFor (music.getChildFile (track.file).createOutputStream().release(), 44100.0, 2, 16, tags, 0));
            juce::AudioBuffer<float> silence (2, 4410);
            silence.clear();
            writer->writeFromAudioSampleBuffer (silence, 0, silence.getNumSamples());

            // Carries tempo and key but no title, artist or genre. Those come from the file tags,
            // so the expected output below needs both sources joined.
            db::LBDBData row;
            // The id is derived from the file name alone. This ties the row to the file in the
            // music folder, and the two would not meet if the names differed.
            row.uniqueID = db::LBDBData::formatUniqueID (platform::MediaLibrary::persistentIdFor (track.file));
            row.audioType = db::kAudioTypeMusicLibrary;
            row.bpm = track.bpm;
            row.key = track.key;
            row.analyzed = true;
            row.analyzeStatus = db::kStatusAnalysed;
            ASSERT_TRUE (library.insert (db::kTableMain, row, false));
        }
        // A recording just like the base is never suggested.
        db::LBDBData recording;
        // Has the tempo and key of the base, so it would compete for a top place if recordings
        // were considered.
        recording.uniqueID = "1";
        recording.audioType = db::kAudioTypeRecording;
        recording.filePath = "/Documents/Recording/take.wav";
        recording.bpm = 12800;
        recording.key = "8A";
        recording.analyzeStatus = db::kStatusAnalysed;
        ASSERT_TRUE (library.insert (db::kTableMain, recording, false));
    }
    // Rebuilds the id as the tool prints it, so the expectations hold no fixed numbers.
    const auto id = [] (const char* file) { return "1:" + juce::String (platform::MediaLibrary::persistentIdFor (file)); };

    const auto [code, lines] = tool.run ({ "related", id ("base.wav"), "--music", music.getFullPathName() });
    EXPECT_EQ (code, 0);
    // The base itself must not appear among its own suggestions. Tempo is stored in hundredths and
    // printed with two decimals, so 12900 becomes 129.00.
    EXPECT_EQ (lines, (Lines { "1\t" + id ("match.wav") + "\tmatch\tAlpha\t128.00\t8A",
                               "2\t" + id ("near.wav") + "\tnear\tBeta\t129.00\t9A",
                               "3\t" + id ("rock.wav") + "\trock\tGamma\t90.00\t3B" }))
        << lines.joinIntoString ("\n");
    // An id that none of the rows was given must fail with exit code 1, not return an empty list
    // with success.
    EXPECT_EQ (tool.run ({ "related", "1:12345", "--music", music.getFullPathName() }).first, 1);
}
