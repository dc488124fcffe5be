/*
 * Equips library tests to act on a database from both sides: through a real manager in a folder of
 * its own, and through a plain SQLite connection that bypasses it. Log lines and notifications are
 * gathered by handlers that capture the collecting object, so that object must outlive whatever
 * calls them. Both collectors guard their lists with a mutex, because the calls may come from
 * other threads. Process-wide settings, the log handler and the documents folder, are set in
 * constructors and cleared in destructors, so scope decides how long they hold.
 */
#pragma once

#include "Source/ComLib/DB/main/LBDBManager.h"
#include "Source/Common/Tools/LogSink.h"
#include "Source/Platform/Foundation/DocumentsFolder.h"
#include "support/TemporaryFolder.h"

#include <juce_core/juce_core.h>
#include <sqlite3.h>

#include <mutex>
#include <string>
#include <vector>

namespace librarytest
{

// A connection of the test's own to a library file, for building old
// layouts and reading what the library wrote.
class RawDatabase
{
public:
    explicit RawDatabase (const juce::File& file)
    {
        sqlite3_open_v2 (file.getFullPathName().toRawUTF8(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        // Statements wait up to 5000 ms for a lock held by another connection, such as the
        // library's own, before they fail as busy.
        sqlite3_busy_timeout (db, 5000);
    }
    ~RawDatabase() { sqlite3_close (db); }

    bool exec (const std::string& sql) { return sqlite3_exec (db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK; }

    // Every row of the query, its columns joined by '|'.
    std::vector<std::string> rows (const std::string& sql)
    {
        std::vector<std::string> result;
        sqlite3_stmt* statement = nullptr;
        // A query that does not compile yields one row starting with "error: ", so a failed
        // comparison in a test prints SQLite's message.
        if (sqlite3_prepare_v2 (db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
            return { "error: " + std::string (sqlite3_errmsg (db)) };
        while (sqlite3_step (statement) == SQLITE_ROW)
        {
            std::string row;
            for (int i = 0; i < sqlite3_column_count (statement); ++i)
            {
                const auto* text = (const char*) sqlite3_column_text (statement, i);
                // SQL NULL becomes the word NULL, which keeps it apart from empty text: the row
                // (1, NULL, '') reads "1|NULL|".
                row += (i > 0 ? "|" : "") + std::string (text != nullptr ? text : "NULL");
            }
            result.push_back (row);
        }
        sqlite3_finalize (statement);
        return result;
    }

    // The first row with its columns joined, or an empty string when the query has no rows.
    std::string text (const std::string& sql)
    {
        const auto all = rows (sql);
        return all.empty() ? std::string() : all.front();
    }

    sqlite3* handle() const { return db; }

private:
    sqlite3* db = nullptr;
};

// Collects the lines the library writes to the log while it lives.
class LogCapture
{
public:
    LogCapture()
    {
        vqxfrm::LogSink::setHandler ([this] (std::string_view line)
        {
            const std::lock_guard<std::mutex> hold (lock);
            lines.emplace_back (line);
        });
    }
    ~LogCapture() { vqxfrm::LogSink::setHandler ({}); }

    int count (const std::string& line)
    {
        const std::lock_guard<std::mutex> hold (lock);
        return (int) std::count (lines.begin(), lines.end(), line);
    }

    int countContaining (const std::string& part)
    {
        const std::lock_guard<std::mutex> hold (lock);
        return (int) std::count_if (lines.begin(), lines.end(), [&] (const std::string& l) { return l.find (part) != std::string::npos; });
    }

    void clear()
    {
        const std::lock_guard<std::mutex> hold (lock);
        lines.clear();
    }

private:
    std::mutex lock;
    std::vector<std::string> lines;
};

// Notifications the library posted, in order ("name" or "name uniqueID=..").
struct PostedNotifications
{
    std::vector<std::pair<juce::String, juce::NamedValueSet>> posted;
    std::mutex lock;

    // The function captures this object, so whoever holds it must be destroyed first.
    db::NotificationPoster poster()
    {
        return [this] (const juce::String& name, const juce::NamedValueSet& info)
        {
            const std::lock_guard<std::mutex> hold (lock);
            posted.emplace_back (name, info);
        };
    }

    int count (const juce::String& name)
    {
        const std::lock_guard<std::mutex> hold (lock);
        return (int) std::count_if (posted.begin(), posted.end(), [&] (const auto& p) { return p.first == name; });
    }

    std::size_t size()
    {
        const std::lock_guard<std::mutex> hold (lock);
        return posted.size();
    }
};

// The path follows from the title: "f1" gives "/Documents/Files/f1.wav". No such file is created.
inline db::LBDBData mainRow (std::uint64_t uniqueID, std::int64_t audioType, const juce::String& title = {})
{
    db::LBDBData row;
    row.uniqueID = db::LBDBData::formatUniqueID (uniqueID);
    row.audioType = audioType;
    row.title = title;
    row.filePath = "/Documents/Files/" + title + ".wav";
    return row;
}

// A library in a folder of its own that records its notifications.
struct Library
{
    testkit::TemporaryFolder folder { testkit::TemporaryFolder::Backing::memory };
    PostedNotifications notifications;
    // Declared last because it is built from the folder and the poster; members are destroyed in
    // reverse, so the manager goes before both.
    db::LBDBManager manager { folder.get(), notifications.poster() };
};

// A temporary folder whose "Documents" folder is the application's while it
// lives.
struct TemporaryDocuments
{
    testkit::TemporaryFolder root;
    juce::File documents = root.file ("Documents");

    TemporaryDocuments()
    {
        documents.createDirectory();
        platform::DocumentsFolder::set (documents.getFullPathName());
    }
    // Runs before the members are destroyed, so the setting is cleared while the folder object
    // still exists.
    ~TemporaryDocuments() { platform::DocumentsFolder::set ({}); }
};

} // namespace librarytest
