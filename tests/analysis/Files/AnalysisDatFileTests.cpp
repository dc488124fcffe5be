/*
 * Tests how the store reads, checks, edits and writes .DAT analysis files, down to single bytes.
 * File images come from builder functions or from the store itself, go into a temporary folder and
 * are opened to get a key. Through that key a test inspects the record or the beat grid, or saves
 * it and compares the raw bytes on disk. Offsets follow one layout: a 28-byte header, a path
 * section of 16 bytes plus the text, then further sections, with the hot and memory cue lists
 * last.
 */
#include "AnalysisFileBuilder.h"

#include "Source/analysis/Files/AnalysisFileCodes.h"
#include "Source/analysis/Files/CMusicAnalyzeFile.h"

#include <gtest/gtest.h>

using namespace analysistest;
using analyzer_::CMusicAnalyzeFile;

namespace
{
// The store is one instance shared by the whole process, so keys left open would outlive a test.
// The folder belongs to the fixture object, which gtest creates anew for each test.
class DatFile : public ::testing::Test
{
protected:
    CMusicAnalyzeFile& store = *CMusicAnalyzeFile::getInstance();
    testkit::TemporaryFolder folder;

    juce::String path (const char* name = "ANLZ0000.DAT") const { return folder.file (name).getFullPathName(); }

    // Creates and saves a new file, optionally with a location and grid.
    juce::String createSaved (const juce::String& location, const std::vector<db::sBeatInfo>& grid = {})
    {
        std::uint32_t key = 0;
        EXPECT_EQ (store.create (path(), key), 0);
        if (location.isNotEmpty())
        {
            EXPECT_EQ (store.setFilePath (key, location), 0);
        }
        // With the default empty grid this passes a count of 0, which must be accepted too.
        EXPECT_EQ (store.setBeatGrid (key, grid.data(), static_cast<int> (grid.size())), 0);
        EXPECT_EQ (store.save (key, false), 0);
        store.close (key);
        return path();
    }

    // Opens, saves unchanged and closes; returns the open result.
    int resave (const juce::String& file)
    {
        std::uint32_t key = 0;
        const auto result = store.open (file, key, false);
        if (result == 0)
        {
            // Nothing was edited, so whatever the reader dropped or changed shows up as a
            // difference in the file after this save.
            EXPECT_EQ (store.save (key, false), 0);
            store.close (key);
        }
        return result;
    }

    // Returns the code that open gives for an arbitrary file image. The image goes into a probe
    // file of its own, and the key is closed only if the open succeeded.
    int openResult (const Bytes& bytes, bool headerOnly = false)
    {
        writeFile (folder.file ("probe.DAT"), bytes);
        std::uint32_t key = 0;
        const auto result = store.open (path ("probe.DAT"), key, headerOnly);
        if (result == 0)
            store.close (key);
        return result;
    }
};

// The fields differ from entry to entry so that shifted or lost entries are noticed. Entry 5, for
// example, holds 2, 12005 and 2507.
std::vector<db::sBeatInfo> gridOf (int count)
{
    std::vector<db::sBeatInfo> grid;
    for (int i = 0; i < count; ++i)
        grid.push_back ({ static_cast<std::uint16_t> (i % 4 + 1), static_cast<std::uint16_t> (12000 + i % 700), static_cast<std::uint32_t> (500 * i + 7) });
    return grid;
}

// Packs each entry into one 64-bit number so that two grids can be compared as plain vectors.
std::vector<std::uint64_t> words (const std::vector<db::sBeatInfo>& grid)
{
    std::vector<std::uint64_t> out;
    for (const auto& entry : grid)
        out.push_back (entry.toWord());
    return out;
}
} // namespace

TEST_F (DatFile, NewFileWithEmptyPathIs2276BytesAndSaysSo)
{
    const auto bytes = readFile (juce::File (createSaved ({})));
    ASSERT_EQ (bytes.size(), 2276u);
    // Numbers are stored with the high byte first: the last four bytes, 0x08E4, are 2276, the
    // length of the whole file, and 0x1C is 28, where the path section starts.
    const Bytes start { 0x51, 0x4D, 0x41, 0x49, 0x00, 0x00, 0x00, 0x1C, 0x00, 0x00, 0x08, 0xE4 };
    EXPECT_EQ (Bytes (bytes.begin(), bytes.begin() + 12), start);
    EXPECT_EQ (get32 (bytes, 28 + 8), 16u); // "QPTH" total of an empty path
}

TEST_F (DatFile, LocationOfTwentyUnitsMakes2318Bytes)
{
    const auto bytes = readFile (juce::File (createSaved ("/Documents/Files/abc")));
    ASSERT_EQ (juce::String ("/Documents/Files/abc").length(), 20);
    // Twenty UTF-16 units and a closing zero take 42 bytes, and 2276 + 42 = 2318. The path section
    // itself is 16 + 42 = 58, while an empty path stores no zero at all.
    EXPECT_EQ (bytes.size(), 2318u);
    EXPECT_EQ (get32 (bytes, 8), 2318u);
    EXPECT_EQ (get32 (bytes, 28 + 8), 58u);
}

TEST_F (DatFile, ReadAndSaveIsByteIdentical)
{
    // The location has accented letters and a character that needs two UTF-16 units, so the text
    // conversion must be lossless in both directions as well.
    const auto original = datFile (u"/Documents/Files/\u00e9t\u00e9 \U0001F3B5.mp3",
                                   qcob (1, { { 1, 0, 0xFFFF, 0xFFFF, 1000 }, { 3, 0, 0xFFFF, 0xFFFF, 3000 }, { 7 } }),
                                   qcob (0, { { 0, 0, 0xFFFF, 1, 10 }, { 0, 0, 0, 0xFFFF, 20 } }, 0, 1));
    writeFile (folder.file ("ANLZ0000.DAT"), original);
    ASSERT_EQ (resave (path()), 0);
    EXPECT_EQ (readFile (folder.file ("ANLZ0000.DAT")), original);

    // And a file the store made itself, with a grid and cues.
    std::uint32_t key = 0;
    ASSERT_EQ (store.open (path(), key, false), 0);
    const auto grid = gridOf (300);
    store.setBeatGrid (key, grid.data(), 300);
    analyzer_::AnalysisCueRecord cue;
    cue.hotCueNumber = 2;
    cue.inTime = 4321;
    ASSERT_EQ (store.setCuePoint (key, cue), 0);
    ASSERT_EQ (store.save (key, false), 0);
    store.close (key);
    // This image already contains the edits, so one more load and save must reproduce it exactly.
    const auto saved = readFile (folder.file ("ANLZ0000.DAT"));
    ASSERT_EQ (resave (path()), 0);
    EXPECT_EQ (readFile (folder.file ("ANLZ0000.DAT")), saved);
}

TEST_F (DatFile, BeatGridsOfManySizesReadBackEqual)
{
    for (int count : { 0, 256, 257, 300, 1000 })
    {
        SCOPED_TRACE (count);
        const auto grid = gridOf (count);
        const auto file = createSaved ("/Documents/Files/grid.wav", grid);
        const auto bytes = readFile (juce::File (file));
        // The path has 25 units and a closing zero, hence 2 * 26 bytes; 1620 is the size of the
        // section between the path and the grid.
        const std::size_t gridAt = 28 + 16 + 2 * 26 + 1620;
        ASSERT_EQ (get32 (bytes, gridAt), 0x5151545Au); // "QQTZ"
        // A grid section is 24 bytes plus 8 for each beat, so 300 beats give 2424.
        EXPECT_EQ (get32 (bytes, gridAt + 8), 24u + 8u * static_cast<std::uint32_t> (count));
        if (count == 300)
        {
            EXPECT_EQ (get32 (bytes, gridAt + 8), 2424u);
        }

        std::uint32_t key = 0;
        ASSERT_EQ (store.open (file, key, false), 0);
        std::vector<db::sBeatInfo> back;
        ASSERT_EQ (store.getBeatGrid (key, back), 0);
        store.close (key);
        EXPECT_EQ (words (back), words (grid));
    }
}

TEST_F (DatFile, MemoryListOfTwelveKeepsTenInListOrderAndTwoOverflow)
{
    // Ten entries stored in reverse list order: entry i of the file links
    // to entry i - 1, so the list starts at file entry 9.
    std::vector<Cue> cues;
    // The chain runs from file entry 9 (time 100) down to entry 0 (time 1000), which links on to
    // entry 10. The two cues at 5000 and 6000 come after the ten that fit in the list.
    for (std::uint32_t i = 0; i < 10; ++i)
        cues.push_back ({ 0, 0, i == 9 ? 0xFFFFu : i + 1, i == 0 ? 10u : i - 1, 100 * (10 - i) });
    cues.push_back ({ 0, 0, 9, 11, 5000 });
    cues.push_back ({ 0, 0, 10, 12, 6000 });
    writeFile (folder.file ("ANLZ0000.DAT"), datFile (u"/x", qcob (1, {}), qcob (0, cues, 9, 11)));

    std::uint32_t key = 0;
    ASSERT_EQ (store.open (path(), key, false), 0);
    // A failing ASSERT inside this lambda leaves only the lambda; the test itself goes on to save
    // and close the key.
    store.readDatRecord (key, [] (const analyzer_::AnalysisDatRecord& record) {
        ASSERT_EQ (record.memoryCues.size(), 10u);
        ASSERT_EQ (record.memoryOverflow.size(), 2u);
        for (std::size_t j = 0; j < 10; ++j)
        {
            EXPECT_EQ (record.memoryCues[j].inTime, 100u * (j + 1));
            // Loading puts the entries in list order and renumbers their links, so entry j now
            // points to j - 1 and j + 1, with 0xFFFF marking that nothing comes before the first.
            EXPECT_EQ (record.memoryCues[j].previousIndex, j == 0 ? 0xFFFF : j - 1);
            EXPECT_EQ (record.memoryCues[j].nextIndex, j + 1);
        }
        EXPECT_EQ (record.memoryOverflow[0].inTime, 5000u);
        EXPECT_EQ (record.memoryOverflow[1].nextIndex, 12u);
        // The file named entry 9 as the first; after reordering, the list starts at 0.
        EXPECT_EQ (record.memoryHeader.firstIndex, 0u);
        EXPECT_EQ (record.memoryHeader.lastIndex, 11u);
    });
    ASSERT_EQ (store.save (key, false), 0);
    store.close (key);

    const auto bytes = readFile (folder.file ("ANLZ0000.DAT"));
    // The file with an empty path is 2276 bytes and ends with the empty memory list of 24 bytes,
    // so the list starts 24 bytes before that end, moved on by the longer path.
    const std::size_t memoryAt = 2276 + 6 - 24; // after an empty hot list; path "/x" adds 6 bytes
    // All twelve cues are written, the overflow included, at 56 bytes each: 24 + 672 = 696.
    EXPECT_EQ (get32 (bytes, memoryAt + 8), 24u + 12u * 56u);
    EXPECT_EQ (bytes.size(), memoryAt + 24 + 12 * 56);
}

TEST_F (DatFile, UncountedMemoryCueNeverDropsACountedOne)
{
    // Three cues, the first flagged: the two counted ones are written, with
    // count and total matching.
    writeFile (folder.file ("ANLZ0000.DAT"),
               datFile (u"/x", qcob (1, {}), qcob (0, { { 0, 2, 0xFFFF, 1, 10 }, { 0, 0, 0, 2, 20 }, { 0, 0, 1, 0xFFFF, 30 } }, 0, 2)));
    ASSERT_EQ (resave (path()), 0);

    std::uint32_t key = 0;
    ASSERT_EQ (store.open (path(), key, false), 0);
    store.readDatRecord (key, [] (const analyzer_::AnalysisDatRecord& record) {
        ASSERT_EQ (record.memoryCues.size(), 2u);
        EXPECT_EQ (record.memoryCues[0].inTime, 20u);
        EXPECT_EQ (record.memoryCues[1].inTime, 30u);
    });
    store.close (key);
    const auto bytes = readFile (folder.file ("ANLZ0000.DAT"));
    // The total in the file header must agree with the real length, which it would not if the
    // flagged cue were left out but still counted.
    EXPECT_EQ (get32 (bytes, 8), bytes.size());
}

TEST_F (DatFile, MalformedFilesAreRefusedWithTheirCodes)
{
    const auto emptyHot = qcob (1, {});
    const auto emptyMemory = qcob (0, {});
    auto withPath = [&] (const std::u16string& location) { return datFile (location, emptyHot, emptyMemory); };

    auto noQvbr = withPath (u"/x");
    // The header takes 28 bytes and the path section for "/x" takes 16 + 6 = 22, so this offset is
    // the first byte of the next section's tag.
    noQvbr[28 + 22] = 'X'; // the third section's tag
    EXPECT_EQ (openResult (noQvbr), analyzer_::kAnalysisBadValue);
    // A header-only open accepts the same bytes, because the damaged tag lies beyond the part it
    // checks.
    EXPECT_EQ (openResult (noQvbr, true), 0);

    struct Case
    {
        const char* name;
        Bytes bytes;
        int expected;
    };
    const std::u16string longPath (1017, u'a'); // 2036 bytes with its zero
    const auto whole = withPath (u"/x");
    // The code depends on the kind of damage: a wrong list type gives kAnalysisFailed, a first
    // index outside the list gives kAnalysisNotOpen, sizes or counts that do not fit give
    // kAnalysisBadValue, and a file that ends too early gives kAnalysisShortIo. The beat count
    // case claims 100000000 beats in a section with room for one, which must be caught before the
    // count is used.
    std::vector<Case> cases {
        { "hot list of type 0", datFile (u"/x", qcob (0, {}), emptyMemory), analyzer_::kAnalysisFailed },
        { "first index outside the list", datFile (u"/x", emptyHot, qcob (0, { {}, {}, {}, {}, {} }, 12, 4)), analyzer_::kAnalysisNotOpen },
        { "beat count beyond its section", file ({ pathSection (u"/x"), qvbr(), qqtz (100000000, 24 + 8), overview ("QWAV", 400) }), analyzer_::kAnalysisBadValue },
        { "cue entry shorter than its fixed part", datFile (u"/x", qcob (1, { { 1, 0, 0xFFFF, 0xFFFF, 0, 40 } }), emptyMemory), analyzer_::kAnalysisBadValue },
        { "path over 2032 bytes", withPath (longPath), analyzer_::kAnalysisBadValue },
        { "four hot cues", datFile (u"/x", qcob (1, { { 1 }, { 2 }, { 3 }, { 1 } }), emptyMemory), analyzer_::kAnalysisBadValue },
        { "four other entries", datFile (u"/x", qcob (1, { { 0 }, { 4 }, { 5 }, { 6 } }), emptyMemory), analyzer_::kAnalysisBadValue },
        { "truncated", Bytes (whole.begin(), whole.begin() + 1000), analyzer_::kAnalysisShortIo },
        { "empty", Bytes {}, analyzer_::kAnalysisShortIo },
    };

    // A section header whose total is below its header length.
    auto shortTotal = withPath (u"/x");
    // The total is a four-byte number at offset 8 of the section. Its usual value, 1620 or 0x0654,
    // fills the two low bytes, so both are changed to make it 8.
    shortTotal[28 + 22 + 8 + 3] = 8; // "QVBR" total 8
    shortTotal[28 + 22 + 8 + 2] = 0;
    cases.push_back ({ "total below the header", shortTotal, analyzer_::kAnalysisBadValue });

    // A cue count the section cannot hold.
    auto countTooLarge = withPath (u"/x");
    // The two empty cue lists of 24 bytes each end the file, so the hot list starts 48 bytes
    // before the end. Nine cues at 56 bytes each could not fit in it.
    const std::size_t hotAt = countTooLarge.size() - 48;
    countTooLarge[hotAt + 19] = 9;
    cases.push_back ({ "cue count beyond the section", countTooLarge, analyzer_::kAnalysisBadValue });

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (openResult (c.bytes), c.expected);
    }
}

TEST_F (DatFile, OverviewOfAnotherSizeIsReadAsZerosAndTheNextSectionIsFound)
{
    writeFile (folder.file ("ANLZ0000.DAT"),
               file ({ pathSection (u"/x"), qvbr(), qqtz (2), overview ("QWAV", 512), overview ("QWV2", 100), qcob (1, { { 2 } }), qcob (0, {}) }));
    std::uint32_t key = 0;
    ASSERT_EQ (store.open (path(), key, false), 0);
    store.readDatRecord (key, [] (const analyzer_::AnalysisDatRecord& record) {
        // The section held 512 bytes where 400 are expected, so its content is replaced by 400
        // zeros. The small overview after it is still read correctly, which shows that the reader
        // moves on by the section's stated size.
        EXPECT_EQ (record.wave.body, Bytes (400, 0));
        EXPECT_EQ (record.smallWave.body, Bytes (100, 0x11));
        EXPECT_EQ (record.hotCues.size(), 1u);
    });
    ASSERT_EQ (store.save (key, false), 0);
    store.close (key);
    const auto bytes = readFile (folder.file ("ANLZ0000.DAT"));
    // The total must match the bytes really written, although one section came in with another
    // size.
    EXPECT_EQ (get32 (bytes, 8), bytes.size());
}

TEST_F (DatFile, HeaderOnlySaveWritesHeaderAndPath)
{
    std::uint32_t key = 0;
    ASSERT_EQ (store.create (path ("ANLZ0000.EXT"), key), 0);
    ASSERT_EQ (store.setFilePath (key, "abc"), 0);
    ASSERT_EQ (store.save (key, true), 0);
    store.close (key);
    const auto bytes = readFile (folder.file ("ANLZ0000.EXT"));
    // "abc" and its closing zero take 8 bytes, so the file is 52 bytes long with nothing after the
    // path section.
    EXPECT_EQ (bytes.size(), 28u + 16u + 8u);
    EXPECT_EQ (get32 (bytes, 8), bytes.size());

    // A full file opened header-only cannot be saved in full over itself.
    const auto full = readFile (juce::File (createSaved ("/Documents/Files/abc", { { 1, 12000, 5 } })));
    ASSERT_EQ (store.open (path(), key, true), 0);
    EXPECT_EQ (store.save (key, false), analyzer_::kAnalysisFailed);
    ASSERT_EQ (store.save (key, true), 0);
    store.close (key);
    // The header-only save cuts the file down to 86 bytes: the beat grid and all later sections
    // are gone from disk.
    EXPECT_EQ (readFile (folder.file ("ANLZ0000.DAT")).size(), 28u + 16u + 42u);
    // Confirms that the file was longer before, without which the size check above would prove
    // nothing.
    EXPECT_NE (full.size(), 28u + 16u + 42u);
}

TEST_F (DatFile, AnUncountedListCueLetsTheOverflowMoveUpAndASecondSaveChangesNothing)
{
    // The twelve cues of the list test above, the list's last one (file
    // entry 0, at 1000 ms) and the first overflow entry (5000 ms) flagged
    // uncounted: the ten counted ones fill the list, and saving that again
    // writes the same bytes.
    std::vector<Cue> cues;
    for (std::uint32_t i = 0; i < 10; ++i)
        cues.push_back ({ 0, i == 0 ? 2u : 0u, i == 9 ? 0xFFFFu : i + 1, i == 0 ? 10u : i - 1, 100 * (10 - i) });
    cues.push_back ({ 0, 2, 9, 11, 5000 });
    cues.push_back ({ 0, 0, 10, 12, 6000 });
    writeFile (folder.file ("ANLZ0000.DAT"), datFile (u"/x", qcob (1, {}), qcob (0, cues, 9, 11)));

    ASSERT_EQ (resave (path()), 0);
    // The first save drops the flagged cues and renumbers the rest, so only its result, and not
    // the built image, can serve as the reference for the second save.
    const auto once = readFile (folder.file ("ANLZ0000.DAT"));
    ASSERT_EQ (resave (path()), 0);
    EXPECT_EQ (readFile (folder.file ("ANLZ0000.DAT")), once);

    std::uint32_t key = 0;
    ASSERT_EQ (store.open (path(), key, false), 0);
    store.readDatRecord (key, [] (const analyzer_::AnalysisDatRecord& record) {
        ASSERT_EQ (record.memoryCues.size(), 10u);
        // The cues at 100 to 900 fill places 0 to 8, those at 1000 and 5000 are dropped, and the
        // one at 6000 moves up from the overflow to place 9.
        EXPECT_TRUE (record.memoryOverflow.empty());
        EXPECT_EQ (record.memoryCues[8].inTime, 900u);
        EXPECT_EQ (record.memoryCues[9].inTime, 6000u);
    });
    store.close (key);
}
