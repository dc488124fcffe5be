/*
 * Checks how a track location maps to its analysis folder, and how the numbered .DAT and .EXT
 * files in that folder are created, found again and kept. The location is hashed into a folder
 * path; two locations can share one folder, so the helpers have to tell files apart by track and
 * not by folder alone. The folder tests work on real files under the fixture's documents folder,
 * and the last one also goes through the shared file store while holding the analysis lock.
 */
#include "AnalysisFileBuilder.h"

#include "Source/Audio/AudioSource/AudioSourceInfo/TrackLocation.h"
#include "Source/analysis/Files/AnalysisFileHelpers.h"
#include "Source/analysis/Files/AnalyzePath.h"
#include "Source/analysis/Files/CMusicAnalyzeFile.h"

#include <gtest/gtest.h>

#include <map>

using namespace analysistest;
using analyzer::AnalysisFileHelpers;
using analyzer_::CMusicAnalyzeFile;

TEST (AnalyzePath, FolderNamesFromTheLocationHash)
{
    // The last path part is the hash in eight hex digits: 129819 is 0x1FB1B, hence 0001FB1B for
    // "abc". An empty location hashes to 0, and a change of letter case alone moves a track to
    // another folder.
    const struct
    {
        juce::String location;
        juce::String folder;
    } cases[] = {
        { "abc", "/A/Q071/0001FB1B" },
        { "a", "/A/Q044/00010940" },
        { "", "/A/Q000/00000000" },
        { "/Documents/Files/test.mp3", "/A/Q074/00012352" },
        { "/Documents/Files/Test.mp3", "/A/Q073/0001F637" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (db::makeAnalyzeSubPath ("/A", c.location), c.folder) << c.location;
    EXPECT_EQ (db::analyzeFolderHash ("abc"), 129819u);
}

class AnalysisFolders : public ::testing::Test
{
protected:
    // Must stay above documents and analyze, which are initialised from it in declaration order.
    DocumentsFixture fixture;
    CMusicAnalyzeFile& store = *CMusicAnalyzeFile::getInstance();
    juce::String documents = fixture.documents.getFullPathName();
    juce::String analyze = documents + "/.BrenmarDJ/Analyze";
};

TEST_F (AnalysisFolders, DefaultPathsOfATrack)
{
    // A failing call returns -1 and leaves the caller's string as it was.
    juce::String result = "unchanged";
    EXPECT_EQ (db::makeAnalyzePath ("", result, 0), -1);
    EXPECT_EQ (result, "unchanged");

    // The full path and the /Documents form of one file give the same folder. The last argument
    // selects the extension: 0 gives .DAT, while 7 and 1 both give .EXT.
    ASSERT_EQ (db::makeAnalyzePath (documents + "/Files/test.mp3", result, 0), 0);
    EXPECT_EQ (result, analyze + "/Q074/00012352/ANLZ0000.DAT");
    ASSERT_EQ (db::makeAnalyzePath ("/Documents/Files/test.mp3", result, 7), 0);
    EXPECT_EQ (result, analyze + "/Q074/00012352/ANLZ0000.EXT");
    ASSERT_EQ (db::makeAnalyzePath ("/Documents/Files/test.mp3", result, 1), 0);
    EXPECT_EQ (result, analyze + "/Q074/00012352/ANLZ0000.EXT");
}

TEST_F (AnalysisFolders, UnreadableFilesAndTemporaryFilesGiveTheNextNumber)
{
    const juce::String location = "/Documents/Files/test.mp3";
    const juce::File folder (analyze + "/Q074/00012352");
    // The numbers in the names are hexadecimal. The highest is 000A, so the new file gets 000B;
    // counting the 00FF of the temporary name would give 0100 instead. Unreadable files still
    // occupy their numbers, since reusing one would overwrite its content.
    for (auto name : { "ANLZ0000.DAT", "ANLZ0000.EXT", "ANLZ000A.DAT", ".ANLZ00FF.DAT.k3j2Q1" })
        writeFile (folder.getChildFile (name), Bytes { 'j', 'u', 'n', 'k' });

    juce::String datPath;
    ASSERT_TRUE (AnalysisFileHelpers::createAnalyzeFiles (location, datPath));
    EXPECT_EQ (datPath, folder.getChildFile ("ANLZ000B.DAT").getFullPathName());
    EXPECT_EQ (readFile (folder.getChildFile ("ANLZ0000.DAT")), (Bytes { 'j', 'u', 'n', 'k' }));

    juce::String found;
    ASSERT_TRUE (AnalysisFileHelpers::findAnalyzeFile (location, found, false));
    EXPECT_EQ (found, datPath);
    // An empty location fails and also empties the output string, so the path found just before
    // doesn't linger in it.
    EXPECT_FALSE (AnalysisFileHelpers::findAnalyzeFile ("", found, false));
    EXPECT_EQ (found, "");
}

TEST_F (AnalysisFolders, TwoLocationsSharingAFolderKeepSeparateFiles)
{
    // Search for two track names whose locations land in one folder.
    std::map<std::uint32_t, juce::String> seen;
    juce::String first, second;
    // emplace refuses a hash that is already in the map and returns the earlier entry, which
    // yields the pair; a non-empty second then ends the search.
    for (int i = 0; second.isEmpty(); ++i)
    {
        const auto location = "/Documents/Files/track " + juce::String (i) + ".mp3";
        const auto [it, inserted] = seen.emplace (db::analyzeFolderHash (location), location);
        if (! inserted)
        {
            first = it->second;
            second = location;
        }
    }
    juce::String firstDat, secondDat;
    ASSERT_TRUE (AnalysisFileHelpers::createAnalyzeFiles (first, firstDat));
    ASSERT_TRUE (AnalysisFileHelpers::createAnalyzeFiles (second, secondDat));
    EXPECT_NE (firstDat, secondDat);
    EXPECT_EQ (firstDat.upToLastOccurrenceOf ("/", false, false), secondDat.upToLastOccurrenceOf ("/", false, false));
    EXPECT_TRUE (firstDat.endsWith ("ANLZ0000.DAT"));
    EXPECT_TRUE (secondDat.endsWith ("ANLZ0001.DAT"));

    EXPECT_EQ (AnalysisFileHelpers::createExtFile (first, firstDat), 1);
    EXPECT_EQ (AnalysisFileHelpers::createExtFile (second, secondDat), 1);
    for (const auto& [location, dat] : { std::pair { first, firstDat }, std::pair { second, secondDat } })
    {
        juce::String found;
        ASSERT_TRUE (AnalysisFileHelpers::findAnalyzeFile (location, found, false));
        EXPECT_EQ (found, dat);
        ASSERT_TRUE (AnalysisFileHelpers::findAnalyzeFile (location, found, true));
        EXPECT_EQ (found, dat.replace (".DAT", ".EXT"));
        // Asking again for a track that has a file returns that file and uses up no further
        // number.
        juce::String again;
        ASSERT_TRUE (AnalysisFileHelpers::createAnalyzeFiles (location, again));
        EXPECT_EQ (again, dat);
    }
}

TEST_F (AnalysisFolders, FileOpenElsewhereIsNeverDeleted)
{
    const juce::String location = "/Documents/Files/open.mp3";
    juce::String datPath;
    ASSERT_TRUE (AnalysisFileHelpers::createAnalyzeFiles (location, datPath));

    analyzer::analysisLock().lock();
    std::uint32_t key = 0;
    ASSERT_EQ (store.open (datPath, key, false), 0);
    const db::sBeatInfo beats[] = { { 1, 12000, 10 }, { 2, 12000, 510 } };
    ASSERT_EQ (store.setBeatGrid (key, beats, 2), 0);
    ASSERT_EQ (store.save (key, false), 0);
    // These bytes are the reference for the check below: createAnalyzeFiles must hand back the
    // same path without rewriting the open file.
    const auto saved = readFile (juce::File (datPath));

    // While the file is held open, the helpers still find it as the track's.
    EXPECT_EQ (AnalysisFileHelpers::openAnalyzeFile (datPath, false), 0u);
    juce::String again;
    ASSERT_TRUE (AnalysisFileHelpers::createAnalyzeFiles (location, again));
    EXPECT_EQ (again, datPath);
    EXPECT_EQ (readFile (juce::File (datPath)), saved);
    ASSERT_EQ (AnalysisFileHelpers::createExtFile (location, datPath), 1);
    // The store's key is closed before the lock is released, so the file isn't left open outside
    // the lock.
    store.close (key);
    analyzer::analysisLock().unlock();

    // An .EXT file with sections is kept by a later createExtFile.
    const auto extPath = datPath.replace (".DAT", ".EXT");
    // replaceColourOverview receives no count, so the buffer itself must hold as many entries as
    // the call reads.
    std::vector<db::sWholeWaveInfo> wave (1200);
    ASSERT_EQ (store.replaceColourOverview (extPath, wave.data()), 0);
    const auto withWave = readFile (juce::File (extPath));
    ASSERT_EQ (AnalysisFileHelpers::createExtFile (location, datPath), 1);
    EXPECT_EQ (readFile (juce::File (extPath)), withWave);
}
