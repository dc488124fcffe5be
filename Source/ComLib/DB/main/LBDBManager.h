#pragma once

#include "Source/Audio/AudioSource/AudioSourceInfo/AudioID.h"
#include "DatabaseQueue.h"
#include "LBDBData.h"
#include "LibraryNotifier.h"
#include "LibraryTables.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace db
{

// The library's three SQLite files in the database folder: main.db (tracks),
// tag.db (playlists and their entries) and history.db (plays). Opening
// brings tables of older layouts to the current one without losing a row,
// creates missing tables and, on the day's first start, copies each file
// into the backup folder.
//
// Every operation runs as one unit of work on its file's queue and is all
// or nothing: an operation of several statements runs in one transaction
// (a nested savepoint inside an open editing savepoint). Every value is
// bound; column names are taken only from the tables' fixed lists. Change
// notifications are posted after the change has been committed, never for
// a failure or a rollback.
//
// Threads: any thread except the audio thread; callers wait for their
// unit. Notifications arrive through the poster (by default later, on the
// main thread).
class LBDBManager
{
public:
    // Opens the library in `databaseFolder` (which must exist); backups go
    // to its "Backup" folder.
    explicit LBDBManager (const juce::File& databaseFolder,
                          NotificationPoster poster = LibraryNotifier::mainThreadPoster());
    ~LBDBManager();

    LBDBManager (const LBDBManager&) = delete;
    LBDBManager& operator= (const LBDBManager&) = delete;

    // The process's library in the documents folder's database folder,
    // opened on the first call (exactly once, whichever threads call).
    static LBDBManager& sharedManager();

    static juce::File backupFolderFor (const juce::File& databaseFolder);

    // Files that could not be opened, one line each ("main.db: file is not
    // a database"); their tables answer every operation with its starting
    // value.
    const juce::StringArray& getOpenErrors() const noexcept { return openErrors; }
    bool isOpen (std::int64_t table) const noexcept { return queueFor (table) != nullptr; }

    // Editing savepoints of one table's file (tables 1 and 2 share one):
    // every change on that file between start and release belongs to it and
    // a rollback undoes them all.
    bool startSavepoint (std::int64_t table);
    bool releaseSavepoint (std::int64_t table);
    bool rollbackSavepoint (std::int64_t table);

    // integrity_check of every open file: "main.db: ok" and so on.
    juce::StringArray checkFiles();

    // Why the last write to the table's file failed: "the disk is full" when
    // it ran out of room, "the library is read-only" for a file opened only
    // for reading, else SQLite's text; empty when it did not fail.
    juce::String lastWriteFailure (std::int64_t table);

    // ---- rows of the four tables ----------------------------------------

    std::int64_t countTable (std::int64_t table);
    // True when exactly one row has the record's identity (uniqueID and
    // audioType; nameID for the taglist table).
    bool find (std::int64_t table, const LBDBData& data);
    // True when some main row's `column` equals `value`.
    bool findStringCondition (std::int64_t table, const juce::String& value, const juce::String& column);

    // Inserts the record (main rows get today's date; history rows today's
    // day and name). True when inserted.
    bool insert (std::int64_t table, const LBDBData& data, bool sendNotification);
    // main: the analysis columns of the record's row; taglist: the name.
    bool update (std::int64_t table, const LBDBData& data);
    // main: the analysis columns, genre category and today's date.
    bool updateRecData (const LBDBData& data);
    bool updateStringValue (std::int64_t table, const LBDBData& data, const juce::String& value, const juce::String& column);
    bool updateBoolValue (std::int64_t table, const LBDBData& data, bool value, const juce::String& column);
    bool remove (std::int64_t table, const LBDBData& data);
    bool removeStringCondition (std::int64_t table, const juce::String& value, const juce::String& column);
    bool removeNumberConditions (std::int64_t table, const std::vector<juce::var>& values, const juce::StringArray& columns);

    std::vector<LBDBData> getDataList (std::int64_t table);
    std::vector<LBDBData> getDataList (std::int64_t table, const juce::String& column, bool isAsc);
    std::vector<LBDBData> getDataListBoolCondition (std::int64_t table, bool value, const juce::String& column);
    std::vector<LBDBData> getDataListStringCondition (std::int64_t table, const juce::String& value, const juce::String& column);
    std::vector<LBDBData> getDataListStringConditions (std::int64_t table, const juce::StringArray& values, const juce::StringArray& columns);
    std::vector<LBDBData> getDataListNumberConditions (std::int64_t table, const std::vector<juce::var>& values,
                                                       const juce::StringArray& columns);
    std::vector<LBDBData> getDataList (std::int64_t table, const juce::String& textValue, const juce::String& textColumn,
                                       const juce::var& numberValue, const juce::String& numberColumn);
    std::vector<LBDBData> getDataListNumberConditions (std::int64_t table, const std::vector<juce::var>& values,
                                                       const juce::StringArray& columns, const juce::String& sortColumn, bool isAsc);
    std::vector<LBDBData> getDataListForTrack (std::int64_t table, const juce::String& uniqueID, std::int64_t audioType);
    // One record per day of history.
    std::vector<LBDBData> getHistoryList();

    // One more than the largest unique id of recordings, demo tracks and
    // imported files; 1 when there is none.
    std::uint64_t getNextUniqueID();

    // Inserts a main row under the next unique id (taken and used in one
    // transaction, so two registrations at once never take the same id).
    // The id given, or 0 when nothing was inserted. With `existing`, a row
    // of the same audio type and filePath found in that transaction is the
    // answer instead: nothing is inserted, its id is given and `existing` is
    // set (so a file added by two processes at once has one row).
    std::uint64_t insertWithNextUniqueID (const LBDBData& data, bool sendNotification, bool* existing = nullptr);

    // For an identity with exactly one main row, sets the `set` bits and
    // clears the `clear` bits of its analyzeStatus in one statement; with no
    // row, inserts `newRow`; with more rows, nothing. True when a row changed
    // or was inserted.
    bool changeAnalyzeStatus (const LBDBData& identity, std::int64_t set, std::int64_t clear, const LBDBData& newRow);

    // Clears the running bit (2) of every main row: at start no analysis
    // runs, whatever the last process left. True unless the write failed.
    bool clearRunningFlags();

    // Posts the change notification `name` with the record, when `result`.
    void notification (const juce::String& name, const LBDBData* data, bool result);
    // Posts any notification of the library through the same poster.
    void postNotification (const juce::String& name, const juce::NamedValueSet& userInfo);

    // ---- playlists (tag.db) ---------------------------------------------

    std::vector<LBDBData> getTagList();
    std::vector<LBDBData> getTagTracks (std::int64_t nameID);
    std::int64_t countTagList();
    std::int64_t countTagTracks (std::int64_t nameID);
    std::int64_t getNextNameID();
    bool addTagList (const LBDBData& data);
    bool updateTagList (const LBDBData& data);
    bool findTagList (std::int64_t nameID);
    // True when the track stands exactly once in the playlist.
    bool findTagTrack (const LBDBData& data);
    bool removeTagList (std::int64_t nameID);
    bool removeTagTracks (std::int64_t nameID);

    // A new playlist at the end of the list under the next id; its id, or 0.
    std::int64_t createTagList (const juce::String& name);
    // The playlist's entries, then the playlist, then the others renumbered.
    bool deleteTagList (std::int64_t nameID);

    // Positions 1..n in the stored order, whatever they were.
    bool renumberTagList();
    bool renumberTagTrack (std::int64_t nameID);
    // Moves the playlist or entry at position `source` to `destination`
    // (1-based); positions outside 1..n are refused and change nothing.
    bool renumberTagList (std::int32_t source, std::int32_t destination);
    bool renumberTagTrack (std::int64_t nameID, std::int32_t source, std::int32_t destination);

    // Appends the tracks to the playlist (after its last entry, in order).
    bool addTagTracks (const std::vector<AudioID>& tracks, std::int64_t nameID);
    // In one transaction: checks that the playlist exists, leaves out the
    // tracks that are entries already (and repeats within `tracks`) and
    // appends the others; `appended` receives them. False when the playlist
    // does not exist or the write failed (nothing is then added).
    bool addNewTagTracks (const std::vector<AudioID>& tracks, std::int64_t nameID, std::vector<AudioID>& appended);
    // Removes every entry of these tracks from the playlist and renumbers
    // the rest. `statements`, when given, receives the number of delete
    // statements run (one per 500 tracks).
    bool removeTagEntries (const std::vector<AudioID>& tracks, std::int64_t nameID, int* statements = nullptr);
    // Entries of the track in the playlist.
    std::int64_t countTagTrack (std::int64_t nameID, const AudioID& track);

    static constexpr int kTracksPerStatement = 500;

private:
    DatabaseQueue* queueFor (std::int64_t table) const noexcept;
    void openFile (std::unique_ptr<DatabaseQueue>& queue, const char* fileName);
    void initTable (std::int64_t table);
    void replaceMainTablePrimaryKeyIfNeed();
    void replaceTagTablePrimaryKeyIfNeed();
    // Adds the missing columns and, when `needsRebuild`, rebuilds the table
    // in one transaction; logs "Replace <table> table completed." or
    // "... error." for a rebuild.
    void migrate (DatabaseQueue& queue, const char* table, bool needsRebuild,
                  const std::function<bool (DatabaseQueue&)>& addColumns,
                  const std::function<bool (DatabaseQueue&)>& rebuild);
    void backupOnce (DatabaseQueue& queue);
    std::vector<LBDBData> query (std::int64_t table, const juce::String& sql, const std::vector<juce::var>& values);
    bool moveRows (DatabaseQueue& queue, bool entries, std::int64_t nameID, std::int32_t source, std::int32_t destination);

    juce::File databaseFolder;
    juce::File backupFolder;
    NotificationPoster poster;
    std::unique_ptr<DatabaseQueue> mainQueue, tagQueue, historyQueue;
    juce::StringArray openErrors;
    juce::StringArray backedUp; // files copied during this start
};

} // namespace db
