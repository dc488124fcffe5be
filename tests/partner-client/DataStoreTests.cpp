/*
 * Checks what the SQLite store does with the file it finds on opening: one that is no database,
 * one with a newer schema, one locked by another connection and one above the size limit. The
 * tests prepare and inspect the file through a plain connection of their own, and inner scopes
 * close one side before the other looks at the result. The locked case is the exception, since
 * there the second connection stays open on purpose. A last test covers the file name and reading
 * helpers.
 */
#include "Source/partner-client/DataStore.h"
#include "Source/partner-client/FileHelpers.h"
#include "Source/partner-client/PartnerLog.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

namespace
{
// A bare SQLite connection that bypasses the store, so that a test sees what is really in the
// file. It owns the handle and closes it at the end of its scope, which also ends its hold on the
// file.
struct Database
{
    // sqlite3_open creates a missing file on the first write, which lets a test build a database
    // before a store has ever opened it.
    explicit Database (const std::string& path) { sqlite3_open (path.c_str(), &db); }
    ~Database() { sqlite3_close (db); }
    int run (const std::string& sql) { return sqlite3_exec (db, sql.c_str(), nullptr, nullptr, nullptr); }
    // Returns the first column of each row as text, with SQL NULL as "NULL". SQL that does not
    // compile leaves the statement null; stepping it then yields no row, and the result is empty.
    std::vector<std::string> column (const std::string& sql)
    {
        std::vector<std::string> values;
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2 (db, sql.c_str(), -1, &statement, nullptr);
        while (sqlite3_step (statement) == SQLITE_ROW)
            values.emplace_back (sqlite3_column_text (statement, 0) != nullptr ? (const char*) sqlite3_column_text (statement, 0) : "NULL");
        sqlite3_finalize (statement);
        return values;
    }
    sqlite3* db = nullptr;
};

class PartnerDataStore : public ::testing::Test
{
protected:
    std::string path() const { return folder.get().getFullPathName().toStdString() + "/sqlite3.db"; }
    beatport::PartnerLog::Logger logger = beatport::PartnerLog::getLogger ("beatport", 6);
    testkit::TemporaryFolder folder;
};

TEST_F (PartnerDataStore, ANonDatabaseFileBecomesSchemaThreeWithItsFourTables)
{
    // These bytes lack the SQLite file header, so SQLite refuses the file as a database and the
    // store has to start over with a new one.
    beatport::os::write_file (path(), std::string (4096, 'x'));
    {
        beatport::DataStore store (logger, path(), 52428800);
        // Asked for 2 while the file is at 3, so the question is whether at least that version has
        // been reached.
        EXPECT_TRUE (store.reached_version (2));
        EXPECT_EQ (store.user_version(), 3);
    }
    Database db (path());
    EXPECT_EQ (db.column ("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name"),
               (std::vector<std::string> { "etags", "track_cache", "track_locker", "tracks" }));
    EXPECT_EQ (db.column ("SELECT name FROM pragma_table_info('tracks') WHERE name='size'").size(), 1u);
}

TEST_F (PartnerDataStore, ANewerVersionStaysAndALockedDatabaseIsNeverDeleted)
{
    {
        Database db (path());
        // Version 4 is above the 3 that a new store gets, so it stands for a file written by a
        // newer program.
        db.run ("CREATE TABLE keep (x); INSERT INTO keep VALUES (1); PRAGMA user_version = 4;");
    }
    {
        beatport::DataStore store (logger, path(), 52428800);
        EXPECT_EQ (store.user_version(), 4);
    }
    Database holder (path());
    // The second row stays uncommitted while the store tries to open the file, so the lock is held
    // for the whole of that attempt.
    ASSERT_EQ (holder.run ("BEGIN EXCLUSIVE; INSERT INTO keep VALUES (2);"), SQLITE_OK);
    {
        beatport::DataStore busy (logger, path(), 52428800);
    }
    holder.run ("COMMIT");
    // One row from the setup and one from the transaction: both have to be there after the commit.
    EXPECT_EQ (holder.column ("SELECT count(*) FROM keep"), std::vector<std::string> { "2" });
}

TEST_F (PartnerDataStore, AnOversizedDatabaseLosesRowsOutsideCacheAndLockerThenShrinks)
{
    {
        // Opened and closed just to create the tables that the inserts below need.
        beatport::DataStore store (logger, path(), 52428800);
    }
    {
        Database db (path());
        // Three rows of 200000 bytes make about 600000, twice the limit of 300000 used below.
        // Track 1 is listed in the cache, track 2 in the locker and track 3 in neither.
        const std::string big (200000, 'j');
        for (int id = 1; id <= 3; ++id)
            db.run ("INSERT INTO tracks (id, num_plays, json) VALUES (" + std::to_string (id) + ", 1, '" + big + "')");
        db.run ("INSERT INTO track_cache VALUES (1); INSERT INTO track_locker VALUES (2);");
    }
    const auto before = beatport::os::file_size (path());
    {
        beatport::DataStore store (logger, path(), 300000);
    }
    Database db (path());
    // Tracks 1 and 2 stay although they alone hold about 400000 bytes: the limit triggers the
    // clean-up but does not override the two lists.
    EXPECT_EQ (db.column ("SELECT id FROM tracks ORDER BY id"), (std::vector<std::string> { "1", "2" }));
    // By default SQLite keeps the pages of deleted rows inside the file, so a smaller file shows
    // that the space was given back as well.
    EXPECT_LT (beatport::os::file_size (path()), before);
}

TEST (PartnerFiles, NamesAndHelpers)
{
    EXPECT_EQ (beatport::os::stem ("a/b.c/name"), "name");
    EXPECT_EQ (beatport::os::stem ("x.tar.gz"), "x.tar");
    EXPECT_EQ (beatport::os::file_name ("a/b/c.trk"), "c.trk");
    EXPECT_EQ (beatport::os::id_from_file_name ("123.trk"), 123);
    EXPECT_EQ (beatport::os::id_from_file_name ("x1.trk"), 0);
    // Filled beforehand, so the test can tell that a failed read empties the string and does not
    // leave old content behind.
    std::string content = "left";
    EXPECT_FALSE (beatport::os::read_file ("/nonexistent/file", content));
    EXPECT_TRUE (content.empty());
}
} // namespace
