#include "AnalysisFileBuilder.h"

#include "Source/analysis/Files/AnalysisFileCodes.h"
#include "Source/analysis/Files/AnalyzePath.h"
#include "Source/analysis/Files/CMusicAnalyzeFile.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

using namespace analysistest;
using analyzer_::CMusicAnalyzeFile;

namespace
{
class Store : public ::testing::Test
{
protected:
    CMusicAnalyzeFile& store = *CMusicAnalyzeFile::getInstance();
    testkit::TemporaryFolder folder;

    juce::String path (int n) const { return folder.file ("ANLZ" + juce::String (n) + ".DAT").getFullPathName(); }
};

analyzer_::AnalysisCueRecord hotCue (int number, std::uint32_t inTime)
{
    analyzer_::AnalysisCueRecord cue;
    cue.hotCueNumber = static_cast<std::int16_t> (number);
    cue.inTime = inTime;
    return cue;
}

std::vector<std::pair<int, std::uint32_t>> storedCues (CMusicAnalyzeFile& store, std::uint32_t key)
{
    std::array<analyzer_::AnalysisCueRecord, 3> cues;
    int count = 0;
    EXPECT_EQ (store.getCuePoints (key, count, cues), 0);
    std::vector<std::pair<int, std::uint32_t>> out;
    for (int i = 0; i < count; ++i)
        out.emplace_back (cues[static_cast<std::size_t> (i)].hotCueNumber, cues[static_cast<std::size_t> (i)].inTime);
    return out;
}

// Lowers the largest file this process may write, for one scope.
class FileSizeLimit
{
public:
    explicit FileSizeLimit (rlim_t bytes)
    {
        getrlimit (RLIMIT_FSIZE, &saved);
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        rlimit lowered = saved;
        lowered.rlim_cur = bytes;
        setrlimit (RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit()
    {
        setrlimit (RLIMIT_FSIZE, &saved);
        std::signal (SIGXFSZ, previousHandler);
    }

private:
    rlimit saved {};
    void (*previousHandler) (int) = nullptr;
};
} // namespace

TEST_F (Store, SameFileTwiceIsAlreadyOpen)
{
    std::uint32_t key = 0;
    std::uint32_t second = 0;
    ASSERT_EQ (store.create (path (0), key), 0);
    EXPECT_EQ (store.create (path (0), second), analyzer_::kAnalysisAlreadyOpen);
    ASSERT_EQ (store.save (key, false), 0);
    EXPECT_EQ (store.open (path (0), second, false), analyzer_::kAnalysisAlreadyOpen);
    store.close (key);
    ASSERT_EQ (store.open (path (0), second, false), 0);
    EXPECT_EQ (second, key);
    store.close (second);
}

TEST_F (Store, TwentyOneOpenFilesFailUntilOneCloses)
{
    std::vector<std::uint32_t> keys;
    for (int i = 0; i < 20; ++i)
    {
        std::uint32_t key = 0;
        ASSERT_EQ (store.create (path (i), key), 0);
        keys.push_back (key);
    }
    std::uint32_t extra = 0;
    EXPECT_EQ (store.create (path (20), extra), analyzer_::kAnalysisFailed);
    EXPECT_EQ (store.open (path (20), extra, false), analyzer_::kAnalysisFailed);
    store.close (keys.back());
    keys.pop_back();
    ASSERT_EQ (store.create (path (20), extra), 0);
    keys.push_back (extra);
    for (auto key : keys)
        store.close (key);

    // The .EXT table is independent and has its own twenty slots.
    ASSERT_EQ (store.create (path (0), extra), 0);
    ASSERT_EQ (store.save (extra, true), 0);
    std::uint32_t extKey = 0;
    EXPECT_EQ (store.loadExtFile (path (0), extKey), 0);
    EXPECT_EQ (extKey, extra);
    store.releaseExtFile (extKey);
    store.close (extra);
}

TEST_F (Store, HotCuesAreReplacedByNumberAndRefusedBeyondThree)
{
    std::uint32_t key = 0;
    ASSERT_EQ (store.create (path (0), key), 0);
    ASSERT_EQ (store.setCuePoint (key, hotCue (1, 100)), 0);
    ASSERT_EQ (store.setCuePoint (key, hotCue (2, 200)), 0);
    ASSERT_EQ (store.setCuePoint (key, hotCue (2, 250)), 0);
    EXPECT_EQ (storedCues (store, key), (std::vector<std::pair<int, std::uint32_t>> { { 1, 100 }, { 2, 250 } }));
    EXPECT_EQ (store.setCuePoint (key, hotCue (0, 1)), analyzer_::kAnalysisBadValue);
    EXPECT_EQ (store.setCuePoint (key, hotCue (4, 1)), analyzer_::kAnalysisBadValue);
    ASSERT_EQ (store.setCuePoint (key, hotCue (3, 300)), 0);
    EXPECT_EQ (store.setCuePoint (key, hotCue (1, 999)), analyzer_::kAnalysisHotCuesFull);

    ASSERT_EQ (store.removeCuePoint (key, hotCue (2, 0)), 0);
    EXPECT_EQ (storedCues (store, key), (std::vector<std::pair<int, std::uint32_t>> { { 1, 100 }, { 3, 300 } }));
    EXPECT_EQ (store.removeCuePoint (key, hotCue (2, 0)), analyzer_::kAnalysisBadValue);

    // The cues survive a save and a read.
    ASSERT_EQ (store.save (key, false), 0);
    store.close (key);
    ASSERT_EQ (store.open (path (0), key, false), 0);
    EXPECT_EQ (storedCues (store, key), (std::vector<std::pair<int, std::uint32_t>> { { 1, 100 }, { 3, 300 } }));
    store.close (key);
}

TEST_F (Store, UnknownKeysAndCleanRecords)
{
    EXPECT_EQ (analyzer_::analysisPathKey ("abc"), 96354u);
    std::uint32_t key = 0;
    const auto unknown = analyzer_::analysisPathKey ("/nowhere");
    EXPECT_EQ (store.save (unknown, false), analyzer_::kAnalysisNotOpen);
    EXPECT_EQ (store.setCuePoint (unknown, hotCue (1, 1)), analyzer_::kAnalysisNotOpen);
    EXPECT_EQ (store.saveExtFile (unknown), analyzer_::kAnalysisNotOpen);
    db::SongStructInfo song;
    EXPECT_EQ (store.getSongStructInfo (unknown, song), 0);
    EXPECT_TRUE (song.phrases.empty());
    store.close (unknown);

    // A record without changes is not written.
    writeFile (folder.file ("a.EXT"), file ({ pathSection (u"/x") }));
    ASSERT_EQ (store.loadExtFile (folder.file ("a.EXT").getFullPathName(), key), 0);
    EXPECT_EQ (store.saveExtFile (key), analyzer_::kAnalysisNotOpen);
    EXPECT_EQ (store.removeExtHotCue (key, 1), 0);
    EXPECT_EQ (store.saveExtFile (key), analyzer_::kAnalysisNotOpen);
    store.releaseExtFile (key);
    EXPECT_EQ (readFile (folder.file ("a.EXT")), file ({ pathSection (u"/x") }));
}

TEST_F (Store, FailedSaveKeepsTheOldFileAndADirtyRecord)
{
    const auto extFile = folder.file ("ANLZ0000.EXT");
    const auto original = file ({ pathSection (u"/Documents/Files/old.mp3") });
    writeFile (extFile, original);

    std::uint32_t key = 0;
    ASSERT_EQ (store.loadExtFile (extFile.getFullPathName(), key), 0);
    ASSERT_EQ (store.setExtPath (key, "/Documents/Files/new.mp3"), 0);
    {
        const FileSizeLimit limit (100); // the new file needs 180 bytes
        EXPECT_EQ (store.saveExtFile (key), analyzer_::kAnalysisShortIo);
    }
    EXPECT_EQ (readFile (extFile), original);
    EXPECT_EQ (folder.get().getNumberOfChildFiles (juce::File::findFiles, "*"), 1);

    // Still dirty: the next save writes.
    ASSERT_EQ (store.saveExtFile (key), 0);
    store.releaseExtFile (key);
    EXPECT_EQ (readFile (extFile).size(), original.size() + 88);

    // The same for a .DAT save.
    const auto datPath = folder.file ("ANLZ0000.DAT").getFullPathName();
    ASSERT_EQ (store.create (datPath, key), 0);
    ASSERT_EQ (store.save (key, false), 0);
    const auto saved = readFile (juce::File (datPath));
    ASSERT_EQ (store.setCuePoint (key, hotCue (1, 5)), 0);
    {
        const FileSizeLimit limit (1000);
        EXPECT_EQ (store.save (key, false), analyzer_::kAnalysisShortIo);
    }
    EXPECT_EQ (readFile (juce::File (datPath)), saved);
    store.close (key);
}
