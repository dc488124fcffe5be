/*
 * Runs the djanalyze program as a separate process on generated tracks and checks its exit code,
 * its output lines and the files it leaves. Most tests write a WAV file, call runDjanalyze, drop
 * the banner with linesOf and split a line into fields. Two tests also read the stored analysis
 * files back through CMusicAnalyzeFile, to compare them with what was printed. One test calls
 * describeNoPhrases directly, without a process. Each test that needs files works in its own
 * temporary folder.
 */
#include "DjAnalyzeTestSupport.h"

#include "support/TemporaryFolder.h"
#include "support/codec/CodecFixtures.h"
#include "support/ToolProcess.h"

#include "Source/analysis/Files/CMusicAnalyzeFile.h"
#include "tools/djanalyze/TrackBeatAnalysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <thread>

using namespace djanalyzetest;

namespace
{
testkit::ToolRun runDjanalyze (const juce::StringArray& arguments)
{
    return testkit::runTool (DJANALYZE_PATH, arguments, 120000);
}

std::vector<std::string> linesOf (const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in (text);
    // rfind with position 0 can match only at the start, so this is a "starts with" test. A final
    // newline adds no empty line: "a\nb\n" gives two lines.
    for (std::string line; std::getline (in, line);)
        if (line.rfind ("JUCE v", 0) != 0) // the library's banner of debug builds
            lines.push_back (line);
    return lines;
}

// The copy is not resampled from the original: the same click pattern is generated afresh at the
// second rate. Both files go to one run, and the lines are expected in the order of the arguments.
TEST (DjAnalyzeTool, ConvertedCopiesGiveTheTempoAndBeatsOfTheOriginals)
{
    testkit::TemporaryFolder temp;
    struct Case
    {
        double bpm;
        int original, copy;
    };
    for (const auto& c : { Case { 120.0, 44100, 22050 }, Case { 127.5, 48000, 96000 } })
    {
        const auto original = temp.file ("original.wav");
        const auto copy = temp.file ("copy.wav");
        // Sixty seconds at either rate, for example 60 * 44100 = 2646000 samples, so both files
        // last equally long.
        ASSERT_TRUE (writeWav (original, testkit::drumClickTrack (c.bpm, c.original, (std::size_t) (60 * c.original)),
                               c.original));
        ASSERT_TRUE (writeWav (copy, testkit::drumClickTrack (c.bpm, c.copy, (std::size_t) (60 * c.copy)), c.copy));

        const auto result = runDjanalyze ({ original.getFullPathName(), copy.getFullPathName() });
        ASSERT_EQ (result.exitCode, 0) << result.output;
        const auto lines = linesOf (result.output);
        ASSERT_EQ (lines.size(), 2u) << result.output;
        const auto a = splitTabs (lines[0]);
        const auto b = splitTabs (lines[1]);
        // Beats start at index 7, so eight fields mean at least one beat was printed.
        ASSERT_GE (a.size(), 8u);
        ASSERT_GE (b.size(), 8u);
        EXPECT_EQ (a[0], original.getFullPathName().toStdString());
        char expectedBpm[32];
        // The tempo is compared as text with two decimals: 127.5 has to appear as "127.50".
        std::snprintf (expectedBpm, sizeof expectedBpm, "%.2f", c.bpm);
        EXPECT_EQ (a[1], expectedBpm);
        EXPECT_EQ (b[1], a[1]) << "copy at " << c.copy << " Hz";
        // Gain and peak are measured; the peak of the clicks is the same in
        // the converted copy.
        EXPECT_GT (std::stod (a[5]), 0.0);
        EXPECT_GT (std::stod (a[6]), 0.3);
        EXPECT_LE (std::stod (a[6]), 1.0);

        const auto beatsA = beatsOf (a);
        const auto beatsB = beatsOf (b);
        ASSERT_FALSE (beatsA.empty());
        ASSERT_FALSE (beatsB.empty());
        // Field 2 repeats the time of the first beat in the list.
        EXPECT_EQ (std::stoi (a[2]), beatsA.front().first);
        // The grids may differ by one beat at either end, where a beat
        // about 1 ms before the start of the track is dropped.
        const double halfBeat = 30000.0 / c.bpm;
        for (const auto& beat : beatsB)
        {
            // A beat more than half a beat outside the original's grid has no partner there and is
            // skipped. At 120 BPM the margin is 30000 / 120 = 250 ms. Every other beat of the copy
            // needs a partner within 2 ms.
            if (beat.first < beatsA.front().first - halfBeat || beat.first > beatsA.back().first + halfBeat)
                continue;
            // The search can start from the first beat because beatsA was asserted not to be
            // empty.
            int nearest = beatsA.front().first;
            for (const auto& other : beatsA)
                if (std::abs (other.first - beat.first) < std::abs (nearest - beat.first))
                    nearest = other.first;
            EXPECT_LE (std::abs (nearest - beat.first), 2) << "copy beat at " << beat.first << " ms";
        }
    }
}

// One track makes the --beats path a file, two tracks make it a folder with one CSV file per
// track, named after the track. The test creates neither, so the tool has to.
TEST (DjAnalyzeTool, BeatsGoToAFileOrAFolder)
{
    testkit::TemporaryFolder temp;
    const auto one = temp.file ("one.wav");
    const auto two = temp.file ("two.wav");
    ASSERT_TRUE (writeWav (one, testkit::drumClickTrack (120.0, 44100, 44100 * 20), 44100));
    ASSERT_TRUE (writeWav (two, testkit::drumClickTrack (90.0, 48000, 48000 * 20), 48000));

    const auto single = runDjanalyze ({ one.getFullPathName(), "--beats", temp.file ("one.csv").getFullPathName() });
    ASSERT_EQ (single.exitCode, 0) << single.output;
    const auto fields = splitTabs (linesOf (single.output).at (0));
    EXPECT_EQ (fields.size(), 7u); // no beats on the line
    const auto csv = temp.file ("one.csv").loadFileAsString().toStdString();
    const auto rows = linesOf (csv);
    // Twenty seconds at 120 BPM hold about 40 beats, so more than 30 rows shows a nearly full grid
    // without fixing the exact count.
    ASSERT_GT (rows.size(), 30u);
    // Only the first column is really compared: the right side joins field 2, the first beat's
    // time, to the row's own remainder.
    EXPECT_EQ (rows[0], fields[2] + "," + rows[0].substr (rows[0].find (',') + 1));

    const auto folder = temp.file ("beats");
    const auto both = runDjanalyze ({ one.getFullPathName(), two.getFullPathName(), "--beats", folder.getFullPathName() });
    ASSERT_EQ (both.exitCode, 0) << both.output;
    EXPECT_EQ (linesOf (both.output).size(), 2u);
    EXPECT_TRUE (folder.getChildFile ("one.csv").existsAsFile());
    EXPECT_TRUE (folder.getChildFile ("two.csv").existsAsFile());
    // The beats of a track must not depend on whether another track was in the same run.
    EXPECT_EQ (folder.getChildFile ("one.csv").loadFileAsString().toStdString(), csv);
}

TEST (DjAnalyzeTool, SilenceHasNoTempoAndRangeOptionFolds)
{
    testkit::TemporaryFolder temp;
    const auto silence = temp.file ("silence.wav");
    ASSERT_TRUE (writeWav (silence, std::vector<float> (44100 * 10, 0.0f), 44100));
    const auto quiet = runDjanalyze ({ silence.getFullPathName() });
    ASSERT_EQ (quiet.exitCode, 0) << quiet.output;
    // Without a tempo the line keeps its seven fields: 0.00 as tempo, a dash in fields 2 to 5 and
    // a measured peak of zero. No beat fields follow.
    EXPECT_EQ (linesOf (quiet.output).at (0), silence.getFullPathName().toStdString() + "\t0.00\t-\t-\t-\t-\t0.0000");

    const auto clicks = temp.file ("clicks.wav");
    ASSERT_TRUE (writeWav (clicks, testkit::drumClickTrack (120.0, 44100, 44100 * 30), 44100));
    // With range 0 the 120 BPM track has to be printed at half its tempo, 60.00.
    const auto folded = runDjanalyze ({ "--range", "0", clicks.getFullPathName() });
    ASSERT_EQ (folded.exitCode, 0) << folded.output;
    EXPECT_EQ (splitTabs (linesOf (folded.output).at (0)).at (1), "60.00");
}

TEST (DjAnalyzeTool, KeyGainAndPeakAndTheAnalysisFilesKeptInTheDocumentsFolder)
{
    testkit::TemporaryFolder temp;
    const auto pad = temp.file ("pad.wav");
    // A minor chord pad with clicks at 120 BPM; full-scale peak.
    auto signal = testkit::chordPad (0, true, 44100, 30.0, 440.0, 2.0, 0.4);
    // Made as long as the pad, so one index serves both signals in the mixing loop.
    const auto clicks = testkit::drumClickTrack (120.0, 44100, signal.size());
    float largest = 0.0f;
    for (std::size_t i = 0; i < signal.size(); ++i)
    {
        // The largest magnitude is taken after mixing, since pad and clicks add up. Dividing by it
        // puts the loudest sample at 1.0 or -1.0: with a largest value of 0.8, a sample of 0.4
        // becomes 0.5. That is why the peak in field 6 is expected to be 1.0.
        signal[i] += 0.5f * clicks[i];
        largest = std::max (largest, std::abs (signal[i]));
    }
    for (auto& s : signal)
        s /= largest;
    ASSERT_TRUE (writeWav (pad, signal, 44100));

    const auto documents = temp.file ("Documents");
    const auto run = runDjanalyze ({ pad.getFullPathName(), "--documents", documents.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto fields = splitTabs (linesOf (run.output).at (0));
    ASSERT_GE (fields.size(), 7u);
    EXPECT_EQ (fields[1], "120.00");
    EXPECT_EQ (fields[4], "Am");
    EXPECT_GT (std::stod (fields[5]), 0.0);
    EXPECT_NEAR (std::stod (fields[6]), 1.0, 0.001);

    const auto analysis = documents.getChildFile (".BrenmarDJ/Analyze");
    // The search goes into subfolders, so the test does not depend on how the tool arranges them.
    // One track has to leave exactly one file of each kind.
    EXPECT_EQ (analysis.findChildFiles (juce::File::findFiles, true, "*.DAT").size(), 1);
    EXPECT_EQ (analysis.findChildFiles (juce::File::findFiles, true, "*.EXT").size(), 1);
}

// The missing file comes first on purpose: its error must not keep the good file from being
// analysed. A failed track makes the exit code 1 even though another succeeded, while a wrong
// command line gives 2.
TEST (DjAnalyzeTool, ErrorsAreOneLineEachAndUsageErrorsExitWithTwo)
{
    testkit::TemporaryFolder temp;
    const auto good = temp.file ("good.wav");
    ASSERT_TRUE (writeWav (good, testkit::drumClickTrack (120.0, 44100, 44100 * 10), 44100));
    const auto missing = temp.file ("missing.wav").getFullPathName();
    const auto mixed = runDjanalyze ({ missing, good.getFullPathName() });
    EXPECT_EQ (mixed.exitCode, 1);
    const auto lines = linesOf (mixed.output);
    ASSERT_EQ (lines.size(), 2u) << mixed.output;
    EXPECT_EQ (lines[0], "djanalyze: " + missing.toStdString() + ": no such file");
    // The path followed by a tab marks a result line. An error line would begin with "djanalyze: "
    // instead.
    EXPECT_EQ (lines[1].rfind (good.getFullPathName().toStdString() + "\t", 0), 0u);

    // The first two calls name a file that can be analysed, so the code 2 can only come from the
    // option. The last call has no arguments at all.
    EXPECT_EQ (runDjanalyze ({ "--range", "3", good.getFullPathName() }).exitCode, 2);
    EXPECT_EQ (runDjanalyze ({ "--bogus", good.getFullPathName() }).exitCode, 2);
    EXPECT_EQ (runDjanalyze ({}).exitCode, 2);
}

// A track cut in half is said to be truncated, in djdecode's words, and
// fails; the whole file is analysed. An MP3 file tells its cut by the frame
// count of its Info tag and by its last frame, which ends past the file.
TEST (DjAnalyzeTool, ATruncatedFileIsReportedAsNotDecoded)
{
    testkit::TemporaryFolder temp;
    const auto clicks = testkit::drumClickTrack (120.0, 44100, 44100 * 12);
    testkit::Pcm pcm;
    // Each mono value is pushed twice, which gives interleaved stereo. The clamp comes before the
    // scaling so that a value outside -1 to 1 stays within 16 bits: 1.5 becomes 32767 and not
    // 49151.
    for (const float v : clicks)
        for (int channel = 0; channel < 2; ++channel)
            pcm.samples.push_back ((std::int32_t) std::lround (std::clamp (v, -1.0f, 1.0f) * 32767.0f));

    struct Case
    {
        const char* name;
        juce::StringArray encoding;
    };
    for (const auto& c : { Case { "flac", { "-c:a", "flac" } }, Case { "wav", { "-c:a", "pcm_s16le" } },
                           Case { "mp3", { "-c:a", "libmp3lame", "-b:a", "192k" } } })
    {
        SCOPED_TRACE (c.name);
        // The case name is also the file extension, so it chooses the container ffmpeg writes.
        const auto whole = temp.file (juce::String ("whole.") + c.name);
        const auto cut = temp.file (juce::String ("cut.") + c.name);
        ASSERT_TRUE (testkit::encodeWithFfmpeg (pcm, whole, c.encoding));
        juce::MemoryBlock bytes;
        ASSERT_TRUE (whole.loadFileAsData (bytes));
        // Keeps the first half of the bytes, so the start of the file stays as encoded and only
        // its later part is gone.
        ASSERT_TRUE (cut.replaceWithData (bytes.getData(), bytes.getSize() / 2));

        // The uncut file has to pass first, otherwise a failure of the cut one could come from the
        // format and not from the cut.
        const auto good = runDjanalyze ({ whole.getFullPathName() });
        EXPECT_EQ (good.exitCode, 0) << good.output;

        const auto run = runDjanalyze ({ cut.getFullPathName() });
        EXPECT_EQ (run.exitCode, 1) << run.output;
        const auto lines = linesOf (run.output);
        ASSERT_EQ (lines.size(), 1u) << run.output;
        const auto prefix = "djanalyze: " + cut.getFullPathName().toStdString() + ": the file is truncated or damaged: ";
        // The beginning and the closing words are checked, but not the amount and position between
        // them, which depend on where each format's data breaks off.
        EXPECT_EQ (lines[0].rfind (prefix, 0), 0u) << lines[0];
        EXPECT_NE (lines[0].find (" on could not be decoded"), std::string::npos) << lines[0];
    }
}
} // namespace

// The grid printed is the grid as finally stored: here the beat pass starts
// its grid at the second kick (470 ms) and the song-structure check moves
// it onto the first kick at the start of the track.
TEST (DjAnalyzeTool, PrintsTheGridAsStoredAfterTheBarCorrection)
{
    testkit::TemporaryFolder temp;
    const auto clicks = temp.file ("clicks.wav");
    ASSERT_TRUE (writeWav (clicks, testkit::drumClickTrack (127.5, 44100, 44100 * 20), 44100));
    const auto documents = temp.file ("Documents");
    const auto run = runDjanalyze ({ clicks.getFullPathName(), "--documents", documents.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto fields = splitTabs (linesOf (run.output).at (0));
    ASSERT_GT (fields.size(), 8u);
    // The beats stay in their printed "ms:bar" form, because the stored grid is turned into the
    // same text below.
    std::vector<std::string> printed (fields.begin() + 7, fields.end());
    // stoi stops at the colon, so "3:1" is read as 3 ms. A grid still starting at the second kick,
    // at 470 ms, would fail here.
    EXPECT_LE (std::stoi (printed.front()), 5) << printed.front();

    const auto dats = documents.getChildFile (".BrenmarDJ/Analyze").findChildFiles (juce::File::findFiles, true, "*.DAT");
    ASSERT_EQ (dats.size(), 1);
    // The tool's process has ended by now, so this reads the grid from the file on disk and not
    // from anything the tool held in memory.
    auto* files = analyzer_::CMusicAnalyzeFile::getInstance();
    std::uint32_t key = 0;
    ASSERT_EQ (files->open (dats[0].getFullPathName(), key, false), 0);
    std::vector<db::sBeatInfo> stored;
    // open filled in the key that names the file in the following calls. This check does not end
    // the test on failure, so close is still reached.
    EXPECT_EQ (files->getBeatGrid (key, stored), 0);
    files->close (key);
    std::vector<std::string> storedText;
    for (const auto& b : stored)
        storedText.push_back (std::to_string (b.timeMs) + ":" + std::to_string (b.beatInBar));
    // Comparing the whole lists covers the number of beats, their order, their times and their
    // places in the bar.
    EXPECT_EQ (printed, storedText);
}

// The same name is refused both ways: with two tracks it would be a folder, with one a file, and
// the message says which.
TEST (DjAnalyzeTool, BeatsAndPhrasesAreNeverWrittenToOneName)
{
    testkit::TemporaryFolder temp;
    const auto a = temp.file ("a.wav"), b = temp.file ("b.wav");
    ASSERT_TRUE (writeWav (a, std::vector<float> (44100, 0.0f), 44100));
    ASSERT_TRUE (writeWav (b, std::vector<float> (44100, 0.0f), 44100));
    const auto out = temp.file ("out");
    struct Case
    {
        juce::StringArray arguments;
        const char* said;
    };
    const Case cases[] = {
        { { a.getFullPathName(), b.getFullPathName(), "--beats", out.getFullPathName(), "--phrases", out.getFullPathName() }, "folder" },
        { { a.getFullPathName(), "--beats", out.getFullPathName(), "--phrases", out.getFullPathName() }, "file" },
    };
    for (const auto& c : cases)
    {
        const auto result = runDjanalyze (c.arguments);
        EXPECT_EQ (result.exitCode, 2) << result.output;
        const auto lines = linesOf (result.output);
        ASSERT_EQ (lines.size(), 1u) << result.output;
        EXPECT_NE (lines[0].find (std::string ("--beats and --phrases name the same ") + c.said), std::string::npos) << lines[0];
        // The refusal has to come before any output is made. It also keeps the cases apart, since
        // both use this name.
        EXPECT_FALSE (out.exists());
    }
}

// One result object is taken through three states: too many beats, few enough beats but no
// phrases, and a phrase present, for which no reason is given.
TEST (DjAnalyzeTool, AnEmptyPhraseListSaysWhy)
{
    djanalyze::TrackBeatResult result;
    result.ok = true;
    result.beats.resize (2565);
    EXPECT_EQ (djanalyze::describeNoPhrases (result),
               "no phrases: the track has 2565 beats; the song structure is analysed for fewer than 2430");
    // The largest count still below the limit of 2430, so the reason changes from the length of
    // the track to a structure that was not found.
    result.beats.resize (2429);
    EXPECT_EQ (djanalyze::describeNoPhrases (result), "no phrases: no song structure was found");
    result.phrases.push_back ({ 1, 1 });
    EXPECT_EQ (djanalyze::describeNoPhrases (result), "");
}

// Each analysis is its own process, and the threads only let the three processes overlap. The
// plain run is the reference: asking for phrases must leave the printed line unchanged, and
// keeping the analysis files must leave the phrase file unchanged.
TEST (DjAnalyzeTool, PhrasesAskForTheSongStructureAndLeaveTheFirstPassAlone)
{
    // The sectioned kit track, analysed three times at once: without
    // phrases, and twice with them (once keeping the analysis files).
    testkit::TemporaryFolder temp;
    const auto kit = temp.file ("kit.wav");
    ASSERT_TRUE (writeWav (kit, testkit::sectionedTrack (128.0, 44100), 44100));
    const auto documents = temp.file ("Documents");
    const auto phrases = temp.file ("phrases.csv"), again = temp.file ("again.csv");
    testkit::ToolRun plain, withPhrases, second;
    std::thread first ([&] { plain = runDjanalyze ({ kit.getFullPathName() }); });
    std::thread other ([&] { second = runDjanalyze ({ kit.getFullPathName(), "--phrases", again.getFullPathName() }); });
    withPhrases = runDjanalyze (
        { kit.getFullPathName(), "--phrases", phrases.getFullPathName(), "--documents", documents.getFullPathName() });
    // Both joins must come before plain and second are read, because the threads assign them.
    first.join();
    other.join();
    ASSERT_EQ (plain.exitCode, 0) << plain.output;
    ASSERT_EQ (withPhrases.exitCode, 0) << withPhrases.output;
    ASSERT_EQ (second.exitCode, 0) << second.output;
    EXPECT_EQ (linesOf (withPhrases.output), linesOf (plain.output));
    const auto text = phrases.loadFileAsString().toStdString();
    EXPECT_EQ (text, again.loadFileAsString().toStdString());

    // The intro from the grid's first downbeat, the first chorus on its own
    // beat (15 s in) and a downbeat of the grid, the song's end at the
    // outro's last kick, three beats before the two silent bars (120 s in).
    const auto lines = linesOf (text);
    // The checks below need at least the intro, the chorus and the closing "end" row.
    ASSERT_GE (lines.size(), 3u);
    // Splits a CSV row. An empty field inside the row is kept, but getline yields nothing after a
    // final comma.
    auto fields = [] (const std::string& line) {
        std::vector<std::string> out;
        std::istringstream in (line);
        for (std::string field; std::getline (in, field, ',');)
            out.push_back (field);
        return out;
    };
    const auto intro = fields (lines[0]), chorus = fields (lines[1]), end = fields (lines.back());
    ASSERT_EQ (intro.size(), 4u);
    ASSERT_EQ (chorus.size(), 4u);
    ASSERT_EQ (end.size(), 4u);
    const auto tool = splitTabs (linesOf (withPhrases.output).at (0));
    const auto grid = beatsOf (tool);
    // Field 3 of the tool's line holds the time of the first downbeat, where the intro must begin.
    EXPECT_EQ (intro[1], tool.at (3)) << text;
    EXPECT_EQ (intro[3], "INTRO");
    EXPECT_NEAR (std::stoi (chorus[1]), 15000, 2) << text;
    // Phrase rows count beats from one, while the grid vector starts at index 0. At 128 BPM a beat
    // lasts 468.75 ms, so 15 s are 32 beats: with a first beat at 0 ms the chorus starts on beat
    // 33, which is grid[32]. The assertion keeps the index inside the grid.
    const auto chorusBeat = (std::size_t) std::stoi (chorus[0]);
    ASSERT_LE (chorusBeat, grid.size());
    EXPECT_EQ (grid[chorusBeat - 1].second, 1);
    EXPECT_EQ (end[0], "end");
    // Three beats are 1406.25 ms, so the end is expected at 118593.75 ms, and whole values from
    // 118592 to 118595 pass.
    EXPECT_NEAR (std::stoi (end[2]), 120000 - 3 * 60000.0 / 128.0, 2) << lines.back();

    // The stored "QSSI" holds the printed phrases, 24 bytes each after its
    // 32-byte header.
    const auto exts = documents.getChildFile (".BrenmarDJ/Analyze").findChildFiles (juce::File::findFiles, true, "*.EXT");
    ASSERT_EQ (exts.size(), 1);
    juce::MemoryBlock bytes;
    ASSERT_TRUE (exts[0].loadFileAsData (bytes));
    const auto* data = static_cast<const std::uint8_t*> (bytes.getData());
    const char kTag[] = "QSSI";
    // The search takes four bytes of kTag and leaves out its terminating zero.
    const auto* at = std::search (data, data + bytes.getSize(), kTag, kTag + 4);
    ASSERT_NE (at, data + bytes.getSize());
    // The length is stored with its high byte first, 8 bytes after the start of the tag. The casts
    // come before the shifts because a byte of 128 or more, shifted by 24 as an int, would reach
    // the sign bit. Bytes 0, 0, 0, 104 give 104, which is 32 + 24 * 3 for three phrases.
    const std::uint32_t length = (std::uint32_t) at[8] << 24 | (std::uint32_t) at[9] << 16 | (std::uint32_t) at[10] << 8 | at[11];
    // The last row of the CSV text is the "end" row and not a phrase, hence one less than the
    // number of lines.
    EXPECT_EQ (length, 32u + 24u * (std::uint32_t) (lines.size() - 1));
    auto* files = analyzer_::CMusicAnalyzeFile::getInstance();
    std::uint32_t key = 0;
    // loadExtFile supplies the key, and it has to stay loaded until the song structure has been
    // read. Only then is it released.
    ASSERT_EQ (files->loadExtFile (exts[0].getFullPathName(), key), 0);
    db::SongStructInfo song;
    EXPECT_EQ (files->getSongStructInfo (key, song), 0);
    files->releaseExtFile (key);
    ASSERT_EQ (song.phrases.size(), lines.size() - 1);
    // Compares the first column, the beat a phrase starts on. The sizes were asserted equal above,
    // so lines[i] is a phrase row and never the "end" row.
    for (std::size_t i = 0; i < song.phrases.size(); ++i)
        EXPECT_EQ (lines[i].substr (0, lines[i].find (',')), std::to_string (song.phrases[i].startPosition));
}
