/*
 * Checks how the store reads, changes and writes .EXT analysis files, and how the colour overview
 * functions that work on a file path treat the same files. The helpers build sections as raw
 * bytes; `load` writes them to one target file and loads it into the store, and `resaved` runs
 * load, forced change, save and release and returns the bytes then on disk. Expected sizes follow
 * from the section layouts, so a layout change in a helper moves the numbers in the tests. The
 * store is shared between tests, so a record that was loaded has to be released before its test
 * ends.
 */
#include "AnalysisFileBuilder.h"

#include "Source/analysis/Files/AnalysisFileCodes.h"
#include "Source/analysis/Files/CMusicAnalyzeFile.h"
#include "Source/analysis/Files/ColourOverviewFile.h"

#include <gtest/gtest.h>

using namespace analysistest;
using analyzer_::CMusicAnalyzeFile;

namespace
{
// A section: tag, header length, total, then `fields` (the rest of the
// header) and `body`.
Bytes section (const char* tag, const Bytes& fields, const Bytes& body)
{
    // Both lengths come from the arguments, so a section is consistent until a test patches it.
    // The header length lies in bytes 4 to 7 and the total in bytes 8 to 11, which is why the
    // broken cases write to index 7 or 11. Four bytes of fields and 37 of body give a header
    // length of 16 and a total of 53.
    Bytes b;
    putTag (b, tag);
    put32 (b, static_cast<std::uint32_t> (12 + fields.size()));
    put32 (b, static_cast<std::uint32_t> (12 + fields.size() + body.size()));
    append (b, fields);
    append (b, body);
    return b;
}

Bytes colourOverview (const char* tag, std::uint32_t count, std::uint8_t fill)
{
    // Twelve bytes of fields make a 24-byte header, and a column takes six bytes: 600 columns give
    // 24 + 3600 = 3624 bytes and 1200 give 7224. The fill value tells one overview from another.
    Bytes fields;
    put16 (fields, 0);
    put16 (fields, 6);
    put32 (fields, count);
    put16 (fields, 0);
    put16 (fields, 0);
    return section (tag, fields, Bytes (6u * count, fill));
}

Bytes songStructure (std::uint32_t phrases, std::uint32_t entrySize = 24, std::uint32_t genre = 2)
{
    // `entrySize` changes only the size the header states. The body holds 24 bytes (twelve 16-bit
    // words) per phrase whatever it says, so the section is 32 + 24 * phrases bytes long.
    Bytes fields;
    put16 (fields, 0);
    put16 (fields, entrySize);
    put16 (fields, phrases);
    put16 (fields, genre);
    put32 (fields, 0);
    put16 (fields, 0);
    put16 (fields, 77); // song end
    fields.push_back (1);
    fields.push_back (0);
    put16 (fields, 0);
    Bytes body;
    // Word 0 numbers the phrase from 1 and word w holds 10 * p + w, so a value shows where it came
    // from: p = 2 and w = 1 give the 21 expected below as the start position of phrases[2].
    for (std::uint32_t p = 0; p < phrases; ++p)
        for (std::uint32_t w = 0; w < 12; ++w)
            put16 (body, w == 0 ? p + 1 : 10 * p + w);
    return section ("QSSI", fields, body);
}

// A "QCP2" entry with a comment of `commentBytes` bytes and `rest` bytes
// after it.
Bytes cueExtEntry (std::uint32_t number, std::uint32_t commentBytes, std::uint32_t rest, std::uint32_t colour = 3)
{
    // The part up to and including the comment length is 44 bytes, and the comment and the rest
    // follow it.
    Bytes b;
    putTag (b, "QCP2");
    put32 (b, 16);
    put32 (b, 44 + commentBytes + rest);
    put16 (b, 0);
    put16 (b, number);
    b.push_back (1);
    b.push_back (0);
    put16 (b, 1000);
    put32 (b, 1000 * number);
    put32 (b, 0);
    b.push_back (static_cast<std::uint8_t> (colour));
    b.push_back (0);
    for (int i = 0; i < 6; ++i)
        put16 (b, 0);
    put16 (b, commentBytes);
    // Even bytes are zero and odd ones count up from 'a', which reads as big-endian 16-bit text.
    // Five bytes are 00 61 00 62 00: "ab" and half a unit. In long comments the letter wraps as a
    // byte.
    for (std::uint32_t i = 0; i < commentBytes; ++i)
        b.push_back (i % 2 == 0 ? 0 : static_cast<std::uint8_t> ('a' + i / 2));
    for (std::uint32_t i = 0; i < rest; ++i)
        b.push_back (static_cast<std::uint8_t> (0xC0 + i));
    return b;
}

Bytes cueExtList (std::uint32_t type, const std::vector<Bytes>& entries)
{
    // The list's total is taken from the real bytes of its entries, so an entry with a patched
    // length leaves the list around it consistent.
    Bytes fields;
    put16 (fields, 0);
    put16 (fields, type);
    put16 (fields, static_cast<std::uint32_t> (entries.size()));
    put16 (fields, 0);
    Bytes body;
    for (const auto& e : entries)
        append (body, e);
    return section ("QCO2", fields, body);
}

std::vector<db::sWholeWaveInfo> columns (std::int8_t seed)
{
    // The values repeat every 100 columns and the second mirrors the first below zero: column 5 of
    // seed 10 holds 15 and -15. With a seed above 28 the first value wraps (40 + 99 does not fit a
    // signed byte), which the byte comparisons do not mind.
    std::vector<db::sWholeWaveInfo> out (1200);
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = { static_cast<std::int8_t> (seed + i % 100), static_cast<std::int8_t> (-seed - static_cast<int> (i % 100)), 3, 4, 5, 6 };
    return out;
}

class ExtFile : public ::testing::Test
{
protected:
    CMusicAnalyzeFile& store = *CMusicAnalyzeFile::getInstance();
    testkit::TemporaryFolder folder;
    // `target` is built from `folder` and `path` from `target`, so these members must stay
    // declared in this order.
    juce::File target = folder.file ("ANLZ0000.EXT");
    juce::String path = target.getFullPathName();

    int load (const Bytes& bytes, std::uint32_t& key)
    {
        writeFile (target, bytes);
        return store.loadExtFile (path, key);
    }

    int loadResult (const Bytes& bytes)
    {
        // Releases only after a load that returned 0, so good and bad files can be tried one after
        // another on the same path.
        std::uint32_t key = 0;
        const auto result = load (bytes, key);
        if (result == 0)
            store.releaseExtFile (key);
        return result;
    }

    // Loads, changes the path to the same text (a change), saves, releases.
    Bytes resaved (const Bytes& bytes)
    {
        std::uint32_t key = 0;
        EXPECT_EQ (load (bytes, key), 0);
        // The record is reached through a callback, so its path is copied out before it is handed
        // back to `setExtPath`. Without that call the record would count as unchanged and
        // `saveExtFile` would not write it.
        juce::String location;
        store.readExtRecord (key, [&] (const analyzer_::AnalysisExtRecord& r) { location = r.path.location; });
        EXPECT_EQ (store.setExtPath (key, location), 0);
        EXPECT_EQ (store.saveExtFile (key), 0);
        store.releaseExtFile (key);
        return readFile (target);
    }
};
} // namespace

TEST_F (ExtFile, HeaderAndPathOnlyGrowsByTheFourEmptyCueListsWhenFirstSaved)
{
    const auto original = file ({ pathSection (u"/Documents/Files/a.wav") });
    const auto saved = resaved (original);
    // 88 is two "QCOB" headers of 24 bytes and two "QCO2" headers of 20. They are in the file
    // after the first save, so a second one adds nothing.
    EXPECT_EQ (saved.size(), original.size() + 88);
    EXPECT_EQ (get32 (saved, 8), saved.size());
    // Saved again: unchanged.
    EXPECT_EQ (resaved (saved), saved);
}

TEST_F (ExtFile, UnknownSectionsAndLaterCopiesComeBackUnchangedAfterTheInterpretedOnes)
{
    const auto unknown = section ("ZZZZ", { 1, 2, 3, 4 }, Bytes (37, 0x5A));
    const auto key = section ("QKEY", { 9, 9, 9, 9 }, Bytes (8, 1));
    const auto secondOverview = colourOverview ("QWV4", 3, 0x44);
    const auto original = file ({ pathSection (u"/x"), key, unknown, qcob (1, {}), colourOverview ("QWV4", 1200, 0x33), songStructure (2),
                                  secondOverview, songStructure (3) });
    const auto saved = resaved (original);
    EXPECT_EQ (get32 (saved, 8), saved.size());

    // The kept sections close the file in the order met.
    Bytes tail = unknown;
    append (tail, secondOverview);
    // This has to stop the test on failure: with a shorter file the subtraction below would start
    // before the buffer. The tail is 53 + 42 = 95 bytes.
    ASSERT_GE (saved.size(), tail.size());
    EXPECT_EQ (Bytes (saved.end() - static_cast<long> (tail.size()), saved.end()), tail);

    // The later "QSSI" replaced the earlier one.
    std::uint32_t handle = 0;
    ASSERT_EQ (store.loadExtFile (path, handle), 0);
    db::SongStructInfo song;
    EXPECT_EQ (store.getSongStructInfo (handle, song), 0);
    store.releaseExtFile (handle);
    EXPECT_EQ (song.phraseCount, 3);
    ASSERT_EQ (song.phrases.size(), 3u);
    EXPECT_EQ (song.phrases[2].startPosition, 21);
    EXPECT_EQ (song.songEndPosition, 77);
    EXPECT_TRUE (song.intonation);
    EXPECT_EQ (resaved (saved), saved);
}

TEST_F (ExtFile, SongStructureWithWrongEntrySizeDisappears)
{
    // The phrases really take 24 bytes but the header says 23. The load still succeeds, since
    // `resaved` expects 0, and the save leaves the section out.
    const auto saved = resaved (file ({ pathSection (u"/x"), songStructure (2, 23) }));
    const auto plain = resaved (file ({ pathSection (u"/x") }));
    EXPECT_EQ (saved, plain);
}

TEST_F (ExtFile, OddCommentIsHeldEvenAndEveryLengthMatchesTheBytesWritten)
{
    const auto original = file ({ pathSection (u"/x"), cueExtList (1, { cueExtEntry (1, 5, 4), cueExtEntry (2, 0, 44), cueExtEntry (3, 4000, 50) }) });
    std::uint32_t key = 0;
    ASSERT_EQ (load (original, key), 0);
    store.readExtRecord (key, [] (const analyzer_::AnalysisExtRecord& r) {
        ASSERT_TRUE (r.hotCues2.has_value());
        ASSERT_EQ (r.hotCues2->entries.size(), 3u);
        // Five bytes hold two whole units and half a terminator; the length is rounded up to 6,
        // two letters and a full 16-bit terminator.
        EXPECT_EQ (r.hotCues2->entries[0].comment.size(), 2u);
        EXPECT_EQ (r.hotCues2->entries[0].commentLength, 6);
        EXPECT_EQ (r.hotCues2->entries[0].colourBlockLength, 4);
        EXPECT_EQ (r.hotCues2->entries[1].colourBlockLength, 44);
        EXPECT_EQ (r.hotCues2->entries[2].commentLength, 4000);
        // 50 bytes follow this comment; the 6 beyond a 44-byte block are held separately, and the
        // size check below counts them as written back.
        EXPECT_EQ (r.hotCues2->entries[2].extraBytes.size(), 6u);
    });

    analyzer_::AnalysisCueRecord cue;
    cue.hotCueNumber = 1;
    cue.inTime = 1000;
    analyzer_::cue_ext_data_t info;
    // The lookup goes by number and time, and entry 1 lies at 1000. Its colour byte 3 is reported
    // as index 2.
    ASSERT_EQ (store.getHotCueExtInfo (key, cue, info), 0);
    EXPECT_EQ (info.colourIndex, 2);
    EXPECT_EQ (info.comment, "ab");
    cue.inTime = 999;
    EXPECT_EQ (store.getHotCueExtInfo (key, cue, info), analyzer_::kAnalysisNoMatch);
    // The same time in another time base matches.
    cue.timeBase = 44100;
    // 44100 units at 44100 per second are one second, as are 1000 units at 1000 per second.
    cue.inTime = 44100;
    EXPECT_EQ (store.getHotCueExtInfo (key, cue, info), 0);
    store.releaseExtFile (key);

    const auto saved = resaved (original);
    EXPECT_EQ (get32 (saved, 8), saved.size());
    EXPECT_EQ (saved.size(), original.size() + 1 + 88 - 20); // one byte of comment terminator; the hot "QCO2" existed
    // Reads again, and a second save is byte-identical.
    EXPECT_EQ (resaved (saved), saved);
}

TEST_F (ExtFile, MalformedFilesAreRefusedWithTheirCodes)
{
    Bytes zeroTotal = section ("ABCD", {}, {});
    // Index 11 is the low byte of the total, so the stated 12 becomes 0. A reader stepping by that
    // total would stay on the same section.
    zeroTotal[11] = 0;
    Bytes bigOverview;
    {
        // 65535 * 4294967295 does not fit in 32 bits, so this also covers a product that could
        // wrap. The body has only 12 bytes.
        Bytes fields;
        put16 (fields, 0);
        put16 (fields, 0xFFFF);
        put32 (fields, 0xFFFFFFFF);
        put32 (fields, 0);
        bigOverview = section ("QWV4", fields, Bytes (12, 0));
    }
    Bytes qssiHeaderPast = songStructure (1);
    qssiHeaderPast[7] = 200; // header length beyond its total

    // The lengths are computed before the byte is removed, so the last section states one byte
    // more than the file holds.
    auto truncated = file ({ pathSection (u"/x"), songStructure (4) });
    truncated.pop_back();
    // Cut where a section ends: every section left is whole, but the file
    // holds less than its header says.
    auto cutAtSectionEnd = file ({ pathSection (u"/x"), songStructure (1), songStructure (4) });
    cutAtSectionEnd.resize (cutAtSectionEnd.size() - songStructure (4).size());

    struct Case
    {
        const char* name;
        Bytes bytes;
        int expected;
    };
    // Three bytes left after a comment are refused, while none is accepted here and four in the
    // test above. A cue list of type 2 is the one case that gives `kAnalysisFailed` instead of
    // `kAnalysisBadValue`.
    const std::vector<Case> cases {
        { "comment body leaves 3 bytes", file ({ pathSection (u"/x"), cueExtList (0, { cueExtEntry (0, 2, 3) }) }), analyzer_::kAnalysisBadValue },
        { "comment of one byte", file ({ pathSection (u"/x"), cueExtList (0, { cueExtEntry (0, 1, 4) }) }), analyzer_::kAnalysisBadValue },
        { "entry of its fixed part only", file ({ pathSection (u"/x"), cueExtList (0, { cueExtEntry (0, 0, 0) }) }), 0 },
        { "section total below 12", file ({ pathSection (u"/x"), zeroTotal }), analyzer_::kAnalysisBadValue },
        { "count x size beyond the section", file ({ pathSection (u"/x"), bigOverview }), analyzer_::kAnalysisBadValue },
        { "header length past the section", file ({ pathSection (u"/x"), qssiHeaderPast }), analyzer_::kAnalysisBadValue },
        { "cue list of type 2", file ({ pathSection (u"/x"), qcob (2, {}) }), analyzer_::kAnalysisFailed },
        { "section past the end", truncated, analyzer_::kAnalysisBadValue },
        { "file cut at a section end", cutAtSectionEnd, analyzer_::kAnalysisBadValue },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (loadResult (c.bytes), c.expected);
    }

    // A "QCP2" whose total is below its 44-byte fixed part.
    auto shortEntry = cueExtEntry (1, 0, 0);
    // The list still counts the entry's real 44 bytes, so only the entry's own total is wrong.
    shortEntry[11] = 40;
    EXPECT_EQ (loadResult (file ({ pathSection (u"/x"), cueExtList (1, { shortEntry }) })), analyzer_::kAnalysisBadValue);
}

TEST_F (ExtFile, ReplacingTheOverviewAddsTheSectionAndTheReaderReturnsIt)
{
    const auto original = file ({ pathSection (u"/x"), songStructure (1) });
    writeFile (target, original);
    const auto wave = columns (10);
    ASSERT_EQ (store.replaceColourOverview (path, wave.data()), 0);

    const auto replaced = readFile (target);
    // The file had no overview, so a whole section is added: a 24-byte header and 1200 * 6 bytes
    // of columns.
    EXPECT_EQ (replaced.size(), original.size() + 7224);
    EXPECT_EQ (get32 (replaced, 8), replaced.size());

    std::vector<db::sWholeWaveInfo> back (1200);
    int count = 0;
    ASSERT_EQ (db::readAnalyzeFileHeader (path, back.data(), count), 0);
    EXPECT_EQ (count, 1200);
    EXPECT_EQ (0, std::memcmp (back.data(), wave.data(), 7200));
    // Column 5 was written with -15, so the values must be read back as signed.
    EXPECT_LT (back[5].minimum, 0);

    // Replacing again replaces in place: the size stays.
    const auto second = columns (20);
    ASSERT_EQ (store.replaceColourOverview (path, second.data()), 0);
    EXPECT_EQ (readFile (target).size(), replaced.size());
    ASSERT_EQ (db::readAnalyzeFileHeader (path, back.data(), count), 0);
    EXPECT_EQ (0, std::memcmp (back.data(), second.data(), 7200));
}

TEST_F (ExtFile, ReplacementCutsTrailingImagesAndKeepsA600ColumnOverview)
{
    const auto image = file ({ pathSection (u"/x"), colourOverview ("QWV4", 600, 0x22) });
    Bytes doubled = image;
    append (doubled, image);
    writeFile (target, doubled);
    const auto wave = columns (1);
    ASSERT_EQ (store.replaceColourOverview (path, wave.data()), 0);
    const auto replaced = readFile (target);
    // One image is left, plus the new section. The 600-column "QWV4" stays beside the 1200-column
    // one, and the reader below returns the latter.
    EXPECT_EQ (replaced.size(), image.size() + 7224);

    std::vector<db::sWholeWaveInfo> back (1200);
    int count = 0;
    EXPECT_EQ (db::readAnalyzeFileHeader (path, back.data(), count), 0);
    EXPECT_EQ (0, std::memcmp (back.data(), wave.data(), 7200));

    // Junk after the image (not a whole image) refuses the replacement and
    // leaves the file as it was.
    Bytes junk = image;
    junk.push_back (1);
    writeFile (target, junk);
    EXPECT_EQ (store.replaceColourOverview (path, wave.data()), -1);
    EXPECT_EQ (readFile (target), junk);
}

TEST_F (ExtFile, OpenRecordTakesTheReplacedOverviewSoItsNextSaveKeepsIt)
{
    std::uint32_t key = 0;
    ASSERT_EQ (load (file ({ pathSection (u"/x"), colourOverview ("QWV4", 1200, 0x01) }), key), 0);
    const auto wave = columns (40);
    // The file changes while a record of it is open with columns of 0x01. The hot cue set next
    // gives the record something to save, and a save with the old columns would undo the
    // replacement.
    ASSERT_EQ (store.replaceColourOverview (path, wave.data()), 0);
    analyzer_::AnalysisCueRecord cue;
    cue.hotCueNumber = 1;
    ASSERT_EQ (store.setExtHotCue (key, cue), 0);
    ASSERT_EQ (store.saveExtFile (key), 0);
    store.releaseExtFile (key);

    std::vector<db::sWholeWaveInfo> back (1200);
    int count = 0;
    ASSERT_EQ (db::readAnalyzeFileHeader (path, back.data(), count), 0);
    EXPECT_EQ (0, std::memcmp (back.data(), wave.data(), 7200));
}

TEST_F (ExtFile, OverviewReaderRefusesUnsoundFiles)
{
    const auto good = file ({ pathSection (u"/x"), colourOverview ("QWV4", 1200, 0x01), section ("ZZZZ", {}, Bytes (4, 0)) });
    std::vector<db::sWholeWaveInfo> back (1200);
    int count = 0;
    writeFile (target, good);
    // Without a destination the file is still checked, and the call succeeds.
    EXPECT_EQ (db::readAnalyzeFileHeader (path, nullptr, count), 0);

    auto runsPast = good;
    // "ZZZZ" is the last section and 16 bytes long, so size() - 16 + 11 is the low byte of its
    // total.
    runsPast[runsPast.size() - 16 + 11] = 40; // the last section's total passes the end
    writeFile (target, runsPast);
    // Cleared so that the 1200 seen afterwards must come from this call.
    count = 0;
    EXPECT_EQ (db::readAnalyzeFileHeader (path, back.data(), count), -1);
    EXPECT_EQ (count, 1200); // the columns were copied before the fault

    // An overview of 600 columns does not count as one here: a file with no other is refused like
    // a file with none.
    writeFile (target, file ({ pathSection (u"/x"), colourOverview ("QWV4", 600, 0x01) }));
    EXPECT_EQ (db::readAnalyzeFileHeader (path, back.data(), count), -1);

    auto zeroTotal = good;
    zeroTotal[zeroTotal.size() - 16 + 11] = 0;
    writeFile (target, zeroTotal);
    EXPECT_EQ (db::readAnalyzeFileHeader (path, back.data(), count), -1);

    writeFile (target, file ({ pathSection (u"/x") }));
    EXPECT_EQ (db::readAnalyzeFileHeader (path, back.data(), count), -1);
    EXPECT_EQ (db::readAnalyzeFileHeader (folder.file ("missing.EXT").getFullPathName(), back.data(), count), -1);
}
