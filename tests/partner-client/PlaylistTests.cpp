/*
 * Follows playlist pages from the server into files and back again. Asking for page 1 answers the
 * caller and goes on to fetch the remaining pages, each stored as a file in the user's folder.
 * Later requests send the stored ETag, and a 304 or an offline client is answered from those
 * files. The tests therefore fill the files first and then change the server or the client,
 * waiting in between until the files exist. A last test checks the paging helpers without a
 * server.
 */
#include "ClientFixture.h"

#include "Source/partner-client/FileHelpers.h"
#include "Source/partner-client/PagingFields.h"

#include <gtest/gtest.h>

namespace
{
using partnertest::Answers;
using partnertest::waitFor;
using testkit::LoopbackServer;

class PartnerPlaylists : public ::testing::Test, public partnertest::ClientFixture
{
protected:
    // Playlist 42 echoes the requested page number in both the page field and the results, so the
    // content of an answer or file tells which page it came from. Playlist 43 replies with text
    // that is no JSON.
    PartnerPlaylists()
    {
        server.handle ("/my/playlists/42/tracks/", [this] (const LoopbackServer::Request& request) {
            LoopbackServer::Reply reply;
            // A 304 needs both the switch and the ETag handed out earlier, so a client that forgot
            // the ETag would get a full page and fail the test.
            if (notModified.load() && request.header ("if-none-match") == "\"e42\"")
            {
                reply.status = 304;
                return reply;
            }
            const auto page = request.param ("page");
            reply.body = "{\"count\":50,\"per_page\":20,\"page\":\"" + page + "/3\",\"results\":[" + page + "]}";
            reply.headers = { { "ETag", "\"e42\"" } };
            return reply;
        });
        server.replyJson ("/my/playlists/43/tracks/", "not json");
    }

    std::string pl (const std::string& name) const { return userFolder() + "/pl/" + name; }

    // Sends one page request and returns the answers collected so far once there are at least
    // count of them. The collector is local, and the client holds its address until the callback
    // has run.
    std::vector<partnertest::Answer> ask (long long id, unsigned page, std::size_t count = 1)
    {
        Answers answers;
        EXPECT_TRUE (client->playlist_page (id, page, &Answers::callback, &answers));
        EXPECT_TRUE (waitFor ([&] { return answers.size() >= count; }));
        return answers.all();
    }

    std::atomic<bool> notModified { false };
};

TEST_F (PartnerPlaylists, TheFirstPageFetchesTheRestAndA304AnswersFromFiles)
{
    makeClient();
    ASSERT_TRUE (logIn());
    const auto first = ask (42, 1);
    EXPECT_EQ (first[0].status, 0);
    EXPECT_EQ (first[0].page, 1);
    EXPECT_EQ (first[0].pages, 3);
    EXPECT_EQ (first[0].json, "[1]");
    // The first answer arrives before the job is done, so the test waits for the last file. 50
    // entries at 20 per page make 3 pages and hence 3 requests.
    ASSERT_TRUE (waitFor ([&] { return server.requestsTo ("/my/playlists/42/tracks/").size() == 3 && beatport::os::is_file (pl ("42.3.txt")); }));
    const auto sent = server.requestsTo ("/my/playlists/42/tracks/");
    for (std::size_t i = 0; i < sent.size(); ++i)
    {
        // The pages must have been requested in ascending order, one request each.
        EXPECT_EQ (sent[i].param ("page"), std::to_string (i + 1));
        EXPECT_EQ (sent[i].param ("per_page"), "20");
        EXPECT_TRUE (sent[i].header ("if-none-match").empty());
    }
    EXPECT_TRUE (beatport::os::is_file (pl ("42.2.txt")));

    // The stored ETag goes with the next job; 304 answers from the files.
    std::this_thread::sleep_for (std::chrono::milliseconds (200)); // the job has ended
    // Switched on only now, because the first job needed full replies to fill the files.
    notModified = true;
    const auto cached = ask (42, 2);
    EXPECT_EQ (server.requestsTo ("/my/playlists/42/tracks/").back().header ("if-none-match"), "\"e42\"");
    EXPECT_EQ (cached[0].status, -1);
    EXPECT_EQ (cached[0].page, 2);
    // An answer from a file holds the whole page object, unlike the fresh answer above, which was
    // just the results array "[1]".
    EXPECT_NE (cached[0].json.find ("\"results\":[2]"), std::string::npos);
    beatport::os::remove_file (pl ("42.3.txt"));
    // The server still says 304, but the file for page 3 is gone, so there is nothing to answer
    // from and the status is 3.
    EXPECT_EQ (ask (42, 3)[0].status, 3);
}

TEST_F (PartnerPlaylists, ANonJsonPageEndsTheJobAndOfflineAnswersFromFiles)
{
    makeClient();
    ASSERT_TRUE (logIn());
    const auto broken = ask (43, 1);
    EXPECT_EQ (broken[0].status, 10);
    // A single request shows that the job stopped at the unreadable page and did not ask for the
    // next.
    EXPECT_EQ (server.requestsTo ("/my/playlists/43/tracks/").size(), 1u);
    // Run for its side effect: it stores the pages that the offline part below reads.
    ask (42, 1);
    ASSERT_TRUE (waitFor ([&] { return beatport::os::is_file (pl ("42.3.txt")); }));
    std::this_thread::sleep_for (std::chrono::milliseconds (200));
    client.reset();

    tokenStatus = 500; // the refresh fails: offline from the stored account
    // Without this the login event of the first client would satisfy the wait below at once,
    // before the new client has logged in.
    events.clear();
    makeClient();
    client->start_login();
    ASSERT_TRUE (waitFor ([this] { return hasEvent (0); }));
    ASSERT_EQ (client->user_state.load(), beatport::offlineUser);
    EXPECT_EQ (ask (42, 2)[0].status, -1);
    // Page 9 was never stored, and offline it cannot be fetched. Status 11 is also what a failed
    // host lookup maps to in the table below.
    EXPECT_EQ (ask (42, 9)[0].status, 11);
}

TEST (PartnerPaging, LinksPagesAndStatuses)
{
    const std::string base = "https://api.example.test/v4";
    EXPECT_EQ (beatport::PagingFields::relativise (base + "/a/?page=2", base), "/a/?page=2");
    // The base is recognised without its scheme too; a link that does not contain it is returned
    // unchanged.
    EXPECT_EQ (beatport::PagingFields::relativise ("api.example.test/v4/catalog/tracks/", base), "/catalog/tracks/");
    EXPECT_EQ (beatport::PagingFields::relativise ("/short", base), "/short");
    int page = -1, pages = -1;
    // A leading space and plus sign are tolerated, and a page total that is no number becomes 0.
    // Both variables start at -1 to show that each is written.
    beatport::PagingFields::split_page (" +3/x", page, pages);
    EXPECT_EQ (page, 3);
    EXPECT_EQ (pages, 0);
    // 95 / 20 is 4.75 and rounds up to 5. A page size of 0 gives 0 pages and is never used as a
    // divisor.
    EXPECT_EQ (beatport::PagingFields::page_count (95, 20), 5);
    EXPECT_EQ (beatport::PagingFields::page_count (5, 0), 0);
    // The input mixes libcurl codes, 6 and 28, with HTTP statuses. 204 counts as success, 304
    // means that the files are current, and 401 and 28 share status 10.
    const std::pair<int, int> statuses[] = { { 6, 11 }, { 204, 0 }, { 304, -1 }, { 400, 6 }, { 401, 10 }, { 403, 8 }, { 404, 9 }, { 28, 10 } };
    for (const auto& [reply, status] : statuses)
        EXPECT_EQ (beatport::PagingFields::status_of (reply), status) << reply;
}
} // namespace
