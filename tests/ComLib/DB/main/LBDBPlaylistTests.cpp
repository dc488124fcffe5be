// Playlists and their entries: moves, renumbering, bulk entries and the
// editing savepoint.
#include "LibraryTestSupport.h"

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

using namespace librarytest;

namespace
{

// Lists the playlist ids in stored order and adds "@position" where a position is not the expected
// 1, 2, 3 and so on. Ids 1 and 3 at positions 1 and 3 give "1,3@3", so a plain "1,3" also proves
// that the positions have no gap.
std::string playlistOrder (db::LBDBManager& manager)
{
    std::string text;
    std::int64_t expected = 1;
    for (const auto& list : manager.getTagList())
    {
        text += (text.empty() ? "" : ",") + std::to_string (list.nameID);
        if (list.itemOrder != expected++)
            text += "@" + std::to_string (list.itemOrder);
    }
    return text;
}

// The same notation for the entries of one playlist, with track ids in place of playlist ids.
std::string entryOrder (db::LBDBManager& manager, std::int64_t nameID)
{
    std::string text;
    std::int64_t expected = 1;
    for (const auto& entry : manager.getTagTracks (nameID))
    {
        text += (text.empty() ? "" : ",") + entry.uniqueID.toStdString();
        if (entry.itemOrder != expected++)
            text += "@" + std::to_string (entry.itemOrder);
    }
    return text;
}

// Makes count tracks with consecutive ids from first on; tracks (5, 3) holds 5, 6 and 7.
std::vector<AudioID> tracks (int first, int count)
{
    std::vector<AudioID> list;
    for (int i = 0; i < count; ++i)
    {
        AudioID id;
        id.audioType = 7;
        id.uniqueId = first + i;
        id.kind = 1;
        list.push_back (id);
    }
    return list;
}
} // namespace

TEST (LibraryPlaylists, MovesShiftTheRowsBetweenAndRefusePositionsOutsideTheList)
{
    struct Case
    {
        int source, destination;
        const char* order;
        int notifications;
    };
    // Positions count from 1. Moving 1 to 3 takes list 10 to the third place and shifts 11 and 12
    // up; moving 4 to 2 shifts 11 and 12 down. A move onto its own place succeeds and still
    // notifies, while 0, 5 and -1 lie outside the four lists and change nothing.
    const Case cases[] = { { 1, 3, "11,12,10,13", 1 }, { 4, 2, "10,13,11,12", 1 }, { 2, 2, "10,11,12,13", 1 },
                           { 0, 2, "10,11,12,13", 0 }, { 5, 1, "10,11,12,13", 0 }, { 1, -1, "10,11,12,13", 0 } };
    for (const auto& c : cases)
    {
        // A fresh library per case, so that the moves do not build on each other.
        Library library;
        for (std::int64_t id = 10; id <= 13; ++id)
        {
            db::LBDBData list;
            // Ids 10 to 13 take positions 1 to 4; ids that differ from positions show up any
            // mix-up of the two.
            list.itemOrder = id - 9;
            list.nameID = id;
            list.name = "list " + juce::String (id);
            ASSERT_TRUE (library.manager.addTagList (list));
        }
        const auto before = library.notifications.size();
        EXPECT_EQ (library.manager.renumberTagList (c.source, c.destination), c.notifications == 1);
        EXPECT_EQ (playlistOrder (library.manager), c.order) << c.source << "->" << c.destination;
        EXPECT_EQ ((int) (library.notifications.size() - before), c.notifications) << c.source << "->" << c.destination;
        // Four notifications come from adding the lists, the rest from the move.
        EXPECT_EQ (library.notifications.count (db::kNotificationTaglist), 4 + c.notifications);
    }
}

TEST (LibraryPlaylists, EntryMovesAndRenumberingKeepPositionsOneToN)
{
    Library library;
    const auto id = library.manager.createTagList ("seven");
    ASSERT_TRUE (library.manager.addTagTracks (tracks (1, 5), id));
    ASSERT_TRUE (library.manager.renumberTagTrack (id, 5, 1));
    EXPECT_EQ (entryOrder (library.manager, id), "5,1,2,3,4");
    EXPECT_FALSE (library.manager.renumberTagTrack (id, 6, 1));

    // Entries at positions 2 and 4 removed; the rest close up in their order.
    ASSERT_TRUE (library.manager.removeTagEntries ({ tracks (1, 1)[0], tracks (3, 1)[0] }, id));
    EXPECT_EQ (entryOrder (library.manager, id), "5,2,4");

    // Positions left broken by an older version (a parked -1, a gap, a 0)
    // are renumbered without collisions, in their stored order.
    RawDatabase raw (library.folder.file ("tag.db"));
    // Written through a second connection, past the library's own checks. The entries stand as 5,
    // 2, 4 before this; afterwards 4 is at -1, 5 at 0 and 2 at 9, so sorting by stored position
    // gives 4, 5, 2.
    ASSERT_TRUE (raw.exec ("UPDATE tag SET itemOrder = -1 WHERE uniqueID = '4'"));
    ASSERT_TRUE (raw.exec ("UPDATE tag SET itemOrder = 9 WHERE uniqueID = '2'"));
    ASSERT_TRUE (raw.exec ("UPDATE tag SET itemOrder = 0 WHERE uniqueID = '5'"));
    ASSERT_TRUE (library.manager.renumberTagTrack (id));
    EXPECT_EQ (entryOrder (library.manager, id), "4,5,2");
    ASSERT_TRUE (library.manager.renumberTagTrack (id, 1, 3));
    EXPECT_EQ (entryOrder (library.manager, id), "5,2,4");

    const auto& last = library.notifications.posted.back();
    EXPECT_EQ (last.first, db::kNotificationTag);
    // A move concerns the playlist as a whole, so the notification does not name the moved track
    // and both fields read as 0.
    EXPECT_EQ ((int) last.second["uniqueID"], 0);
    EXPECT_EQ ((int) last.second["audioType"], 0);
}

TEST (LibraryPlaylists, BulkRemovalRunsOneStatementPer500Tracks)
{
    struct Case
    {
        int tracks, statements;
    };
    Library library;
    const auto id = library.manager.createTagList ("bulk");
    // The values sit on both sides of the limit: 500 tracks fit into one statement, and 501 need a
    // second one for the last track.
    for (const auto& c : { Case { 1, 1 }, Case { 500, 1 }, Case { 501, 2 }, Case { 1000, 2 } })
    {
        // Three tracks more than are removed, so the survivors show that the remaining entries are
        // numbered from 1 again.
        ASSERT_TRUE (library.manager.addTagTracks (tracks (1, c.tracks + 3), id));
        // Starts at -1 so that a call which never sets the count is noticed.
        int statements = -1;
        ASSERT_TRUE (library.manager.removeTagEntries (tracks (1, c.tracks), id, &statements));
        EXPECT_EQ (statements, c.statements) << c.tracks;
        EXPECT_EQ (entryOrder (library.manager, id),
                   std::to_string (c.tracks + 1) + "," + std::to_string (c.tracks + 2) + "," + std::to_string (c.tracks + 3));
        library.manager.removeTagTracks (id);
    }
    int statements = -1;
    // An empty list is refused before any statement runs, and the count is still set, to 0.
    EXPECT_FALSE (library.manager.removeTagEntries ({}, id, &statements));
    EXPECT_EQ (statements, 0);
}

TEST (LibraryPlaylists, NewListsDeletionAndTheEditingSavepoint)
{
    Library library;
    EXPECT_EQ (library.manager.getNextNameID(), 1);
    const auto a = library.manager.createTagList ("a");
    const auto b = library.manager.createTagList ("b");
    const auto c = library.manager.createTagList ("c");
    EXPECT_EQ (playlistOrder (library.manager), "1,2,3");
    EXPECT_TRUE (library.manager.findTagList (b));
    EXPECT_FALSE (library.manager.findTagList (9));
    ASSERT_TRUE (library.manager.addTagTracks (tracks (1, 2), b));
    ASSERT_TRUE (library.manager.deleteTagList (b));
    // Playlist 3 moves up to position 2; otherwise the text would read "1,3@3".
    EXPECT_EQ (playlistOrder (library.manager), "1,3");
    EXPECT_EQ (library.manager.countTagTracks (b), 0);
    // The number of the deleted playlist 2 is not handed out again, as the next one follows the
    // highest in use.
    EXPECT_EQ (library.manager.getNextNameID(), c + 1);

    // Playlists and their entries share tag.db, so one savepoint covers both the new list and its
    // tracks.
    library.manager.startSavepoint (db::kTableTag);
    const auto d = library.manager.createTagList ("d");
    ASSERT_TRUE (library.manager.addTagTracks (tracks (5, 3), d));
    library.manager.rollbackSavepoint (db::kTableTag);
    EXPECT_EQ (playlistOrder (library.manager), "1,3");
    EXPECT_EQ (library.manager.countTagTracks (d), 0);

    // A failed step inside an edit undoes only that step.
    library.manager.startSavepoint (db::kTableTag);
    ASSERT_TRUE (library.manager.addTagTracks (tracks (1, 2), a));
    // The playlist has two entries, so position 3 is refused. The savepoint stays open, and the
    // release keeps the two tracks added before the failure.
    EXPECT_FALSE (library.manager.renumberTagTrack (a, 1, 3));
    library.manager.releaseSavepoint (db::kTableTag);
    EXPECT_EQ (entryOrder (library.manager, a), "1,2");
    AudioID one = tracks (1, 1)[0];
    EXPECT_EQ (library.manager.countTagTrack (a, one), 1);
}
