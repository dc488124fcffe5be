// The playlist operations of the library manager on tag.db.
#include "LBDBManager.h"

#include <sqlite3.h>

#include <algorithm>

namespace db
{
namespace
{
// A row's identity and its position as read. The rowid stays the same while itemOrder is
// rewritten, so updates can address the row by it.
struct StoredRow
{
    std::int64_t rowid;
    std::int64_t position;
};

// The rows of the taglist table, or of one playlist's entries, in position
// order (insertion order between equal positions).
std::vector<StoredRow> storedRows (DatabaseQueue& q, bool entries, std::int64_t nameID)
{
    std::vector<StoredRow> rows;
    // The rowid breaks ties between equal positions and so makes the order definite. Callers
    // number the rows by their index in this result.
    auto statement = q.prepare (entries ? "SELECT rowid, itemOrder FROM tag WHERE nameID = ? ORDER BY itemOrder, rowid"
                                        : "SELECT rowid, itemOrder FROM taglist ORDER BY itemOrder, rowid");
    // The taglist query has no parameter, so nameID is ignored for it and callers pass 0.
    if (entries)
        statement.bind (1, nameID);
    while (statement.next())
        rows.push_back ({ sqlite3_column_int64 (statement.get(), 0), sqlite3_column_int64 (statement.get(), 1) });
    return rows;
}

// Gives the row at index i the position i + 1. Rows that move are first
// parked below every stored position and then placed, so no statement ever
// meets a taken position, whatever the stored positions were.
bool assignPositions (DatabaseQueue& q, bool entries, const std::vector<StoredRow>& rows)
{
    // Starting from 0 keeps the parking area negative even if all stored positions are positive,
    // and so clear of the final positions 1..n.
    std::int64_t lowest = 0;
    for (const auto& row : rows)
        lowest = std::min (lowest, row.position);
    // With stored positions 1, 2, 3 parking is -1 and the rows park at -1, -2, -3. If the lowest
    // stored position is -4, they park from -5 downwards.
    const std::int64_t parking = lowest - 1;

    auto update = q.prepare (entries ? "UPDATE tag SET itemOrder = ? WHERE rowid = ?" : "UPDATE taglist SET itemOrder = ? WHERE rowid = ?");
    // All moving rows are parked before the first is placed. Swapping positions 1 and 2 directly
    // would give two rows the same position for a moment; here they go to -1 and -2 and then to 1
    // and 2.
    for (const bool park : { true, false })
        for (std::size_t i = 0; i < rows.size(); ++i)
        {
            // The rows keep the positions they were read with, so both passes skip the same ones.
            // A list that is already in order causes no write at all.
            if (rows[i].position == (std::int64_t) i + 1)
                continue;
            update.reset();
            const std::int64_t target = park ? parking - (std::int64_t) i : (std::int64_t) i + 1;
            // A failure here can leave rows parked at negative positions, so this function must
            // run inside allOrNothing.
            if (! update.bind (1, target).bind (2, rows[i].rowid).run())
                return false;
        }
    return true;
}

// Runs a fixed query with at most one parameter; a null nameID means that the query has none.
std::vector<LBDBData> readRows (DatabaseQueue& q, const char* sql, std::int64_t table, const std::int64_t* nameID)
{
    std::vector<LBDBData> rows;
    auto statement = q.prepare (sql);
    if (nameID != nullptr)
        statement.bind (1, *nameID);
    // One reader serves the whole loop. It reads from the statement, so each next() moves it to
    // the following row, and fromResultRow copies the values out before the next step.
    const LibraryRowReader row (statement.get());
    while (statement.next())
        rows.push_back (LBDBData::fromResultRow (row, table));
    return rows;
}
} // namespace

std::vector<LBDBData> LBDBManager::getTagList()
{
    if (tagQueue == nullptr)
        return {};
    return tagQueue->inDatabase ([] (DatabaseQueue& q)
                                 { return readRows (q, "SELECT * FROM taglist ORDER BY itemOrder ASC", kTableTaglist, nullptr); });
}

std::vector<LBDBData> LBDBManager::getTagTracks (std::int64_t nameID)
{
    // An empty list comes back both for a file that is not open and for a playlist without
    // entries; countTagTracks tells the two apart.
    if (tagQueue == nullptr)
        return {};
    return tagQueue->inDatabase ([nameID] (DatabaseQueue& q)
                                 { return readRows (q, "SELECT * FROM tag WHERE nameID = (?) ORDER BY itemOrder ASC", kTableTag, &nameID); });
}

std::int64_t LBDBManager::countTagList()
{
    // -1 means the file is not open, while 0 is a real count of an empty list.
    if (tagQueue == nullptr)
        return -1;
    return tagQueue->inDatabase ([] (DatabaseQueue& q) { return q.prepare ("SELECT COUNT(*) AS COUNT FROM taglist").singleInteger (0); });
}

std::int64_t LBDBManager::countTagTracks (std::int64_t nameID)
{
    if (tagQueue == nullptr)
        return -1;
    return tagQueue->inDatabase ([nameID] (DatabaseQueue& q)
                                 { return q.prepare ("SELECT COUNT(*) AS COUNT FROM tag WHERE nameID = (?)").bind (1, nameID).singleInteger (0); });
}

std::int64_t LBDBManager::getNextNameID()
{
    if (tagQueue == nullptr)
        return 1;
    // IFNULL covers the empty table, where MAX is NULL: the first id is 1. With ids 1, 2 and 5 the
    // next is 6, so gaps are not filled. This only reads the number; createTagList takes and uses
    // it in one transaction.
    return tagQueue->inDatabase ([] (DatabaseQueue& q)
                                 { return q.prepare ("SELECT IFNULL(MAX(nameID), 0) + 1 FROM taglist").singleInteger (1); });
}

bool LBDBManager::addTagList (const LBDBData& data)
{
    return insert (kTableTaglist, data, true);
}

bool LBDBManager::updateTagList (const LBDBData& data)
{
    return update (kTableTaglist, data);
}

bool LBDBManager::findTagList (std::int64_t nameID)
{
    return find (kTableTaglist, LBDBData::withNameID (nameID));
}

bool LBDBManager::findTagTrack (const LBDBData& data)
{
    // The record names the track by uniqueID and audioType and the playlist by nameID. A track
    // standing twice in the playlist gives false, and so does a file that is not open, where the
    // count is -1.
    AudioID track;
    track.audioType = (std::int32_t) data.audioType;
    track.uniqueId = (std::int64_t) data.uniqueIDValue();
    return countTagTrack (data.nameID, track) == 1;
}

std::int64_t LBDBManager::countTagTrack (std::int64_t nameID, const AudioID& track)
{
    if (tagQueue == nullptr)
        return -1;
    return tagQueue->inDatabase ([&] (DatabaseQueue& q)
    {
        // The id is bound as decimal text, the form in which the insert statements below store it.
        auto statement = q.prepare ("SELECT COUNT(*) AS COUNT FROM tag WHERE nameID = ? AND uniqueID = ? AND audioType = ?");
        return statement.bind (1, nameID).bind (2, LBDBData::formatUniqueID ((std::uint64_t) track.uniqueId))
            .bind (3, (std::int64_t) track.audioType).singleInteger (0);
    });
}

// Removes just the playlist's own row. deleteTagList also removes the entries and closes the gap
// in the order.
bool LBDBManager::removeTagList (std::int64_t nameID)
{
    const auto record = LBDBData::withNameID (nameID);
    return remove (kTableTaglist, record);
}

bool LBDBManager::removeTagTracks (std::int64_t nameID)
{
    if (tagQueue == nullptr)
        return false;
    // The number of deleted rows is not looked at, so clearing a playlist that has no entries is
    // no failure.
    const bool removed = tagQueue->inDatabase ([nameID] (DatabaseQueue& q)
                                               { return q.prepare ("DELETE FROM tag WHERE nameID = (?)").bind (1, nameID).run(); });
    const auto record = LBDBData::withNameID (nameID);
    notification (kNotificationTag, &record, removed);
    return removed;
}

std::int64_t LBDBManager::createTagList (const juce::String& name)
{
    if (tagQueue == nullptr)
        return 0;
    // The record is filled inside the transaction and read again after it, for the notification
    // and the returned id.
    LBDBData record;
    record.name = name;
    const bool created = tagQueue->inDatabase ([&] (DatabaseQueue& q)
    {
        // Both numbers are read in the transaction that uses them, so two playlists created at
        // once cannot get the same id or position.
        return q.allOrNothing ([&]
        {
            record.itemOrder = q.prepare ("SELECT IFNULL(MAX(itemOrder), 0) + 1 FROM taglist").singleInteger (0);
            record.nameID = q.prepare ("SELECT IFNULL(MAX(nameID), 0) + 1 FROM taglist").singleInteger (0);
            auto statement = q.prepare ("INSERT INTO taglist (itemOrder, name, nameID) VALUES(?,?,?)");
            // Numbers below 1 are refused before the insert, which undoes the transaction and
            // makes the function return 0.
            return record.itemOrder > 0 && record.nameID > 0
                && statement.bind (1, record.itemOrder).bind (2, record.name).bind (3, record.nameID).run();
        });
    });
    notification (kNotificationTaglist, &record, created);
    return created ? record.nameID : 0;
}

bool LBDBManager::deleteTagList (std::int64_t nameID)
{
    if (tagQueue == nullptr)
        return false;
    const bool deleted = tagQueue->inDatabase ([&] (DatabaseQueue& q)
    {
        return q.allOrNothing ([&]
        {
            // The entries go first, then the playlist. The count of changes belongs to the last
            // statement, so 0 means that no playlist had this id, and the deletion of the entries
            // is then undone as well.
            if (! q.prepare ("DELETE FROM tag WHERE nameID = ?").bind (1, nameID).run()
                || ! q.prepare ("DELETE FROM taglist WHERE nameID = ?").bind (1, nameID).run() || q.changes() == 0)
                return false;
            // Closes the gap in the same transaction: positions 1, 2, 4 become 1, 2, 3.
            return assignPositions (q, false, storedRows (q, false, 0));
        });
    });
    // Two notifications, because both the entries and the list of playlists have changed.
    const auto record = LBDBData::withNameID (nameID);
    notification (kNotificationTag, &record, deleted);
    notification (kNotificationTaglist, &record, deleted);
    return deleted;
}

bool LBDBManager::renumberTagList()
{
    if (tagQueue == nullptr)
        return false;
    // Reading and rewriting share one transaction, so no other change can come between them.
    return tagQueue->inDatabase ([] (DatabaseQueue& q)
                                 { return q.allOrNothing ([&] { return assignPositions (q, false, storedRows (q, false, 0)); }); });
}

bool LBDBManager::renumberTagTrack (std::int64_t nameID)
{
    if (tagQueue == nullptr)
        return false;
    return tagQueue->inDatabase ([nameID] (DatabaseQueue& q)
                                 { return q.allOrNothing ([&] { return assignPositions (q, true, storedRows (q, true, nameID)); }); });
}

// Shared by playlists and entries: the stored order is read, changed in memory and written back as
// positions 1..n.
bool LBDBManager::moveRows (DatabaseQueue& queue, bool entries, std::int64_t nameID, std::int32_t source, std::int32_t destination)
{
    return queue.inDatabase ([&] (DatabaseQueue& q)
    {
        return q.allOrNothing ([&]
        {
            auto rows = storedRows (q, entries, nameID);
            const auto count = (std::int64_t) rows.size();
            // Source and destination count places in the sorted order, not stored itemOrder
            // values. With positions 2, 5 and 9, source 3 means the row at 9. An empty list
            // refuses every move.
            if (source < 1 || destination < 1 || source > count || destination > count)
                return false;
            // The destination is the row's place after the move. For A B C D, moving 2 to 4 leaves
            // A C D and then gives A C D B; moving 4 to 2 gives A D B C.
            const auto moved = rows[(std::size_t) source - 1];
            rows.erase (rows.begin() + (source - 1));
            rows.insert (rows.begin() + (destination - 1), moved);
            // Only rows whose position differs from their new index are written. Moving a row to
            // its own place succeeds and still straightens uneven positions.
            return assignPositions (q, entries, rows);
        });
    });
}

bool LBDBManager::renumberTagList (std::int32_t source, std::int32_t destination)
{
    if (tagQueue == nullptr)
        return false;
    const bool moved = moveRows (*tagQueue, false, 0, source, destination);
    // The order of the whole list has changed, so no single record is passed.
    notification (kNotificationTaglist, nullptr, moved);
    return moved;
}

bool LBDBManager::renumberTagTrack (std::int64_t nameID, std::int32_t source, std::int32_t destination)
{
    if (tagQueue == nullptr)
        return false;
    const bool moved = moveRows (*tagQueue, true, nameID, source, destination);
    const auto record = LBDBData::withNameID (nameID);
    notification (kNotificationTag, &record, moved);
    return moved;
}

bool LBDBManager::addTagTracks (const std::vector<AudioID>& tracks, std::int64_t nameID)
{
    // An empty list of tracks counts as not added and posts nothing.
    if (tagQueue == nullptr || tracks.empty())
        return false;
    const bool added = tagQueue->inDatabase ([&] (DatabaseQueue& q)
    {
        return q.allOrNothing ([&]
        {
            auto last = q.prepare ("SELECT IFNULL(MAX(itemOrder), 0) FROM tag WHERE nameID = ?");
            // Zero stands for a playlist without entries, so its first track gets position 1. A
            // result below 0, such as the -1 given here, ends the transaction before any insert.
            std::int64_t position = last.bind (1, nameID).singleInteger (-1);
            if (position < 0)
                return false;
            auto statement = q.prepare ("INSERT INTO tag (uniqueID, audioType, audioTypeEx, itemOrder, nameID) VALUES(?,?,?,?,?)");
            for (const auto& track : tracks)
            {
                // A statement that has run must be reset before SQLite accepts new bindings. One
                // prepared statement thus serves all tracks.
                statement.reset();
                // The position grows before it is bound: after a last entry at 7, the tracks get
                // 8, 9 and so on. Neither existing entries nor the playlist itself are checked
                // here; addNewTagTracks does both.
                if (! statement.bind (1, LBDBData::formatUniqueID ((std::uint64_t) track.uniqueId))
                          .bind (2, (std::int64_t) track.audioType).bind (3, (std::int64_t) 0)
                          .bind (4, ++position).bind (5, nameID).run())
                    return false;
            }
            return true;
        });
    });
    const auto record = LBDBData::withNameID (nameID);
    notification (kNotificationTag, &record, added);
    return added;
}

bool LBDBManager::addNewTagTracks (const std::vector<AudioID>& tracks, std::int64_t nameID, std::vector<AudioID>& appended)
{
    // Cleared before the first return, so that a caller never sees tracks left from an earlier
    // call.
    appended.clear();
    if (tagQueue == nullptr)
        return false;
    const bool added = tagQueue->inDatabase ([&] (DatabaseQueue& q)
    {
        return q.allOrNothing ([&]
        {
            auto exists = q.prepare ("SELECT COUNT(*) FROM taglist WHERE nameID = ?");
            // The check is in the same transaction as the inserts, so the playlist cannot be
            // deleted between the two.
            if (exists.bind (1, nameID).singleInteger (0) < 1)
                return false;
            auto last = q.prepare ("SELECT IFNULL(MAX(itemOrder), 0) FROM tag WHERE nameID = ?");
            std::int64_t position = last.bind (1, nameID).singleInteger (-1);
            if (position < 0)
                return false;
            auto present = q.prepare ("SELECT COUNT(*) FROM tag WHERE nameID = ? AND uniqueID = ? AND audioType = ?");
            auto insert = q.prepare ("INSERT INTO tag (uniqueID, audioType, audioTypeEx, itemOrder, nameID) VALUES(?,?,?,?,?)");
            for (const auto& track : tracks)
            {
                const auto uniqueID = LBDBData::formatUniqueID ((std::uint64_t) track.uniqueId);
                present.reset();
                // Inserts made earlier in this loop are visible to the count. For tracks 5, 5, 6
                // the second 5 is therefore found and left out, and 5 and 6 are appended.
                if (present.bind (1, nameID).bind (2, uniqueID).bind (3, (std::int64_t) track.audioType).singleInteger (-1) != 0)
                    continue;
                insert.reset();
                // The position advances only for tracks that are inserted, so the ones left out
                // make no gaps.
                if (! insert.bind (1, uniqueID).bind (2, (std::int64_t) track.audioType).bind (3, (std::int64_t) 0)
                          .bind (4, ++position).bind (5, nameID).run())
                    return false;
                appended.push_back (track);
            }
            return true;
        });
    });
    // The vector was filled while the transaction ran and is not undone with it, so it has to be
    // emptied by hand.
    if (! added)
        appended.clear();
    const auto record = LBDBData::withNameID (nameID);
    // If every track was an entry already, the call succeeds with an empty appended, and no
    // notification is posted.
    notification (kNotificationTag, &record, added && ! appended.empty());
    return added;
}

bool LBDBManager::removeTagEntries (const std::vector<AudioID>& tracks, std::int64_t nameID, int* statements)
{
    if (statements != nullptr)
        *statements = 0;
    if (tagQueue == nullptr || tracks.empty())
        return false;
    const bool removed = tagQueue->inDatabase ([&] (DatabaseQueue& q)
    {
        return q.allOrNothing ([&]
        {
            // Each track needs two bound values, and SQLite limits how many a statement may have.
            // 1200 tracks make three statements of 500, 500 and 200 tracks; a full one binds 1001
            // values.
            for (std::size_t first = 0; first < tracks.size(); first += kTracksPerStatement)
            {
                const auto end = std::min (tracks.size(), first + (std::size_t) kTracksPerStatement);
                juce::StringArray conditions;
                for (auto i = first; i < end; ++i)
                    conditions.add ("(audioType = ? AND uniqueID = ?)");
                // The parentheses around the OR list matter: AND binds more tightly, so without
                // them the tracks would also be removed from other playlists.
                auto statement = q.prepare ("DELETE FROM tag WHERE nameID = ? AND (" + conditions.joinIntoString (" OR ") + ")");
                statement.bind (1, nameID);
                // Parameter 1 is the playlist, so the first track takes 2 and 3, the second 4 and
                // 5. The order, type before id, has to follow the condition text above.
                int index = 2;
                for (auto i = first; i < end; ++i)
                {
                    statement.bind (index++, (std::int64_t) tracks[i].audioType);
                    statement.bind (index++, LBDBData::formatUniqueID ((std::uint64_t) tracks[i].uniqueId));
                }
                if (! statement.run())
                    return false;
                // Counts each statement as it succeeds. A later failure undoes the deletions but
                // not this number.
                if (statements != nullptr)
                    ++*statements;
            }
            // Runs once after the last batch, in the same transaction, so no reader sees the
            // playlist with gaps.
            return assignPositions (q, true, storedRows (q, true, nameID));
        });
    });
    const auto record = LBDBData::withNameID (nameID);
    notification (kNotificationTag, &record, removed);
    return removed;
}

} // namespace db
