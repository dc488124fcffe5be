#include "ClientFixture.h"

#include "Source/partner-client/FileHelpers.h"
#include "support/RealtimeGuard.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace
{
using partnertest::waitFor;

struct ReaderEvent
{
    long long id;
    int status, value, value2;
    void* reader;
};

struct ReaderEvents
{
    std::mutex lock;
    std::vector<ReaderEvent> list;

    static void callback (beatport::client*, void* user, long long id, beatport::load::status status, int value, int value2, void* reader)
    {
        auto& self = *static_cast<ReaderEvents*> (user);
        const std::lock_guard<std::mutex> guard (self.lock);
        self.list.push_back ({ id, (int) status, value, value2, reader });
    }
    std::vector<ReaderEvent> all()
    {
        const std::lock_guard<std::mutex> guard (lock);
        return list;
    }
    bool has (int status)
    {
        for (const auto& e : all())
            if (e.status == status)
                return true;
        return false;
    }
    ReaderEvent last() { return all().back(); }
};

std::string sqlValue (const std::string& path, const std::string& sql)
{
    sqlite3* db = nullptr;
    sqlite3_open (path.c_str(), &db);
    sqlite3_stmt* statement = nullptr;
    std::string value = "none";
    if (sqlite3_prepare_v2 (db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK && sqlite3_step (statement) == SQLITE_ROW)
        value = sqlite3_column_type (statement, 0) == SQLITE_NULL ? "NULL" : (const char*) sqlite3_column_text (statement, 0);
    sqlite3_finalize (statement);
    sqlite3_close (db);
    return value;
}

void sqlRun (const std::string& path, const std::string& sql)
{
    sqlite3* db = nullptr;
    sqlite3_open (path.c_str(), &db);
    sqlite3_exec (db, sql.c_str(), nullptr, nullptr, nullptr);
    sqlite3_close (db);
}

class PartnerAssets : public ::testing::Test, public partnertest::ClientFixture
{
protected:
    PartnerAssets()
    {
        const auto metadata = [this] (const testkit::LoopbackServer::Request& request) {
            testkit::LoopbackServer::Reply reply;
            while (holdMetadata.load())
                std::this_thread::sleep_for (std::chrono::milliseconds (5));
            const auto id = std::stoll (request.path.substr (std::string ("/catalog/tracks/").size()));
            if (id == 404)
            {
                reply.status = 404;
                reply.body = "{\"detail\":\"Track is gone\"}";
            }
            else if (id == 127)
                reply.body = "{\"location\":\"" + server.baseUrl() + "/files/127.mp4\",\"length_ms\":127.5,\"stream_quality\":\".256k.aac\"}";
            else
                reply.body = "{\"location\":\"" + server.baseUrl() + "/files/" + std::to_string (id) + ".mp4\",\"length_ms\":"
                             + std::to_string (id * 1000) + ",\"stream_quality\":\".256k.aac\",\"name\":\"T\",\"artists\":[{\"name\":\"A\"},{\"name\":\"B\"}]}";
            return reply;
        };
        for (int id : { 5, 6, 7, 8, 30, 31, 32, 127, 404 })
            server.handle ("/catalog/tracks/" + std::to_string (id) + "/download/", metadata);
        for (int id : { 5, 7 })
            server.serveBytes ("/files/" + std::to_string (id) + ".mp4", { std::string ((std::size_t) id * 500, (char) ('a' + id)) });
        testkit::LoopbackServer::ByteResource unannounced { std::string (3000, 'u') };
        unannounced.announceLength = false;
        server.serveBytes ("/files/6.mp4", unannounced);
    }

    std::string database() const { return userFolder() + "/sqlite3.db"; }
    std::string trackFile (long long id) const { return userFolder() + "/tr/" + std::to_string (id) + ".trk"; }

    // Rows and files of tracks, written while no user is loaded.
    void seed (const std::string& sql, const std::vector<std::pair<long long, std::size_t>>& files)
    {
        makeClient();
        ASSERT_TRUE (logIn());
        client.reset();
        sqlRun (database(), sql);
        for (const auto& [id, bytes] : files)
            beatport::os::write_file (trackFile (id), std::string (bytes, 'f'));
        events.clear();
        makeClient();
        client->start_login();
        ASSERT_TRUE (waitFor ([this] { return hasEvent (0); }));
    }

    static std::string cachedRows (int from, int to, const char* table = "track_cache")
    {
        std::string sql;
        for (int id = from; id <= to; ++id)
            sql += "INSERT INTO tracks (id, num_plays, stream_quality, length_ms, size) VALUES (" + std::to_string (id) + ", "
                   + std::to_string (id) + ", '.256k.aac', 1000, 1000); INSERT INTO " + table + " VALUES (" + std::to_string (id) + ");";
        return sql;
    }

    std::atomic<bool> holdMetadata { false };
};

TEST_F (PartnerAssets, ATrackArrivesInWholeBlocksWithItsWrittenSize)
{
    makeClient();
    ASSERT_TRUE (logIn());
    ReaderEvents events5, events6;
    holdMetadata = true;
    void* reader = client->open_reader (&ReaderEvents::callback, &events5, 5);
    ASSERT_NE (reader, nullptr);
    char buffer[4096];
    unsigned char finished = 0;
    EXPECT_EQ (client->read (reader, buffer, 0, 100, &finished), -2); // nothing downloaded yet
    EXPECT_EQ (finished, 0);
    holdMetadata = false;
    ASSERT_TRUE (waitFor ([&] { return events5.has (0); }));
    EXPECT_EQ (events5.last().value, 2500);
    EXPECT_EQ (beatport::os::file_size (trackFile (5)), 3072u);
    EXPECT_EQ (sqlValue (database(), "SELECT size FROM tracks WHERE id = 5"), "2500");
    EXPECT_EQ (sqlValue (database(), "SELECT artists FROM tracks WHERE id = 5"), "A,B");
    EXPECT_EQ (client->read (reader, buffer, 0, 4096, &finished), 2500);
    EXPECT_EQ (finished, 1);
    EXPECT_EQ (buffer[2499], 'a' + 5);
    finished = 0;
    EXPECT_EQ (client->read (reader, buffer, 2500, 10, &finished), -2);
    EXPECT_EQ (finished, 1);
    EXPECT_EQ (client->read (reader, nullptr, 0, 10, &finished), -3);

    // No announced length: complete with the bytes that came.
    void* second = client->open_reader (&ReaderEvents::callback, &events6, 6);
    ASSERT_NE (second, nullptr);
    ASSERT_TRUE (waitFor ([&] { return events6.has (0); }));
    EXPECT_EQ (events6.last().value, 3000);
    EXPECT_EQ (sqlValue (database(), "SELECT size FROM tracks WHERE id = 6"), "3000");

    // The limit is the deck limit (2): a third reader is refused.
    ReaderEvents third;
    EXPECT_EQ (client->open_reader (&ReaderEvents::callback, &third, 7), nullptr);
    ASSERT_EQ (third.all().size(), 1u);
    EXPECT_EQ (third.last().status, 6);
    client->close_reader (reader);
    client->close_reader (second);
}

TEST_F (PartnerAssets, MetadataFailuresReachTheReaders)
{
    makeClient();
    ASSERT_TRUE (logIn());
    const std::tuple<long long, int> cases[] = { { 404, 10 }, { 127, 11 } };
    for (const auto& [id, status] : cases)
    {
        ReaderEvents seen;
        void* reader = client->open_reader (&ReaderEvents::callback, &seen, id);
        ASSERT_NE (reader, nullptr);
        ASSERT_TRUE (waitFor ([&] { return ! seen.all().empty(); }));
        EXPECT_EQ (seen.last().status, status) << id;
        EXPECT_EQ (seen.last().value, 0);
        EXPECT_EQ (seen.last().value2, 0);
        EXPECT_FALSE (beatport::os::is_file (trackFile (id)));
        client->close_reader (reader);
    }
}

TEST_F (PartnerAssets, AFailureAfterTheLastReaderClosedReachesTheNextReader)
{
    server.replyJson ("/files/8.mp4", "{\"detail\":\"gone\"}", 404);
    makeClient();
    ASSERT_TRUE (logIn());
    ReaderEvents first, second;
    holdMetadata = true;
    client->close_reader (client->open_reader (&ReaderEvents::callback, &first, 8));
    holdMetadata = false;
    // The fetch ends unseen; the next reader starts a new one and hears its end.
    ASSERT_TRUE (waitFor ([&] { return server.requestsTo ("/files/8.mp4").size() >= 1; }));
    std::this_thread::sleep_for (std::chrono::milliseconds (300));
    void* reader = client->open_reader (&ReaderEvents::callback, &second, 8);
    ASSERT_NE (reader, nullptr);
    ASSERT_TRUE (waitFor ([&] { return ! second.all().empty(); }));
    EXPECT_EQ (second.last().status, 10);
    EXPECT_TRUE (first.all().empty());
    client->close_reader (reader);
}

TEST_F (PartnerAssets, ARecordedSizeCountsOnlyWithAFileOfItsBlocks)
{
    seed (cachedRows (30, 32), { { 30, 3072 }, { 31, 2999 }, { 32, 4025 } });
    sqlRun (database(), "UPDATE tracks SET size = 3000");
    const std::pair<long long, bool> cases[] = { { 30, true }, { 31, false }, { 32, false } };
    for (const auto& [id, complete] : cases)
    {
        ReaderEvents seen;
        holdMetadata = true;
        void* reader = client->open_reader (&ReaderEvents::callback, &seen, id);
        EXPECT_EQ (seen.all().size() == 1 && seen.last().status == 0 && seen.last().value == 3000, complete) << id;
        holdMetadata = false;
        client->close_reader (reader);
    }
}

TEST_F (PartnerAssets, ACacheOfTwentyEvictsTheLeastPlayedClosedTrack)
{
    seed (cachedRows (101, 125), {});
    // Rows beyond the capacity went when the cache was loaded; those
    // without files left as well.
    EXPECT_EQ (sqlValue (database(), "SELECT count(*) FROM track_cache"), "0");
    client.reset();
    sqlRun (database(), "DELETE FROM tracks; DELETE FROM track_cache;" + cachedRows (101, 125));
    for (int id = 101; id <= 125; ++id)
        beatport::os::write_file (trackFile (id), std::string (1024, 'c'));
    events.clear();
    makeClient();
    client->start_login();
    ASSERT_TRUE (waitFor ([this] { return hasEvent (0); }));
    EXPECT_EQ (sqlValue (database(), "SELECT count(*) FROM track_cache"), "20");

    const auto lowest = sqlValue (database(), "SELECT t.id FROM tracks t JOIN track_cache c ON c.id = t.id ORDER BY t.num_plays LIMIT 1");
    ReaderEvents seen;
    void* reader = client->open_reader (&ReaderEvents::callback, &seen, 5);
    ASSERT_TRUE (waitFor ([&] { return seen.has (0); }));
    EXPECT_EQ (sqlValue (database(), "SELECT count(*) FROM track_cache"), "20");
    EXPECT_EQ (sqlValue (database(), "SELECT count(*) FROM track_cache WHERE id = 5"), "1");
    EXPECT_EQ (sqlValue (database(), "SELECT count(*) FROM track_cache WHERE id = " + lowest), "0");
    EXPECT_EQ (beatport::os::file_size (trackFile (std::stoll (lowest))), 0u);
    client->close_reader (reader);
}

TEST_F (PartnerAssets, ALockerTrackMovedToAFullCacheLosesItsSize)
{
    seed (cachedRows (101, 120) + cachedRows (200, 200, "track_locker"), {});
    client.reset();
    for (int id : { 200 })
        beatport::os::write_file (trackFile (id), std::string (1024, 'l'));
    for (int id = 101; id <= 120; ++id)
        beatport::os::write_file (trackFile (id), std::string (1024, 'c'));
    sqlRun (database(), "DELETE FROM tracks; DELETE FROM track_cache; DELETE FROM track_locker;" + cachedRows (101, 120)
                            + cachedRows (200, 200, "track_locker"));
    events.clear();
    makeClient();
    client->start_login();
    ASSERT_TRUE (waitFor ([this] { return hasEvent (0); }));
    ASSERT_EQ (sqlValue (database(), "SELECT size FROM tracks WHERE id = 200"), "1000");
    client->move_to_cache (200);
    EXPECT_EQ (sqlValue (database(), "SELECT size FROM tracks WHERE id = 200"), "NULL");
    EXPECT_EQ (sqlValue (database(), "SELECT count(*) FROM track_locker"), "0");
    EXPECT_EQ (sqlValue (database(), "SELECT count(*) FROM track_cache WHERE id = 200"), "0");
}

TEST_F (PartnerAssets, PositionReportsAcrossLogOutsNeitherBlockNorAllocate)
{
    makeClient();
    ASSERT_TRUE (logIn());
    ReaderEvents seen;
    void* reader = client->open_reader (&ReaderEvents::callback, &seen, 7);
    ASSERT_TRUE (waitFor ([&] { return seen.has (0); }));

    // An audio thread reports without pause while the user logs out (the
    // analytics go) and in again (new ones come).
    std::atomic<bool> stop { false };
    std::atomic<long> reports { 0 };
    testkit::RealtimeGuard::resetViolations();
    std::thread audio ([&] {
        testkit::RealtimeGuard guard;
        for (int position = 0; ! stop.load (std::memory_order_relaxed); position = (position + 10) % 300000)
        {
            client->report_position (reader, position);
            reports.fetch_add (1, std::memory_order_relaxed);
        }
    });
    for (int cycle = 0; cycle < 3; ++cycle)
    {
        const long before = reports.load();
        EXPECT_TRUE (waitFor ([&] { return reports.load() > before + 1000; }));
        client->logout();
        EXPECT_EQ (client->user_state.load(), beatport::loggedOut);
        {
            const std::lock_guard<std::mutex> guard (eventLock);
            events.clear();
        }
        EXPECT_TRUE (logIn());
    }
    stop = true;
    audio.join();
    if (testkit::RealtimeGuard::isAvailable())
    {
        EXPECT_EQ (testkit::RealtimeGuard::violationCount(), 0u) << testkit::RealtimeGuard::describeViolations();
    }
}

TEST_F (PartnerAssets, HeartbeatsGoWhilePositionsAdvanceAndA409StopsPlayback)
{
    std::atomic<int> beats { 0 };
    std::atomic<int> answer { 200 };
    server.handle ("/my/link/heartbeat/", [&] (const testkit::LoopbackServer::Request& request) {
        EXPECT_FALSE (request.header ("x-link-device-id").empty());
        beats.fetch_add (1);
        testkit::LoopbackServer::Reply reply;
        reply.status = answer.load();
        reply.body = "{}";
        return reply;
    });
    makeClient();
    ASSERT_TRUE (logIn());
    ReaderEvents seen;
    void* reader = client->open_reader (&ReaderEvents::callback, &seen, 7);
    ASSERT_TRUE (waitFor ([&] { return seen.has (0); }));
    client->report_position (reader, 0);
    int position = 0;
    while (beats.load() < 2)
    {
        position += 100;
        client->report_position (reader, position);
        std::this_thread::sleep_for (std::chrono::milliseconds (100));
        ASSERT_LT (position, 60000);
    }
    std::this_thread::sleep_for (std::chrono::milliseconds (3000));
    const int after = beats.load();
    std::this_thread::sleep_for (std::chrono::milliseconds (2500));
    EXPECT_EQ (beats.load(), after); // none while positions stand still

    answer = 409;
    while (! hasEvent (4))
    {
        position += 100;
        client->report_position (reader, position);
        std::this_thread::sleep_for (std::chrono::milliseconds (100));
        ASSERT_LT (position, 60000);
    }
    EXPECT_EQ (eventList().back(), std::make_pair (4, std::string ("Stop playback.")));
    client->close_reader (reader);
}
} // namespace
