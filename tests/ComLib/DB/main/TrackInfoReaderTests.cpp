// The track information reader: a library row with its analysis files as
// one record, the hot cues' times converted from their time bases.
#include "LibraryTestSupport.h"

#include "Source/Audio/AudioSource/AudioSourceInfo/TrackLocation.h"
#include "Source/ComLib/DB/main/TrackInfoReader.h"
#include "Source/Platform/Foundation/DocumentsFolder.h"
#include "Source/analysis/Files/AnalysisFileHelpers.h"
#include "Source/analysis/Files/CMusicAnalyzeFile.h"

#include <gtest/gtest.h>

namespace
{
// The out time reaches the record for type 2 only; any other type gets 0xFFFFFFFF whatever the
// caller passed, so the 0 given for the type 1 cues below is never stored.
analyzer_::AnalysisCueRecord cue (int number, int type, int base, std::uint32_t in, std::uint32_t out)
{
    analyzer_::AnalysisCueRecord record;
    record.hotCueNumber = (std::int16_t) number;
    record.cueType = (std::uint8_t) type;
    record.timeBase = (std::uint16_t) base;
    record.inTime = in;
    record.outTime = type == 2 ? out : 0xFFFFFFFFu;
    return record;
}

// Gives each test its own documents folder, with the library database and the analysis files
// inside it. Members are destroyed in reverse order, so the library is released before the
// temporary folder that holds its files.
class TrackInfoReader : public ::testing::Test
{
protected:
    TrackInfoReader()
    {
        documents = folder.file ("Documents");
        documents.getChildFile (".BrenmarDJ/DB").createDirectory();
        // The override is process-wide state that turns a path under this folder into the
        // "/Documents/..." form the last test expects; the destructor sets it back to empty.
        platform::DocumentsFolder::set (documents.getFullPathName());
        library = std::make_unique<db::LBDBManager> (documents.getChildFile (".BrenmarDJ/DB"), db::LibraryNotifier::silentPoster());
        location = documents.getChildFile ("Files/track.wav").getFullPathName();
        datPath = documents.getChildFile ("analysis/ANLZ0000.DAT").getFullPathName();
        juce::File (datPath).getParentDirectory().createDirectory();
    }
    ~TrackInfoReader() override { platform::DocumentsFolder::set ({}); }

    // The .DAT with hot cues 1 to 3 and the .EXT with hot cue 4 (number
    // 5 on the deck), the loop of hot cue 3 extended with flag bit 0.
    void writeFiles (std::uint8_t loopFlag)
    {
        // One key variable serves both halves: it names the open .DAT until close, then
        // loadExtFile fills it again for the .EXT. The analysis lock is held across the whole
        // sequence.
        auto& store = *analyzer_::CMusicAnalyzeFile::getInstance();
        const std::lock_guard<vqxfrm::PriorityInheritanceMutex> hold (analyzer::analysisLock());
        std::uint32_t key = 0;
        ASSERT_EQ (store.create (datPath, key), 0);
        // The beats lie 500 ms apart, which is 120 beats a minute and agrees with the 12000 stored
        // here and in the row.
        const db::sBeatInfo grid[] = { { 1, 12000, 250 }, { 2, 12000, 750 } };
        ASSERT_EQ (store.setBeatGrid (key, grid, 2), 0);
        // With 150 units a second, 300 is 2 s, so this cue must read back as 2000 ms at position
        // 300. The next two count in milliseconds.
        ASSERT_EQ (store.setCuePoint (key, cue (1, 1, 150, 300, 0)), 0);
        ASSERT_EQ (store.setCuePoint (key, cue (2, 2, 1000, 1000, 2000)), 0);
        ASSERT_EQ (store.setCuePoint (key, cue (3, 2, 1000, 3000, 4000)), 0);
        ASSERT_EQ (store.save (key, false), 0);
        store.close (key);

        ASSERT_EQ (analyzer::AnalysisFileHelpers::createExtFile (location, datPath), 1);
        const auto extPath = datPath.upToLastOccurrenceOf (".", false, false) + ".EXT";
        ASSERT_EQ (store.loadExtFile (extPath, key), 0);
        ASSERT_EQ (store.setExtHotCue (key, cue (4, 1, 1000, 5000, 0)), 0);
        // The extended entry repeats the number, type and times of hot cue 3, so that only its
        // colour and its flag byte can change what the reader returns for that loop.
        ASSERT_EQ (store.editExtRecord (key, [&] (analyzer_::AnalysisExtRecord& record) {
            record.hotCues2.emplace().listType = 1;
            analyzer_::CUE_EXT_DATA entry;
            entry.hotCueNumber = 3;
            entry.cueType = 2;
            entry.inTime = 3000;
            entry.outTime = 4000;
            entry.colourNumber = 3;
            entry.byte29 = loopFlag;
            record.hotCues2->entries.push_back (entry);
            return true;
        }), 0);
        ASSERT_EQ (store.saveExtFile (key), 0);
        store.releaseExtFile (key);
    }

    // The id in the row and the one in the returned identity must stay equal, as the reader finds
    // the row by it. Both tests delete row "1" before each call, so a round never sees the fields
    // of the one before.
    AudioID addRow (std::int64_t status, const juce::String& analyzePath)
    {
        db::LBDBData row;
        row.uniqueID = "1";
        row.audioType = db::kAudioTypeImportedFile;
        row.filePath = vqxfrm::normaliseTrackLocation (location);
        row.analyzePath = vqxfrm::normaliseTrackLocation (analyzePath);
        row.title = "Track";
        row.bpm = 12000;
        row.key = "Am";
        row.gain = 0.5f;
        row.analyzeStatus = status;
        // EXPECT rather than ASSERT, because the ASSERT macros need a function that returns void.
        EXPECT_TRUE (library->insert (db::kTableMain, row, false));
        return { (std::int32_t) db::kAudioTypeImportedFile, 1, 1 };
    }

    testkit::TemporaryFolder folder;
    juce::File documents;
    std::unique_ptr<db::LBDBManager> library;
    juce::String location, datPath;
};

// The expected lists fill this by position, so the order of the fields must match both those lists
// and the push_back in cuesOf. The defaulted comparison covers every field.
struct CueSeen
{
    int number;
    std::uint32_t inMs, inPosition, outMs, outPosition;
    int display;
    int colour;
    bool operator== (const CueSeen&) const = default;
};

// Keeps the order of info.cues, so comparing the whole vector also checks the order in which the
// reader lists the cues.
std::vector<CueSeen> cuesOf (const db::TrackInfo& info)
{
    std::vector<CueSeen> seen;
    for (const auto& c : info.cues)
        seen.push_back ({ c->hotCueNumber, c->inTimeMs, c->inPosition, c->outTimeMs, c->outPosition, c->displayCode, c->colourIndex });
    return seen;
}
} // namespace

TEST_F (TrackInfoReader, HotCueTimesFollowTheirTimeBaseAndTheExtendedEntry)
{
    // Loop out times are exclusive (+1 in their base) unless the extended
    // entry's flag marks the out time as the loop's own.
    for (const std::uint8_t flag : { 0, 1 })
    {
        SCOPED_TRACE (flag);
        writeFiles (flag);
        library->removeStringCondition (db::kTableMain, "1", "uniqueID");
        const auto track = addRow (1, datPath);
        const auto info = db::readTrackInfo (*library, track);
        ASSERT_NE (info, nullptr);
        // Loop 3 ends at 4000 in a base of 1000: 4001 ms without the flag, 4000 ms with it. Its
        // out position is 600 both times, since 4001 · 150 / 1000 = 600.15 loses its fraction.
        const std::uint32_t loopOut = flag != 0 ? 4000 : 4001;
        // Positions are in 150ths of a second: 1000 ms gives 150 and 5000 ms gives 750. Cues
        // without an extended entry have colour 255, while colour number 3 of the entry reads back
        // as index 2. Cues that are not loops have 0 for both out values.
        const std::vector<CueSeen> expected {
            { 1, 2000, 300, 0, 0, 21, 255 },
            { 2, 1000, 150, 2001, 300, 36, 255 },
            { 3, 3000, 450, loopOut, 600, 36, 2 },
            { 5, 5000, 750, 0, 0, 21, 255 },
        };
        EXPECT_EQ (cuesOf (*info), expected);
        ASSERT_EQ (info->beatGrid.size(), 2u);
        EXPECT_EQ (info->beatGrid[1].timeMs, 750u);
        EXPECT_EQ (info->keyName, "Am");
        EXPECT_EQ (info->bpm, 12000);
        EXPECT_TRUE (info->analysed);
    }
}

TEST_F (TrackInfoReader, StatusFlagsAndMissingFiles)
{
    // Failed: attempted, neither running nor analysed.
    struct Case
    {
        std::int64_t status;
        bool analysed, structure, failed;
    };
    // Bit 0 is analysed, bit 1 running, bit 2 attempted and bit 3 song structure. So 4 is
    // attempted alone and counts as failed, 5 adds analysed, 6 is still running, and 9 is analysed
    // with its structure.
    const Case cases[] = { { 4, false, false, true }, { 5, true, false, false }, { 6, false, false, false },
                           { 9, true, true, false },  { 0, false, false, false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.status);
        library->removeStringCondition (db::kTableMain, "1", "uniqueID");
        // The folder "none" is never created, so the reader must still return a record when the
        // analysis path leads nowhere.
        const auto track = addRow (c.status, documents.getChildFile ("none/ANLZ0000.DAT").getFullPathName());
        const auto info = db::readTrackInfo (*library, track);
        ASSERT_NE (info, nullptr);
        EXPECT_EQ (info->analysed, c.analysed);
        EXPECT_EQ (info->songStructureAnalysed, c.structure);
        EXPECT_EQ (info->failed, c.failed);
        // The files are missing: only the row's fields.
        EXPECT_TRUE (info->beatGrid.empty());
        EXPECT_TRUE (info->cues.empty());
        EXPECT_EQ (info->location, "/Documents/Files/track.wav");
    }
    // getTrackInfo reads the installed library; none installed, no record.
    db::setTrackInfoLibrary (library.get());
    // Finds the row left by the last round of the loop; id 2 on the next line has no row and gives
    // null.
    EXPECT_NE (db::getTrackInfo ({ (std::int32_t) db::kAudioTypeImportedFile, 1, 1 }), nullptr);
    EXPECT_EQ (db::getTrackInfo ({ (std::int32_t) db::kAudioTypeImportedFile, 2, 1 }), nullptr);
    // The installed pointer is a plain one to the fixture's library, so it has to be cleared
    // before the fixture destroys that library.
    db::setTrackInfoLibrary (nullptr);
    EXPECT_EQ (db::getTrackInfo ({ (std::int32_t) db::kAudioTypeImportedFile, 1, 1 }), nullptr);
}
