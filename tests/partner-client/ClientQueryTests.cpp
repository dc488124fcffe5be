/*
 * Drives a client against a loopback server and checks what its query callback reports: status,
 * paging numbers, links, JSON and raw text. Each test prepares the server, calls makeClient() and,
 * except in the test of the state before login, logIn(), and then sends queries. Answers arrive in
 * an Answers collector whose address travels as the callback's user pointer, and the tests poll
 * that collector with waitFor. The last test also counts token requests, to show that one refresh
 * serves a query that was refused with 401.
 */
#include "ClientFixture.h"

#include <gtest/gtest.h>

namespace
{
using partnertest::Answers;
using partnertest::waitFor;

class PartnerQuery : public ::testing::Test, public partnertest::ClientFixture
{
protected:
    // Turns the asynchronous query into a blocking call. The collector lives in this stack frame
    // while the client holds its address, so the function waits for the callback before it reads
    // the answer and returns.
    partnertest::Answer ask (const std::string& path)
    {
        Answers answers;
        client->query (&Answers::callback, &answers, new beatport::request (path));
        EXPECT_TRUE (waitFor ([&] { return answers.size() == 1; }));
        return answers.all().front();
    }
};

TEST_F (PartnerQuery, BeforeLogInTheCallbackAnswersAtOnce)
{
    makeClient();
    Answers answers;
    // There is no waitFor here: the answer must already be in the collector when query returns,
    // and the returned pointer is null.
    EXPECT_EQ (client->query (&Answers::callback, &answers, new beatport::request ("/x/")), nullptr);
    ASSERT_EQ (answers.size(), 1u);
    EXPECT_EQ (answers.all()[0].status, beatport::query::loginRequired);
    EXPECT_EQ (answers.all()[0].text, "Login required.");
}

TEST_F (PartnerQuery, PagingFieldsFollowTheCaseTable)
{
    struct Case
    {
        const char* body;
        int count, per_page, page, pages;
        const char* json;
    };
    // With a bare page "1", 95 entries at 20 per page round up to 5 pages; "2/7" supplies 7
    // itself, whatever the count says. The third case has no page field, so page is 0, and its
    // per_page comes back as 5, not 20. A reply without results is passed on whole as json, and a
    // reply that is itself an array leaves the four numbers at 0.
    const Case cases[] = {
        { "{\"count\":95,\"per_page\":20,\"page\":\"1\",\"results\":[1]}", 95, 20, 1, 5, "[1]" },
        { "{\"count\":95,\"per_page\":20,\"page\":\"2/7\"}", 95, 20, 2, 7, "{\"count\":95,\"per_page\":20,\"page\":\"2/7\"}" },
        { "{\"count\":5,\"per_page\":20,\"Results\":[]}", 5, 5, 0, 1, "[]" },
        { "[]", 0, 0, 0, 0, "[]" },
    };
    makeClient();
    ASSERT_TRUE (logIn());
    int n = 0;
    for (const auto& c : cases)
    {
        // A path of its own for each case keeps one case's canned reply from answering another.
        const auto path = "/page/" + std::to_string (++n) + "/";
        server.replyJson (path, c.body);
        const auto answer = ask (path);
        EXPECT_EQ (answer.status, beatport::query::ok) << c.body;
        EXPECT_EQ (answer.count, c.count) << c.body;
        EXPECT_EQ (answer.per_page, c.per_page) << c.body;
        EXPECT_EQ (answer.page, c.page) << c.body;
        EXPECT_EQ (answer.pages, c.pages) << c.body;
        EXPECT_EQ (answer.json, c.json) << c.body;
        EXPECT_EQ (answer.text, c.body);
    }
    // The next link starts with the server's base URL and must come back without it, ready to be
    // used as a request path; "x" has no such prefix and stays as it is.
    server.replyJson ("/linked/", "{\"next\":\"" + server.baseUrl() + "/catalog/tracks/?page=2&per_page=20\",\"previous\":\"x\"}");
    const auto linked = ask ("/linked/");
    EXPECT_EQ (linked.next, "/catalog/tracks/?page=2&per_page=20");
    EXPECT_EQ (linked.previous, "x");

    const std::pair<int, int> errors[] = { { 400, beatport::query::badRequest }, { 403, beatport::query::forbidden },
                                           { 404, beatport::query::notFound }, { 500, beatport::query::otherError } };
    for (const auto& [status, expected] : errors)
    {
        const auto path = "/error/" + std::to_string (status) + "/";
        server.replyJson (path, "{\"detail\":\"no\"}", status);
        const auto answer = ask (path);
        EXPECT_EQ (answer.status, expected);
        // An error status does not discard the body: it still reaches the caller as json.
        EXPECT_EQ (answer.json, "{\"detail\":\"no\"}");
    }
}

TEST_F (PartnerQuery, A401ParksTheQueryRefreshesOnceAndAnswersOnce)
{
    std::atomic<int> calls { 0 };
    // The reply depends on the token alone: 401 for the one from the first login, 200 for anything
    // else. The same query is therefore refused first and accepted once it is repeated after the
    // refresh.
    server.handle ("/parked/", [&] (const testkit::LoopbackServer::Request& request) {
        testkit::LoopbackServer::Reply reply;
        const bool fresh = request.header ("authorization") != "Bearer access-1";
        reply.status = fresh ? 200 : 401;
        reply.body = fresh ? "{\"ok\":1}" : "{\"detail\":\"expired\"}";
        calls.fetch_add (1);
        return reply;
    });
    server.replyJson ("/always401/", "{}", 401);
    makeClient();
    ASSERT_TRUE (logIn());
    // Set after logIn() so that only the refresh is slowed; the half second leaves time for the
    // second query to get its own 401 while the refresh is still running.
    tokenDelayMs = 500;
    Answers parked, other;
    client->query (&Answers::callback, &parked, new beatport::request ("/parked/"));
    // Login made the first token request, so a count of 2 means that the refresh has reached the
    // server and the first query is parked.
    ASSERT_TRUE (waitFor ([&] { return tokenRequests.load() == 2; }));
    // Another query answered 401 while the first is parked: status 2.
    client->query (&Answers::callback, &other, new beatport::request ("/always401/"));
    ASSERT_TRUE (waitFor ([&] { return parked.size() == 1 && other.size() == 1; }));
    EXPECT_EQ (other.all()[0].status, beatport::query::refreshingUser);
    EXPECT_EQ (parked.all()[0].status, beatport::query::ok);
    EXPECT_EQ (parked.all()[0].json, "{\"ok\":1}");
    // One request for the login and one for the refresh; the second 401 must not start another.
    EXPECT_EQ (tokenRequests.load(), 2);
    // The refused attempt plus its repetition with the new token.
    EXPECT_EQ (calls.load(), 2);
    EXPECT_EQ (client->user_state.load(), beatport::loggedIn);
    // The refresh reloads the same user without a second "Login success.".
    int successes = 0;
    for (const auto& [event, text] : eventList())
        successes += event == 0 ? 1 : 0;
    EXPECT_EQ (successes, 1);
}
} // namespace
