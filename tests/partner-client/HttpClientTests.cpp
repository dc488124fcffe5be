/*
 * Sends real transfers through the HTTP client to a loopback server, with each PartnerHttp test
 * run once over plain HTTP and once over TLS. A Services object built from configFor supplies the
 * client, and a completion callback stores the result in an Outcome that the test polls. What was
 * sent is then read back from the server's record of requests or from the captured log. Two tests
 * at the end need no server: they check the status texts and how configuration values are parsed
 * and rejected.
 */
#include "PartnerFixture.h"

#include "Source/partner-client/Services.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

namespace
{
using partnertest::configFor;
using partnertest::waitFor;
using testkit::LoopbackServer;

// Holds the result of one transfer. The completion writes all fields under the lock and finished()
// takes the same lock, so once it has returned true the test may read response and path without
// locking. The lambda captures this object's address, so an Outcome has to outlive its transfer.
struct Outcome
{
    std::mutex lock;
    bool done = false;
    beatport::Response response;
    std::string path;

    beatport::HttpClient::Completion completion()
    {
        return [this] (beatport::request* request, beatport::Response& reply) {
            const std::lock_guard<std::mutex> guard (lock);
            // The reply is passed by reference and is copied here. The path is copied too, because
            // the test gave its request away with std::move and can no longer ask it.
            response = reply;
            path = request->path;
            done = true;
        };
    }
    bool finished()
    {
        const std::lock_guard<std::mutex> guard (lock);
        return done;
    }
};


class PartnerHttp : public ::testing::TestWithParam<bool>
{
protected:
    // Declared before trust, since members are built in this order and TrustServer asks the server
    // for its CA file. Destruction runs the other way round, so the former transfer settings are
    // back before the server goes.
    LoopbackServer server { GetParam() ? LoopbackServer::Tls::matchingHost : LoopbackServer::Tls::none };
    partnertest::TrustServer trust { server, GetParam() };
};

TEST_P (PartnerHttp, SharedHeadersGoFirstInNameOrderThenTheRequestsOwn)
{
    // Has to exist before the first transfer, because it keeps just the lines written during its
    // lifetime.
    partnertest::LogCapture log;
    server.replyJson ("/h/", "{}");
    // The second argument turns on network debugging, as the header order is checked through the
    // log further down.
    beatport::Services services (configFor (server, true));
    services.http.add_default_header ("User-Agent: zovovevoziz/v2.6.2");
    services.http.add_default_header ("X-LINK-DEVICE-ID: dev-1");
    services.http.set_authorization ("Bearer SecretAccess42");
    auto request = std::make_unique<beatport::request> ("/h/");
    request->add_header ("X-Own", "mine");
    Outcome outcome;
    services.http.send (std::move (request), outcome.completion());
    ASSERT_TRUE (waitFor ([&] { return outcome.finished(); }));
    EXPECT_EQ (outcome.response.status, 200);
    EXPECT_EQ (outcome.path, "/h/");
    const auto sent = server.requestsTo ("/h/");
    ASSERT_EQ (sent.size(), 1u);
    EXPECT_EQ (sent[0].header ("authorization"), "Bearer SecretAccess42");
    EXPECT_EQ (sent[0].header ("x-link-device-id"), "dev-1");

    // The order on the wire, as the transfer log shows it.
    std::vector<std::string> order;
    // Walks the log from the start and notes a header name wherever it follows the "CURL - "
    // prefix, so the result keeps the order of sending. Authorization was set last but is expected
    // first, which shows that the shared headers are sorted by name and not by time of adding.
    for (const auto& line : log.all())
        for (const char* name : { "Authorization:", "User-Agent:", "X-LINK-DEVICE-ID:", "X-Own:" })
            if (line.find (std::string ("CURL - ") + name) != std::string::npos)
                order.push_back (name);
    EXPECT_EQ (order, (std::vector<std::string> { "Authorization:", "User-Agent:", "X-LINK-DEVICE-ID:", "X-Own:" }));
    // The Authorization header does appear in the log, as checked above, but its token must not
    // show up in a single line.
    for (const auto& line : log.all())
        EXPECT_EQ (line.find ("SecretAccess42"), std::string::npos) << line;
}

TEST_P (PartnerHttp, PostParametersTravelAsAFormBodyAndJsonBodiesArriveWhole)
{
    server.replyJson ("/p/", "{}");
    beatport::Services services (configFor (server));
    auto form = std::make_unique<beatport::request> ("/p/");
    // Parameters alone do not make a POST, so the method is set here; the request with a JSON body
    // below gets it from its constructor.
    form->method = beatport::request::post;
    form->add_param ("code", "c/1 2");
    form->add_param ("grant_type", "authorization_code");
    Outcome first, second;
    services.http.send (std::move (form), first.completion());
    // The wrapper {"t":""} takes 8 characters, so the body is exactly 40000 bytes long.
    const std::string big = "{\"t\":\"" + std::string (40000 - 8, 'z') + "\"}";
    services.http.send (std::make_unique<beatport::request> ("/p/", big), second.completion());
    ASSERT_TRUE (waitFor ([&] { return first.finished() && second.finished(); }));
    const auto sent = server.requestsTo ("/p/");
    ASSERT_EQ (sent.size(), 2u);
    // Both requests may be under way together and arrive in either order, so they are told apart
    // by content type and not by position.
    for (const auto& request : sent)
    {
        EXPECT_EQ (request.method, "POST");
        EXPECT_TRUE (request.query.empty()) << request.query;
        if (request.header ("content-type") == "application/json")
            EXPECT_EQ (request.body.size(), 40000u);
        else
        {
            // The slash becomes %2F and the space %20, not a plus sign. The next check decodes the
            // value again on the server side.
            EXPECT_EQ (request.body, "code=c%2F1%202&grant_type=authorization_code");
            EXPECT_EQ (request.param ("code"), "c/1 2");
        }
    }
}

TEST_P (PartnerHttp, DownloadsCarryNoAuthorizationAndPassTheLength)
{
    LoopbackServer::ByteResource announced { std::string (5000, 'a') };
    LoopbackServer::ByteResource unannounced { std::string (3000, 'b') };
    // Without an announced length the client cannot know the total in advance; the callback then
    // has to receive 0.
    unannounced.announceLength = false;
    server.serveBytes ("/a.mp4", announced);
    server.serveBytes ("/b.mp4", unannounced);
    beatport::Services services (configFor (server));
    services.http.add_default_header ("User-Agent: zovovevoziz/v2.6.2");
    services.http.set_authorization ("Bearer X");
    for (const char* path : { "/a.mp4", "/b.mp4" })
    {
        std::mutex lock;
        std::string bytes;
        // Neither resource expects 99, so the 0 for the second one must really have come from the
        // callback.
        std::size_t total = 99;
        Outcome outcome;
        // Downloads are given a full URL, while the requests passed to send() hold just a path
        // below the configured API address.
        services.http.download (std::make_unique<beatport::request> (server.baseUrl() + path),
                                [&] (const char* data, std::size_t size, std::size_t, std::size_t announcedTotal) {
                                    const std::lock_guard<std::mutex> guard (lock);
                                    bytes.append (data, size);
                                    total = announcedTotal;
                                    // Reports the whole block as taken, following libcurl's
                                    // convention for write callbacks, where a different number
                                    // aborts the transfer.
                                    return size;
                                },
                                outcome.completion());
        ASSERT_TRUE (waitFor ([&] { return outcome.finished(); }));
        EXPECT_TRUE (outcome.response.ok);
        EXPECT_EQ (bytes.size(), std::string (path) == "/a.mp4" ? 5000u : 3000u);
        EXPECT_EQ (total, std::string (path) == "/a.mp4" ? 5000u : 0u) << path;
        for (const auto& request : server.requestsTo (path))
        {
            // A token was set above and still must not go out with a download, whereas the shared
            // User-Agent header does.
            EXPECT_TRUE (request.header ("authorization").empty());
            EXPECT_EQ (request.header ("user-agent"), "zovovevoziz/v2.6.2");
        }
    }
}

TEST_P (PartnerHttp, AStalledTransferTimesOutAndACancelledQueueNeverCompletes)
{
    server.stall ("/slow/");
    server.replyJson ("/q/", "{}");
    beatport::Services services (configFor (server));
    // A transfer that stays below 1000 bytes per second for 2 seconds is given up; the stalled
    // path sends nothing and so falls under that limit.
    services.http.set_low_speed_limit (1000);
    services.http.set_low_speed_time (2); // 10 s in the client; shortened here
    Outcome slow;
    services.http.send (std::make_unique<beatport::request> ("/slow/"), slow.completion());
    ASSERT_TRUE (waitFor ([&] { return slow.finished(); }));
    // When no HTTP reply completes, the status field carries libcurl's error code, here 28 for a
    // timeout.
    EXPECT_EQ (slow.response.status, 28);
    EXPECT_EQ (slow.response.status_text, "Timeout");
    EXPECT_FALSE (slow.response.ok);

    // Cancelling comes first on purpose: a request sent between cancel_all() and resume() is
    // dropped without its completion being called.
    services.http.cancel_all();
    Outcome dropped, later;
    services.http.send (std::make_unique<beatport::request> ("/q/"), dropped.completion());
    services.http.resume();
    services.http.send (std::make_unique<beatport::request> ("/q/"), later.completion());
    ASSERT_TRUE (waitFor ([&] { return later.finished(); }));
    // The later request has finished by now, so the dropped one is not merely waiting its turn;
    // the server saw one request, not two.
    EXPECT_FALSE (dropped.finished());
    EXPECT_EQ (server.requestsTo ("/q/").size(), 1u);
}

INSTANTIATE_TEST_SUITE_P (PlainAndTls, PartnerHttp, ::testing::Values (false, true));

TEST (PartnerHttpStatus, TextsAndOkRange)
{
    // HTTP codes and libcurl error codes share one table of texts, which is why 6 appears beside
    // 200. A code without a text of its own, such as 999, comes back as its digits.
    const std::tuple<int, const char*, bool> cases[] = { { 304, "Not Modified", true }, { 999, "999", false }, { 6, "Can't resolve host", false },
                                                          { 200, "OK", true }, { 409, "Conflict", false } };
    for (const auto& [status, text, ok] : cases)
    {
        EXPECT_EQ (beatport::Response::textOf (status), text);
        EXPECT_EQ (status >= 100 && status <= 399, ok);
    }
}

TEST (PartnerConfigTable, DefaultsEnvironmentAndBadValues)
{
    beatport::Config defaults;
    EXPECT_EQ (defaults.str (beatport::Config::api_url), "https://api.beatport.com/v4");
    EXPECT_FALSE (defaults.getBool (beatport::Config::log_enable));
    EXPECT_EQ (defaults.getInt (beatport::Config::log_level), 1);
    EXPECT_EQ (defaults.getUint64 (beatport::Config::database_size_limit), 52428800u);
    beatport::PartnerConfig custom;
    // The key "unknown" belongs to no setting and is ignored, whereas a bad value for a known key
    // throws, as the cases below show.
    custom.values = { { "api_url", "http://127.0.0.1:1" }, { "unknown", "x" }, { "log_enable", "true" } };
    EXPECT_EQ (beatport::Config (custom).str (beatport::Config::api_url), "http://127.0.0.1:1");
    custom.values = { { "log_enable", "TRUE" } };
    // The braces matter: Config (custom); as a statement would declare a new default-built
    // variable named custom, and nothing would be parsed or thrown. "TRUE" is refused because the
    // spelling of a flag is case-sensitive.
    EXPECT_THROW (beatport::Config { custom }, std::out_of_range);
    custom.values = { { "log_level", "loud" } };
    EXPECT_THROW (beatport::Config { custom }, std::out_of_range);
    custom.values = { { "http_timeout", "ten" } };
    // Numbers fail differently from flags and level names: a text without digits gives
    // invalid_argument, not out_of_range.
    EXPECT_THROW (beatport::Config { custom }, std::invalid_argument);
}
} // namespace
