/*
 * Opens the library's three SQLite files, brings their tables to the current layout and supplies
 * the savepoint, check and notification helpers around the table operations. Construction runs in
 * a fixed order: each file is opened, or refused for an unknown layout, then copied if the day's
 * backup is missing, and then its tables are migrated and created. Later calls find a table's file
 * through queueFor, where null means that the file is not open, and do their work inside
 * inDatabase. A migration runs in one transaction, with the risky rebuild in a nested one.
 */
#include "LBDBManager.h"

#include "LibraryBackup.h"
#include "LibraryCalendar.h"
#include "Source/Common/Tools/LogSink.h"
#include "Source/Platform/Foundation/AppDirectory.h"

namespace db
{
namespace
{
// The default playlist that old playlist tables are moved into.
constexpr const char* kDefaultPlaylistName = "Playlist";

void log (const juce::String& line) { vqxfrm::LogSink::write (line.toStdString()); }

// SQLite numbers the columns of a primary key from 1 and gives 0 to the others. A column that does
// not exist also counts as not in the key, which makes the callers ask for a rebuild.
bool hasKeyColumn (const std::vector<DatabaseQueue::Column>& columns, const char* name)
{
    for (const auto& column : columns)
        if (column.name.equalsIgnoreCase (name))
            return column.primaryKeyPosition != 0;
    return false;
}

bool hasColumn (const std::vector<DatabaseQueue::Column>& columns, const juce::String& name)
{
    for (const auto& column : columns)
        if (column.name.equalsIgnoreCase (name))
            return true;
    return false;
}

// The SELECT list that copies an old table into the current layout: each
// current column from the old column of that name, NULL where the old
// table has none, and audioTypeEx as 0.
juce::String copyExpressions (std::int64_t table, const std::vector<DatabaseQueue::Column>& old,
                              const juce::String& itemOrderExpression = {})
{
    // The expressions must stand in the order of columnNames, because the INSERT built by the
    // callers takes its column list from the same array through columnList.
    juce::StringArray expressions;
    for (const auto& column : LibraryTables::columnNames (table))
    {
        // The first matching case wins, so audioTypeEx becomes 0 even where the old table has the
        // column, and a given position expression replaces the stored itemOrder.
        if (column == "audioTypeEx")
            expressions.add ("0");
        else if (column == "itemOrder" && itemOrderExpression.isNotEmpty())
            expressions.add (itemOrderExpression);
        else if (hasColumn (old, column))
            expressions.add ("\"" + column + "\"");
        else
            expressions.add ("NULL");
    }
    return expressions.joinIntoString (",");
}

// Columns that a migration adds to a table of an older layout; every other
// column of the current layout is in every layout this system has written.
juce::StringArray addedColumns (std::int64_t table)
{
    // These names have to agree with the columns the migrations below add. A column added there
    // but absent here would make layoutProblem refuse an old file before its migration could run.
    if (table == kTableMain)
        return { "extensionID", "imageURL", "genreCategory", "analyzeStatus", "mixcloudURL", "soundcloudURL" };
    if (table == kTableTag)
        return { "nameID" };
    return {};
}

// Why an existing table is none of this system's layouts, old or current:
// a column none of them has, or one that all of them have missing. Empty for
// a known layout (or no table).
juce::String layoutProblem (DatabaseQueue& q, std::int64_t table)
{
    const juce::String name = LibraryTables::tableName (table);
    // A missing table is no problem: initTable creates it later.
    if (! q.tableExists (name))
        return {};
    const auto columns = q.columns (name);
    const auto& known = LibraryTables::columnNames (table);
    // One foreign column is enough for a refusal. The comparison ignores case, as SQLite does for
    // column names.
    for (const auto& column : columns)
        if (! known.contains (column.name, true))
            return "the table " + name + " is not a library table (it has a column " + column.name.quoted()
                 + "); left unchanged";
    // The reverse check: a missing column is accepted just when a migration supplies it. A tag
    // table without nameID passes, one without uniqueID does not.
    const auto added = addedColumns (table);
    for (const auto& column : known)
        if (! hasColumn (columns, column) && ! added.contains (column))
            return "the table " + name + " is not a library table (it has no column " + column.quoted() + "); left unchanged";
    return {};
}

juce::String columnList (std::int64_t table) { return LibraryTables::columnNames (table).joinIntoString (","); }

// Runs the statements in order; false at the first that fails.
bool executeAll (DatabaseQueue& queue, std::initializer_list<juce::String> statements)
{
    // Statements that ran before a failing one are not undone here, so the callers run this inside
    // allOrNothing.
    for (const auto& sql : statements)
        if (! queue.execute (sql.toRawUTF8()))
            return false;
    return true;
}
} // namespace

// The backups come after all three files are opened and before any table is touched, so that a
// copy shows the file as the last run left it. A file that did not open has a null queue and is
// passed over, which lets the other files work without it.
LBDBManager::LBDBManager (const juce::File& folder, NotificationPoster notificationPoster)
    : databaseFolder (folder), backupFolder (backupFolderFor (folder)), poster (std::move (notificationPoster))
{
    openFile (mainQueue, "main.db");
    openFile (tagQueue, "tag.db");
    openFile (historyQueue, "history.db");

    // The day's first start copies every file before anything changes it.
    for (auto* queue : { mainQueue.get(), tagQueue.get(), historyQueue.get() })
        if (queue != nullptr && ! queue->isReadOnly() && ! LibraryBackup::copyFor (backupFolder, queue->getFile().getFileName(), LibraryCalendar::today()).existsAsFile())
            backupOnce (*queue);

    // The rebuild of tag reads and fills taglist, so taglist has to be set up before tag in this
    // order.
    for (std::int64_t table = kTableMain; table <= kTableHistory; ++table)
        initTable (table);
}

LBDBManager::~LBDBManager()
{
    mainQueue.reset();
    tagQueue.reset();
    historyQueue.reset();
}

LBDBManager& LBDBManager::sharedManager()
{
    // C++ runs the initialization of a local static once, and other threads arriving meanwhile
    // wait for it. The object lives until the process ends.
    static LBDBManager manager (juce::File (platform::DirectoryPath::directoryPath (platform::appDirDatabase)));
    return manager;
}

juce::File LBDBManager::backupFolderFor (const juce::File& folder) { return folder.getChildFile ("Backup"); }

void LBDBManager::openFile (std::unique_ptr<DatabaseQueue>& queue, const char* fileName)
{
    // A file whose tables are not of one of this system's layouts is someone
    // else's: it is refused before anything is written to it.
    const auto refusal = [fileName] (DatabaseQueue& q)
    {
        // For tag.db this checks two tables, taglist and tag, and the first problem found refuses
        // the whole file.
        for (std::int64_t table = kTableMain; table <= kTableHistory; ++table)
            if (juce::String (LibraryTables::fileName (table)) == fileName)
                if (const auto problem = layoutProblem (q, table); problem.isNotEmpty())
                    return problem;
        return juce::String();
    };
    juce::String error;
    // The refusal check is handed to open instead of being run afterwards, since it has to decide
    // before the file is written to.
    queue = DatabaseQueue::open (databaseFolder.getChildFile (fileName), error, refusal);
    if (queue == nullptr)
    {
        // The error is kept as well as logged: getOpenErrors shows it, and checkFiles puts it at
        // the head of its report.
        openErrors.add (error);
        log ("Library file not opened: " + error);
    }
}

// Taglist and tag give the same queue, so a savepoint or a failure on one concerns the other too.
// Null stands for an unknown table as well as for a file that is not open, and callers have to
// test for it.
DatabaseQueue* LBDBManager::queueFor (std::int64_t table) const noexcept
{
    switch (table)
    {
        case kTableMain: return mainQueue.get();
        case kTableTaglist:
        case kTableTag: return tagQueue.get();
        case kTableHistory: return historyQueue.get();
        default: return nullptr;
    }
}

void LBDBManager::backupOnce (DatabaseQueue& queue)
{
    const auto name = queue.getFile().getFileName();
    // The list holds copies made by this object, not copies found on disk. If the day's copy
    // already existed at start, a rebuild therefore still writes one of the present state.
    if (backedUp.contains (name))
        return;
    const bool written = queue.inDatabase ([this] (DatabaseQueue& q) { return LibraryBackup::write (q, backupFolder, LibraryCalendar::today()); });
    // A failed copy is logged and does not stop the caller. The name stays off the list, so a
    // later call for the same file tries again.
    if (written)
        backedUp.add (name);
    else
        log ("Library backup failed: " + name);
}

void LBDBManager::initTable (std::int64_t table)
{
    auto* queue = queueFor (table);
    // A read-only file is read as it stands.
    if (queue == nullptr || queue->isReadOnly())
        return;
    // The migration has to come first. The CREATE statement below has IF NOT EXISTS and leaves an
    // old table as it is, so it takes effect only where there is no table yet.
    if (table == kTableMain)
        replaceMainTablePrimaryKeyIfNeed();
    else if (table == kTableTag)
        replaceTagTablePrimaryKeyIfNeed();
    queue->inDatabase ([table] (DatabaseQueue& q) { return q.execute (LibraryTables::createStatement (table)); });
}

void LBDBManager::migrate (DatabaseQueue& queue, const char* table, bool needsRebuild,
                           const std::function<bool (DatabaseQueue&)>& addColumns,
                           const std::function<bool (DatabaseQueue&)>& rebuild)
{
    // The copy is made before the transaction opens, so it holds the table with its old key.
    // Adding columns alone does not ask for one.
    if (needsRebuild)
        backupOnce (queue);

    // One transaction: the added columns, then the rebuild in a savepoint of
    // its own, so a rebuild that fails keeps the columns and every row, and
    // is tried again at the next start.
    bool rebuildFailed = false;
    const bool committed = queue.inDatabase ([&] (DatabaseQueue& q)
    {
        return q.allOrNothing ([&]
        {
            // The columns come first because the rebuild copies from the table as it then stands.
            // If this step fails, the outer transaction undoes it and the rebuild is not tried.
            if (! addColumns (q))
                return false;
            // The inner result is kept in a flag and not returned: returning false here would undo
            // the added columns along with the rebuild.
            if (needsRebuild)
                rebuildFailed = ! q.allOrNothing ([&] { return rebuild (q); });
            return true;
        });
    });
    // A rebuild that succeeded inside a transaction that did not commit is also logged as an
    // error, hence the test of both flags.
    if (needsRebuild)
        log (juce::String ("Replace ") + table + (rebuildFailed || ! committed ? " table error." : " table completed."));
}

void LBDBManager::replaceMainTablePrimaryKeyIfNeed()
{
    struct Missing
    {
        const char* column;
        const char* type;
        int fill; // 0 empty text, 1 empty data, 2 zero
    };
    // The same names stand in addedColumns. The type goes into ALTER TABLE, and fill selects the
    // value written to the rows already there.
    static constexpr Missing later[] = { { "extensionID", "TEXT", 0 }, { "imageURL", "BLOB", 1 },
                                         { "genreCategory", "INTEGER", 2 }, { "analyzeStatus", "INTEGER", 2 },
                                         { "mixcloudURL", "TEXT", 0 }, { "soundcloudURL", "TEXT", 0 } };

    bool needsRebuild = false, needsColumns = false;
    // If there is no main table, both flags stay false and the migration ends here; initTable then
    // creates the table in its current layout.
    mainQueue->inDatabase ([&] (DatabaseQueue& q)
    {
        if (! q.tableExists ("main"))
            return;
        const auto columns = q.columns ("main");
        // Older layouts do not have audioType in the primary key. A key cannot be changed by ALTER
        // TABLE in SQLite, so this case needs a new table.
        needsRebuild = ! hasKeyColumn (columns, "audioType");
        for (const auto& missing : later)
            needsColumns = needsColumns || ! hasColumn (columns, missing.column);
    });
    if (! needsRebuild && ! needsColumns)
        return;

    const auto addColumns = [&] (DatabaseQueue& q)
    {
        // The columns are read again, now inside the transaction, and those already present are
        // skipped. A table lacking only imageURL gets one ALTER and one UPDATE.
        const auto columns = q.columns ("main");
        for (const auto& missing : later)
        {
            if (hasColumn (columns, missing.column))
                continue;
            if (! q.execute (juce::String ("ALTER TABLE main ADD COLUMN ") + missing.column + " " + missing.type))
                return false;
            // ADD COLUMN without a default leaves NULL in existing rows. The update has no WHERE
            // clause, so every row gets the empty text, empty data or zero.
            auto fill = q.prepare (juce::String ("UPDATE main SET ") + missing.column + " = (?)");
            if (missing.fill == 0)
                fill.bind (1, juce::String());
            else if (missing.fill == 1)
                fill.bindBlob (1, {});
            else
                fill.bind (1, (std::int64_t) 0);
            if (! fill.run())
                return false;
        }
        return true;
    };
    const auto rebuild = [] (DatabaseQueue& q)
    {
        const auto old = q.columns ("main");
        // Relies on the create statement containing exactly this piece of text. The result makes a
        // plain mainTemp with the current columns and key.
        const auto create = juce::String (LibraryTables::createStatement (kTableMain)).replace ("IF NOT EXISTS main(", "mainTemp(");
        // The order protects the rows: a leftover mainTemp is cleared, the copy is filled in
        // insertion order, and the old table is dropped only after the copy succeeded. The rename
        // comes last because the name has to be free.
        return executeAll (q, { "DROP TABLE IF EXISTS mainTemp", create,
                                "INSERT INTO mainTemp (" + columnList (kTableMain) + ") SELECT " + copyExpressions (kTableMain, old)
                                    + " FROM main ORDER BY rowid",
                                "DROP TABLE main", "ALTER TABLE mainTemp RENAME TO main" });
    };
    migrate (*mainQueue, "main", needsRebuild, addColumns, rebuild);
}

void LBDBManager::replaceTagTablePrimaryKeyIfNeed()
{
    bool needsRebuild = false, needsNameID = false;
    tagQueue->inDatabase ([&] (DatabaseQueue& q)
    {
        if (! q.tableExists ("tag"))
            return;
        const auto columns = q.columns ("tag");
        // The two needs are separate: a table can have nameID and still lack itemOrder in its key.
        needsRebuild = ! hasKeyColumn (columns, "itemOrder");
        needsNameID = ! hasColumn (columns, "nameID");
    });
    if (! needsRebuild && ! needsNameID)
        return;

    // Every entry of a table without playlists belongs to the default
    // playlist.
    const auto addColumns = [needsNameID] (DatabaseQueue& q)
    {
        // If the column is already there, this succeeds without touching the playlists the entries
        // belong to. Otherwise each old entry gets nameID 1, the id of the default playlist.
        return ! needsNameID
            || (q.execute ("ALTER TABLE tag ADD COLUMN nameID INTEGER")
                && q.prepare ("UPDATE tag SET nameID = (?)").bind (1, (std::int64_t) 1).run());
    };
    const auto rebuild = [] (DatabaseQueue& q)
    {
        const auto old = q.columns ("tag");
        // The entries just given nameID 1 need a playlist of that id to show up in. It is added
        // only if none exists, so an existing playlist 1 keeps its name.
        if (q.prepare ("SELECT COUNT(*) AS COUNT FROM taglist WHERE nameID = 1").singleInteger (0) == 0)
        {
            auto add = q.prepare ("INSERT INTO taglist (itemOrder, name, nameID) VALUES(?,?,?)");
            if (! add.bind (1, (std::int64_t) 1).bind (2, juce::String (kDefaultPlaylistName)).bind (3, (std::int64_t) 1).run())
                return false;
        }
        // Every entry is kept: each playlist's entries numbered 1..n in their
        // stored order (position, then insertion).
        const auto create = juce::String (LibraryTables::createStatement (kTableTag)).replace ("IF NOT EXISTS tag(", "tagTemp(");
        // The new key contains itemOrder, so equal positions cannot be copied as they are. Stored
        // positions 3, 3 and 8 in one playlist become 1, 2 and 3, the older row first; each
        // playlist starts again at 1.
        const juce::String position = "ROW_NUMBER() OVER (PARTITION BY \"nameID\" ORDER BY \"itemOrder\", rowid)";
        return executeAll (q, { "DROP TABLE IF EXISTS tagTemp", create,
                                "INSERT INTO tagTemp (" + columnList (kTableTag) + ") SELECT " + copyExpressions (kTableTag, old, position)
                                    + " FROM tag",
                                "DROP TABLE tag", "ALTER TABLE tagTemp RENAME TO tag" });
    };
    migrate (*tagQueue, "tag", needsRebuild, addColumns, rebuild);
}

// The savepoint stays open after this call returns. Operations that follow on the same file nest
// inside it, and each start needs one release or rollback.
bool LBDBManager::startSavepoint (std::int64_t table)
{
    if (auto* queue = queueFor (table))
        return queue->inDatabase ([table] (DatabaseQueue& q)
                           { return q.execute ((juce::String ("SAVEPOINT ") + LibraryTables::savepointName (table)).toRawUTF8()); });
    return false;
}

// RELEASE keeps the changes. If no other savepoint or transaction encloses this one, SQLite
// commits them at this point.
bool LBDBManager::releaseSavepoint (std::int64_t table)
{
    if (auto* queue = queueFor (table))
        return queue->inDatabase ([table] (DatabaseQueue& q)
                           { return q.execute ((juce::String ("RELEASE ") + LibraryTables::savepointName (table)).toRawUTF8()); });
    return false;
}

bool LBDBManager::rollbackSavepoint (std::int64_t table)
{
    if (auto* queue = queueFor (table))
        return queue->inDatabase ([table] (DatabaseQueue& q)
        {
            const juce::String name = LibraryTables::savepointName (table);
            // ROLLBACK TO undoes the changes but leaves the savepoint open. Without the RELEASE
            // after it, later writes would still run inside it. The result returned is that of the
            // release.
            q.execute (("ROLLBACK TO " + name).toRawUTF8());
            return q.execute (("RELEASE " + name).toRawUTF8());
        });
    return false;
}

juce::StringArray LBDBManager::checkFiles()
{
    // Starts from the files that did not open, so the report also covers those without a queue.
    juce::StringArray lines (openErrors);
    for (auto* queue : { mainQueue.get(), tagQueue.get(), historyQueue.get() })
        if (queue != nullptr)
            lines.add (queue->getFile().getFileName() + ": "
                       + queue->inDatabase ([] (DatabaseQueue& q) { return q.integrityCheck(); }));
    return lines;
}

juce::String LBDBManager::lastWriteFailure (std::int64_t table)
{
    auto* queue = queueFor (table);
    if (queue == nullptr)
        return {};
    return queue->inDatabase ([] (DatabaseQueue& q)
    {
        // The specific causes are tested before the general text. A read-only file reports its
        // reason only once a failure is recorded; until then the answer stays empty.
        if (q.lastFailureWasDiskFull())
            return juce::String ("the disk is full");
        if (q.isReadOnly() && q.lastFailure().isNotEmpty())
            return juce::String ("the library is read-only");
        return q.lastFailure();
    });
}

void LBDBManager::notification (const juce::String& name, const LBDBData* data, bool result)
{
    // Callers pass the outcome of their write as result and call this after inDatabase has
    // returned, so one call serves both success and failure. An empty poster turns notifications
    // off.
    if (result && poster)
        poster (name, LibraryNotifier::userInfoFor (name, data));
}

void LBDBManager::postNotification (const juce::String& name, const juce::NamedValueSet& userInfo)
{
    if (poster)
        poster (name, userInfo);
}

} // namespace db
