// The library files: fresh creation, old layouts brought to the current one
// without losing a row (also when killed in the middle), daily backups and
// files that are not databases.
#include "LibraryTestSupport.h"

#include "Source/ComLib/DB/main/LibraryBackup.h"
#include "Source/ComLib/DB/main/LibraryCalendar.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

using namespace librarytest;

namespace
{
// The columns whose values must survive a migration; lostMainRows builds its comparison from this
// list, so a column left out here goes unchecked.
constexpr const char* kOldMainColumns[] = { "uniqueID", "audioType", "filePath", "analyzePath", "title", "artist", "album",
                                            "bpm", "key", "gain", "peak", "analyzed", "duration", "date" };

// A main table of an older layout: keyed on uniqueID alone, without the six
// later columns, rows with NULLs, REAL 0.1 and apostrophes.
void writeOldMain (const juce::File& file, int rows, bool duplicateIdentity = false)
{
    RawDatabase raw (file);
    // With duplicateIdentity the table has no primary key at all, because a key on uniqueID would
    // refuse the second row '8' inserted below.
    ASSERT_TRUE (raw.exec (std::string ("CREATE TABLE main(uniqueID TEXT,audioType INTEGER,audioTypeEx INTEGER,filePath TEXT,")
                           + "analyzePath TEXT,title TEXT,artist TEXT,album TEXT,bpm INTEGER,key TEXT,gain REAL,peak REAL,"
                           + "analyzed BOOL,duration REAL,date TEXT" + (duplicateIdentity ? ")" : ",PRIMARY KEY(uniqueID))")));
    // The modulo rules spread NULLs over different columns in different rows. Row 21, for example,
    // gets audioType 6, NULL in analyzePath, title, key and gain, bpm 2100 and the date
    // 2020-01-04. The doubled apostrophes are SQL escapes and are stored as single ones.
    ASSERT_TRUE (raw.exec ("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string (rows) + ") "
                           "INSERT INTO main SELECT CAST(i AS TEXT), 1 + i % 8, 0, '/Documents/Files/O''Neil ' || i || '.wav', "
                           "CASE WHEN i % 7 = 0 THEN NULL ELSE '/Documents/.BrenmarDJ/Analyze/' || i END, "
                           "CASE WHEN i % 3 = 0 THEN NULL ELSE 'it''s ' || i END, CASE WHEN i % 5 = 0 THEN NULL ELSE 'A''rtist' END, "
                           "NULL, i * 100, CASE WHEN i % 2 = 0 THEN 'Am' ELSE NULL END, CASE WHEN i % 2 = 0 THEN 0.1 ELSE NULL END, "
                           "0.1 * i, i % 2, 0.1, '2020-01-0' || (1 + i % 9) FROM n"));
    if (duplicateIdentity)
    {
        // Row 8 already has audioType 1 + 8 % 8 = 1, so this row repeats the pair (uniqueID,
        // audioType) and the table ends up with rows + 1 rows.
        ASSERT_TRUE (raw.exec ("INSERT INTO main (uniqueID, audioType, title) VALUES ('8', 1, 'the same identity again')"));
    }
}

// An old playlist table without nameID and without itemOrder in its key.
void writeOldTag (const juce::File& file)
{
    RawDatabase raw (file);
    ASSERT_TRUE (raw.exec ("CREATE TABLE tag(uniqueID TEXT,audioType INTEGER,audioTypeEx INTEGER,itemOrder INTEGER,PRIMARY KEY(uniqueID, audioType))"));
    // The positions hold a -1, a 0 and the value 1 twice, so they cannot be carried over as they
    // are. A migration has to number the five entries afresh while keeping 101 to 105 in this
    // order.
    ASSERT_TRUE (raw.exec ("INSERT INTO tag VALUES ('101', 1, 0, -1), ('102', 1, 0, 0), ('103', 1, 0, 1), ('104', 1, 0, 1), ('105', 1, 0, 2)"));
}

std::string keyOf (RawDatabase& raw, const std::string& table)
{
    return raw.text ("SELECT IFNULL(group_concat(name), '') FROM (SELECT name FROM pragma_table_info('" + table + "') WHERE pk > 0 ORDER BY pk)");
}

// Rows of the old table whose values (type and value of every old column)
// are not found unchanged in the migrated one.
std::string lostMainRows (const juce::File& migrated, const juce::File& original)
{
    std::string values;
    // typeof keeps an integer 1 apart from a real 1.0, and quote writes NULL as a word, so that a
    // NULL does not swallow the whole concatenation.
    for (const char* column : kOldMainColumns)
        values += std::string (values.empty() ? "" : ",") + "typeof(" + column + ") || quote(" + column + ")";
    RawDatabase raw (migrated);
    raw.exec ("ATTACH '" + original.getFullPathName().toStdString() + "' AS old");
    // The result reads lost/migrated/original, such as "0/10000/10000". EXCEPT drops repeated
    // rows, so the two counts are needed to notice a missing duplicate or an added row. The bare
    // name main finds the migrated table, since SQLite searches attached databases last.
    return raw.text ("SELECT count(*) FROM (SELECT " + values + " FROM old.main EXCEPT SELECT " + values + " FROM main)")
         + "/" + raw.text ("SELECT count(*) FROM main") + "/" + raw.text ("SELECT count(*) FROM old.main");
}

// Pins the library's idea of today for one scope. The destructor removes the override even when a
// failed ASSERT leaves the test early, so later tests see the real date.
struct FixedToday
{
    explicit FixedToday (db::LibraryDate day) { db::LibraryCalendar::setToday (day); }
    ~FixedToday() { db::LibraryCalendar::setToday (std::nullopt); }
};

// Starts the library in a child process and kills it after `delayUs`.
void startAndKill (const juce::File& folder, int delayUs)
{
    const pid_t child = fork();
    ASSERT_GE (child, 0);
    // The inner block closes the library before the child ends. _exit then skips the exit handlers
    // and buffered output the child inherited from the test process.
    if (child == 0)
    {
        { db::LBDBManager library (folder, db::LibraryNotifier::silentPoster()); }
        _exit (0);
    }
    // The delay counts from the fork, so the kill may come before the library opens, during the
    // migration or after the child has already finished.
    usleep ((useconds_t) delayUs);
    kill (child, SIGKILL);
    int status = 0;
    // Waiting makes sure the child is gone, and its file locks with it, before the caller opens
    // the same folder; it also reaps the process.
    waitpid (child, &status, 0);
}
} // namespace

TEST (LibraryFiles, FreshStartMakesFourTablesInThreeFilesWithoutMigration)
{
    testkit::TemporaryFolder folder { testkit::TemporaryFolder::Backing::memory };
    // Capturing starts before the library is constructed because migration messages are logged
    // while it opens.
    LogCapture log;
    {
        db::LBDBManager library (folder.get(), db::LibraryNotifier::silentPoster());
        EXPECT_TRUE (library.getOpenErrors().isEmpty());
        EXPECT_EQ (library.countTable (db::kTableTaglist), 0);
        // A table number that does not exist gives -1, so it can be told apart from an empty
        // table, which gives 0.
        EXPECT_EQ (library.countTable (7), -1);
    }
    struct Case
    {
        const char* file;
        const char* tables;
    };
    for (const auto& c : { Case { "main.db", "main" }, Case { "tag.db", "tag,taglist" }, Case { "history.db", "history" } })
    {
        RawDatabase raw (folder.file (c.file));
        EXPECT_EQ (raw.text ("SELECT group_concat(name) FROM (SELECT name FROM sqlite_master WHERE type = 'table' "
                             "AND name NOT LIKE 'sqlite%' ORDER BY name)"), c.tables) << c.file;
        // WAL mode is stored in the database file itself, so this second connection sees it after
        // the library has closed.
        EXPECT_EQ (raw.text ("PRAGMA journal_mode"), "wal") << c.file;
    }
    RawDatabase main (folder.file ("main.db"));
    EXPECT_EQ (keyOf (main, "main"), "uniqueID,audioType");
    EXPECT_EQ (log.countContaining ("Replace"), 0);
}

TEST (LibraryFiles, OldLayoutsMigrateOnceKeepingEveryValueAndEveryEntry)
{
    testkit::TemporaryFolder folder { testkit::TemporaryFolder::Backing::memory };
    writeOldMain (folder.file ("main.db"), 10000);
    writeOldTag (folder.file ("tag.db"));
    // The library migrates its files in place, so the reference copy has to be made before the
    // first start.
    ASSERT_TRUE (folder.file ("main.db").copyFileTo (folder.file ("original-main.db")));

    LogCapture log;
    {
        db::LBDBManager library (folder.get(), db::LibraryNotifier::silentPoster());
        const auto entries = library.getTagTracks (1);
        ASSERT_EQ (entries.size(), 5u);
        for (std::size_t i = 0; i < entries.size(); ++i)
        {
            // Positions -1, 0, 1, 1, 2 become 1 to 5; the two entries that shared position 1 stay
            // in the order in which they were inserted.
            EXPECT_EQ (entries[i].uniqueID, juce::String (101 + (int) i));
            EXPECT_EQ (entries[i].itemOrder, (std::int64_t) i + 1);
        }
        // The old file had no playlist table and its entries named no playlist, so they are
        // gathered under one playlist with nameID 1.
        const auto playlists = library.getTagList();
        ASSERT_EQ (playlists.size(), 1u);
        EXPECT_EQ (playlists[0].nameID, 1);
        EXPECT_EQ (playlists[0].itemOrder, 1);
    }
    { db::LBDBManager again (folder.get(), db::LibraryNotifier::silentPoster()); }
    // Two starts but one message per table: the second start finds the current layout and must not
    // rebuild again.
    EXPECT_EQ (log.count ("Replace main table completed."), 1);
    EXPECT_EQ (log.count ("Replace tag table completed."), 1);
    EXPECT_EQ (log.countContaining ("error"), 0);

    EXPECT_EQ (lostMainRows (folder.file ("main.db"), folder.file ("original-main.db")), "0/10000/10000");
    RawDatabase main (folder.file ("main.db"));
    EXPECT_EQ (keyOf (main, "main"), "uniqueID,audioType");
    // The six added columns must hold their empty defaults in every migrated row, not NULL, and
    // imageURL must be an empty blob rather than an empty text.
    EXPECT_EQ (main.text ("SELECT count(*) FROM main WHERE extensionID = '' AND typeof(imageURL) = 'blob' AND length(imageURL) = 0 "
                          "AND genreCategory = 0 AND analyzeStatus = 0 AND mixcloudURL = '' AND soundcloudURL = ''"), "10000");
    RawDatabase tag (folder.file ("tag.db"));
    EXPECT_EQ (keyOf (tag, "tag"), "itemOrder,nameID");
}

// The repeated identity makes the new primary key impossible. Such a library must stay usable with
// all its rows, and each start tries the rebuild again.
TEST (LibraryFiles, AMainTableThatCannotTakeTheKeyKeepsItsRowsAndIsRetried)
{
    testkit::TemporaryFolder folder { testkit::TemporaryFolder::Backing::memory };
    writeOldMain (folder.file ("main.db"), 10000, true);
    ASSERT_TRUE (folder.file ("main.db").copyFileTo (folder.file ("original-main.db")));

    LogCapture log;
    for (int start = 1; start <= 2; ++start)
    {
        db::LBDBManager library (folder.get(), db::LibraryNotifier::silentPoster());
        EXPECT_EQ (library.countTable (db::kTableMain), 10001);
        // One error is logged per start, so the running count equals the number of the start.
        EXPECT_EQ (log.count ("Replace main table error."), start);
    }
    EXPECT_EQ (log.count ("Replace main table completed."), 0);
    EXPECT_EQ (lostMainRows (folder.file ("main.db"), folder.file ("original-main.db")), "0/10001/10001");
    RawDatabase main (folder.file ("main.db"));
    EXPECT_EQ (keyOf (main, "main"), "");
    // The later columns are added even though the key could not be, and the half-built mainTemp is
    // not left behind.
    EXPECT_EQ (main.text ("SELECT count(*) FROM pragma_table_info('main') WHERE name = 'soundcloudURL'"), "1");
    EXPECT_EQ (main.text ("SELECT count(*) FROM sqlite_master WHERE name = 'mainTemp'"), "0");
}

TEST (LibraryFiles, KilledMidMigrationReopensToTheSameEndState)
{
    testkit::TemporaryFolder folder { testkit::TemporaryFolder::Backing::memory };
    const auto templates = folder.get().getChildFile ("templates");
    ASSERT_TRUE (templates.createDirectory());
    writeOldMain (templates.getChildFile ("main.db"), 2000);
    writeOldTag (templates.getChildFile ("tag.db"));

    // The fixed seed repeats the same delays of 0 to 60 ms in each run, though what a kill
    // interrupts still depends on the speed of the machine.
    std::mt19937 random (41);
    std::uniform_int_distribution<int> delayUs (0, 60000);
    for (int round = 0; round < 5; ++round)
    {
        // Each round works on its own copy, so the templates stay unmigrated and also serve as the
        // reference for the row comparison.
        const auto library = folder.get().getChildFile ("library" + juce::String (round));
        ASSERT_TRUE (library.createDirectory());
        for (const char* name : { "main.db", "tag.db" })
            ASSERT_TRUE (templates.getChildFile (name).copyFileTo (library.getChildFile (name)));

        startAndKill (library, delayUs (random));

        LogCapture log;
        // Opening once more has to finish or redo whatever the kill interrupted, without logging
        // an error.
        db::LBDBManager reopened (library, db::LibraryNotifier::silentPoster());
        EXPECT_EQ (reopened.checkFiles().joinIntoString (","), "main.db: ok,tag.db: ok,history.db: ok");
        EXPECT_EQ (log.countContaining ("error"), 0);
        EXPECT_EQ (lostMainRows (library.getChildFile ("main.db"), templates.getChildFile ("main.db")), "0/2000/2000");
        juce::StringArray entries;
        for (const auto& entry : reopened.getTagTracks (1))
            entries.add (entry.uniqueID + "@" + juce::String (entry.itemOrder));
        EXPECT_EQ (entries.joinIntoString (","), "101@1,102@2,103@3,104@4,105@5") << "round " << round;
        EXPECT_EQ (reopened.countTagList(), 1);
    }
}

TEST (LibraryFiles, StartsOnSevenDaysKeepFiveSoundBackupsPerFile)
{
    testkit::TemporaryFolder folder { testkit::TemporaryFolder::Backing::memory };
    for (int day = 1; day <= 7; ++day)
    {
        // Declared before the library, so it is destroyed after it and the day stays fixed until
        // the library has closed.
        FixedToday today ({ 2024, 3, day });
        db::LBDBManager library (folder.get(), db::LibraryNotifier::silentPoster());
        library.insert (db::kTableMain, mainRow ((std::uint64_t) day, db::kAudioTypeImportedFile, "day"), false);
    }
    const auto backups = db::LBDBManager::backupFolderFor (folder.get());
    for (const char* file : { "main.db", "tag.db", "history.db" })
    {
        const auto copies = db::LibraryBackup::copiesOf (backups, file);
        ASSERT_EQ (copies.size(), db::LibraryBackup::kCopiesKept) << file;
        // Of the copies made on days 1 to 7 the newest five remain, so the first in the list is
        // that of the 3rd.
        EXPECT_TRUE (copies.getFirst().getFileName().endsWith ("-20240303.db")) << file;
        for (const auto& copy : copies)
        {
            RawDatabase raw (copy);
            EXPECT_EQ (raw.text ("PRAGMA integrity_check"), "ok") << copy.getFullPathName();
        }
    }
    // The copy of the 7th holds the rows of the six days before.
    RawDatabase seventh (db::LibraryBackup::copyFor (backups, "main.db", { 2024, 3, 7 }));
    // The backup is taken while the library opens, before that day's insert, which is why the 7th
    // has six rows and not seven.
    EXPECT_EQ (seventh.text ("SELECT count(*) FROM main"), "6");
}

TEST (LibraryFiles, AMainFileOfRandomBytesIsReportedAndLeftAlone)
{
    testkit::TemporaryFolder folder { testkit::TemporaryFolder::Backing::memory };
    juce::MemoryBlock noise (8192);
    std::mt19937 random (7);
    for (std::size_t i = 0; i < noise.getSize(); ++i)
        noise[i] = (char) random();
    ASSERT_TRUE (folder.file ("main.db").replaceWithData (noise.getData(), noise.getSize()));

    LogCapture log;
    {
        db::LBDBManager library (folder.get(), db::LibraryNotifier::silentPoster());
        ASSERT_EQ (library.getOpenErrors().size(), 1);
        EXPECT_TRUE (library.getOpenErrors()[0].startsWith ("main.db: ")) << library.getOpenErrors()[0];
        EXPECT_EQ (library.countTable (db::kTableMain), -1);
        EXPECT_FALSE (library.insert (db::kTableMain, mainRow (1, db::kAudioTypeImportedFile, "x"), true));
        // The playlists live in tag.db, so a main.db that cannot be opened does not stop them from
        // working.
        EXPECT_EQ (library.createTagList ("still works"), 1);
    }
    // The failure is logged when the file is opened; the refused count and insert afterwards add
    // no further message.
    EXPECT_EQ (log.countContaining ("main.db: "), 1);
    juce::MemoryBlock after;
    ASSERT_TRUE (folder.file ("main.db").loadFileAsData (after));
    EXPECT_TRUE (after == noise);
    // A leftover WAL file would show that SQLite had started to write to a file it cannot read.
    EXPECT_FALSE (folder.file ("main.db-wal").exists());
}
