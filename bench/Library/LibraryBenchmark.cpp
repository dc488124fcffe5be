// Library operations through LBDBManager and as the same statements on
// SQLite's C API (one connection, prepared statements reused), with the
// write-ahead log or the rollback journal, synchronous=FULL in every case.
// Files go to $DJ_BENCH_DIR (default: the system's temporary folder), so
// run it on the disk whose durability you want to measure.
#include "Source/ComLib/DB/main/LBDBManager.h"
#include "Source/ComLib/DB/main/TrackInfoReader.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

namespace
{
// The library's rows, 10,000 (DJ_BENCH_ROWS=N: N, for a quick run).
const int kRows = [] {
    // atoi gives 0 for text that does not start with a number, so "abc", "0" and "-5" all fall
    // back to 10,000, while "200" gives 200 rows.
    const char* text = std::getenv ("DJ_BENCH_ROWS");
    return text != nullptr && std::atoi (text) > 0 ? std::atoi (text) : 10000;
}();

// Filled by timed and read by main. Both build the key from an operation and a mode name, such as
// "finds/manager", so the two spellings must agree.
std::map<std::string, double> secondsPerRun; // the last run's time per benchmark name

// Each call wipes the named folder, so a new fixture starts without a database. Two fixtures of
// the same mode must therefore not be alive at once: the second would delete the files of the
// first.
juce::File benchFolder (const char* name)
{
    const char* base = std::getenv ("DJ_BENCH_DIR");
    auto folder = (base != nullptr ? juce::File (base) : juce::File::getSpecialLocation (juce::File::tempDirectory))
                      .getChildFile ("dj-library-bench").getChildFile (name);
    folder.deleteRecursively();
    folder.createDirectory();
    return folder;
}

// Row i has the id i + 1 and type 7. The raw statements bind these two values directly, so
// changing them here alone would make the raw lookups miss.
db::LBDBData track (int i)
{
    db::LBDBData row;
    row.uniqueID = juce::String (i + 1);
    row.audioType = 7;
    row.title = "Track " + juce::String (i);
    row.filePath = "/Documents/Files/Track " + juce::String (i) + ".wav";
    return row;
}

// The row the analysis writes back for the track (no analysis file: the
// reads below find none, as for a track whose files are gone).
db::LBDBData analysedTrack (int i)
{
    // Starting from track(i) keeps the identity and file path of the inserted row, so the update's
    // WHERE clause matches it. The tempo runs from 12000 to 12099: row 250 gets 12050.
    auto row = track (i);
    row.analyzePath = "/Documents/.BrenmarDJ/Analyze/none/ANLZ" + juce::String (i) + ".DAT";
    row.bpm = 12000 + i % 100;
    row.key = "Am";
    row.gain = 1.5f;
    row.peak = 0.9f;
    row.analyzed = true;
    row.analyzeStatus = 9;
    return row;
}

// The same schema and statements on a raw connection.
class RawLibrary
{
public:
    RawLibrary (const juce::File& folder, bool wal)
    {
        sqlite3_open (folder.getChildFile ("main.db").getFullPathName().toRawUTF8(), &main);
        sqlite3_open (folder.getChildFile ("tag.db").getFullPathName().toRawUTF8(), &tag);
        for (auto* db : { main, tag })
            sqlite3_exec (db, wal ? "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL" : "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL",
                          nullptr, nullptr, nullptr);
        sqlite3_exec (main, db::LibraryTables::createStatement (db::kTableMain), nullptr, nullptr, nullptr);
        sqlite3_exec (tag, db::LibraryTables::createStatement (db::kTableTag), nullptr, nullptr, nullptr);
    }
    ~RawLibrary()
    {
        // sqlite3_close refuses to close a connection that still has open statements, which is why
        // each method finalizes what it prepared before it returns.
        sqlite3_close (main);
        sqlite3_close (tag);
    }

    // The caller owns the statement and must finalize it. The length -1 makes SQLite read the SQL
    // up to its terminating zero; if the SQL does not compile, the result is null.
    sqlite3_stmt* prepare (sqlite3* db, const char* sql)
    {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2 (db, sql, -1, &statement, nullptr);
        return statement;
    }

    // Each insert its own durable commit, or all in one transaction.
    void insertTracks (bool oneTransaction = false)
    {
        // Without an open transaction, SQLite commits after each INSERT and syncs to disk each
        // time. With it, the whole loop costs one commit, which is what the fixtures use to fill
        // the table quickly.
        if (oneTransaction)
            sqlite3_exec (main, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        auto* insert = prepare (main, "INSERT INTO main (uniqueID, audioType, audioTypeEx, filePath, analyzePath, title, artist, album, "
                                      "genreCategory, bpm, key, gain, peak, analyzed, analyzeStatus, duration, date, extensionID, "
                                      "imageURL, mixcloudURL, soundcloudURL) VALUES(?,?,0,?,'',?,'','',0,0,'',-1,-1,0,0,0,'2024-03-07','',"
                                      "X'','','')");
        for (int i = 0; i < kRows; ++i)
        {
            const auto row = track (i);
            // SQLITE_TRANSIENT makes SQLite copy the text. The binding lasts until the next bind,
            // but row is gone at the end of this pass.
            sqlite3_bind_text (insert, 1, row.uniqueID.toRawUTF8(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int64 (insert, 2, row.audioType);
            sqlite3_bind_text (insert, 3, row.filePath.toRawUTF8(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text (insert, 4, row.title.toRawUTF8(), -1, SQLITE_TRANSIENT); // the other columns as the manager writes them
            sqlite3_step (insert);
            // A statement must be reset before its parameters can be bound again; this is what
            // lets one prepared INSERT serve all rows.
            sqlite3_reset (insert);
        }
        sqlite3_finalize (insert);
        if (oneTransaction)
            sqlite3_exec (main, "COMMIT", nullptr, nullptr, nullptr);
    }

    // Counts the rows found by identity, one query per track. On a filled table the sum is kRows,
    // as each query counts 1; a missing track adds 0.
    std::int64_t findTracks()
    {
        auto* find = prepare (main, "SELECT COUNT(*) AS COUNT FROM main WHERE uniqueID = ? AND audioType = ?");
        std::int64_t found = 0;
        for (int i = 0; i < kRows; ++i)
        {
            const auto id = juce::String (i + 1);
            sqlite3_bind_text (find, 1, id.toRawUTF8(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int64 (find, 2, 7);
            // COUNT(*) without grouping gives exactly one row, so one step is enough, and the
            // reset below ends the query.
            if (sqlite3_step (find) == SQLITE_ROW)
                found += sqlite3_column_int64 (find, 0);
            sqlite3_reset (find);
        }
        sqlite3_finalize (find);
        return found;
    }

    // The analysis write-back of every track, each its own durable commit.
    void writeBacks()
    {
        // Parameters 1 to 8 are the new values and 9 and 10 the identity, so the bind numbers
        // below follow the order of the question marks.
        auto* update = prepare (main, "UPDATE main SET filePath = ?, analyzePath = ?, bpm = ?, key = ?, gain = ?, peak = ?, "
                                      "analyzed = ?, analyzeStatus = ? WHERE uniqueID = ? AND audioType = ?");
        for (int i = 0; i < kRows; ++i)
        {
            const auto row = analysedTrack (i);
            sqlite3_bind_text (update, 1, row.filePath.toRawUTF8(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text (update, 2, row.analyzePath.toRawUTF8(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int64 (update, 3, row.bpm);
            sqlite3_bind_text (update, 4, row.key.toRawUTF8(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_double (update, 5, row.gain);
            sqlite3_bind_double (update, 6, row.peak);
            sqlite3_bind_int64 (update, 7, 1);
            sqlite3_bind_int64 (update, 8, row.analyzeStatus);
            sqlite3_bind_text (update, 9, row.uniqueID.toRawUTF8(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int64 (update, 10, row.audioType);
            sqlite3_step (update);
            sqlite3_reset (update);
        }
        sqlite3_finalize (update);
    }

    // Every track's row read whole by its identity.
    std::int64_t readTracks()
    {
        auto* read = prepare (main, "SELECT * FROM main WHERE uniqueID = ? AND audioType = ?");
        std::int64_t bytes = 0;
        for (int i = 0; i < kRows; ++i)
        {
            const auto id = juce::String (i + 1);
            sqlite3_bind_text (read, 1, id.toRawUTF8(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int64 (read, 2, 7);
            // Asking for the size of each column makes SQLite fetch it, and numbers are converted
            // to text for that. Stepping alone would leave much of the row unread. The sum gives
            // the caller a result to keep.
            while (sqlite3_step (read) == SQLITE_ROW)
                for (int c = 0; c < sqlite3_column_count (read); ++c)
                    bytes += sqlite3_column_bytes (read, c);
            sqlite3_reset (read);
        }
        sqlite3_finalize (read);
        return bytes;
    }

    // The same sum over one scan of the table, in place of a lookup per track, so it needs neither
    // parameters nor a reset.
    std::int64_t listTracks()
    {
        auto* list = prepare (main, "SELECT * FROM main");
        std::int64_t bytes = 0;
        while (sqlite3_step (list) == SQLITE_ROW)
            for (int c = 0; c < sqlite3_column_count (list); ++c)
                bytes += sqlite3_column_bytes (list, c);
        sqlite3_finalize (list);
        return bytes;
    }

    // Writes the entries of list 1 with positions 1 to kRows and no gaps, in one commit. moveEntry
    // and renumber work on these positions.
    void addEntries()
    {
        sqlite3_exec (tag, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        auto* insert = prepare (tag, "INSERT INTO tag (uniqueID, audioType, audioTypeEx, itemOrder, nameID) VALUES(?,?,0,?,1)");
        for (int i = 0; i < kRows; ++i)
        {
            const auto id = juce::String (i + 1);
            sqlite3_bind_text (insert, 1, id.toRawUTF8(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int64 (insert, 2, 7);
            sqlite3_bind_int64 (insert, 3, i + 1);
            sqlite3_step (insert);
            sqlite3_reset (insert);
        }
        sqlite3_finalize (insert);
        sqlite3_exec (tag, "COMMIT", nullptr, nullptr, nullptr);
    }

    // The row at `source` to `destination` (source < destination): park it,
    // shift the rows between up by one in rising order, place it.
    void moveEntry (int source, int destination)
    {
        sqlite3_exec (tag, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        auto* update = prepare (tag, "UPDATE tag SET itemOrder = ? WHERE itemOrder = ? AND nameID = 1");
        const auto set = [&] (std::int64_t to, std::int64_t from)
        {
            sqlite3_bind_int64 (update, 1, to);
            sqlite3_bind_int64 (update, 2, from);
            sqlite3_step (update);
            sqlite3_reset (update);
        };
        // With A, B, C at 1, 2, 3, a move from 1 to 3 parks A at -1, puts B at 1 and C at 2, then
        // A at 3, giving B, C, A. Rows are found by position alone, so each target must be free
        // first: in falling order C would join B at 2, and the next step would move both.
        set (-1, source);
        for (int position = source + 1; position <= destination; ++position)
            set (position - 1, position);
        set (destination, -1);
        sqlite3_finalize (update);
        sqlite3_exec (tag, "COMMIT", nullptr, nullptr, nullptr);
    }

    // Every entry to its position 1..n (they already are: a full pass).
    void renumber()
    {
        sqlite3_exec (tag, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        // The rowid settles the order of entries that share a position, so the numbering does not
        // depend on how SQLite happens to return them.
        auto* rows = prepare (tag, "SELECT rowid, itemOrder FROM tag WHERE nameID = 1 ORDER BY itemOrder, rowid");
        auto* update = prepare (tag, "UPDATE tag SET itemOrder = ? WHERE rowid = ?");
        std::int64_t position = 0;
        std::vector<std::pair<std::int64_t, std::int64_t>> moves;
        // The counter rises for each row, while only rows out of place are noted: positions 1, 3,
        // 4 give moves to 2 and 3 for the last two.
        while (sqlite3_step (rows) == SQLITE_ROW)
            if (sqlite3_column_int64 (rows, 1) != ++position)
                moves.emplace_back (sqlite3_column_int64 (rows, 0), position);
        // The moves are applied after the query has run to its end, so the updates do not change
        // the column it is sorting and reading by.
        for (const auto& [rowid, to] : moves)
        {
            sqlite3_bind_int64 (update, 1, to);
            sqlite3_bind_int64 (update, 2, rowid);
            sqlite3_step (update);
            sqlite3_reset (update);
        }
        sqlite3_finalize (rows);
        sqlite3_finalize (update);
        sqlite3_exec (tag, "COMMIT", nullptr, nullptr, nullptr);
    }

private:
    sqlite3* main = nullptr;
    sqlite3* tag = nullptr;
};

// The same types and ids, in the same order, as RawLibrary::addEntries binds, so both sides build
// the same playlist.
std::vector<AudioID> entries()
{
    std::vector<AudioID> list;
    for (int i = 0; i < kRows; ++i)
    {
        AudioID id;
        id.audioType = 7;
        id.uniqueId = i + 1;
        list.push_back (id);
    }
    return list;
}

// Times one call of `work` per iteration; setup runs untimed before each.
template <typename Setup, typename Work>
void timed (benchmark::State& state, const std::string& name, Setup&& setup, Work&& work)
{
    double total = 0.0;
    for (auto _ : state)
    {
        state.PauseTiming();
        // A setup may return an owning pointer or a plain one. An owned fixture dies at the end of
        // this pass, which closes its database before the next setup wipes the folder. A plain
        // pointer leaves the fixture to the calling benchmark, which keeps it for all passes.
        auto context = setup();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        work (*context);
        // The clock is read before the context is destroyed, so closing an owned fixture does not
        // count towards the figures main prints.
        total += std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    }
    secondsPerRun[name] = total / (double) state.iterations();
}

// The values index kModeNames and travel through the benchmark's argument, so the order here and
// in that array must match.
enum Mode
{
    kManager,
    kRawWal,
    kRawJournal
};
const char* const kModeNames[] = { "manager", "sqlite-wal", "sqlite-journal" };

// Holds either the manager or the raw library, depending on the mode, and the benchmarks test
// which pointer is set to pick their branch. The folder is declared first, so it is emptied before
// a database is opened in it. The two flags choose which rows are written beforehand, outside the
// timed work.
struct Fixture
{
    juce::File folder;
    std::unique_ptr<db::LBDBManager> manager;
    std::unique_ptr<RawLibrary> raw;

    Fixture (Mode mode, bool withTracks, bool withEntries) : folder (benchFolder (kModeNames[mode]))
    {
        if (mode == kManager)
            manager = std::make_unique<db::LBDBManager> (folder, db::LibraryNotifier::silentPoster());
        else
            raw = std::make_unique<RawLibrary> (folder, mode == kRawWal);
        // The rows the reads work on are written in one transaction.
        if (withTracks && manager)
        {
            manager->startSavepoint (db::kTableMain);
            for (int i = 0; i < kRows; ++i)
                manager->insert (db::kTableMain, track (i), false);
            manager->releaseSavepoint (db::kTableMain);
        }
        if (withTracks && raw)
            raw->insertTracks (true);
        if (withEntries && manager)
        {
            // The list is created before entries are added to it. The 1 is the number the raw side
            // writes as nameID, and the playlist benchmarks pass it again.
            manager->createTagList ("bench");
            manager->addTagTracks (entries(), 1);
        }
        if (withEntries && raw)
            raw->addEntries();
    }
};

// Each pass needs an empty table, as the ids repeat, so setup builds a new fixture. No savepoint
// or transaction surrounds the inserts, unlike in Fixture, because the cost of the separate
// commits is what is measured.
void durableInserts (benchmark::State& state)
{
    const auto mode = (Mode) state.range (0);
    timed (state, std::string ("inserts/") + kModeNames[mode], [&] { return std::make_unique<Fixture> (mode, false, false); },
           [&] (Fixture& f)
           {
               if (f.manager)
                   for (int i = 0; i < kRows; ++i)
                       f.manager->insert (db::kTableMain, track (i), false);
               else
                   f.raw->insertTracks();
           });
}

// The fixture is filled by the first setup call, while timing is paused, and kept for the later
// passes. That works because lookups leave the rows as they are.
void finds (benchmark::State& state)
{
    const auto mode = (Mode) state.range (0);
    std::unique_ptr<Fixture> fixture;
    timed (state, std::string ("finds/") + kModeNames[mode],
           [&] { if (! fixture) fixture = std::make_unique<Fixture> (mode, true, false); return fixture.get(); },
           [&] (Fixture& f)
           {
               std::int64_t found = 0;
               if (f.manager)
                   for (int i = 0; i < kRows; ++i)
                       found += f.manager->find (db::kTableMain, track (i)) ? 1 : 0;
               else
                   found = f.raw->findTracks();
               benchmark::DoNotOptimize (found);
           });
}

void fullList (benchmark::State& state)
{
    const auto mode = (Mode) state.range (0);
    std::unique_ptr<Fixture> fixture;
    timed (state, std::string ("list/") + kModeNames[mode],
           [&] { if (! fixture) fixture = std::make_unique<Fixture> (mode, true, false); return fixture.get(); },
           [&] (Fixture& f)
           {
               // The manager's side produces a list and takes its size, while the raw side only
               // sums column sizes as it steps through the rows.
               if (f.manager)
                   benchmark::DoNotOptimize (f.manager->getDataList (db::kTableMain).size());
               else
                   benchmark::DoNotOptimize (f.raw->listTracks());
           });
}

// The updates change the rows, so each pass gets a newly filled table and writes to tracks that
// have not been analysed yet.
void writeBacks (benchmark::State& state)
{
    const auto mode = (Mode) state.range (0);
    timed (state, std::string ("write-backs/") + kModeNames[mode], [&] { return std::make_unique<Fixture> (mode, true, false); },
           [&] (Fixture& f)
           {
               if (f.manager)
                   for (int i = 0; i < kRows; ++i)
                       f.manager->update (db::kTableMain, analysedTrack (i));
               else
                   f.raw->writeBacks();
           });
}

void trackInfoReads (benchmark::State& state)
{
    const auto mode = (Mode) state.range (0);
    std::unique_ptr<Fixture> fixture;
    timed (state, std::string ("track-info/") + kModeNames[mode],
           [&] { if (! fixture) fixture = std::make_unique<Fixture> (mode, true, false); return fixture.get(); },
           [&] (Fixture& f)
           {
               std::int64_t found = 0;
               if (f.manager)
               {
                   for (int i = 0; i < kRows; ++i)
                       found += db::readTrackInfo (*f.manager, { 7, i + 1, 1 }) != nullptr ? 1 : 0;
               }
               else
                   found = f.raw->readTracks();
               // The manager's side holds a count of tracks here and the raw side a number of
               // bytes. The value is not compared; it only keeps the compiler from dropping the
               // reads.
               benchmark::DoNotOptimize (found);
           });
}

// The empty list is made in setup, so only adding the entries is timed. A new fixture per pass
// keeps the list from growing with each one.
void playlistAdd (benchmark::State& state)
{
    const auto mode = (Mode) state.range (0);
    timed (state, std::string ("playlist-add/") + kModeNames[mode],
           [&] { auto f = std::make_unique<Fixture> (mode, false, false); if (f->manager) f->manager->createTagList ("bench"); return f; },
           [&] (Fixture& f)
           {
               if (f.manager)
                   f.manager->addTagTracks (entries(), 1);
               else
                   f.raw->addEntries();
           });
}

// Moving the first entry to the end rotates the list but leaves positions 1 to kRows filled, so
// the passes can share a fixture and still do equal work. With 10,000 rows the raw side makes
// 10,001 updates: one to park, 9,999 to shift and one to place.
void playlistMove (benchmark::State& state)
{
    const auto mode = (Mode) state.range (0);
    std::unique_ptr<Fixture> fixture;
    timed (state, std::string ("playlist-move/") + kModeNames[mode],
           [&] { if (! fixture) fixture = std::make_unique<Fixture> (mode, false, true); return fixture.get(); },
           [&] (Fixture& f)
           {
               if (f.manager)
                   f.manager->renumberTagTrack (1, 1, kRows);
               else
                   f.raw->moveEntry (1, kRows);
           });
}

// The fixture's entries are already in order, so a pass has no position to correct on the raw
// side. It times reading and checking the list, and can be repeated on the same fixture.
void playlistRenumber (benchmark::State& state)
{
    const auto mode = (Mode) state.range (0);
    std::unique_ptr<Fixture> fixture;
    timed (state, std::string ("playlist-renumber/") + kModeNames[mode],
           [&] { if (! fixture) fixture = std::make_unique<Fixture> (mode, false, true); return fixture.get(); },
           [&] (Fixture& f)
           {
               if (f.manager)
                   f.manager->renumberTagTrack (1);
               else
                   f.raw->renumber();
           });
}
} // namespace

int main (int argc, char** argv)
{
    struct Entry
    {
        const char* name;
        void (*function) (benchmark::State&);
        int iterations;
    };
    // The names must equal the prefixes the functions pass to timed, or the summary finds no
    // times. Inserts and write-backs get a single pass, since each makes kRows separate commits.
    const Entry benchmarks[] = { { "inserts", durableInserts, 1 }, { "finds", finds, 5 }, { "list", fullList, 5 },
                                 { "write-backs", writeBacks, 1 }, { "track-info", trackInfoReads, 3 },
                                 { "playlist-add", playlistAdd, 3 }, { "playlist-move", playlistMove, 5 },
                                 { "playlist-renumber", playlistRenumber, 5 } };
    // Eight operations in three modes give 24 benchmarks. Real time is used because waiting for
    // the disk, which dominates durable commits, would hardly show in CPU time.
    for (const auto& entry : benchmarks)
        for (const int mode : { kManager, kRawWal, kRawJournal })
            benchmark::RegisterBenchmark ((std::string (entry.name) + "/" + kModeNames[mode]).c_str(), entry.function)
                ->Arg (mode)->Iterations (entry.iterations)->UseRealTime()->Unit (benchmark::kMillisecond);

    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf ("\n%d rows; time of the manager and of the rollback journal, each / SQLite's C API with the log:\n", kRows);
    for (const auto& entry : benchmarks)
    {
        // A benchmark that a filter left out reads as 0.0. Without a log time there is nothing to
        // divide by and the line is skipped; a missing manager or journal time shows as 0.00. For
        // example, 3 s for the manager against 2 s for the log prints 1.50 and 2000.000 ms.
        const auto time = [&] (int mode) { return secondsPerRun[std::string (entry.name) + "/" + kModeNames[mode]]; };
        if (time (kRawWal) > 0.0)
            std::printf ("  %-18s manager %6.2f   journal %6.2f   (log %.3f ms)\n", entry.name, time (kManager) / time (kRawWal),
                         time (kRawJournal) / time (kRawWal), time (kRawWal) * 1000.0);
    }
    return 0;
}
