/*
 * Checks how mapping files become rows of a MidiMap and how rows become files again. Text is
 * written into a temporary folder, read either as a single file or as a built-in layer with the
 * user's layer over it, and compared through the row lists and the line errors; other tests edit,
 * save, import and reset. The fixture redirects the built-in and documents folders, which are
 * process-wide, and puts them back afterwards. The lesson filter is a shared singleton that acts
 * while a file is read, so the tests that use it switch it on just around the read and empty it at
 * the end.
 */
#include "ControllerTestSupport.h"

#include "Source/Platform/Foundation/DocumentsFolder.h"
#include "Source/controller/MidiFilterManager.h"
#include "Source/controller/MidiMap.h"

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <random>
#include <sys/stat.h>
#include <unistd.h>

using namespace djplay;

namespace
{
// Gives each test an empty bundle folder and an empty documents folder inside one temporary
// folder. A map therefore finds no rows except those the test writes, unless the test moves the
// built-in folder itself.
class MappingFiles : public ::testing::Test
{
protected:
    MappingFiles()
    {
        MidiMap::setBuiltInFolder (folder.file ("bundle"));
        folder.file ("bundle").createDirectory();
        folder.file ("Documents").createDirectory();
        platform::DocumentsFolder::set (folder.file ("Documents").getFullPathName());
    }
    ~MappingFiles() override
    {
        // Runs before the temporary folder member is destroyed, so neither setting is left
        // pointing at a deleted folder.
        MidiMap::setBuiltInFolder ({});
        platform::DocumentsFolder::set ({});
    }

    // A map of "KZT-410" read from one file of the given lines (after a
    // version 1 header).
    std::unique_ptr<MidiMap> readLines (const juce::String& lines, bool userLayer = false)
    {
        const auto file = folder.file ("read.midi.csv");
        file.replaceWithText ("@file,1,KZT-410\r\n" + lines);
        auto map = std::make_unique<MidiMap> ("KZT-410", nullptr);
        // The result is ignored on purpose of the callers: they look at the rows and at
        // getLineErrors instead.
        map->readMappingFile (file, userLayer);
        return map;
    }

    // The keys in the order the map lists them. The tests expect ascending keys whatever the order
    // in the file: a 913C read before a 903D is listed after it.
    static std::vector<std::uint16_t> inputKeys (const MidiMap& map)
    {
        std::vector<std::uint16_t> keys;
        for (const auto& row : map.listInputRows())
            keys.push_back (row.key);
        return keys;
    }

    testkit::TemporaryFolder folder;
};
} // namespace

// Reads each line of the table as a file of its own. A faulty line is either refused, leaving no
// input, or kept with a remark, leaving one; both kinds give exactly one error.
TEST_F (MappingFiles, EveryBadLineIsReportedWithItsFileAndLine)
{
    struct Case
    {
        const char* line;
        int inputs;          // input elements listed afterwards
        const char* reason;  // part of the one error, or "" for none
        // True when the whole line was dropped, false when it was kept in spite of the error.
        bool refused;
    };
    // A row has 15 fields, with the options in the 14th and the comment in the 15th. A slider's
    // low half lies 0x20 above its key: FFDF would need FFFF, which is no key, while FFDE needs
    // FFFE and is the last that fits. The word @FILE counts as a header at the start of a line but
    // not inside a comment.
    const Case cases[] = {
        { "Play,,Button,903C,,,,,,,,,,,", 1, "", false },
        { "Play,,Button,903C,,,,,,,,,,", 0, "too few fields (14 of 15)", true },
        { "Play,,Button,903C,,,,,,,,,,,cut,here", 1, "16 fields", false },
        { "Play,,Buton,903C,,,,,,,,,,,", 1, "unknown type \"Buton\"", false },
        { "Play,,Button,90x3C,,,,,,,,,,,", 1, "non-hexadecimal", false },
        { "Play,,Button,1903C,,,,,,,,,,,", 1, "more than four digits", false },
        { "Play,,Button,903C,,,,,,,,,,Blnk=3,", 1, "unknown option", false },
        { "Play,,Button,903C,,,,,,,,,,Max=abc,", 1, "bad value in option", false },
        { "Play,,Button,903C,,,,,,,,,,Priority=-4,", 1, "negative value", false },
        { "Play,,Button,903C,,,,,,,,,,Priority=99999999999,", 1, "bad value in option", false },
        { ",,Button,903C,,,,,,,,,,,", 0, "empty name", true },
        { "Play,,Button,,,,,,,,,,,,", 0, "no input or output key", true },
        { "Play,,Button,FFFF,,,,,,,,,,,", 0, "key FFFF is no key", true },
        { "Fader,,Slider,FFDF,,,,,,,,,,,", 0, "needs a low half past FFFE", true },
        { "Fader,,Slider,FFDE,,,,,,,,,,,", 1, "", false },
        { "Play,,Button,903C,,,,,,,,,,,@FILE in a comment", 1, "", false },
        { "@File,0,KZT-410", 0, "format version 0 is not 1", true },
    };
    for (const auto& c : cases)
    {
        auto map = readLines (juce::String (c.line) + "\r\n");
        EXPECT_EQ ((int) map->listInputRows().size(), c.inputs) << c.line;
        const auto& errors = map->getLineErrors();
        // An empty reason stands for a line that must be read without any error.
        if (*c.reason == 0)
        {
            EXPECT_TRUE (errors.empty()) << c.line << ": " << (errors.empty() ? "" : errors[0].text);
            continue;
        }
        // An assertion, because the checks below read errors[0].
        ASSERT_EQ (errors.size(), 1u) << c.line;
        EXPECT_TRUE (errors[0].text.startsWith (folder.file ("read.midi.csv").getFullPathName() + ":2: ")) << errors[0].text;
        EXPECT_TRUE (errors[0].text.contains (c.reason)) << errors[0].text;
        EXPECT_EQ (errors[0].refused, c.refused) << c.line;
    }
    // Saturated numbers keep the limit.
    auto map = readLines ("Play,,Button,903C,,,,,,,,,,Priority=99999999999,\r\n");
    // 99999999999 does not fit an int, so the priority stops at INT_MAX; the row itself stays.
    EXPECT_EQ (map->listInputRows()[0].priority, INT_MAX);
}

// Follows five rows through the reader: deck columns, options, a slider's pair of keys, a row with
// just an output, and a key that is already taken.
TEST_F (MappingFiles, RowsBecomeElementRows)
{
    auto map = readLines ("Play,Go,Button,903C,0,1,,,,,,,,,\r\n"
                          "Cue,,Button,,9140,,,,,,,,,RO;Blink=;Value= ;Min=3,\r\n"
                          "Fader,,Slider,B010,,,,,,,,,,,\r\n"
                          "Shift,,Button,,,,,,9050,,,,,,\r\n"
                          "Taken,,Button,903C,,,,,,,,,,,\r\n");
    // Play's deck fields 0 and 1 replace the channel digit of 903C: deck 1 gets 903C and deck 2
    // gets 913C, with no further deck-less input. Cue has no common key, so its deck 1 field
    // carries the whole key 9140. Shift has an output alone and is absent here.
    EXPECT_EQ (inputKeys (*map), (std::vector<std::uint16_t> { 0x903C, 0x913C, 0x9140, 0xB010 }));
    const auto rows = map->listInputRows();
    EXPECT_EQ (rows[0].deck, 1);
    EXPECT_EQ (rows[1].deck, 2);
    EXPECT_EQ (rows[0].function, "Go");
    EXPECT_TRUE (rows[2].readOnly);
    // An option without a value is no error: Blink= gives a period of 1, while a blank Value stays
    // at -1, the same as an option that is not given, like Max.
    EXPECT_EQ (rows[2].blinkPeriodMs, 1);
    EXPECT_EQ (rows[2].value, -1);
    EXPECT_EQ (rows[2].min, 3);
    EXPECT_EQ (rows[2].max, -1);
    // The slider is a pair of halves at B010 and B030.
    const std::uint8_t high[] = { 0xB0, 0x10, 0 }, low[] = { 0xB0, 0x30, 0 };
    // The slider is listed once, under B010, yet both halves are found, as elements of different
    // types.
    EXPECT_EQ (map->findElement (high, 3)->getType(), MidiType::variableMsb);
    EXPECT_EQ (map->findElement (low, 3)->getType(), MidiType::variableLsb);
    EXPECT_EQ (map->listOutputRows().size(), 1u);
    ASSERT_EQ (map->getLineErrors().size(), 1u);
    EXPECT_TRUE (map->getLineErrors()[0].text.contains (":6: input of deck 0 refused: key 903C is taken"));
}

// Lays a user file over a built-in one. Load replaces Play on 903C in both directions, Sync is
// untouched, and Mine loses its input on 903D because Cue is marked RO there.
TEST_F (MappingFiles, UserLayerOverridesKeyByKeyExceptReadOnlyElements)
{
    folder.file ("bundle/KZT-410.midi.csv")
        .replaceWithText ("@file,1,KZT-410\n"
                          "Play,,Button,903C,,,,,903C,,,,,,\n"
                          "Cue,,Button,903D,,,,,903D,,,,,RO,\n"
                          "Sync,,Button,903E,,,,,,,,,,,\n");
    folder.file ("Documents/KZT-410.midi.csv")
        .replaceWithText ("@file,1,KZT-410\n"
                          "Load,,Button,903C,,,,,903C,,,,,,\n"
                          "Mine,,Button,903D,,,,,903D,,,,,,\n");
    MidiMap map ("KZT-410", nullptr);
    EXPECT_TRUE (map.reload());
    std::map<int, juce::String> names;
    for (const auto& row : map.listInputRows())
        names[row.key] = row.name;
    EXPECT_EQ (names, (std::map<int, juce::String> { { 0x903C, "Load" }, { 0x903D, "Cue" }, { 0x903E, "Sync" } }));
    juce::StringArray outputs;
    for (const auto& row : map.listOutputRows())
        outputs.add (row.name);
    // The user's output goes in beside the read-only one.
    EXPECT_EQ (outputs.joinIntoString (" "), "Cue Load Mine");
    // The refused input of Mine is the one error; its output on the same key is accepted.
    ASSERT_EQ (map.getLineErrors().size(), 1u);
    EXPECT_TRUE (map.getLineErrors()[0].text.contains ("read-only"));

    // Only the user's layer is written; reset leaves the built-in layer.
    EXPECT_TRUE (map.save());
    // Mine is written without the input that was refused, so its fourth field is empty. Lines end
    // in CR LF although the file was read with plain LF.
    EXPECT_EQ (folder.file ("Documents/KZT-410.midi.csv").loadFileAsString(),
               "@file,1,KZT-410\r\nLoad,,Button,903C,,,,,903C,,,,,,\r\nMine,,Button,,,,,,903D,,,,,,\r\n");
    EXPECT_TRUE (map.resetUserMapping());
    // The rows are compared after another reload, which now finds no user layer, so Play is back
    // on 903C.
    EXPECT_TRUE (map.reload());
    EXPECT_EQ (inputKeys (map), (std::vector<std::uint16_t> { 0x903C, 0x903D, 0x903E }));
    EXPECT_EQ (map.listInputRows()[0].name, "Play");
}

TEST_F (MappingFiles, LessonFilterKeepsOnlyListedInputs)
{
    // The filter is shared by the whole process; entries or an active state left behind would
    // change what later tests read.
    auto& filter = MidiFilterManager::getInstance();
    filter.setEntries ({ { "Play", 2 }, { "Cue", 0 } });
    filter.setActive (true);
    auto map = readLines ("Play,,Button,903C,0,1,,,,,,,,,\r\nCue,,Button,903D,,,,,,,,,,,\r\n"
                          "Sync,,Button,903E,,,,,,,,,,,\r\n");
    // Switched off before the keys are compared: the filter decided during the read, and the map
    // keeps the result. Play stays for deck 2 alone, Cue for no deck, and Sync is not listed.
    filter.setActive (false);
    filter.setEntries ({});
    EXPECT_EQ (inputKeys (*map), (std::vector<std::uint16_t> { 0x903D, 0x913C }));
}

// A row with inputs for decks 1 and 2 and a deck-less row, under lists of
// (row name, deck): only listed inputs are mapped; a row whose per-deck
// inputs are all held back falls to its deck-less input only when (name, 0)
// is listed.
TEST_F (MappingFiles, LessonFilterTableOfLists)
{
    struct Case
    {
        bool active;
        std::vector<std::pair<juce::String, int>> listed;
        std::vector<std::uint16_t> keys;
    };
    // Play gives 903C to deck 1 and 913C to deck 2, and Cue gives 903D to no deck. An active
    // filter with an empty list lets nothing through. In the last case neither entry fits: Cue has
    // no input for deck 1, and "play" differs from "Play" in case.
    const Case cases[] = {
        { false, {}, { 0x903C, 0x903D, 0x913C } },
        { true, {}, {} },
        { true, { { "Play", 2 } }, { 0x913C } },
        { true, { { "Play", 1 }, { "Play", 2 } }, { 0x903C, 0x913C } },
        { true, { { "Cue", 0 } }, { 0x903D } },
        { true, { { "Play", 0 } }, { 0x903C } },
        { true, { { "Cue", 1 }, { "play", 2 } }, {} },
    };
    auto& filter = MidiFilterManager::getInstance();
    for (const auto& c : cases)
    {
        // Starts each case from an empty list, since addFilter adds to what is there.
        filter.clearFilters();
        for (const auto& [name, deck] : c.listed)
            filter.addFilter (name, deck);
        filter.setActive (c.active);
        auto map = readLines ("Play,,Button,903C,0,1,,,,,,,,,\r\nCue,,Button,903D,,,,,,,,,,,\r\n");
        filter.setActive (false);
        EXPECT_EQ (inputKeys (*map), c.keys) << c.active << " " << c.listed.size();
    }
    filter.clearFilters();
}

// The list is a set of (name, deck) pairs. Three additions with one repeat count as 2, and one
// removal is enough to drop the pair that was added twice.
TEST_F (MappingFiles, LessonFilterListHoldsAnEntryOnceAndRemovesTheLast)
{
    auto& filter = MidiFilterManager::getInstance();
    filter.clearFilters();
    filter.addFilter ("Sync", 2);
    filter.addFilter ("Sync", 2);
    filter.addFilter ("Sync", 1);
    EXPECT_EQ (filter.numFilters(), 2u);
    filter.removeFilter ("Sync", 2);
    EXPECT_FALSE (filter.allows ("Sync", 2));
    EXPECT_TRUE (filter.allows ("Sync", 1));
    filter.removeFilter ("Sync", 2); // not listed: nothing changes
    filter.removeFilter ("Sync", 0);
    EXPECT_EQ (filter.numFilters(), 1u);
    filter.clearFilters();
    EXPECT_EQ (filter.numFilters(), 0u);
}

// An edit is checked before it reaches the map, as a comma would split a field and a line break
// would split a row when the file is read back.
TEST_F (MappingFiles, EditsRefuseTextsAFileCannotCarry)
{
    MidiMap map ("KZT-410", nullptr);
    MidiMapRow row;
    row.deck = 1;
    row.name = "Play";
    row.key = row.pairKey = 0x903C;
    for (const char* bad : { "a,b", "a\nb", "x@FILEx" })
    {
        auto edited = row;
        edited.comment = bad;
        EXPECT_FALSE (map.addInputRow (edited)) << bad;
        EXPECT_FALSE (map.addOutputRow (edited)) << bad;
    }
    // Adding the same row twice is refused in either direction, but an input and an output may
    // share the key 903C.
    EXPECT_TRUE (map.addInputRow (row));
    EXPECT_FALSE (map.addInputRow (row));
    EXPECT_TRUE (map.addOutputRow (row));
    EXPECT_FALSE (map.addOutputRow (row));
}

// Saves a map of random rows, reads the file into a second map and saves that again. The rows must
// be equal, and the two files equal byte for byte.
TEST_F (MappingFiles, SavedUserLayerReadsBackTheSameRowsAndSavesIdentically)
{
    // A fixed seed: mt19937 gives the same sequence everywhere, so a failure can be repeated.
    std::mt19937 random (52);
    const char* types[] = { "Button", "KnobSlider", "KnobSliderHiRes", "Difference", "Rotary",  "Value",
                            "Indicator", "JogIndicator", "JogRotate", "JogTouch", "Toggle", "KztLmPad" };
    const char* names[] = { "Play", "Cue", "Sync", "Fader", "Pad 1" };
    MidiMap map ("KZT-410", nullptr);
    int outputKey = 0x9000;
    for (int i = 0; i < 300; ++i)
    {
        MidiMapRow row;
        row.name = names[random() % 5];
        row.function = random() % 2 ? "f" : "";
        row.comment = random() % 3 ? "" : "a note";
        row.deck = (int) (random() % 5);
        row.type = map.typeForWord (types[random() % 12]);
        row.readOnly = random() % 4 == 0;
        row.fast = random() % 4 == 0;
        row.blinkPeriodMs = random() % 3 == 0 ? 250 : 0;
        // Here and for the limits below, -1 is the value of an option that is not set.
        row.value = random() % 3 == 0 ? (int) (random() % 128) : -1;
        row.min = random() % 4 == 0 ? 1 : -1;
        row.max = random() % 4 == 0 ? 100 : -1;
        row.priority = random() % 5 == 0 ? 3 : 0;
        // Keys run from 8001 to B000. Two rows may draw the same key or need it for a pair; the
        // map then refuses the later one, and the result is ignored because the comparison uses
        // what the map holds.
        row.key = row.pairKey = (std::uint16_t) (0x8001 + random() % 0x3000);
        if (random() % 2)
            map.addInputRow (row);
        else
        {
            row.key = row.pairKey = (std::uint16_t) outputKey++; // one element per output key
            map.addOutputRow (row);
        }
    }
    const auto file = folder.file ("saved.midi.csv");
    ASSERT_TRUE (map.saveAs (file));

    MidiMap reread ("KZT-410", nullptr);
    EXPECT_TRUE (reread.readMappingFile (file, true));
    for (const auto& error : reread.getLineErrors())
        ADD_FAILURE() << error.text;
    EXPECT_EQ (reread.listInputRows(), map.listInputRows());
    // Puts outputs in order of deck and key before comparing, so their order in the lists does not
    // matter. The keys are distinct, which leaves no ties for the unstable sort.
    auto sorted = [] (std::vector<MidiMapRow> rows) {
        std::sort (rows.begin(), rows.end(), [] (const MidiMapRow& a, const MidiMapRow& b) {
            return std::tie (a.deck, a.key) < std::tie (b.deck, b.key);
        });
        return rows;
    };
    EXPECT_EQ (sorted (reread.listOutputRows()), sorted (map.listOutputRows()));
    // Guards against passing with hardly any rows, in case most additions were refused.
    EXPECT_GT (map.listInputRows().size(), 50u);

    const auto again = folder.file ("again.midi.csv");
    ASSERT_TRUE (reread.saveAs (again));
    juce::MemoryBlock first, second;
    file.loadFileAsData (first);
    again.loadFileAsData (second);
    EXPECT_EQ (first, second);
}

// Takes write permission from the documents folder, so that no entry in it can be created or
// renamed, and expects save to report failure with the old text intact.
TEST_F (MappingFiles, SaveThatCannotWriteAnswersFalseAndKeepsTheOldFile)
{
    MidiMap map ("KZT-410", nullptr);
    MidiMapRow row;
    row.name = "Play";
    row.key = row.pairKey = 0x903C;
    ASSERT_TRUE (map.addInputRow (row));
    const auto target = folder.file ("Documents/KZT-410.midi.csv");
    target.replaceWithText ("old");
    // Skips before the permissions change, so the folder is left as it was.
    if (::geteuid() == 0)
        GTEST_SKIP() << "the superuser writes into read-only folders";
    ::chmod (folder.file ("Documents").getFullPathName().toRawUTF8(), 0555);
    // An expectation, not an assertion: the permissions below must be restored even if it fails,
    // or the temporary folder could not be emptied.
    EXPECT_FALSE (map.save());
    ::chmod (folder.file ("Documents").getFullPathName().toRawUTF8(), 0755);
    EXPECT_EQ (target.loadFileAsString(), "old");
}

TEST_F (MappingFiles, ImportReplacesTheUserFile)
{
    MidiMap map ("KZT-410", nullptr);
    const auto source = folder.file ("mine.csv");
    // The source has not been written yet, so the import has nothing to read.
    EXPECT_FALSE (map.importFile (source));
    source.replaceWithText ("@file,1,KZT-410\nPlay,,Button,903C,,,,,,,,,,,\n");
    EXPECT_TRUE (map.importFile (source));
    EXPECT_TRUE (map.reload());
    // The bundle folder is empty, so this key can only come from the imported file.
    EXPECT_EQ (inputKeys (map), (std::vector<std::uint16_t> { 0x903C }));
}

TEST_F (MappingFiles, BuiltInMapsReadWithoutLineErrors)
{
    // Drops the fixture's empty bundle folder so that the real built-in maps are found. The
    // documents folder stays redirected, which keeps a user's own file out of the result.
    MidiMap::setBuiltInFolder ({});
    for (const char* model : { "KZT-410", "KZT-Tiko4", "BRENMAR KZT-Tiko3" })
    {
        MidiMap map (model, nullptr);
        EXPECT_TRUE (map.reload()) << model;
        // A map that was not found would have no line errors either, so a minimum of rows is
        // required too.
        EXPECT_GT (map.listInputRows().size(), 20u) << model;
        for (const auto& error : map.getLineErrors())
            ADD_FAILURE() << error.text;
        for (const auto& row : map.listInputRows())
            EXPECT_FALSE (row.fast) << model;
    }
}
