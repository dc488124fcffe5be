/*
 * Drives the store through the life of its records: create or open, change cues, save, close, for
 * .DAT files and for the .EXT files held beside them. A record is addressed by a key derived from
 * its path, and the tests pin down the result codes for wrong keys, full tables and refused cues.
 * Saves are made to fail through a process limit on file size, to show that the old file and the
 * pending change both survive. The store outlives a single test, so the tests close or release
 * what they opened.
 */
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
    // Three places match the most hot cues a record takes. Only the first `count` of them are
    // copied, in stored order, so comparisons also check the order.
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
        // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the
        // write fail with an error the store can report, so it has to be in place before the limit
        // is lowered.
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        rlimit lowered = saved;
        // Only the soft limit changes. A process may raise that again up to its hard limit, which
        // the destructor relies on.
        lowered.rlim_cur = bytes;
        setrlimit (RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit()
    {
        // The limit goes back up before the signal handler returns, so no write meets the low
        // limit with the default action in force.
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
    // The file now exists on disk, but the open record still blocks a second one for the same
    // path.
    EXPECT_EQ (store.open (path (0), second, false), analyzer_::kAnalysisAlreadyOpen);
    store.close (key);
    ASSERT_EQ (store.open (path (0), second, false), 0);
    // The key depends on the path alone, so closing and opening again gives the same value.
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
    // Paths 0 to 19 fill the table. Both ways in are refused at that point, and closing one record
    // is enough to let path 20 in.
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
    // The .DAT record of this path is still open under the same key, so a key has meaning only
    // together with the table it is used on.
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
    // Number 2 is already stored, so its time changes from 200 to 250 and the list keeps two cues.
    ASSERT_EQ (store.setCuePoint (key, hotCue (2, 250)), 0);
    EXPECT_EQ (storedCues (store, key), (std::vector<std::pair<int, std::uint32_t>> { { 1, 100 }, { 2, 250 } }));
    // Only two cues are stored here, so these refusals come from the numbers 0 and 4 lying outside
    // 1 to 3, not from a full list.
    EXPECT_EQ (store.setCuePoint (key, hotCue (0, 1)), analyzer_::kAnalysisBadValue);
    EXPECT_EQ (store.setCuePoint (key, hotCue (4, 1)), analyzer_::kAnalysisBadValue);
    ASSERT_EQ (store.setCuePoint (key, hotCue (3, 300)), 0);
    // With three cues stored even a number already in the list is refused. To change a cue in a
    // full list, a caller has to remove one first.
    EXPECT_EQ (store.setCuePoint (key, hotCue (1, 999)), analyzer_::kAnalysisHotCuesFull);

    // Removal goes by number: the time 0 given here differs from the stored 250. The remaining
    // cues close up, and removing the same number again is an error.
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
    // The value is a base-31 hash of the characters: 97 * 961 + 98 * 31 + 99 = 93217 + 3038 + 99 =
    // 96354.
    EXPECT_EQ (analyzer_::analysisPathKey ("abc"), 96354u);
    std::uint32_t key = 0;
    const auto unknown = analyzer_::analysisPathKey ("/nowhere");
    EXPECT_EQ (store.save (unknown, false), analyzer_::kAnalysisNotOpen);
    EXPECT_EQ (store.setCuePoint (unknown, hotCue (1, 1)), analyzer_::kAnalysisNotOpen);
    EXPECT_EQ (store.saveExtFile (unknown), analyzer_::kAnalysisNotOpen);
    db::SongStructInfo song;
    // Unlike the calls above, this one reports success for an unknown key and leaves the phrases
    // empty, so a caller has to look at the phrases and not just the result.
    EXPECT_EQ (store.getSongStructInfo (unknown, song), 0);
    EXPECT_TRUE (song.phrases.empty());
    store.close (unknown);

    // A record without changes is not written.
    writeFile (folder.file ("a.EXT"), file ({ pathSection (u"/x") }));
    ASSERT_EQ (store.loadExtFile (folder.file ("a.EXT").getFullPathName(), key), 0);
    // An unchanged record gives the same code as an unknown key, so this result alone does not
    // mean that the record is gone.
    EXPECT_EQ (store.saveExtFile (key), analyzer_::kAnalysisNotOpen);
    // Removing a hot cue that is not there succeeds without marking the record as changed, as the
    // next save shows.
    EXPECT_EQ (store.removeExtHotCue (key, 1), 0);
    EXPECT_EQ (store.saveExtFile (key), analyzer_::kAnalysisNotOpen);
    store.releaseExtFile (key);
    // A save would have added the empty cue lists, so equal bytes prove that nothing was written.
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
        // The original is 28 + 16 + 50 = 94 bytes and a save adds 88, so a limit of 100 would let
        // the old size through but stops the new one.
        const FileSizeLimit limit (100); // the new file needs 180 bytes
        EXPECT_EQ (store.saveExtFile (key), analyzer_::kAnalysisShortIo);
    }
    EXPECT_EQ (readFile (extFile), original);
    // A single file in the folder means that the failed save left no partial file beside the
    // original.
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
        // The limit has to stay below the size of a .DAT file for this save to fail. It ends with
        // the block, before the next write.
        const FileSizeLimit limit (1000);
        EXPECT_EQ (store.save (key, false), analyzer_::kAnalysisShortIo);
    }
    EXPECT_EQ (readFile (juce::File (datPath)), saved);
    store.close (key);
}

TEST_F (Store, ExtendedCueEntriesThatNoCueDescribesAreDropped)
{
    // The .DAT file holds hot cues 1 and 3 (hot cue 2 was just removed) and
    // one memory cue at 5 s; the .EXT file has extended entries for hot cues
    // 1 to 3 and for memory cues at 5 s and 7 s.
    const auto datTarget = folder.file ("ANLZ0000.DAT");
    // The times are in the same unit as the extended entries below. The memory list names entry 0
    // as both its first and its last, as it has only one.
    writeFile (datTarget, datFile (u"/x", qcob (1, { Cue { 1, 0, 0xFFFF, 0xFFFF, 1000 }, Cue { 3, 0, 0xFFFF, 0xFFFF, 3000 } }),
                                   qcob (0, { Cue { 0, 0, 0xFFFF, 0xFFFF, 5000 } }, 0, 0)));
    std::uint32_t dat = 0;
    ASSERT_EQ (store.open (datTarget.getFullPathName(), dat, false), 0);
    const auto extTarget = folder.file ("ANLZ0000.EXT");
    writeFile (extTarget, file ({ pathSection (u"/x") }));
    std::uint32_t ext = 0;
    ASSERT_EQ (store.loadExtFile (extTarget.getFullPathName(), ext), 0);

    const auto extended = [] (int number, std::uint32_t inMs) {
        analyzer_::CUE_EXT_DATA entry;
        entry.hotCueNumber = static_cast<std::uint16_t> (number);
        entry.inTime = inMs;
        return entry;
    };
    const auto addExtended = [&] (std::vector<std::pair<int, std::uint32_t>> hot, std::vector<std::uint32_t> memory) {
        return store.editExtRecord (ext, [&] (analyzer_::AnalysisExtRecord& record) {
            // A loaded file without extended lists has none in its record, so they are created on
            // first use. The hot list needs type 1 set, while the memory list keeps its default
            // type.
            if (! record.hotCues2)
                record.hotCues2.emplace().listType = 1;
            if (! record.memoryCues2)
                record.memoryCues2.emplace();
            for (const auto& [number, inMs] : hot)
                record.hotCues2->entries.push_back (extended (number, inMs));
            for (const auto inMs : memory)
                record.memoryCues2->entries.push_back (extended (0, inMs));
            return true;
        });
    };
    const auto remaining = [&] {
        std::vector<std::pair<int, std::uint32_t>> left;
        store.readExtRecord (ext, [&] (const analyzer_::AnalysisExtRecord& record) {
            // Both lists are used without a check, so `addExtended` must have run first. Hot
            // entries come before memory entries in the result.
            for (const auto& entry : record.hotCues2->entries)
                left.emplace_back (entry.hotCueNumber, entry.inTime);
            for (const auto& entry : record.memoryCues2->entries)
                left.emplace_back (entry.hotCueNumber, entry.inTime);
        });
        return left;
    };
    using Entries = std::vector<std::pair<int, std::uint32_t>>;
    ASSERT_EQ (addExtended ({ { 1, 1000 }, { 2, 2000 }, { 3, 3000 } }, { 5000, 7000 }), 0);

    // Without both keys nothing changes.
    EXPECT_EQ (store.removeUnmatchedCueExtData (0, ext), 0);
    EXPECT_EQ (store.removeUnmatchedCueExtData (dat, 0), 0);
    EXPECT_EQ (remaining(), (Entries { { 1, 1000 }, { 2, 2000 }, { 3, 3000 }, { 0, 5000 }, { 0, 7000 } }));

    EXPECT_EQ (store.removeUnmatchedCueExtData (dat, ext), 0);
    // Hot cue 2 has no cue in either file, and no memory cue lies at 7000, so those two entries
    // go.
    EXPECT_EQ (remaining(), (Entries { { 1, 1000 }, { 3, 3000 }, { 0, 5000 } }));

    // A hot cue in the .EXT file's own cue list also keeps its entry; a cue
    // at another time does not.
    ASSERT_EQ (store.setExtHotCue (ext, hotCue (2, 2000)), 0);
    // Both entries carry number 2, but the cue just set lies at 2000. The one at 2500 is dropped,
    // which shows that number and time must both match.
    ASSERT_EQ (addExtended ({ { 2, 2000 }, { 2, 2500 } }, {}), 0);
    EXPECT_EQ (store.removeUnmatchedCueExtData (dat, ext), 0);
    // The surviving entry for cue 2 was appended to the hot list, so it stands after cue 3 and
    // before the memory entry; nothing is sorted by number.
    EXPECT_EQ (remaining(), (Entries { { 1, 1000 }, { 3, 3000 }, { 2, 2000 }, { 0, 5000 } }));

    // The record is saved by the caller, and what it saved reads back.
    ASSERT_EQ (store.saveExtFile (ext), 0);
    store.releaseExtFile (ext);
    ASSERT_EQ (store.loadExtFile (extTarget.getFullPathName(), ext), 0);
    // The same order after a reload shows that the save wrote the reduced lists and that reading
    // keeps their sequence.
    EXPECT_EQ (remaining(), (Entries { { 1, 1000 }, { 3, 3000 }, { 2, 2000 }, { 0, 5000 } }));
    store.releaseExtFile (ext);
    store.close (dat);
}
