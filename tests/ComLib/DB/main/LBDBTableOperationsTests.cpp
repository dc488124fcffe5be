// Row operations on the library tables: ids, history days, texts that look
// like SQL, notifications and refused arguments.
#include "LibraryTestSupport.h"

#include "Source/ComLib/DB/main/LibraryCalendar.h"
#include "Source/Platform/Foundation/NotificationCenter.h"
#include "support/MessageThread.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <thread>

using namespace librarytest;

namespace
{

// Covers what breaks statements built by pasting text together: quotes, whole SQL fragments,
// printf directives, control characters and multi-byte UTF-8.
const char* const kHostileTexts[] = { "O'Neil", "'; DROP TABLE main;--", "x' OR '1'='1", "%s%n", "tab\there",
                                      "new\nline", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E \xF0\x9F\x8E\xA7" };
} // namespace

TEST (LibraryRows, NextUniqueIdFollowsTheLibrarysOwnFiles)
{
    Library library;
    EXPECT_EQ (library.manager.getNextUniqueID(), 1u);
    library.manager.insert (db::kTableMain, mainRow (1, db::kAudioTypeRecording, "r1"), false);
    library.manager.insert (db::kTableMain, mainRow (2, db::kAudioTypeRecording, "r2"), false);
    library.manager.insert (db::kTableMain, mainRow (9, db::kAudioTypeImportedFile, "f9"), false);
    library.manager.insert (db::kTableMain, mainRow (123456789, db::kAudioTypeMusicLibrary, "device"), false);
    // The highest id among recordings and imported files is 9, so 10 is next. The music library id
    // 123456789 comes from outside and must not push the numbering up.
    EXPECT_EQ (library.manager.getNextUniqueID(), 10u);
}

TEST (LibraryRows, TwoRegistrationsAtOnceNeverShareAnId)
{
    Library library;
    // Each thread writes to its own half of the vector, so the slots need no lock; they are read
    // after both threads have joined.
    std::vector<std::uint64_t> ids (2 * 50);
    std::thread a ([&] { for (int i = 0; i < 50; ++i) ids[(size_t) i] = library.manager.insertWithNextUniqueID (mainRow (0, db::kAudioTypeRecording, "a"), false); });
    std::thread b ([&] { for (int i = 0; i < 50; ++i) ids[(size_t) (50 + i)] = library.manager.insertWithNextUniqueID (mainRow (0, db::kAudioTypeImportedFile, "b"), false); });
    a.join();
    b.join();
    std::sort (ids.begin(), ids.end());
    // Sorted, the ids must be exactly 1 to 100. Had both threads read the same highest id, a
    // number would appear twice or an insert would fail.
    for (std::size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ (ids[i], i + 1);
    EXPECT_EQ (library.manager.countTable (db::kTableMain), 100);
}

TEST (LibraryRows, APlayIsFiledUnderItsDay)
{
    Library library;
    db::LibraryCalendar::setToday (db::LibraryDate { 2024, 3, 7 });
    EXPECT_EQ (db::LibraryCalendar::currentYMD(), "2024-03-07");
    // The integer form is year * 10000 + month * 100 + day, here 20240000 + 300 + 7; it also
    // serves as the nameID of the history day.
    EXPECT_EQ (db::LibraryCalendar::integerYMD(), 20240307);
    EXPECT_TRUE (library.manager.insert (db::kTableHistory, mainRow (5, db::kAudioTypeImportedFile), true));
    db::LibraryCalendar::setToday (db::LibraryDate { 2024, 3, 8 });
    library.manager.insert (db::kTableHistory, mainRow (6, db::kAudioTypeImportedFile), true);
    // The override is global, so it is cleared before the first ASSERT, which could leave the test
    // early.
    db::LibraryCalendar::setToday (std::nullopt);

    const auto days = library.manager.getHistoryList();
    ASSERT_EQ (days.size(), 2u);
    EXPECT_EQ (days[0].name, "HISTORY 2024-03-07");
    EXPECT_EQ (days[0].nameID, 20240307);
    EXPECT_EQ (days[0].year, 2024);
    EXPECT_EQ (days[0].month, 3);
    EXPECT_EQ (days[0].day, 7);
    // Values and column names are paired by position: 2024 belongs to year, 3 to month and 7 to
    // day.
    const auto plays = library.manager.getDataListNumberConditions (db::kTableHistory, { 2024, 3, 7 }, { "year", "month", "day" },
                                                                   "itemOrder", true);
    ASSERT_EQ (plays.size(), 1u);
    EXPECT_EQ (plays[0].uniqueID, "5");
    EXPECT_EQ (library.notifications.count (db::kNotificationHistory), 2);
}

TEST (LibraryRows, TextsComeBackByteForByteAndRemoveOnlyTheirOwnRow)
{
    Library library;
    std::uint64_t id = 1;
    for (const char* text : kHostileTexts)
    {
        auto row = mainRow (id++, db::kAudioTypeImportedFile);
        row.title = juce::String::fromUTF8 (text);
        row.filePath = "/Documents/Files/" + juce::String::fromUTF8 (text);
        ASSERT_TRUE (library.manager.insert (db::kTableMain, row, true)) << text;
        // The update changes the title and leaves filePath alone, so the loops below can still
        // find each row by its original path.
        ASSERT_TRUE (library.manager.updateStringValue (db::kTableMain, row, juce::String::fromUTF8 (text) + "!", "title")) << text;
    }
    const int count = (int) std::size (kHostileTexts);
    EXPECT_EQ (library.manager.countTable (db::kTableMain), count);

    for (const char* text : kHostileTexts)
    {
        const auto path = "/Documents/Files/" + juce::String::fromUTF8 (text);
        const auto rows = library.manager.getDataListStringCondition (db::kTableMain, path, "filePath");
        ASSERT_EQ (rows.size(), 1u) << text;
        // Compared as UTF-8 bytes, so a changed character or a lost escape would show.
        EXPECT_EQ (std::string (rows[0].title.toRawUTF8()), std::string (text) + "!");
        EXPECT_EQ (std::string (rows[0].filePath.toRawUTF8()), "/Documents/Files/" + std::string (text));
    }
    for (int i = 0; i < count; ++i)
    {
        const auto path = "/Documents/Files/" + juce::String::fromUTF8 (kHostileTexts[i]);
        ASSERT_TRUE (library.manager.findStringCondition (db::kTableMain, path, "filePath"));
        ASSERT_TRUE (library.manager.removeStringCondition (db::kTableMain, path, "filePath"));
        EXPECT_FALSE (library.manager.findStringCondition (db::kTableMain, path, "filePath"));
        // Each removal must take away exactly one row: of seven rows, six remain after the first.
        // A text such as x' OR '1'='1 that reached the SQL unbound could match more.
        EXPECT_EQ (library.manager.countTable (db::kTableMain), count - 1 - i) << kHostileTexts[i];
    }
    // One notification per insert, per update and per removal.
    EXPECT_EQ (library.notifications.count (db::kNotificationMain), 3 * count);
}

// Values can be bound to a statement but column names cannot, so the names have to be checked
// against the known columns. A refused call must neither touch a row nor notify.
TEST (LibraryRows, ColumnsOutsideTheTablesAreRefused)
{
    Library library;
    library.manager.insert (db::kTableMain, mainRow (1, db::kAudioTypeImportedFile, "a"), false);
    const std::size_t before = library.notifications.size();
    EXPECT_FALSE (library.manager.updateStringValue (db::kTableMain, mainRow (1, db::kAudioTypeImportedFile), "x", "title = 'y' --"));
    // Pasted into a WHERE clause, this name would be true for every row and empty the table.
    EXPECT_FALSE (library.manager.removeStringCondition (db::kTableMain, "1", "1=1 OR uniqueID"));
    EXPECT_TRUE (library.manager.getDataList (db::kTableMain, "title; DROP TABLE main", true).empty());
    EXPECT_TRUE (library.manager.getDataList (3, "itemOrder", true).empty());
    // The tables differ in what they accept, so a valid table number is still refused for an
    // operation that does not apply to it.
    EXPECT_FALSE (library.manager.update (db::kTableTag, mainRow (1, 1)));
    EXPECT_TRUE (library.manager.getDataListForTrack (db::kTableTaglist, "1", 7).empty());
    EXPECT_EQ (library.manager.countTable (db::kTableMain), 1);
    EXPECT_EQ (library.notifications.size(), before);
}

TEST (LibraryRows, NotificationsOnceEachOnTheMainThreadNoneForAFailure)
{
    testkit::TemporaryFolder folder { testkit::TemporaryFolder::Backing::memory };
    // Built without the silent poster, so the notifications travel the real way through the
    // notification center and the message thread.
    db::LBDBManager library (folder.get());
    std::vector<juce::String> heard;
    // The address of this variable identifies the observer and is used to remove it again; its
    // value is never read.
    int observer = 0;
    for (const char* name : { db::kNotificationMain, db::kNotificationTaglist })
        platform::NotificationCenter::defaultCenter().addObserver (&observer, name, nullptr, [&] (const platform::Notification& n)
        {
            // Absent fields turn into empty texts. A playlist notification has neither uniqueID
            // nor audioType, which explains the two spaces in "DBNotificationUpdateTaglistDB  1".
            heard.push_back (n.name + " " + n.userInfo["uniqueID"].toString() + " " + n.userInfo["audioType"].toString()
                             + n.userInfo["nameID"].toString());
        });

    // The type 0x10007 carries a bit above the low 16; the notification reports it as 7.
    const auto row = mainRow (42, 0x10007, "once");
    EXPECT_TRUE (library.insert (db::kTableMain, row, true));
    EXPECT_FALSE (library.insert (db::kTableMain, row, true)); // the same identity again
    EXPECT_TRUE (library.createTagList ("list") > 0);
    library.startSavepoint (db::kTableTag);
    library.createTagList ("undone");
    library.rollbackSavepoint (db::kTableTag);
    EXPECT_TRUE (testkit::pumpMessagesUntil ([&] { return heard.size() >= 3; }));
    // Keeps pumping after the third message, so that a surplus notification would still arrive and
    // fail the comparison.
    testkit::pumpMessages (20);
    // The callback refers to heard, a local variable, so it has to be removed before the test
    // ends.
    platform::NotificationCenter::defaultCenter().removeObserver (&observer);

    // The rolled-back playlist was announced when it was made; the rollback
    // itself announces nothing.
    EXPECT_EQ (heard, (std::vector<juce::String> { "DBNotificationUpdateMainDB 42 7", "DBNotificationUpdateTaglistDB  1",
                                                  "DBNotificationUpdateTaglistDB  2" }));
    EXPECT_EQ (library.countTagList(), 1);
}
